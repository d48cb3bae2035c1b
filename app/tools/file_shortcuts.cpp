/*
 * Attaches files on disk to an outline item as link files, and rewrites the path prefix of the
 * links in a branch. Both commands check that the document may be changed, switch the clipboard
 * monitor off, ask the user, then work under a long-operation guard. Adding writes each link into
 * a temporary folder and imports it into the item's storage folder. Redirecting takes its two
 * prefixes from a dialog, which leaves them in ConfigOptions, and walks the storage folders
 * recursively. Esc is polled in both: it ends adding quietly but leaves redirecting by exception.
 */
#include "tools/file_shortcuts.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/auto_temp_state.h"
#include "common/disk_listing.h"
#include "common/my_tools.h"
#include "content/notes_store.h"
#include "foundation/config_options.h"
#include "foundation/picked_file.h"
#include "foundation/dll_wrapper.h"
#include "forms/list_view.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/escape_poller.h"
#include "platform/exception.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "platform/text_kinds.h"
#include "tools/long_operation.h"
#include "tools/user_cancel.h"

namespace {

// Bit tested in the attributes listed beside each name: 5 & 4 gives 4, so the entry is passed
// over; 1 & 4 gives 0, so it is handled.
constexpr int32_t kAttrRemoved = 4;
int ShortcutFilterIndex = 1;  // the filter the dialog was left on, this run only

_TEntryBase* Entry(void* entry) { return static_cast<_TEntryBase*>(entry); }

QString Lang(const QString& key, const QString& current) {
  return ConfigOptions.GetLangQText(key.toUtf8().constData(), current);
}

// The text after the last '/'.
std::string LastComponent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Blanks and control characters cut from both ends.
QString Trimmed(const QString& text) {
  // Only code units up to 32 count as blank, so a no-break space (160) stays. The second loop
  // stops at b, which makes an all-blank text come out empty.
  qsizetype b = 0, e = text.size();
  while (b < e && text[b].unicode() <= 32) ++b;
  while (e > b && text[e - 1].unicode() <= 32) --e;
  return text.mid(b, e - b);
}

}  // namespace

