// Searching one outline item for a find request.
#include "tools/item_search.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidgetItem>
#include <optional>
#include <utility>

#include "common/my_exception.h"
#include "common/ascii_case.h"
#include "common/my_tools.h"
#include "common/temp_file.h"
#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "content/notes_store.h"
#include "content/password_callback.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "foundation/dvk_change_count.h"
#include "foundation/find_options.h"
#include "mainform/document_session.h"
#include "mainform/main_form.h"
#include "mainform/node_data.h"
#include "platform/escape_poller.h"
#include "platform/message_box.h"
#include "platform/text_kinds.h"
#include "tools/found_list.h"
#include "tools/text_matching.h"

namespace {
QString FindTextOf(const __TFindOptions& request) { return QString::fromUtf8(request.FindText.c_str()); }

// The item's folder, asking for its password as the outline does; null (the
// failure reported) when it cannot be opened.
TFolderEntry* OpenFolder(TMainForm& form, const std::string& path) {
  TDVK_DllWrapper* dvk = form.Dvk();
  // The loop after this first attempt opens the folder again for as long as the password helper
  // asks for another try, so a wrong password need not end the search.
  TFolderEntry* folder = dvk->dvk_get_folder(form.Document(), path.c_str(), false);
  while (!folder && RetryAskedPasswordInNextForm()) folder = dvk->dvk_get_folder(form.Document(), path.c_str(), false);
  // Runs after success and failure alike, so what was asked for this folder is not carried over to
  // the next one.
  ForgetAskedPassword();
  if (!folder) form.ReportDvkError();  // nothing shown for a cancelled prompt
  return folder;
}

void RecordHit(__TFindOptions& request, TTreeNode* item, const std::string& path) {
  request.Found.Node = item;
  request.Found.NodePath = path.c_str();
}
}  // namespace

// A failed enumeration gives an empty list and no report, so callers cannot tell it from an item
// without attachments.
std::vector<std::string> ListAttachmentNames(TMainForm& form, const std::string& folderPath) {
  TFindEntries entries;
  entries.kinds = 1;
  // -1 has all bits set, while the other mask lacks just the bit for removed entries, so these are
  // admitted only when the user displays them.
  entries.attrMask = ConfigOptions.DataSafe.DisplayRemoved ? -1 : ~DVK_ATTR_REMOVED;
  std::vector<std::string> names;
  if (!form.Dvk()->dvk_enum_entries(form.Document(), folderPath.c_str(), &CollectEntryNames, false, intptr_t(&entries)))
    return names;
  for (int i = 0; i < entries.fileNames.Count(); ++i) {
    const std::string& name = entries.fileNames[i];
    if (!ConfigOptions.ListView.ShowNoteFile && ascii::EqualNoCase(name, kNotesFileName)) continue;
    names.push_back(name);
  }
  return names;
}

bool TItemSearch::ReadNotesText(TFileEntry* notes, QString& text) {
  QByteArray bytes;
  // An export failure is reported, whereas a missing file gives a silent false. An empty file
  // counts as read, so the caller can keep its empty text and need not read it again.
  switch (ReadBackStoredFile(*form_.Dvk(), notes, exports_, bytes)) {
    case TReadBack::kRead:
      text = bytes.isEmpty() ? QString() : NotesSearchText(bytes);
      return true;
    case TReadBack::kExportFailed:
      form_.ReportDvkError();
      return false;
    case TReadBack::kNoFile:
      break;
  }
  return false;
}

bool TItemSearch::FindDvkTextFile(TTreeNode* item, bool selected) {
  if (!item) return false;
  // PathOf recognises an item by its address alone. The address is forgotten at the start of each
  // search, since the item may have been renamed or moved since the last one.
  pathItem_ = nullptr;
  return selected ? FindEditorNotes(item) : FindStoredNotes(item);
}

const std::string& TItemSearch::PathOf(TTreeNode* item) {
  if (item != pathItem_) {
    path_ = form_.GetNodePath(item);
    pathItem_ = item;
  }
  return path_;
}

