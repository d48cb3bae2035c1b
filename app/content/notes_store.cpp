// Storing and loading an item's note. A store writes the new version into
// the document first; only once it is there does the earlier version move to
// the recycle bin, so a failure at any step keeps the old note, and the
// editor keeps its text and stays modified.
#include "content/notes_store.h"
#include "content/notes_store_parts.h"

#include <QBuffer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "common/auto_temp_state.h"
#include "common/my_tools.h"
#include "common/private_file.h"
#include "common/scoped_private_folder.h"
#include "common/user_file_reader.h"
#include "common/user_file_writer.h"
#include "content/password_callback.h"
#include "content/private_write_failure.h"
#include "controls/my_rich_edit.h"
#include "controls/rich_text_properties.h"
#include "foundation/config_options.h"
#include "foundation/disk_write_text.h"
#include "foundation/dll_wrapper.h"
#include "foundation/dvk_error_record.h"
#include "foundation/user_file_reasons.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/ansi_code_page.h"
#include "platform/message_box.h"
#include "platform/tall_text_layout.h"
#include "platform/text_kinds.h"

bool IsBlankNoteText(const QString& text) {
  if (text.isEmpty()) return true;
  if (text.size() >= 256) return false;
  for (QChar c : text)
    if (c.unicode() > 32) return false;
  return true;
}

namespace {

// True when the editor is as clearing it leaves it: one empty paragraph of
// default formats, the caret's format the default, nothing to undo or redo.
// Clearing rebuilds and lays out the document, which costs more than the
// rest of showing an item without a note.
bool EditorIsBlank(const TMyRichEdit& edit) {
  const QTextDocument* doc = edit.document();
  if (!doc->isEmpty() || doc->blockCount() != 1 || doc->isModified()) return false;
  if (doc->isUndoAvailable() || doc->isRedoAvailable()) return false;
  const QTextBlock block = doc->firstBlock();
  return block.blockFormat() == QTextBlockFormat() && block.charFormat() == QTextCharFormat() &&
         edit.textCursor().charFormat() == QTextCharFormat();
}

}  // namespace

_TTempChangePackOptions::_TTempChangePackOptions(TDVK_DllWrapper* dvk, TStructStorageDocument* const* document,
                                                 int32_t method)
    : dvk_(dvk), document_(document), saved_(dvk->dvk_get_defpackmethod(*document)) {
  dvk_->dvk_set_defpackmethod(*document_, method);
}

_TTempChangePackOptions::~_TTempChangePackOptions() { dvk_->dvk_set_defpackmethod(*document_, saved_); }

namespace notes_store {

bool HasRtfExtension(const std::string& name) {
  return name.size() >= 4 &&
         QString::fromStdString(name.substr(name.size() - 4)).compare(".rtf", Qt::CaseInsensitive) == 0;
}

std::string KeptInEditorText() {
  return ConfigOptions.GetLangText("Prompt.NoteKeptInEditor",
                                   "Your text stays in the editor. Copy it elsewhere or save it with the "
                                   "editor's Utilities > Save to file ..., or mend the cause and leave the item "
                                   "again to store it.");
}

// The editor's content in the stream format asked for.
QByteArray RenderEditor(TMyRichEdit* editor, bool rich) {
  const TRichStreamFormat saved = editor->StreamFormat();
  editor->SetStreamFormat(rich ? sfRichText : sfPlainText);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  try {
    editor->Lines().SaveToStream(buffer);
  } catch (...) {
    editor->SetStreamFormat(saved);
    throw;
  }
  editor->SetStreamFormat(saved);
  return buffer.data();
}

}  // namespace notes_store

namespace {

std::string PrivateTempFolder() {
  TMyString folder;
  return MyTools::GetTempFolder(folder) ? std::string(folder.c_str()) : std::string();
}

// Why the temporary folder could not take the note being loaded.
std::string TempFolderFailureText(const std::string& folder, int err) {
  if (IsDiskFullError(err))
    return LangTextWithPath("Prompt.TempFolderFullToShow", "the temporary folder ' %s ' is full.", folder);
  return LangTextWithPath("Prompt.TempFolderUnusable", "the temporary folder ' %s ' cannot be used", folder) + ": " +
         std::strerror(err) + ".";
}

// A name the file may have on disk: the entry's own when it is a valid disk
// name, else one of ours with the same kind of content.
std::string DiskNameFor(const std::string& entryName) {
  if (MyTools::IsValidDiskName(entryName.c_str())) return entryName;
  return notes_store::HasRtfExtension(entryName) ? "note.rtf" : "note.txt";
}
}  // namespace