int AddFileShortcuts(TMainForm& window, QTreeWidgetItem* item, const QStringList& files) {
  if (!item) return -1;
  if (files.isEmpty()) return 0;
  TDVK_DllWrapper& dvk = *window.Dvk();
  TAutoHintLine hint("Adding file links ...", true, false);
  if (ConfigOptions.PromptLine.ProgressBar) hint.ShowProgress(int(files.size()), "Adding (Esc:Abort)");
  const std::string itemPath = window.GetNodePath(item);
  TStructStorageDocument* document = window.Document();
  _TTempChangePackOptions stored(&dvk, &document, DVK_PACK_STORED);
  TMyString staging;
  if (!MyTools::MakeTempSubfolder(staging)) throw EFileError("Fails to create a temporary folder");
  // Removes the folder on every way out, the throw in the loop included. It refers to staging and
  // so must be declared after it: locals are destroyed in reverse order.
  struct TRemoveStaging {
    TMyString& folder;
    ~TRemoveStaging() { MyTools::RemoveTree(folder.c_str()); }
  } removeStaging{staging};
  // The attachment list is touched only when item is the selected node; for another item the
  // entries are stored without rows.
  const bool selected = window.SelectedNode() == item;
  int added = 0;
  // Named once at the end: what links to no file that can be read.
  std::vector<std::string> skipped;
  for (const QString& file : files) {
    // Esc only leaves the loop: files added so far stay, and the title, the skipped report and the
    // count still follow.
    if (PeekEscapeKey(&window)) break;
    const std::string path = PathFromUi(file);
    if (MyTools::IsDirectory(path.c_str())) continue;
    if (CheckUserFile(path.c_str()).Failed()) {
      skipped.push_back(path);
      continue;
    }
    const std::string name = MyTools::DiskNameToEntryName(LastComponent(path));
    // No separator is put in between, so the node path has to end with one.
    const std::string entryPath = itemPath + name;
    if (ConfigOptions.progressDetails) hint.SetHint(file);
    if (ConfigOptions.PromptLine.ProgressBar) hint.SetProgress(window.ProgressBar1->value() + 1);
    QTreeWidgetItem* oldRow = nullptr;
    // The lookup sees the document as it now stands, so two files of the same name from different
    // folders also bring up the question, at the second one.
    if (dvk.dvk_get_file(document, entryPath.c_str(), false)) {
      QString text = Lang("Prompt.OverwriteExistingLink", "File link exists '%s', Do you want to overwrite it ?");
      text.replace("%s", UiFromDocBytes(name));
      // The third button, Cancel, is the default, so a stray Enter overwrites nothing. Cancel ends
      // the whole loop; No only passes over this file.
      const int answer = ShowAppMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
      if (answer == IDCANCEL) break;
      if (answer != IDYES) continue;
      // Only looked up here; the row is deleted once the import has worked, so a failed import
      // leaves the list as it was.
      if (selected) oldRow = window.FindAttachmentItem(name);
    }
    const std::string stagingFile = MyTools::CombinePath(staging.c_str(), name);
    if (!TMainForm::WriteFileLinkShortcut(stagingFile, path, true))
      throw EFileError("Fails to write the file '" + stagingFile + "'");
    TAutoRemoveFile removeFile(stagingFile.c_str(), true);
    if (dvk.dvk_import_file(document, entryPath.c_str(), stagingFile.c_str()) < 0) {
      window.ReportDvkError();
      break;
    }
    TFileEntry* entry = dvk.dvk_get_file(document, entryPath.c_str(), false);
    if (!entry) continue;
    // OR-ed in so that the other attribute bits survive: 4 becomes 5, and 5 stays 5.
    dvk.dvk_entry_setappattr(Entry(entry), dvk.dvk_entry_getappattr(Entry(entry)) | 1);
    if (selected) {
      // Deleting a QTreeWidgetItem also takes it out of its tree, and deleting null does nothing.
      // Done before the new row is added, it avoids a double entry.
      delete oldRow;
      if (QTreeWidgetItem* row = window.AddAttachmentItem(entry)) {
        row->setSelected(true);
        // NoUpdate moves the current row without touching the selection, so rows added in earlier
        // passes stay selected along with this one.
        window.ListView1->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
        window.SetAttachmentStateImages(true);
      }
    }
    ++added;
  }
  if (added > 0 && selected) {
    window.UpdateAttachmentTitle();
    if (!window.IsAttachmentPaneVisible()) window.ShowAttachmentPane(true);
  }
  ReportSkippedFiles(skipped);
  return added;
}

// Handles the folder's own files first, then calls itself for each subfolder. count must not be
// null; hint may be, and then the bar is not advanced. Shortcuts changed before a false return or
// an exception are not put back here.
bool RedirectShortcutsInBranch(TMainForm& window, const std::string& folderPath, const std::string& oldPath,
                               const std::string& newPath, int* count, TAutoHintLine* hint) {
  TDVK_DllWrapper& dvk = *window.Dvk();
  TFindEntries entries;
  entries.attrMask = -1;
  entries.kinds = 3;
  if (!dvk.dvk_enum_entries(window.Document(), folderPath.c_str(), &CollectEntryNames, false, intptr_t(&entries)))
    return false;
  for (int i = 0; i < entries.fileNames.Count(); ++i) {
    if (int32_t(entries.fileNames.Objects(i)) & kAttrRemoved) continue;
    // An exception rather than false, so that one Esc unwinds all levels of the recursion at once.
    if (PeekEscapeKey(&window)) throw EUserCancel();
    if (window.RedirectShortcut(MyTools::CombinePackagePath(folderPath, entries.fileNames[i]), oldPath, newPath))
      ++*count;
  }
  // One step per folder, not per file. The bar itself holds the running count, so the levels of
  // the recursion need no shared counter.
  if (hint && ConfigOptions.PromptLine.ProgressBar) hint->SetProgress(window.ProgressBar1->value() + 1);
  for (int i = 0; i < entries.folderNames.Count(); ++i) {
    if (int32_t(entries.folderNames.Objects(i)) & kAttrRemoved) continue;
    if (PeekEscapeKey(&window)) throw EUserCancel();
    const std::string sub = MyTools::CombinePackagePath(folderPath, entries.folderNames[i]) + "\\";
    if (!RedirectShortcutsInBranch(window, sub, oldPath, newPath, count, hint)) return false;
  }
  return true;
}

