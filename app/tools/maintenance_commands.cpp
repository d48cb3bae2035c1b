// Commands on the open document as a whole: compression defaults, lock and
// unlock, properties, emptying the recycle bin and optimising the file.
#include "tools/maintenance_commands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <string>
#include <vector>

#include "common/auto_temp_state.h"
#include "content/pack_options_dialog.h"
#include "content/password_dialogs.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/ansi_code_page.h"
#include "platform/escape_poller.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "tools/long_operation.h"

namespace {

constexpr int64_t kProgressIntervalMs = 100;

// The clock starts with the first call, which returns about 0. A shown time of 0 is therefore a
// real one, and -1 has to stand for none yet.
int64_t NowMs() {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.elapsed();
}

// A Yes/No/Cancel question from the language file; true only for Yes.
bool AskYes(const char* key, const char* text, bool defaultNo) {
  // The second button is No, so with defaultNo a bare Enter declines. No and Cancel both come back
  // as false, and callers cannot tell them apart.
  const int flags = MB_YESNOCANCEL | MB_ICONQUESTION | (defaultNo ? MB_DEFBUTTON2 : 0);
  return ShowAppMessageBox(ConfigOptions.GetLangText(key, text), flags) == IDYES;
}

}  // namespace

namespace {

// The name and the note of each line of the document's properties.
constexpr const char* kPropertyRows[6][2] = {
    {"BlockCount", "Data Blocks"}, {"TotalSize", "Stored Data"},   {"FragmentSize", "Free Space"},
    {"StreamSize", "File Size"},   {"OutlineItems", "Tree Nodes"}, {"ItemLinks", "Node Links"},
};

}  // namespace

QString DocPropertiesText(int32_t blockCount, int32_t totalSize, int32_t fragmentSize, int32_t streamSize,
                          int outlineItems, int itemLinks) {
  // The values must stand in the order of kPropertyRows, since names and numbers are paired by
  // index alone.
  const int64_t values[6] = {blockCount, totalSize, fragmentSize, streamSize, outlineItems, itemLinks};
  QStringList lines;
  // The width of ten pads with spaces on the left: 42 is printed as eight spaces and two digits.
  // The narrowing to int loses nothing, as each value came in as a 32-bit number.
  for (int i = 0; i < 6; ++i)
    lines << QString::asprintf("%s\t= % 10d  ---- (%s)", kPropertyRows[i][0], int(values[i]), kPropertyRows[i][1]);
  return lines.join('\n');
}

QString DocPropertiesGrid(int32_t blockCount, int32_t totalSize, int32_t fragmentSize, int32_t streamSize,
                          int outlineItems, int itemLinks) {
  // The same pairing by index with kPropertyRows as in the plain text, so a new row has to be
  // added to the table and to both functions.
  const int64_t values[6] = {blockCount, totalSize, fragmentSize, streamSize, outlineItems, itemLinks};
  QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\">");
  // Each arg call fills the lowest-numbered marker still left, so the calls must keep the order
  // name, value, note. The row texts contain no percent sign that a later call could mistake for a
  // marker.
  for (int i = 0; i < 6; ++i)
    html += QStringLiteral(
                "<tr><td>%1</td><td>&nbsp;=&nbsp;</td><td align=\"right\">%2</td><td>&nbsp;&nbsp;</td>"
                "<td>(%3)</td></tr>")
                .arg(QLatin1String(kPropertyRows[i][0]))
                .arg(values[i])
                .arg(QLatin1String(kPropertyRows[i][1]));
  return html + QStringLiteral("</table>");
}

QString OptimizeProgressText(int32_t blockCount, int32_t moved, int32_t index) {
  return QStringLiteral("Optimizing block[ %1 / %2 / %3 ] ...").arg(blockCount).arg(moved).arg(index);
}

