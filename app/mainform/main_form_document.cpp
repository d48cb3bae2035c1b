// The open document as a whole: new, open (with the read-only fallback and
// the backup on open), save, the question before a modified document is
// closed, close and unload, and the reopen list.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QFileInfo>
#include <QLineEdit>
#include <QTreeWidget>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "common/auto_temp_state.h"
#include "common/my_tools.h"
#include "common/temp_file.h"
#include "content/password_callback.h"
#include "controls/my_rich_edit.h"
#include "controls/my_text_attributes.h"
#include "controls/my_tree_view.h"
#include "forms/list_view.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "mainform/node_data.h"
#include "mainform/open_failure.h"
#include "foundation/error_dialog.h"
#include "platform/ansi_code_page.h"
#include "platform/exception.h"
#include "platform/font.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "tools/item_links.h"
#include "tools/locate_path.h"

namespace {
std::string LibraryText(const char* text) { return text ? text : ""; }
}  // namespace

namespace {
int NewDocumentCounter = 0;  // for this run only
int OpenFilterIndex = 1;

// Shows a step of a long document operation in the status bar.
class TStatusText {
 public:
  explicit TStatusText(const char* text) {
    SetHintLine(text, true, false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~TStatusText() {
    QApplication::restoreOverrideCursor();
    SetHintLine("", false, false);
  }
};

std::string FolderOf(const char* path) {
  const std::string p = path ? path : "";
  const size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

std::string FileNameOf(const char* path) {
  const std::string p = path ? path : "";
  const size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Whether another program holds the file's lock (a running copy has it open).
bool IsLockedElsewhere(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked;
}

// The view-only refusal of a command that would close or replace the
// document while a long operation works on it.
std::string BusyText() {
  return ConfigOptions.GetLangText(
      "Prompt.WriteViewOnlyFile",
      "The document is now in VIEWONLY mode.\nTo edit, please wait for the work finishing.");
}

// The window's document filter ("label|patterns|..." pairs) in the form of
// the file dialogs: "label (patterns);;...".
QString DocumentFilter() {
  const QStringList parts = QString::fromStdString(GetDocumentFileFilter()).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = QString(parts[i + 1]).replace(';', ' ').replace("*.*", "*");
    // A label that shows its patterns already keeps them as it shows them.
    filters << (parts[i].endsWith(')') ? QString(parts[i]).replace(';', ' ').replace("*.*", "*")
                                       : parts[i] + " (" + patterns + ")");
  }
  return filters.isEmpty() ? QStringLiteral("Documents (*.ozt);;All files (*)") : filters.join(";;");
}
}  // namespace

bool TMainForm::SetViewOnlyMode(bool on) {
  const bool previous = FBusy;
  FBusy = on;
  return previous;
}

void TMainForm::CheckNotBusy() {
  if (FBusy || IsAskingPassword()) throw Exception(BusyText());
}

void TMainForm::SetEditorDefaultFont() {
  TMyTextAttributes& def = MyRichEdit1->DefAttributes();
  def.SetName(ConfigOptions.editor.DefFontName.c_str());
  def.SetSize(ConfigOptions.editor.DefFontSize);
  def.SetColor(TColor(ConfigOptions.editor.DefFontColor));
  TFontStyles styles = 0;
  if (ConfigOptions.editor.DefFontBold) styles |= fsBold;
  if (ConfigOptions.editor.DefFontUnderline) styles |= fsUnderline;
  def.SetStyle(styles);
  def.SetCharset(1);
}

void TMainForm::ShowStartTips(bool show) {
  MyRichEdit1->Clear();
  SetEditorDefaultFont();
  if (show) {
    const std::string tips =
        ConfigOptions.GetLangText("MainForm.StartTips", "Please click 'New' or 'Open' button to start ...\n");
    MyRichEdit1->WideSetText(QStringLiteral("\r\n\r\n\r\n\t") + QString::fromStdString(tips));
  }
  MyRichEdit1->SetModified(false);
}

// ---- new and open ----

void TMainForm::Menu_NewDocClick(QObject* sender) {
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  CheckNotBusy();
  TMyString name(
      (std::string(ConfigOptions.application.title.c_str()) + "_" + std::to_string(NewDocumentCounter++)).c_str());
  MyTools::MakeValidFileName(name, "_");
  TFileDialogRequest request;
  request.title = "Create a new document";
  request.folder = QString::fromStdString(FolderOf(ConfigOptions.PathHistory.Branch.c_str()));
  request.fileName = QString::fromStdString(name.c_str());
  request.filter = DocumentFilter();
  request.defaultSuffix = "ozt";
  const QString chosen = Prompts().SaveFile(request);
  if (chosen.isEmpty()) return;
  const std::string path = chosen.toStdString();
  ConfigOptions.PathHistory.Branch = path.c_str();
  // Emptying the file must never hit a document that is open, here or in
  // another running copy.
  if (FDocument && MyTools::IsSameFile(path.c_str(), FDocFileName.c_str())) {
    ShowAppMessageBox(
        ConfigOptions.GetLangText("Prompt.NewOverOpenDoc", "This document is open. Please choose another file name."),
        MB_OK | MB_ICONSTOP);
    return;
  }
  if (IsLockedElsewhere(path)) {
    ShowAppMessageBox(ConfigOptions.GetLangText("Prompt.NewOverLockedDoc",
                                                "This document is open in another window. Please choose another "
                                                "file name."),
                      MB_OK | MB_ICONSTOP);
    return;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    ShowAppMessageBox("Fails to create the file '" + path + "'", MB_OK | MB_ICONSTOP);
    return;
  }
  ::close(fd);
  if (!OpenDocument(path, false, true, false)) return;
  Menu_SiblingAboveClick(sender);
  SaveIfWritable();
}

void TMainForm::Menu_OpenDocClick(QObject* sender) {
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  CheckNotBusy();
  // The dialog of this desktop has no read-only box: the window adds its own.
  QFileDialog dialog(this, "Open an existing document",
                     QString::fromStdString(FolderOf(ConfigOptions.PathHistory.AppFile.c_str())), DocumentFilter());
  dialog.setObjectName("OpenDialog1");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix("ozt");
  const QStringList filters = dialog.nameFilters();
  if (OpenFilterIndex >= 1 && OpenFilterIndex <= filters.size()) dialog.selectNameFilter(filters[OpenFilterIndex - 1]);
  dialog.selectFile(QString::fromStdString(FileNameOf(ConfigOptions.PathHistory.AppFile.c_str())));
  auto* readOnlyBox = new QCheckBox(QStringLiteral("Open as read-only"), &dialog);
  readOnlyBox->setObjectName("ReadOnlyBox");
  readOnlyBox->setChecked(false);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
    grid->addWidget(readOnlyBox, grid->rowCount(), 0, 1, -1);
  if (Prompts().ExecDialog(dialog, "open document") != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const std::string path = dialog.selectedFiles().front().toStdString();
  ConfigOptions.PathHistory.AppFile = path.c_str();
  OpenFilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
  if (OpenFilterIndex < 1) OpenFilterIndex = 1;
  OpenDocument(path, readOnlyBox->isChecked(), true, true);
}

bool TMainForm::OpenDocument(const std::string& path, bool readOnly, bool addToReopen, bool backup) {
  if (!OpenDocumentQuery(path, readOnly, addToReopen)) return false;
  if (ConfigOptions.DataSafe.BackupOnOpen && !IsDocNotWritable() && backup) CreateBackup(path);
  return true;
}

bool TMainForm::OpenDocumentQuery(const std::string& path, bool& readOnly, bool addToReopen) {
  if (FBusy || IsAskingPassword()) {
    ShowAppMessageBox(BusyText(), MB_OK | MB_ICONSTOP);
    return false;
  }
  if (!MyTools::PathExists(path.c_str()) || MyTools::IsDirectory(path.c_str())) {
    ShowAppMessageBox(NotAFileText(path), MB_OK | MB_ICONSTOP);
    return false;
  }
  if (!readOnly && !MyTools::CanWriteFile(path.c_str())) {
    if (ShowAppMessageBox("The document will not open in READ/WRITE mode. Do you want to open it in READONLY "
                          "mode to view? ",
                          MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
      return false;
    readOnly = true;
  }
  return LoadDocument(path, readOnly, addToReopen);
}

bool TMainForm::LoadDocument(const std::string& path, bool readOnly, bool addToReopen) {
  TStatusText status("Loading file ...");
  if (!OpenDocumentFile(path, readOnly)) return false;
  LoadFolderLinkTable();
  ShowStartTips(false);
  FDocFileName = path;
  ReloadChildren(nullptr);
  UpdateEditorReadOnly();
  MyRichEdit1->setEnabled(true);
  if (IsOutlinePaneVisible() && isVisible()) MyTreeView1->setFocus();
  if (addToReopen) ConfigOptions.AddReopenFile(path.c_str(), "", readOnly, true);
  UpdateEditorHint();
  UpdateUIState();
  return true;
}

bool TMainForm::OpenDocumentFile(const std::string& path, bool readOnly) {
  if (!CloseDocument()) return false;
  // A wrong document password is asked again, up to three times.
  constexpr int kPasswordTries = 3;
  for (int tries = 1;; ++tries) {
    FDocument = FDvk->dvk_open(path.c_str(), readOnly, &AskPasswordCallback);
    // A password typed in letters beyond ASCII may have been set by a
    // program that used the legacy code page.
    while (!FDocument && RetryAskedPasswordInNextForm())
      FDocument = FDvk->dvk_open(path.c_str(), readOnly, &AskPasswordCallback);
    ForgetAskedPassword();
    if (FDocument || tries >= kPasswordTries) break;
    if (ClassifyOpenFailure(LibraryText(FDvk->_error_getid()), path, readOnly) != TOpenFailure::kWrongPassword) break;
  }
  SetWindowTitle(FDocument ? path : std::string());
  if (!FDocument) {
    ReportOpenError(path, readOnly);  // nothing shown after a cancelled password prompt
    return false;
  }
  FDvk->dvk_set_integritycheck(FDocument, ConfigOptions.DataSafe.IntegrityCheck);
  SetViewOnlyMode(false);
  return true;
}

void TMainForm::ReportOpenError(const std::string& path, bool readOnly) {
  const std::string message = LibraryText(FDvk->_error_getmsg());
  if (message.empty()) return;  // a cancelled password prompt
  const std::string id = LibraryText(FDvk->_error_getid());
  const std::string headline = OpenFailureText(ClassifyOpenFailure(id, path, readOnly), path, readOnly);
  if (headline.empty()) {
    ReportDvkError();
    return;
  }
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  ShowErrorDialog(headline, id, message, LibraryText(FDvk->_error_getwhere()),
                  LibraryText(FDvk->_error_getparameters()), LibraryText(FDvk->_error_getcomments()),
                  &ConfigOptions.ErrMsgBox.details);
}

bool TMainForm::CreateBackup(const std::string& path) {
  TStatusText status("Creating backup ...");
  if (!FDocument) return false;
  // A backup that would name the document itself would replace it.
  const QFileInfo info(QString::fromStdString(path));
  const std::string backup = (info.dir().filePath(info.completeBaseName()) + ".bak").toStdString();
  if (backup == path || MyTools::IsSameFile(backup.c_str(), path.c_str())) return false;
  std::string temp;
  try {
    TTempFile maker(FolderOf(path.c_str()).c_str(), "~zv", true);
    temp = maker.GetFileName();
  } catch (...) {
    return false;
  }
  if (FDvk->dvk_make_mirror(FDocument, temp.c_str()) < 0) {
    ReportDvkError();
    std::remove(temp.c_str());
    return false;
  }
  // The new copy replaces the old backup in one step, so there is always one.
  if (std::rename(temp.c_str(), backup.c_str()) != 0) {
    ShowAppMessageBox("Fails to rename the backup file '" + temp + "'", MB_OK | MB_ICONINFORMATION);
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool TMainForm::OpenRecentDocument(int index) {
  const TReopenEntry* entry = ConfigOptions.GetReopenEntry(index);
  if (!entry) return false;
  const std::string path = entry->path.c_str();
  const std::string folder = entry->folder.c_str();
  const bool readOnly = entry->readonly;
  const bool opened = OpenDocument(path, readOnly, true, true);
  // The deepest item along the remembered path.
  if (opened && ConfigOptions.reopen.LocateLast && !folder.empty()) SelectNodeByPath(folder.c_str());
  return opened;
}

void TMainForm::ReopenItemClick(QObject* sender) {
  auto* action = qobject_cast<QAction*>(sender);
  const int tag = action ? action->data().toInt() : -1;
  if (tag >= 0) OpenRecentDocument(tag);
}

// ---- save ----

bool TMainForm::SaveIfWritable() {
  if (IsDocNotWritable()) return false;
  return SaveDocument(ConfigOptions.DataSafe.PurgeOnSave);
}

bool TMainForm::SaveDocument(bool purge) {
  TStatusText status("Saving file ...");
  CommitNotes();
  if (purge) {
    SetHintLine("Emptying recycle bin ...", true, false);
    if (!FDvk->dvk_purge(FDocument, true)) ReportDvkError();
    SetHintLine("Saving file ...", true, false);
  }
  SaveFolderLinkTable();
  if (!FDvk->dvk_save(FDocument)) {
    ReportDvkError();
    return false;
  }
  if (purge) RemovePurgedNodes();
  if (ConfigOptions.DataSafe.ForceFlush && !FDvk->dvk_flush(FDocument)) {
    ReportDvkError();
    return false;
  }
  return true;
}

void TMainForm::Menu_SaveDocClick(QObject* sender) {
  if (FBusy || IsAskingPassword()) return;
  SaveIfWritable();
}

void TMainForm::Menu_SaveMinimizeClick(QObject* sender) {
  showMinimized();
  Menu_SaveDocClick(sender);
}

void TMainForm::Timer_AutoSaveTimer(QObject* sender) {
  // Never while a library call waits for a password or a long operation runs.
  if (FBusy || IsAskingPassword()) return;
  Menu_SaveDocClick(sender);
}

// ---- close ----

bool TMainForm::QuerySaveModified() {
  if (!IsDocModified()) return true;
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  const std::string text = ConfigOptions.GetLangText(
      "Prompt.SaveModificationOrNot", "The document was modified. Do you want to save the modifications before close?");
  switch (ShowAppMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDNO: return true;
    case IDYES: return SaveIfWritable();
    default: return false;
  }
}

void TMainForm::FormCloseQuery(QObject* sender, bool& canClose) {
  if (FBusy || IsAskingPassword()) {
    canClose = false;
    return;
  }
  canClose = QuerySaveModified();
}

bool TMainForm::CloseDocument() {
  if (FBusy || IsAskingPassword()) {
    ShowAppMessageBox(BusyText(), MB_OK | MB_ICONSTOP);
    return false;
  }
  if (FLinkMode) EndLinkMode();
  if (!QuerySaveModified()) return false;
  const bool result = UnloadDocument();
  if (IsOutlinePaneVisible() && isVisible()) MyTreeView1->setFocus();
  ShowStartTips(true);
  UpdateEditorHint();
  UpdateAttachmentTitle();
  UpdateNodeStat(nullptr);
  UpdateItemLinkStat(nullptr);
  RefreshItemLinksView(nullptr);
  UpdateUIState();
  return result;
}

void TMainForm::Menu_CloseDocClick(QObject* sender) { CloseDocument(); }

bool TMainForm::UnloadDocument() {
  TStatusText status("Unloading file ...");
  FClipboardMonitorOn = false;
  // The note being edited belongs to the document going away: it is dropped
  // before anything can try to store it.
  MyRichEdit1->SetModified(false);
  const bool result = !FDocument || FDvk->dvk_close(FDocument);
  FDocFileName.clear();
  FDocument = nullptr;
  FFolderLinks.Clear();  // no links while no document is open
  FFolderLinks.changed = false;
  Edit_NodePath->clear();
  FBackHistory.clear();
  FForwardHistory.clear();
  {
    TAutoTempState<bool> structural(&FUnloading, true);
    MyTreeView1->clear();
  }
  ListView1->clear();
  ListView3->clear();
  MyRichEdit1->Clear();
  MyRichEdit1->SetModified(false);
  MyRichEdit1->setReadOnly(true);
  FNoteShortcutFile.clear();
  SetViewOnlyMode(false);
  if (!result) ReportDvkError();
  SetWindowTitle("");
  ShowWebBrowser(false);
  return result;
}