TKnownEntries* TItemSearch::KnownEntriesOf(TTreeNode* item) const {
  // What an item remembers holds only while every call that may change the
  // document is counted, and none has been made since.
  if (!form_.Dvk()->CountsChanges()) return nullptr;
  // An item of another class has nowhere to remember anything. The null result makes the callers
  // ask the document each time.
  auto* outline = dynamic_cast<TOutlineItem*>(item);
  if (!outline) return nullptr;
  TKnownEntries& known = outline->KnownEntries;
  // The count is stored plus one, so that 0 can mean nothing is remembered. Entries stored at
  // count 7 hold 8; after one more change 9 is expected, so they are dropped. A new epoch of the
  // text cache drops them as well.
  if (known.changeCount != DvkChangeCount() + 1 || known.textsEpoch != form_.Session().NotesTexts().Epoch()) {
    known = TKnownEntries{};
    known.textsEpoch = form_.Session().NotesTexts().Epoch();
  }
  return &known;
}

bool TItemSearch::EntriesOf(TTreeNode* item, TKnownEntries* known, bool quietly, TFolderEntry*& folder,
                            TFileEntry*& notes) {
  // A remembered null for notes is an answer too: the item has no notes file. True therefore means
  // that the folder was opened, and callers still have to test notes.
  if (known && known->changeCount != 0) {
    folder = known->folder;
    notes = known->notes;
    return true;
  }
  TDVK_DllWrapper* dvk = form_.Dvk();
  const std::string& path = PathOf(item);
  if (quietly) {
    // Reading ahead reaches items the search has not come to yet, and those must not bring up a
    // password prompt. The guard lasts for this block.
    TNoPasswordPrompts noPrompts;
    folder = dvk->dvk_get_folder(form_.Document(), path.c_str(), false);
  } else {
    folder = OpenFolder(form_, path);
  }
  // A failure is not remembered, so an item that was skipped quietly is opened again, with its
  // prompt, when the search gets to it.
  if (!folder) return false;
  notes = dvk->dvk_folder_getfile(folder, kNotesFileName, false);
  if (known) {
    // The count is taken after both calls, so a change counted while opening does not make the new
    // entries outdated at once.
    known->changeCount = DvkChangeCount() + 1;
    known->folder = folder;
    known->notes = notes;
  }
  return true;
}

namespace {
// Climbs the parents, beginning with the item's own, so an item is not below itself.
bool IsBelow(TTreeNode* item, TTreeNode* ancestor) {
  for (TTreeNode* n = item ? item->parent() : nullptr; n; n = n->parent())
    if (n == ancestor) return true;
  return false;
}
// The first batch stays small, so that a match near the start is shown at
// once; each next one doubles, up to a size a worker pool gets through
// between two looks at the Esc key.
constexpr size_t kFirstBatch = 32;
// Doubling from 32 reaches this size with the seventh batch: 32, 64, 128, 256, 512, 1024, 2048.
constexpr size_t kLargestBatch = 2048;
}  // namespace

void TItemSearch::ReadAhead(TTreeNode* item) {
  if (!step_ || !TParallelNotesReader::Worthwhile()) return;
  batch_ = batch_ == 0 ? kFirstBatch : std::min(batch_ * 2, kLargestBatch);
  TNotesTextCache& texts = form_.Session().NotesTexts();
  std::vector<TParallelNotesReader::TNote> notes;
  QTreeWidget* tree = form_.MyTreeView1;
  // Collects a note only if its folder opens without a prompt, it has a notes file and its text is
  // not cached yet.
  auto take = [&](TTreeNode* n) {
    TFolderEntry* folder = nullptr;
    TFileEntry* entry = nullptr;
    if (!EntriesOf(n, KnownEntriesOf(n), true, folder, entry) || !entry || texts.Find(folder, entry)) return;
    notes.push_back({folder, entry, {}, false});
  };
  // The exchange empties also_, so the extra item is offered once. If it is the current item it is
  // left out, because the loop below begins with that one.
  if (TTreeNode* also = std::exchange(also_, nullptr); also && also != item) take(also);
  size_t looked = 0;
  // The walk ends with a full batch or after four times as many items, so a long stretch without
  // notes to read cannot hold up the search. A batch of 32 looks at no more than 128 items.
  for (TTreeNode* n = item; n && notes.size() < batch_ && looked < 4 * batch_; n = step_(tree, n), ++looked) {
    if (within_ && !IsBelow(n, within_)) break;
    take(n);
  }
  if (notes.size() < 2) return;  // one note is read where it is searched
  if (!reader_) reader_ = std::make_unique<TParallelNotesReader>(*form_.Dvk());
  // Notes that could not be read are not stored. FindStoredNotes finds them missing, reads them
  // singly and reports the failure there.
  reader_->ReadAll(notes);
  for (TParallelNotesReader::TNote& note : notes)
    if (note.read) texts.Store(note.folder, note.notes, note.text);
}

