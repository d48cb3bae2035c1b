// Writing selected attachments out to a disk folder, and the two collectors
// the open and view commands use: the selected names and the files a web
// page links to.
#include <QFile>
#include <QTreeWidgetItem>
#include <filesystem>

#include "common/auto_temp_state.h"
#include "common/disk_name_set.h"
#include "common/my_tools.h"
#include "content/attachment_texts.h"
#include "forms/list_view.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/escape_poller.h"
#include "platform/exception.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "platform/text_kinds.h"

// Asks for a target folder, then writes the selected rows into it one by one. Each row passes a
// chain of checks before its entry is exported: a usable name, a disk name not yet taken, an
// existing entry, no shortcut, no link or open document in its place, and the user's consent to
// overwrite. Refusals are gathered and told together at the end. The two collectors are separate
// and add to a list the caller owns.
void TMainForm::Menu_ExportAttachmentsClick(QObject* sender) {
  // CommitNotes stands last, so the notes are stored only once the other conditions hold.
  if (!Document() || IsDocLocked() || !GetSelectedNode() || !CommitNotes()) return;
  const QString start = QString::fromUtf8(ConfigOptions.PathHistory.ExportAttachment.c_str()).replace('\\', '/');
  const QString folder = Prompts().ChooseFolder("Please select a folder to save to.", start);
  if (folder.isEmpty()) return;
  // The folder is remembered before the export starts, so it is kept even when the export is
  // cancelled.
  ConfigOptions.PathHistory.ExportAttachment = PathFromUi(folder).c_str();
  ExportAttachmentFiles(PathFromUi(folder), true);
}