// Controls are built with their English texts, and the language texts are laid over them at the
// end. The labels' object names form the lookup keys, so renaming one cuts it off from its
// translation.
TDlgBox_RedirectShortcuts::TDlgBox_RedirectShortcuts(QWidget* owner) : QDialog(owner) {
  setObjectName("DlgBox_RedirectShortcuts");
  setWindowTitle("Replace shortcuts source path");
  auto* layout = new QVBoxLayout(this);
  auto* panel = new QFrame(this);
  panel->setObjectName("Panel1");
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
  palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
  panel->setPalette(palette);
  auto* panelLayout = new QVBoxLayout(panel);
  Label_Notes = new QLabel(
      "This will redirect all shortcuts (attachments) in the branch, if source file path starts with old path, "
      "replace it with new path you entered. This is usually used to batch alter a CD-ROM drive or a shared "
      "network folder in shortcuts when it's changed.",
      panel);
  Label_Notes->setObjectName("Label_Notes");
  Label_Notes->setWordWrap(true);
  panelLayout->addWidget(Label_Notes);
  layout->addWidget(panel);
  auto* grid = new QGridLayout;
  Label_From = new QLabel("Old path", this);
  Label_From->setObjectName("Label_From");
  Edit_From = new QLineEdit(QString::fromUtf8(ConfigOptions.RedirectShortcuts.from.c_str()), this);
  Edit_From->setObjectName("Edit_From");
  Label_To = new QLabel("New path", this);
  Label_To->setObjectName("Label_To");
  Edit_To = new QLineEdit(QString::fromUtf8(ConfigOptions.RedirectShortcuts.to.c_str()), this);
  Edit_To->setObjectName("Edit_To");
  grid->addWidget(Label_From, 0, 0);
  grid->addWidget(Edit_From, 0, 1);
  grid->addWidget(Label_To, 1, 0);
  grid->addWidget(Edit_To, 1, 1);
  layout->addLayout(grid);
  // "/mnt/cd" is also the start of "/mnt/cd2/a.txt", but "/mnt/cd/" is not.
  Label_Notes1 =
      new QLabel("Please note that an ending '/' in entered path is required to avoid incorrect replacement.", this);
  Label_Notes1->setObjectName("Label_Notes1");
  Label_Notes1->setWordWrap(true);
  layout->addWidget(Label_Notes1);
  auto* buttons = new QDialogButtonBox(this);
  OKBtn = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  CancelBtn->setObjectName("CancelBtn");
  layout->addWidget(buttons);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  resize(460, 240);

  ConfigOptions.ApplyFormFont(this);
  setWindowTitle(Lang("DlgBox_RedirectShortcuts.Caption", windowTitle()));
  for (QLabel* label : {Label_Notes, Label_From, Label_To, Label_Notes1})
    label->setText(Lang("DlgBox_RedirectShortcuts." + label->objectName() + ".Caption", label->text()));
  OKBtn->setText(Lang("OKBtn", OKBtn->text()));
  CancelBtn->setText(Lang("CancelBtn", CancelBtn->text()));
}