// Looks for the text in order of cost: what the item remembers, the session's cache, a batch read
// ahead, and last a single read. Whatever is found is then remembered by the item for the next
// search.
bool TItemSearch::FindStoredNotes(TTreeNode* item) {
  TFolderEntry* folder = nullptr;
  TFileEntry* notes = nullptr;
  TKnownEntries* known = KnownEntriesOf(item);
  if (!EntriesOf(item, known, false, folder, notes))
    throw EMyLocaleException(kPasswordErrorId, "", "TMainForm::_FindDvkTextFile()", "", "");
  if (!notes) return false;
  // kept is a plain pointer. The text is held either by the item's memory or by found, so found
  // has to live until the matching is done.
  const TNotesText* kept = known ? known->text.get() : nullptr;
  TNotesTextCache::TTextRef found;  // holds a text the item does not
  if (!kept) {
    TNotesTextCache& texts = form_.Session().NotesTexts();
    found = texts.Find(folder, notes);
    if (!found) {
      ReadAhead(item);
      found = texts.Find(folder, notes);
    }
    if (!found) {
      QString text;
      if (!ReadNotesText(notes, text)) return false;
      found = texts.Store(folder, notes, text);
    }
    // The memory is fetched again because the reading in between may have made it outdated; the
    // text is attached only to an entry that has just been checked.
    if ((known = KnownEntriesOf(item))) known->text = found;
    kept = found.get();
  }
  if (kept->Length() == 0) return false;  // an empty notes file has no match
  // Upward search within one item starts at the end of the text. With subitems included the text
  // is searched forwards whatever the direction.
  const bool backward = request_.SearchUp() && !request_.InSubNodes();
  int start = backward ? int(kept->Length()) : 0;
  for (;;) {
    const bool matched = kept->IsNarrow() ? SearchRichText(kept->Narrow(), start, 0, request_)
                                          : SearchRichText(kept->Wide(), start, 0, request_);
    if (!matched) break;
    RecordHit(request_, item, PathOf(item));
    request_.Found.Matches.Add(&request_.Found.CurMatch);
    // The next search begins at the edge of the match that lies in the search direction, so
    // matches do not overlap. After a match from 10 to 14 it goes on from 14 forwards or from 10
    // backwards.
    start = backward ? request_.Found.CurMatch.x : request_.Found.CurMatch.y;
    if (!request_.FoundList()) break;
  }
  return request_.Found.Matches.Count() > 0;
}

bool TItemSearch::FindEditorNotes(TTreeNode* item) {
  const bool backward = request_.SearchUp() && !request_.InSubNodes();
  const QString text = form_.MyRichEdit1->RawDocumentText();
  const QTextCursor cursor = form_.MyRichEdit1->textCursor();
  // Starting at the edge of the selection keeps the match selected last from being found again.
  // With 20 to 25 selected, the search goes on from 25 forwards or from 20 backwards.
  int start = backward ? cursor.selectionStart() : cursor.selectionEnd();
  for (;;) {
    if (!SearchRichText(text, start, 0, request_)) break;
    RecordHit(request_, item, PathOf(item));
    request_.Found.Matches.Add(&request_.Found.CurMatch);
    start = backward ? request_.Found.CurMatch.x : request_.Found.CurMatch.y;
    if (!request_.FoundList()) break;
  }
  // Leaves a bare caret where the search stopped, so the next call continues from there. Without a
  // match this is the edge the search started from.
  form_.MyRichEdit1->SetSelection(start, start, false);
  return request_.Found.Matches.Count() > 0;
}

bool TItemSearch::SearchAttachmentNames(TTreeNode* item) {
  const std::string path = form_.GetNodePath(item);
  if (!OpenFolder(form_, path)) return false;
  TFindEntries entries;
  entries.kinds = 1;
  entries.attrMask = ConfigOptions.DataSafe.DisplayRemoved ? -1 : ~DVK_ATTR_REMOVED;
  if (!form_.Dvk()->dvk_enum_entries(form_.Document(), path.c_str(), &CollectEntryNames, false, intptr_t(&entries)))
    return false;
  const QString pattern = FindTextOf(request_);
  const bool cs = request_.CaseSens();
  for (int i = 0; i < entries.fileNames.Count(); ++i) {
    const std::string& name = entries.fileNames[i];
    if (!ConfigOptions.ListView.ShowNoteFile && ascii::EqualNoCase(name, kNotesFileName)) continue;
    if (EscapePollDue() && PeekEscapeKey(&form_)) break;  // ends this item's attachments only
    // The name and the hint are both tried, and the file is skipped only if neither contains the
    // text. A match in both still lists it once.
    if (FindWideText(UiFromDocBytes(name), pattern, cs, 0) < 0 &&
        FindWideText(UiFromDocBytes(entries.fileHints[i]), pattern, cs, 0) < 0)
      continue;
    RecordHit(request_, item, path);
    request_.Found.AddMatchedFile((path + name).c_str());
  }
  return request_.Found.MatchedFiles.Count() > 0;
}