// Returns the number of files written. When not interactive, it neither asks about existing files
// nor lists the refused ones, and shortcuts go on to the export call like other entries.
int TMainForm::ExportAttachmentFiles(const std::string& folder, bool interactive) {
  TTreeNode* item = GetSelectedNode();
  if (!Document() || IsDocLocked() || !item) return 0;
  const std::string itemPath = GetNodePath(item);
  const int selected = int(SelectedAttachmentRows().size());
  if (itemPath.empty() || selected == 0) return 0;
  // The notes file, or an attachment open in the editor, is written as the
  // editor shows it; one that could not be stored is not written older.
  if (!CommitNotes()) return 0;
  TAutoHintLine hint(ConfigOptions.GetLangQText("Prompt.ExportingAttachments", "Exporting attachment files ..."), true,
                     false);
  const bool progress = ConfigOptions.PromptLine.ProgressBar;
  if (progress) hint.ShowProgress(selected, "Exporting (Esc:Abort)");
  int count = 0;
  int step = 0;
  bool noticeShown = false;
  QStringList refused;
  // Names that are one name to a disk that ignores case get numbered disk
  // names, and a file this export wrote is never asked about.
  MyTools::TDiskNameSet diskNames;
  MyTools::TWrittenFiles written;
  for (int i = 0; i < ListView1->RowCount(); ++i) {
    // Escape leaves by an exception, so no count is returned and the list of refusals is not
    // shown; files already written stay on disk.
    if (PeekEscapeKey(this)) throw Exception("Cancelled by user");
    QTreeWidgetItem* row = ListView1->topLevelItem(i);
    if (!row->isSelected()) continue;
    const std::string name = AttachmentRowName(row);
    const std::string entryPath = itemPath + name;
    // A name from the document becomes a disk name only when it stays a
    // plain name inside the chosen folder.
    if (!MyTools::IsValidDiskName(name.c_str())) {
      refused << ConfigOptions.GetLangQText("Prompt.BadExportName", "not a valid file name") + ": " +
                     UiFromDocBytes(name);
      continue;
    }
    // The name is taken before the checks below, so a row skipped later still uses it up: after a
    // No for "a.txt", "A.TXT" still gets a numbered name.
    std::string diskName = diskNames.Take(name);
    while (written.Holds(MyTools::CombinePath(folder, diskName))) diskName = diskNames.Take(name);
    const std::string disk = MyTools::CombinePath(folder, diskName);
    if (ConfigOptions.progressDetails) hint.SetHint(UiFromPath(disk));
    if (progress) hint.SetProgress(++step);
    TFileEntry* file = FDvk->dvk_get_file(Document(), entryPath.c_str(), false);
    if (!file) continue;
    if (interactive && IsShortcutEntry(file)) {
      // The notice appears once per export, however many shortcuts are selected.
      if (!noticeShown) {
        noticeShown = true;
        TAutoTempState<bool> monitorOff(&ClipboardMonitorOn(), false);
        const std::string title = ConfigOptions.application.title.c_str();
        ShowAppMessageBox(ConfigOptions.GetLangText("Prompt.IgnoreShortcuts",
                                                    (title + " ignores all shortcuts when exporting! Please copy or "
                                                             "move the original files in your file manager.")
                                                        .c_str()),
                          MB_OK | MB_ICONINFORMATION);
      }
      continue;
    }
    std::error_code error;
    // symlink_status describes the link itself, not its target, so even a dangling link is
    // noticed. For a free path both this test and the exists test below are false, and the export
    // goes ahead.
    const auto status = std::filesystem::symlink_status(disk, error);
    if (std::filesystem::is_symlink(status)) {
      refused << ConfigOptions.GetLangQText("Prompt.ExportOntoLink", "a link is in its place") + ": " +
                     UiFromPath(disk);
      continue;
    }
    // Exporting onto the open document would overwrite the file the attachments come from. A
    // document without a file name has nothing to compare.
    if (!DocFileName().empty() && MyTools::IsSameFile(disk.c_str(), DocFileName().c_str())) {
      refused << ConfigOptions.GetLangQText("Prompt.ExportOntoDocument", "it is the open document") + ": " +
                     UiFromPath(disk);
      continue;
    }
    if (interactive && std::filesystem::exists(status)) {
      TAutoTempState<bool> monitorOff(&ClipboardMonitorOn(), false);
      const QString text =
          QString::fromStdString(ConfigOptions.GetLangFormat("Prompt.OverwriteExistingFile",
                                                             "File exists: ' %s '. Do you want to overwrite it?"))
              .replace("%s", UiFromPath(disk));
      const int answer = ShowAppMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
      if (answer == IDNO) continue;
      // No skips this file alone; any answer other than Yes or No ends the loop, yet the refusals
      // are still shown and the count so far is returned.
      if (answer != IDYES) break;
    }
    // A failed write is reported at once and the next row is tried; the path is neither recorded
    // as written nor counted.
    if (FDvk->dvk_export_file(Document(), entryPath.c_str(), disk.c_str()) < 0) {
      ReportDvkWriteError(disk);
      continue;
    }
    written.Add(disk);
    ++count;
  }
  if (interactive && !refused.isEmpty()) {
    ShowAppMessageBox(ConfigOptions.GetLangQText("Prompt.ExportRefused", "These attachments were not exported:") +
                          "\n" + refused.join('\n'),
                      MB_OK | MB_ICONWARNING);
  }
  return count;
}

// The result is the size of the whole list, including names it held before: one old name and two
// selected rows give 3.
int TMainForm::CollectSelectedAttachments(std::vector<std::string>& names) const {
  for (QTreeWidgetItem* row : SelectedAttachmentRows()) names.push_back(AttachmentRowName(row));
  return int(names.size());
}

// A page that cannot be opened leaves the list as it was, and the caller gets the same result as
// for a page without links.
int TMainForm::CollectPageFiles(const std::string& htmlFile, std::vector<std::string>& names) {
  QFile file(QString::fromStdString(htmlFile));
  if (!file.open(QIODevice::ReadOnly)) return int(names.size());
  const QByteArray text = file.readAll();
  // The view borrows the bytes of text, which must stay alive and unchanged through all three
  // passes below.
  const std::string_view view(text.constData(), size_t(text.size()));
  for (const char* attribute : {"background", "src", "href"}) CollectHtmlLinks(view, attribute, names);
  return int(names.size());
}
