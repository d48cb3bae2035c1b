// A note kept in an outside file, about to be written back over a file that
// another window or program wrote since the note was shown: the user keeps
// that file, replaces it, or saves the note into another file.
#include "foundation/config_options.h"
#include "common/auto_temp_state.h"
#include "controls/my_rich_edit.h"
#include "mainform/main_form.h"
#include "platform/message_box.h"
#include "platform/text_kinds.h"

TMainForm::TOutsideNoteChange TMainForm::CheckOutsideNoteChange(const std::string& target) {
  if (target != FNoteShortcutFile || !OutsideFileChanged(target, FNoteShortcutIdentity))
    return TOutsideNoteChange::kUnchanged;
  TAutoTempState<bool> monitorOff(&ClipboardMonitorOn(), false);
  const QString question =
      QString::fromStdString(
          ConfigOptions.GetLangFormat("Prompt.OutsideFileChanged",
                                      "' %s ' has changed since this note was shown: another window or program wrote "
                                      "it.\n\nYes: replace it with this note; what was written there is lost.\n"
                                      "No: keep the file and save this note into another file.\n"
                                      "Cancel: keep the file; the note stays in the editor."))
          .replace("%s", UiFromPath(target));
  switch (ShowAppMessageBox(question, MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3)) {
    case IDYES: FOutsideWritesAllowed.insert(target); return TOutsideNoteChange::kReplace;
    case IDNO:
      // A save cancelled or failed keeps the note in the editor.
      if (ExportEditorText(MyRichEdit1)) return TOutsideNoteChange::kSavedElsewhere;
      return TOutsideNoteChange::kKeepFile;
    default: return TOutsideNoteChange::kKeepFile;
  }
}