bool TItemSearch::SearchAttachmentBodies(TTreeNode* item) {
  const std::string path = form_.GetNodePath(item);
  if (!OpenFolder(form_, path)) return false;
  TDVK_DllWrapper* dvk = form_.Dvk();
  for (const std::string& name : ListAttachmentNames(form_, path)) {
    if (EscapePollDue() && PeekEscapeKey(&form_)) break;  // ends this item's attachments only
    const std::string filePath = path + name;
    TFileEntry* entry = dvk->dvk_get_file(form_.Document(), filePath.c_str(), false);
    if (!entry) continue;
    std::string disk;
    std::optional<TAutoRemoveFile> exported;  // the export goes once searched
    if (form_.IsShortcutEntry(entry)) {
      // A shortcut's target lies outside the document, so it is searched only when the request
      // includes linked files. No removal guard is set up for it, so the user's own file is not
      // deleted.
      if (!request_.InLinkedFile()) continue;
      disk = form_.GetShortcutTarget(entry);
    } else {
      disk = exports_.Next();
      if (disk.empty()) continue;
      // The guard is set before the export, so whatever a failed export leaves behind is removed
      // as well. It ends with each pass of the loop, which keeps one exported copy on disk at a
      // time.
      exported.emplace(disk.c_str(), true);
      if (dvk->dvk_export_file(form_.Document(), filePath.c_str(), disk.c_str()) <= 0) continue;
    }
    if (disk.empty()) continue;
    // Only regular files are read: a missing target, a folder, a FIFO or a
    // device gives no match at once.
    if (MyTools::FindBytesInFile(disk.c_str(), request_.FindText.c_str(), request_.CaseSens()) < 0) continue;
    RecordHit(request_, item, path);
    request_.Found.AddMatchedFile(filePath.c_str());
  }
  return request_.Found.MatchedFiles.Count() > 0;
}

bool TItemSearch::SearchInNode(TTreeNode* item) {
  if (!item) return false;
  // Hits of the previous item are dropped first, because the searches below judge success by
  // whether the request's lists are non-empty.
  request_.ResetFoundNode();
  pathItem_ = nullptr;
  bool matched = false;
  if (request_.InOutline() && FindWideText(item->text(0), FindTextOf(request_), request_.CaseSens(), 0) >= 0) {
    matched = true;
    RecordHit(request_, item, PathOf(item));
    request_.Found.TitleMatch = true;
  }
  // The four places are tested one after another without stopping at the first hit, so one found
  // entry can hold the title, the text matches and the files together.
  if (request_.InEditor() && FindStoredNotes(item)) matched = true;
  if (request_.InFileName() && SearchAttachmentNames(item)) matched = true;
  if (request_.InFileBody() && SearchAttachmentBodies(item)) matched = true;
  bool panelGone = false;
  if (request_.FoundList()) {
    // A found list that is no longer visible is taken as a wish to stop, and leads to the same
    // question as the Esc key.
    panelGone = !form_.IsFoundListVisible();
    if (matched) {
      request_.Found.LookFor = request_.FindText;
      if (!AddFoundEntry(request_.Found, request_.FindText.c_str())) panelGone = true;
    }
  }
  if (form_.EscapePressed() || panelGone) {
    // No is the default button. Yes leaves the whole search through the exception; any other
    // answer goes on with it.
    const QString text = ConfigOptions.GetLangQText("Prompt.AbortSearching", "Cancel search ?");
    if (ShowAppMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
      throw EMyLocaleException(kUserAbortId, "", "TMainForm::_SearchInNode()", "", "");
    // When the search goes on, the list is shown again and the Esc flag is cleared; otherwise the
    // next item would ask the same question at once.
    if (panelGone) ShowFoundListPanel(true);
    form_.EscapePressed() = false;
  }
  return matched;
}