bool TMainForm::CommitNotes() {
  TTreeNode* selected = SelectedNode();
  if (!MyRichEdit1->Modified() || !Document() || !selected) return true;
  // A store the user declined leaves nothing the user still wants stored.
  return SaveNotes(selected) || !FNoteStoreFailed;
}

bool TMainForm::SaveNotes(TTreeNode* item) {
  if (!MyRichEdit1->Modified() || !Document() || !item) return false;
  if (!FHeldNoteLine.isEmpty()) {
    // What the editor shows is not the whole note: nothing of it is stored.
    MyRichEdit1->SetModified(false);
    FNoteStoreFailed = false;
    return false;
  }
  // Failed until stored; a store the user declines clears it.
  FNoteStoreFailed = true;
  FNoteKeptInEditor = false;
  const std::string folderPath = GetNodePath(item);
  const std::string file = folderPath + FEditorFileName;
  const bool plainNotes = FEditorFileName == kNotesFileName && ConfigOptions.editor.PlainText;
  if (IsShortcutFile(file)) return SaveOutsideNote(item, folderPath, file, plainNotes);

  const bool exists = FDvk->dvk_path_exists(Document(), file.c_str());
  if (IsBlankNoteText(MyRichEdit1->WideGetText())) {
    // Nothing is stored; an earlier version goes to the recycle bin.
    if (exists && FDvk->dvk_mark_removed(Document(), file.c_str()) == 0) {
      ReportDvkError();
      return false;
    }
    return StoredNote(item, folderPath);
  }

  TScopedPrivateFolder temp;
  const std::string diskFile = temp.File(DiskNameFor(FEditorFileName));
  const QByteArray bytes =
      notes_store::RenderEditor(MyRichEdit1, notes_store::HasRtfExtension(FEditorFileName) && !plainNotes);
  if (const int err = temp.ok() ? WritePrivateFile(diskFile, std::string_view(bytes.constData(), size_t(bytes.size()))) : temp.error()) {
    ShowAppMessageBox(PrivateWriteFailureText(temp.ok() ? diskFile : PrivateTempFolder(), err, TPrivateFileUse::kNoteStored) + "\n\n" +
                          notes_store::KeptInEditorText(),
                      MB_OK | MB_ICONERROR);
    return false;
  }
  if (exists && FEditorFileName != kNotesFileName) {
    switch (UpdateEditedAttachment(file, diskFile)) {
      case TAttachmentUpdate::kUpdated: return StoredNote(item, folderPath);
      case TAttachmentUpdate::kFailed: return false;
      case TAttachmentUpdate::kSameTime: break;  // stored as a new version below
    }
  }
  return StoreNewNoteVersion(file, diskFile, exists, bytes.size()) && StoredNote(item, folderPath);
}

// An attachment edited here is the same attachment to its user: the store
// keeps its comment, create time and flags, as an edit in another program
// does, and only content and modify time change.
TMainForm::TAttachmentUpdate TMainForm::UpdateEditedAttachment(const std::string& file, const std::string& diskFile) {
  auto* old = reinterpret_cast<_TEntryBase*>(FDvk->dvk_get_file(Document(), file.c_str(), false));
  const int32_t attr = old ? FDvk->dvk_entry_getattr(old) : 0;
  const int32_t appAttr = old ? FDvk->dvk_entry_getappattr(old) : 0;
  const int32_t updated = FDvk->dvk_updatefile_bytime(Document(), file.c_str(), diskFile.c_str());
  if (updated == -2) return TAttachmentUpdate::kSameTime;  // same modify time to the tick
  if (updated < 0) {
    ReportDvkError();
    return TAttachmentUpdate::kFailed;
  }
  if (auto* fresh = reinterpret_cast<_TEntryBase*>(FDvk->dvk_get_file(Document(), file.c_str(), false))) {
    FDvk->dvk_entry_setattr(fresh, attr);
    FDvk->dvk_entry_setappattr(fresh, appAttr);
  }
  return TAttachmentUpdate::kUpdated;
}

