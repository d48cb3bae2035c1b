#pragma once
// Searching one outline item for a find request: its title, its notes, the
// names and comments of its attachments, their bytes and the files its
// file-link shortcuts point to. The results go into the request's Found
// record; in found-list mode a matching item also becomes a found-list row.

#include <memory>
#include <string>
#include <vector>

#include "tools/fresh_temp_names.h"
#include "tools/parallel_notes_reader.h"

class QTreeWidget;
class QTreeWidgetItem;
using TTreeNode = QTreeWidgetItem;
class TMainForm;
class __TFindOptions;
class QString;
class TFileEntry;
class TFolderEntry;
struct TKnownEntries;

// The identifiers of the exceptions that end a search step quietly: the user
// cancelled, or an item's notes could not be opened (its password prompt was
// cancelled or failed).
inline constexpr const char* kUserAbortId = ".userabort";
inline constexpr const char* kPasswordErrorId = ".passwderr";

// The files an item's attachment list shows, in its order: removed files
// only while removed files are shown, the notes file only while the list
// shows it.
std::vector<std::string> ListAttachmentNames(TMainForm& form, const std::string& folderPath);

// The searching of one step. Other items' notes and attachments are
// exported each to a new name of the step's private folder, which goes when
// the step ends; the plain text of notes read stays with the open document
// for the searches after.
class TItemSearch {
 public:
  TItemSearch(TMainForm& form, __TFindOptions& request) : form_(form), request_(request) {}

  // The notes of the item. The selected item (selected set) is searched in
  // the notes editor with its unsaved text, from its selection on; another
  // item's stored notes are searched whole, from the end when searching up.
  // Every match is recorded in found-list mode, else the first. An item
  // whose folder cannot be opened raises the password error.
  bool FindDvkTextFile(TTreeNode* item, bool selected);
  // Attachment names, and the comment of each whose name does not match.
  bool SearchAttachmentNames(TTreeNode* item);
  // Attachment bytes; with linked files on, the targets of file-link
  // shortcuts too (regular files only).
  bool SearchAttachmentBodies(TTreeNode* item);
  // Everything the request's scope names; adds the found-list row in
  // found-list mode, and asks "Cancel search ?" when Esc was pressed or the
  // found list was hidden meanwhile (Yes raises the user abort).
  bool SearchInNode(TTreeNode* item);

  // The order in which the step visits items (step gives the next one),
  // only those below within when it is set: the notes of the items ahead
  // are then read many at once, before the step reaches them.
  using TStep = TTreeNode* (*)(QTreeWidget*, TTreeNode*);
  // A walk that comes round to the item it started at (whose notes were
  // searched in the editor) names it as also: its stored notes are read
  // with the first batch, so that they are kept for the searches after
  // and a search from the next item on finds every note kept.
  void SetWalk(TStep step, TTreeNode* within, TTreeNode* also = nullptr) {
    step_ = step;
    within_ = within;
    also_ = also;
  }

 private:
  // The item's storage path, built once for the item being searched.
  const std::string& PathOf(TTreeNode* item);
  // The item's folder and its notes entry (null when it has none): as known
  // (the item's KnownEntriesOf) remembers them, else looked up and kept
  // there. Quietly (no password prompt, no error shown) when reading ahead;
  // false when the folder cannot be opened.
  bool EntriesOf(TTreeNode* item, TKnownEntries* known, bool quietly, TFolderEntry*& folder, TFileEntry*& notes);
  // What the item remembers, emptied when it no longer holds; null when
  // nothing can be remembered.
  TKnownEntries* KnownEntriesOf(TTreeNode* item) const;
  bool FindStoredNotes(TTreeNode* item);
  bool FindEditorNotes(TTreeNode* item);
  // Reads the notes of the items from item on, as far as the next batch goes,
  // that no text is kept for.
  void ReadAhead(TTreeNode* item);
  // The plain text of the stored notes entry; false when it cannot be read.
  bool ReadNotesText(TFileEntry* notes, QString& text);
  TMainForm& form_;
  __TFindOptions& request_;
  TFreshTempNames exports_;
  TTreeNode* pathItem_ = nullptr;
  std::string path_;
  TStep step_ = nullptr;
  TTreeNode* within_ = nullptr;
  TTreeNode* also_ = nullptr;
  std::unique_ptr<TParallelNotesReader> reader_;
  size_t batch_ = 0;
};
