// Opening attachments in their default programs: the selected attachments
// are copied into an operation's own folder, the current one is opened,
// and once its program has ended (or the user says the editing is done)
// every copy that changed is stored back, its earlier version kept in the
// recycle bin.
#include <QString>
#include <algorithm>

#include "common/auto_temp_state.h"
#include "common/my_tools.h"
#include "content/attachment_copies.h"
#include "content/wait_app_dialog.h"
#include "content/web_pages.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/launcher.h"
#include "platform/message_box.h"

void TMainForm::Menu_OpenAttachmentsClick(QObject*) {
  if (!Document() || IsDocLocked()) return;
  TTreeNode* item = GetSelectedNode();
  if (!item) return;
  std::vector<std::string> watched;
  if (CollectSelectedAttachments(watched) == 0) return;
  QTreeWidgetItem* currentRow = GetCurrentListItem();
  if (!currentRow) return;
  const std::string current = AttachmentRowName(currentRow);

  TWaitCursor waitCursor;
  const std::string itemPath = GetNodePath(item);
  // An open notes file is then the note as the editor shows it; a note
  // that could not be stored keeps the command from opening an older one.
  if (!CommitNotes()) return;
  TScopedPrivateFolder folder;
  if (!folder.ok()) {
    ShowAppMessageBox(ConfigOptions.GetLangQText("Prompt.NoPrivateTempFolder",
                                                 "Fails to create a private temporary folder for the attachments."),
                      MB_OK | MB_ICONERROR);
    return;
  }
  if (ExportAttachmentCopies(itemPath, folder.Path(), watched, true) < 0) return;

  TFileEntry* entry = FDvk->dvk_get_file(Document(), (itemPath + current).c_str(), false);
  if (entry && IsShortcutEntry(entry)) {
    // The target lives outside the document: it is opened where it is, with
    // nothing to wait for and nothing to store back.
    const std::string target = GetShortcutTarget(entry);
    if (CheckSourceFileExists(target)) ShellOpenAndWait(target, nullptr);
    return;
  }
  // A name that cannot be a disk name has no copy: nothing is opened.
  const std::string copy = folder.File(current);
  if (!MyTools::IsValidDiskName(current.c_str()) || !MyTools::PathExists(copy.c_str())) return;
  if (IsHtmlPage(QString::fromStdString(current))) {
    // The page shows the pictures it names from beside it; changes to them
    // are stored back too.
    CollectPageFiles(copy, watched);
    ExportAttachmentCopies(itemPath, folder.Path(), watched, false);
  }

  TAppWait wait(this);
  if (!ShellOpenAndWait(copy, &wait) || !Document() || IsDocLocked() || IsDocNotWritable()) return;
  if (WriteBackWatchedFiles(itemPath, folder.Path(), watched) > 0) {
    LoadAttachmentList(itemPath);
    if (!IsWebBrowserShown()) LoadNotes(itemPath);
  }
}

bool TMainForm::ShellOpenAndWait(const std::string& path, TAppWait* wait) {
  TAutoTempState<bool> monitorOff(&ClipboardMonitorOn(), false);
  const TProcessPtr process = Launcher().OpenDocument(QString::fromStdString(path));
  if (!process || !wait) return false;
  // Busy while it waits: closing, quitting or opening another document from
  // outside the blocked window (the tray) refuses until the wait is over.
  TAutoHintLine listening(ConfigOptions.GetLangQText("DlgBox_WaitApp.Caption", "Listening ..."), false, true);
  return wait->Wait(process);
}

int TMainForm::WriteBackWatchedFiles(const std::string& itemPath, const std::string& folder,
                                     const std::vector<std::string>& names) {
  if (!Document() || folder.empty()) return 0;
  TWaitCursor waitCursor;
  std::vector<std::string> done;
  int count = 0;
  for (const std::string& name : names) {
    // A page may name a file twice, or a selected one; and a name that is
    // no plain disk name has no copy of this operation.
    if (!MyTools::IsValidDiskName(name.c_str()) || std::find(done.begin(), done.end(), name) != done.end()) continue;
    done.push_back(name);
    const std::string copy = MyTools::CombinePath(folder, name);
    // -2: unchanged (the copy kept the entry's time); -1: no such entry, or
    // the store failed, which is not reported.
    if (FDvk->dvk_updatefile_bytime(Document(), (itemPath + name).c_str(), copy.c_str()) >= 0) ++count;
  }
  return count;
}