// The new version first, under a name of its own; only once it is there does
// the earlier one go to the recycle bin, and the new one take the name. A
// failure at any step leaves the earlier version where it was.
bool TMainForm::StoreNewNoteVersion(const std::string& file, const std::string& diskFile, bool exists, qsizetype size) {
  // 1. The new version, under a staging name of its own.
  std::string staged;
  for (int n = 1;; ++n) {
    staged = file + ".~new" + std::to_string(n);
    if (!FDvk->dvk_path_exists(Document(), staged.c_str())) break;
  }
  {
    std::unique_ptr<_TTempChangePackOptions> stored;
    if (size <= ConfigOptions.application.MinZipSize)
      stored = std::make_unique<_TTempChangePackOptions>(FDvk.get(), session_.DocumentSlot(), DVK_PACK_STORED);
    if (FDvk->dvk_import_file(Document(), staged.c_str(), diskFile.c_str()) < 0) {
      ReportDvkError();
      return false;
    }
  }
  auto* newEntry = reinterpret_cast<_TEntryBase*>(FDvk->dvk_get_file(Document(), staged.c_str(), false));
  // 2. The earlier version to the recycle bin.
  _TEntryBase* oldEntry =
      exists ? reinterpret_cast<_TEntryBase*>(FDvk->dvk_get_file(Document(), file.c_str(), false)) : nullptr;
  if (exists && FDvk->dvk_mark_removed(Document(), file.c_str()) == 0) {
    ReportDvkError();
    FDvk->dvk_mark_removed(Document(), staged.c_str());
    return false;
  }
  // 3. The new version takes the name.
  if (!newEntry || FDvk->dvk_entry_setname(newEntry, FEditorFileName.c_str()) == 0) {
    ReportDvkError();
    if (oldEntry) FDvk->dvk_entry_unremove(oldEntry);
    FDvk->dvk_mark_removed(Document(), staged.c_str());
    return false;
  }
  return true;
}

bool TMainForm::StoredNote(TTreeNode* item, const std::string& folderPath) {
  FNoteStoreFailed = false;
  MyRichEdit1->SetModified(false);
  // An attachment edited in the editor has a new size and time.
  if (FEditorFileName != kNotesFileName && item == SelectedNode() && IsAttachmentPaneVisible())
    ReloadAttachmentList(folderPath);
  return true;
}

bool TMainForm::LoadNotes(const std::string& folderPath) {
  // Loading does not report selection changes, so the formatting toolbar
  // would go on naming the previous note's font: it follows the new note,
  // or the default font of an empty one, on every way out.
  struct FollowFormat {
    TMainForm* form;
    ~FollowFormat() { form->UpdateFormatToolbar(); }
  } followFormat{this};
  if (!EditorIsBlank(*MyRichEdit1)) MyRichEdit1->Clear();
  SetEditorDefaultFont();
  MyRichEdit1->SetModified(false);
  FNoteShortcutFile.clear();
  ReleaseHeldNote();
  UpdateEditorHint();
  if (folderPath.empty() || !Document()) return false;
  TFolderEntry* folder = FDvk->dvk_get_folder(Document(), folderPath.c_str(), false);
  ForgetAskedPassword();
  TFileEntry* entry = folder ? FDvk->dvk_folder_getfile(folder, FEditorFileName.c_str(), false) : nullptr;
  if (!entry) return false;

  std::optional<TAutoHintLine> status(std::in_place, "Retrieving text ...", false, false);
  TScopedPrivateFolder temp;
  std::string source;
  // The outside file's name comes from the document, which may come from
  // someone else: it is read as any picked file is, once, with the limit of
  // the editor's files.
  size_t limit = TUserFileReader::kNoLimit;
  // Why the note could not be shown; empty while it loads.
  std::string why;
  if (IsShortcutEntry(entry)) {
    source = GetShortcutTarget(entry);
    FNoteShortcutFile = source;
    limit = size_t(richtext::kMaxTextFileBytes);
    // Taken before the read: a write after it shows as a change.
    FNoteShortcutIdentity = OutsideFileIdentityOf(source);
    if (source.empty())
      why = LangTextWithPath("Prompt.ShortcutNoteMissing",
                             "the file ' %s ' it is kept in is not there, or is not a regular file.", source);
  } else {
    const std::string diskFile = temp.File("note");
    if (!temp.ok()) {
      why = TempFolderFailureText(PrivateTempFolder(), temp.error());
    } else {
      why = ExportNoteFile(entry, diskFile);
      if (why.empty()) source = diskFile;
    }
  }
  if (!source.empty()) why = ReadNoteIntoEditor(source, limit);
  MyRichEdit1->SetModified(false);
  status.reset();
  HoldNoteNotShownWhole(why);
  UpdateEditorHint();
  // The status bar says at once that typing here writes into another file.
  if (!FNoteShortcutFile.empty()) AppHint(MyRichEdit1->statusTip());
  return true;
}

