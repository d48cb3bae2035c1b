// Copies of attachments in an operation's own folder, and the check that a
// shortcut's target exists before it is opened.
#include "content/attachment_copies.h"

#include <sys/stat.h>

#include <QFileInfo>
#include <QString>

#include "common/auto_temp_state.h"
#include "common/my_tools.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "foundation/picked_file.h"
#include "mainform/main_form.h"
#include "platform/message_box.h"
#include "platform/text_kinds.h"

// Writes a node's attachments as plain disk files for one operation, and tells the user when a
// shortcut's source cannot be opened. ExportAttachmentCopies filters the names, exports each
// remaining entry and passes the new file to KeepCopyPrivate, which narrows its permissions.
void KeepCopyPrivate(const std::string& path) {
  struct stat st;
  // lstat looks at the path itself, so a link is left alone, where chmod would follow it. Mode
  // 0755 becomes 0600, and 0555 becomes 0400.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  ::chmod(path.c_str(), (st.st_mode & S_IWUSR) ? (S_IRUSR | S_IWUSR) : S_IRUSR);
}

// Returns how many copies this call made, or -1 at the first failure when reportFailure is set;
// copies made before it stay in the folder.
int TMainForm::ExportAttachmentCopies(const std::string& itemPath, const std::string& folder,
                                      const std::vector<std::string>& names, bool reportFailure) {
  if (!Document() || folder.empty()) return 0;
  int count = 0;
  for (const std::string& name : names) {
    if (!MyTools::IsValidDiskName(name.c_str())) continue;
    const std::string copy = MyTools::CombinePath(folder, name);
    if (MyTools::PathExists(copy.c_str())) continue;  // already copied by this operation
    const std::string entryPath = itemPath + name;
    TFileEntry* entry = FDvk->dvk_get_file(Document(), entryPath.c_str(), false);
    // A shortcut is passed over without an error, while a missing entry counts as a failure below.
    if (entry && IsShortcutEntry(entry)) continue;
    if (!entry || FDvk->dvk_export_file(Document(), entryPath.c_str(), copy.c_str()) < 0) {
      if (!reportFailure) continue;
      ReportDvkError();
      return -1;
    }
    KeepCopyPrivate(copy);
    ++count;
  }
  return count;
}

// QFileInfo follows links, so a link to a regular file passes. An empty path, a missing file and a
// folder get the second message.
bool TMainForm::CheckSourceFileExists(const std::string& path) {
  const QFileInfo info(QString::fromStdString(path));
  if (!path.empty() && info.isFile()) return true;
  TAutoTempState<bool> monitorOff(&ClipboardMonitorOn(), false);
  if (!path.empty() && info.exists() && !info.isDir()) {
    // A pipe or a device would make a reader wait or read without end.
    ShowAppMessageBox(NotReadableFileText(path), MB_OK | MB_ICONSTOP);
    return false;
  }
  const QString text = QString::fromStdString(ConfigOptions.GetLangFormat("Prompt.OriginalFileNotExist",
                                                                          "The source file '%s' does not exist!"))
                           .replace("%s", UiFromPath(path));
  ShowAppMessageBox(text, MB_OK | MB_ICONSTOP);
  return false;
}