void TDlgBox_RedirectShortcuts::OKBtnClick() {
  const QString from = Trimmed(Edit_From->text());
  const QString to = Trimmed(Edit_To->text());
  if (from.isEmpty()) {
    ShowAppMessageBox("Please enter old path!", MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (to.isEmpty()) {
    ShowAppMessageBox("Please enter new path!", MB_OK | MB_ICONINFORMATION);
    return;
  }
  // Written only after both checks, so a refused entry leaves the stored pair as it was.
  ConfigOptions.RedirectShortcuts.from = from.toUtf8().constData();
  ConfigOptions.RedirectShortcuts.to = to.toUtf8().constData();
  accept();
}

void AddShortcutsCommand(TMainForm& window) {
  QTreeWidgetItem* item = window.SelectedNode();
  if (!item) return;
  // No result is looked at, so only an exception can stop the command here, before the user is
  // asked for files.
  window.CheckReadOnly();
  TAutoTempState<bool> monitorOff(&window.ClipboardMonitorOn(), false);
  if (!window.Dvk()->dvk_get_folder(window.Document(), window.GetNodePath(item).c_str(), false)) return;
  // The remembered path may still be the Windows-form default (".\\"):
  // a folder, with no file name to propose.
  const std::string last =
      QString::fromUtf8(ConfigOptions.PathHistory.AddAttachment.c_str()).replace('\\', '/').toStdString();
  TFileDialogRequest request;
  request.title = "Add file shortcuts";
  // "/home/u/a.txt" has its last slash at 7, so the folder is the first 8 characters, "/home/u/",
  // and the name is "a.txt".
  const size_t slash = last.find_last_of('/');
  request.folder = UiFromPath(slash == std::string::npos ? std::string() : last.substr(0, slash + 1));
  request.fileName = UiFromPath(LastComponent(last));
  request.filter = QtDialogFilter(QString::fromStdString(GetGeneralFileFilter()));
  request.filterIndex = ShortcutFilterIndex;
  request.chosenFilterIndex = &ShortcutFilterIndex;
  const QStringList chosen = Prompts().OpenFiles(request, true);
  if (chosen.isEmpty()) return;
  // Only the first file's path is kept, and before the adding starts, so a failure there does not
  // lose it.
  ConfigOptions.PathHistory.AddAttachment = PathFromUi(chosen.front()).c_str();
  TLongOperation operation(window);
  AddFileShortcuts(window, item, chosen);
}

void RedirectShortcutsCommand(TMainForm& window) {
  window.CheckReadOnly();
  TAutoTempState<bool> monitorOff(&window.ClipboardMonitorOn(), false);
  QTreeWidgetItem* item = window.SelectedNode();
  const std::string branch = window.GetNodePath(item);
  {
    TDlgBox_RedirectShortcuts dialog(&window);
    if (Prompts().ExecDialog(dialog, "redirectshortcuts") != QDialog::Accepted) return;
  }
  int count = 0;
  {
    TAutoHintLine hint("Redirecting....", true, false);
    if (ConfigOptions.PromptLine.ProgressBar) {
      hint.SetHint("Preparing...");
      hint.ShowProgress(CountSubNodes(item), "Redirecting (Esc:Abort)");
    }
    TLongOperation operation(window);
    // count is filled through the pointer, so shortcuts changed before a false return still lead
    // to the refresh below.
    RedirectShortcutsInBranch(window, branch, ConfigOptions.RedirectShortcuts.from.c_str(),
                              ConfigOptions.RedirectShortcuts.to.c_str(), &count, &hint);
  }
  if (count > 0) {
    // Going through null first makes the second call a change of node instead of a repeat of the
    // present one.
    window.SelectNode(nullptr);
    window.SelectNode(item);
  }
}

void TMainForm::Menu_AddShortcutsClick(QObject* sender) { AddShortcutsCommand(*this); }
void TMainForm::Menu_RedirectShortcutsClick(QObject* sender) { RedirectShortcutsCommand(*this); }