extern "C" void ReportOptimizeProgress(int32_t blockCount, int32_t moved, int32_t index, intptr_t userValue,
                                       bool* stop) {
  auto* progress = reinterpret_cast<TOptimizeProgress*>(userValue);
  // Without a hint line the callback returns before the Esc check too, so such a run cannot be
  // stopped from here.
  if (!progress || !progress->hint) return;
  const int64_t now = NowMs();
  // After an update at 250 ms, a call at 349 is dropped and one at 350 goes through. The first
  // call passes at once because lastShownMs is still negative.
  if (progress->lastShownMs >= 0 && now - progress->lastShownMs < kProgressIntervalMs) return;
  // The time is stored before the text is shown, so a SetHint that throws is not tried again until
  // the interval has passed.
  progress->lastShownMs = now;
  try {
    progress->hint->SetHint(OptimizeProgressText(blockCount, moved, index));
    if (PeekEscapeKey(MainForm)) {
      progress->stopped = true;
      if (stop) *stop = true;
    }
  } catch (...) {
    // Nothing may cross back into the library; the compaction goes on.
  }
}

void TMainForm::Menu_DocPackOptionsClick(QObject* sender) {
  if (!Document() || IsDocNotWritable()) return;
  // The clipboard monitor flag is false from here to the end of the command, which covers the time
  // the dialog is open.
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  const int method = FDvk->dvk_get_defpackmethod(Document());
  const int level = FDvk->dvk_get_defpacklevel(Document());
  TDlgBox_PackDocOptions dialog(this, FDvk.get(), level, method, method != -1);
  if (Prompts().ExecDialog(dialog, QStringLiteral("packoptions")) != QDialog::Accepted) return;
  // Values left as they were are not written, so accepting an unchanged dialog makes no library
  // call. The level is skipped when setting the method failed, and one report serves either
  // failure.
  bool ok = true;
  if (dialog.PackMethod != method) ok = FDvk->dvk_set_defpackmethod(Document(), dialog.PackMethod);
  if (ok && dialog.PackLevel != level) ok = FDvk->dvk_set_defpacklevel(Document(), dialog.PackLevel);
  if (!ok) ReportDvkError();
}

void TMainForm::Menu_LockFileClick(QObject* sender) {
  if (!Document() || IsDocNotWritable()) return;
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  // The two questions differ because a modified document is saved before it is locked. Declining
  // either one leaves the command before a password is asked for.
  if (IsDocModified()) {
    if (!AskYes("Prompt.MustSaveBeforeLock",
                "This will add password to lock the document as READONLY. Before locking, all the modifications "
                "must be saved. Do you want to save and continue ?\n\nPlease note that document password is required "
                "to lock a password-protected document!",
                false))
      return;
    // A lock over a state that could not be saved would keep it unsaved.
    if (!SaveIfWritable()) return;
  } else if (!AskYes("Prompt.OldPwdRequiredBeforeLock",
                     "This will add password to lock the document as READONLY. Please note that document password is "
                     "required to lock a password-protected document! Do you want to continue?",
                     false)) {
    return;
  }
  QString typed;
  if (!ExecuteSetPwd2(
          "Locking Document", [this](const QString& old) { return VerifyDocPassword(old); }, typed))
    return;
  // The library receives the password as UTF-8. The typed text is overwritten as soon as it is
  // converted, and the bytes right after the lock call, before the outcome is handled.
  std::string bytes = typed.toStdString();
  typed.fill(QChar(0));
  // The document is asked for again because dialogs have run since the first check; if it is gone,
  // that counts as a failed lock.
  const bool locked = Document() && FDvk->dvk_lock(Document(), bytes.c_str());
  std::fill(bytes.begin(), bytes.end(), '\0');
  if (locked)
    UpdateEditorReadOnly();
  else
    ReportDvkError();
  SaveIfWritable();
}

void TMainForm::Menu_UnlockFileClick(QObject* sender) {
  if (!Document() || IsDocReadOnly() || IsDocViewOnly() || !IsDocLocked()) return;
  QString typed;
  if (!InputPassword("Enter your password", QStringLiteral("Unlock document:"), QString::fromStdString(DocFileName()),
                     typed))
    return;
  // One typed password can have several byte forms, depending on the encoding, and each is tried
  // against the lock.
  std::vector<std::string> forms = ansi_cp::PasswordEncodings(typed);
  typed.fill(QChar(0));
  // With no form to try, one default string is added, so the library is still asked and a refusal
  // takes the normal error path.
  if (forms.empty()) forms.push_back(std::string());
  bool unlocked = false;
  // The unlocked flag comes first in the condition, so no further form reaches the library after
  // one has worked.
  for (const std::string& form : forms)
    if (!unlocked && FDvk->dvk_unlock(Document(), form.c_str())) unlocked = true;
  // All forms are overwritten before the failure branch can return, including those that were
  // never tried.
  for (std::string& form : forms) std::fill(form.begin(), form.end(), '\0');
  if (!unlocked) {
    ReportDvkError();
    return;
  }
  UpdateEditorReadOnly();
  SaveIfWritable();  // writes the cleared lock
}

