#pragma once
// Whole branches between the open document and other document files:
// another document imported below an item, an item's branch exported into a
// new document, and a copy of the open document saved byte for byte or
// rebuilt from its outline. All copies go through the copy engine.

#include <QTreeWidgetItem>
#include <string>

class TDVK_DllWrapper;
class TMainForm;
class TStructStorageDocument;

// A second open document besides the window's, closed (unsaved) when the
// wrapper ends.
class TDVK_DocWrapper {
 public:
  // Opens the file with the program's password prompt. Raises
  // EMyLocaleException "Can't load the <title> document '<file>'" when the
  // library cannot open it; the message names shownName where given (the
  // target of a package being written beside it).
  TDVK_DocWrapper(const std::string& fileName, bool readOnly, TDVK_DllWrapper* dvk,
                  const std::string& shownName = {});
  ~TDVK_DocWrapper();
  TDVK_DocWrapper(const TDVK_DocWrapper&) = delete;
  TDVK_DocWrapper& operator=(const TDVK_DocWrapper&) = delete;

  TStructStorageDocument* Document() const { return document_; }

 private:
  TStructStorageDocument* document_ = nullptr;
  TDVK_DllWrapper* dvk_;
};

// Copies the whole outline of the document file below item (the top level
// for null) and reloads that part of the outline. The open document itself
// is refused with a message. False when the file cannot be opened or the
// copy was cut short (Esc); a library failure during the copy is shown and
// still gives true.
bool ImportBranchFromFile(TMainForm& window, QTreeWidgetItem* item, const std::string& fileName);

// Writes the item's branch into a new document file: one top-level item,
// the exported one, and everything below it. A target that is the open
// document's file (by any name) is refused with a message before anything is
// created. False when the item's folder cannot be fetched, the top folder
// cannot be made, the copy was cut short or the new document cannot be
// saved, or when a library call of the copy failed (a full disk: an
// attachment not written); what was copied before a cut or a failure is
// saved all the same. The copy's files travel through scratchFolder when
// given (see CopyBranchToDocument).
bool ExportBranchToFile(TMainForm& window, QTreeWidgetItem* item, const std::string& fileName,
                        const std::string& scratchFolder = {});

// Saves a copy of the open document: with DataSafe.FastMirror the saved
// file byte for byte, else the outline as it stands in memory rebuilt in a
// new document with the same document password. The open document's own
// file is refused as for the export. True when the copy was made.
bool SaveMirrorCopy(TMainForm& window, const std::string& fileName);

// The three commands with their file dialogs.
void ImportTreeBranchCommand(TMainForm& window);
void ExportTreeBranchCommand(TMainForm& window);
void SaveMirrorCommand(TMainForm& window);
