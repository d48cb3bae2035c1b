// Writing a note back into the file outside the document that it is kept in.
// The file's name comes from the document, which may come from someone else:
// the note is written only into the existing regular file it was loaded
// from, through the one writer of users' files, and the first write into
// each file is the user's to allow.
#include <sys/stat.h>

#include <memory>
#include <string>

#include "common/auto_temp_state.h"
#include "common/my_tools.h"
#include "common/user_file_writer.h"
#include "content/notes_store_parts.h"
#include "content/outside_file_identity.h"
#include "controls/my_rich_edit.h"
#include "foundation/config_options.h"
#include "foundation/disk_write_text.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "platform/message_box.h"
#include "platform/text_kinds.h"

namespace {

// Why a note may not be written into the outside file it names; empty when
// it may. loaded is the file the note was read from.
std::string OutsideNoteRefusal(const std::string& target, const std::string& loaded, const std::string& document) {
  struct stat st;
  if (!target.empty() && target == loaded && ::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    return LangTextWithPath("Prompt.ShortcutNoteIsLink",
                            "' %s ' is a symbolic link. A note is written back only into the regular file it was "
                            "loaded from, never through a link, so nothing was written.",
                            target);
  if (target.empty() || target != loaded || !MyTools::IsRegularFile(target.c_str()))
    return ConfigOptions.GetLangText("Prompt.ShortcutNoteNotWritten",
                                     "The note links to a file that is not there any more; it was not written.") +
           std::string("\n") + target;
  // The open document, or a document another window holds under its lock.
  if ((!document.empty() && MyTools::IsSameFile(target.c_str(), document.c_str())) ||
      MyTools::IsLockedFile(target.c_str()))
    return LangTextWithPath("Prompt.ShortcutNoteIsDocument",
                            "' %s ' is an open document: a note is never written over it, so nothing was written.",
                            target);
  return std::string();
}

}  // namespace

bool TMainForm::SaveOutsideNote(TTreeNode* item, const std::string& folderPath, const std::string& file,
                                bool plainNotes) {
  // The note lives in a file outside the document: it is written back only
  // into the existing regular file it was loaded from, never over a
  // document, and never by following a link.
  TFileEntry* entry = FDvk->dvk_get_file(Document(), file.c_str(), false);
  const std::string target = GetShortcutTarget(entry);
  const std::string refusal = OutsideNoteRefusal(target, FNoteShortcutFile, DocFileName());
  if (!refusal.empty()) {
    ShowAppMessageBox(refusal + "\n\n" + notes_store::KeptInEditorText(), MB_OK | MB_ICONERROR);
    return false;
  }
  // Another window or program wrote the file since the note was shown.
  bool replaceAgreed = false;
  switch (CheckOutsideNoteChange(target)) {
    case TOutsideNoteChange::kUnchanged: break;
    case TOutsideNoteChange::kReplace: replaceAgreed = true; break;
    case TOutsideNoteChange::kSavedElsewhere: return StoredNote(item, folderPath);
    case TOutsideNoteChange::kKeepFile:
      // The user answered: the note stays in the editor, and nothing more
      // is asked about it.
      FNoteKeptInEditor = true;
      return false;
  }
  // Checked, and its file made beside it, before anything is asked: what
  // cannot be written (a kernel file system's file, an open document) is
  // refused at once, and the file itself is never written where it is.
  auto writer = std::make_unique<TUserFileWriter>();
  if (!writer->Begin(target.c_str(), 0) && writer->Error().refusal == TUserFileRefusal::kWriteProtected) {
    // The user made it read-only: only they may say that this note
    // overrides that. The file stays write-protected.
    TAutoTempState<bool> monitorOff(&ClipboardMonitorOn(), false);
    const QString question =
        QString::fromStdString(
            ConfigOptions.GetLangFormat("Prompt.OverrideWriteProtection",
                                        "' %s ' is write-protected. Override its protection and save your changes "
                                        "into it? It stays write-protected."))
            .replace("%s", UiFromPath(target));
    if (ShowAppMessageBox(question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
      FNoteStoreFailed = false;
      return false;
    }
    FOutsideWritesAllowed.insert(target);
    writer = std::make_unique<TUserFileWriter>();
    writer->Begin(target.c_str(), TUserFileWriter::kOverrideProtection);
  } else if (!writer->Error().Failed() && !replaceAgreed && !FOutsideWritesAllowed.count(target)) {
    // A document from someone else can point a note at any file of the
    // user's: the first write to each is the user's to allow.
    TAutoTempState<bool> monitorOff(&ClipboardMonitorOn(), false);
    const QString question =
        QString::fromStdString(
            ConfigOptions.GetLangFormat("Prompt.WriteOutsideFile",
                                        "' %s ' is a file outside the document. Save your changes into it?"))
            .replace("%s", UiFromPath(target));
    if (ShowAppMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) {
      FNoteStoreFailed = false;
      return false;
    }
    FOutsideWritesAllowed.insert(target);
  }
  if (!writer->Error().Failed()) {
    // Plain text goes back in the encoding and with the line ends the file had.
    const QByteArray bytes = notes_store::HasRtfExtension(target) && !plainNotes
                                 ? notes_store::RenderEditor(MyRichEdit1, true)
                                 : EncodeInForm(MyRichEdit1->GetTextRange(0, -1), FNoteShortcutForm);
    if (writer->Write(bytes.constData(), size_t(bytes.size()))) writer->Commit();
  }
  if (writer->Error().Failed()) {
    ShowAppMessageBox(UserFileFailureText(target, writer->Error()) + "\n\n" + notes_store::KeptInEditorText(),
                      MB_OK | MB_ICONERROR);
    return false;
  }
  FNoteShortcutIdentity = OutsideFileIdentityOf(target);  // the file as this note left it
  return StoredNote(item, folderPath);
}