void TMainForm::Menu_DocPropertyClick(QObject* sender) {
  if (!Document()) return;
  int32_t values[4];
  // The getters stand in the order of the first four parameters of DocPropertiesGrid, to which the
  // values are passed by position.
  int32_t (*const getters[4])(TStructStorageDocument*) = {FDvk->dvk_get_blockcount, FDvk->dvk_get_totalsize,
                                                          FDvk->dvk_get_fragmentsize, FDvk->dvk_get_streamsize};
  for (int i = 0; i < 4; ++i) {
    values[i] = getters[i](Document());
    // A negative value means the getter failed. The first failure is reported and no partial table
    // is shown.
    if (values[i] < 0) {
      ReportDvkError();
      return;
    }
  }
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  ShowAppMessageBox(DocPropertiesGrid(values[0], values[1], values[2], values[3], GetNodeCount(), FFolderLinks.Count()),
                    MB_OK | MB_ICONINFORMATION);
}

void TMainForm::Menu_EmptyRecycleBinClick(QObject* sender) {
  CheckReadOnly();
  if (!Document()) return;
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  // The last argument makes No the default button, because the removal cannot be undone
  // afterwards.
  if (!AskYes("Prompt.EmptyRecycleBin",
              "This will wipe branches & attachments marked with removed flag. To have a chance to undelete later, "
              "please click 'Cancel' to keep them there. Do you want to continue ?",
              true))
    return;
  TAutoHintLine status("Emptying ...", true, false);
  // Nothing is removed here directly: the emptying happens within this save, which is called with
  // true.
  SaveDocument(true);
}

void TMainForm::Menu_OptimizeForSizeClick(QObject* sender) {
  CheckReadOnly();
  if (!Document()) return;
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  const bool modified = IsDocModified();
  // The option is read once, so the question the user answers and the backup step below cannot
  // disagree.
  const bool backup = ConfigOptions.DataSafe.BackupOnOptimize;
  const bool yes =
      backup ? AskYes("Prompt.OptimizeAfterBackup1",
                      "This will optimize file size and automatically create a backup. Do you want to continue ?", true)
             : AskYes("Prompt.OptimizeAfterBackup2",
                      "This will optimize the document file size and ** NOT create backup ** !!! Please create a "
                      "backup by yourself before optimizing due to data safety considering. Do you want to continue?",
                      true);
  if (!yes) return;
  // The compaction saves the document at its end: unsaved changes that
  // could not be saved now would be written without the user's consent.
  if (modified && !SaveIfWritable()) return;
  TWaitCursor wait;
  TAutoHintLine status("Creating backup ...", false, false);
  // A failed backup ends the command before the compaction starts, so a document whose user was
  // promised a backup is not compacted without one.
  if (backup && !CreateBackup(DocFileName())) return;
  status.SetHint("Optimizing for size ...");
  // The callback gets this local by address, and it points to status in turn, so both must outlive
  // the library call.
  TOptimizeProgress progress;
  progress.hint = &status;
  int32_t moved = 0;
  {
    // The inner block limits the busy state to the compaction: the window is back in its earlier
    // mode before an error is reported or the file is flushed.
    TLongOperation operation(*this);
    moved = FDvk->dvk_optimizeforsize(Document(), ReportOptimizeProgress, reinterpret_cast<intptr_t>(&progress));
  }
  // Only a negative result is a failure; zero goes on to the flush like any other count.
  if (moved < 0) {
    ReportDvkError();
    return;
  }
  if (ConfigOptions.DataSafe.ForceFlush && !FDvk->dvk_flush(Document())) ReportDvkError();
}