// The note's stored file, exported into diskFile; why it could not be, or
// nothing.
std::string TMainForm::ExportNoteFile(TFileEntry* entry, const std::string& diskFile) {
  if (FDvk->dvk_file_exportto(entry, diskFile.c_str()) >= 0) return std::string();
  const TDvkErrorRecord error = TDvkErrorRecord::Capture(*FDvk);
  const std::string headline = DiskFailureHeadline(error);
  if (!error.Empty()) ShowDvkErrorWithHeadline(error, headline);
  return !headline.empty()        ? headline
         : !error.message.empty() ? error.message
                                  : ConfigOptions.GetLangText("Prompt.NoteNotExported", "it could not be read.");
}

// Reads source once, within limit, and loads what it holds into the editor;
// why the note is not shown whole, or nothing.
std::string TMainForm::ReadNoteIntoEditor(const std::string& source, size_t limit) {
  std::string read;
  const TUserFileReadError error = ReadUserFile(source.c_str(), limit, &read);
  if (error.kind == TUserFileReadError::kMissing && !FNoteShortcutFile.empty())
    return LangTextWithPath("Prompt.ShortcutNoteMissing",
                            "the file ' %s ' it is kept in is not there, or is not a regular file.", source);
  if (error.Failed())
    return LangTextWithPath("Prompt.NoteFileUnreadable", "' %s ' cannot be read", source) + ": " +
           UserFileReadReasonText(error) + ".";
  QByteArray bytes(read.data(), qsizetype(read.size()));
  if (!FNoteShortcutFile.empty()) {
    const int codePage = MyRichEdit1->CodePage() ? MyRichEdit1->CodePage() : ansi_cp::LegacyCodePage();
    FNoteShortcutForm = DetectTextFileForm(bytes, codePage);
  }
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  const bool plain = MyRichEdit1->PlainText();
  MyRichEdit1->SetPlainText(false);
  const TRichStreamFormat saved = MyRichEdit1->StreamFormat();
  // Rich text when the content is; anything else loads as plain text.
  MyRichEdit1->SetStreamFormat(sfRichText);
  std::string why;
  try {
    MyRichEdit1->Lines().LoadFromStream(in);
  } catch (...) {
    // The editor keeps what it could load, read-only.
    ShowAppMessageBox("Errors detected while loading RTF text.", MB_OK | MB_ICONERROR);
    why = ConfigOptions.GetLangText("Prompt.NoteContentUnreadable", "its content could not be read whole.");
  }
  MyRichEdit1->SetStreamFormat(saved);
  MyRichEdit1->SetPlainText(plain);
  return why;
}

// A note the editor does not show whole is never stored from it: an edit of
// what shows would replace the note that is there.
void TMainForm::HoldNoteNotShownWhole(const std::string& why) {
  if (!why.empty()) {
    FNoteShortcutFile.clear();
    HoldUnloadedNote(why);
  } else if (MyRichEdit1->GetTextLen() > MyRichEdit1->MaxTextLength() || MyRichEdit1->LoadWasCut()) {
    HoldOverlongNote();
  } else if (PastLayoutDepth(MyRichEdit1->document())) {
    HoldTallNote();
  }
}
