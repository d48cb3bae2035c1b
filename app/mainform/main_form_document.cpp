// The open document as a whole: new, open (with the read-only fallback and
// the backup on open), save, the question before a modified document is
// closed, close and unload, and the reopen list.
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QTreeWidget>
#include <unistd.h>

#include "common/auto_temp_state.h"
#include "common/my_tools.h"
#include "common/user_file_writer.h"
#include "content/password_callback.h"
#include "controls/my_rich_edit.h"
#include "controls/my_text_attributes.h"
#include "controls/my_tree_view.h"
#include "forms/list_view.h"
#include "foundation/config_options.h"
#include "foundation/disk_write_text.h"
#include "foundation/dll_wrapper.h"
#include "foundation/dvk_error_record.h"
#include "foundation/package_file_output.h"
#include "mainform/document_file_dialogs.h"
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
#include "tools/found_list.h"
#include "tools/item_links.h"
#include "tools/locate_path.h"
#include "platform/text_kinds.h"

namespace {
std::string LibraryText(const char* text) { return text ? text : ""; }
}  // namespace

namespace {
int NewDocumentCounter = 0;  // for this run only
int OpenFilterIndex = 1;

std::string FolderOf(const char* path) {
  const std::string p = path ? path : "";
  const size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

// Writes the header of an empty package into path, an empty file the
// library takes for a new one.
// False with the library's error of the call that failed.
bool WriteNewPackage(TDVK_DllWrapper& dvk, const std::string& path, TDvkErrorRecord* error) {
  TStructStorageDocument* doc = dvk.dvk_open(path.c_str(), false, nullptr);
  if (!doc) {
    *error = TDvkErrorRecord::Capture(dvk);
    return false;
  }
  const bool saved = dvk.dvk_save(doc);
  if (!saved) *error = TDvkErrorRecord::Capture(dvk);
  const bool closed = dvk.dvk_close(doc);
  if (saved && !closed) *error = TDvkErrorRecord::Capture(dvk);
  return saved && closed;
}

// "Fails to create the file", naming it and why: the cause of a write the
// library made into the file being made (a full disk), else its message.
std::string NewPackageFailureText(const std::string& path, const TDvkErrorRecord& error) {
  const std::string written = WrittenFileOf(error.id, error.parameters);
  if (!written.empty()) return OtherFileFailureText(error.message, path, written, error.parameters);
  std::string text = "Fails to create the file '" + path + "'";
  if (!error.message.empty()) text += ": " + error.message;
  return text;
}

std::string FileNameOf(const char* path) {
  const std::string p = path ? path : "";
  const size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// The view-only refusal of a command that would close or replace the
// document while a long operation works on it.
std::string BusyText() {
  return ConfigOptions.GetLangText(
      "Prompt.WriteViewOnlyFile",
      "The document cannot be changed while the program works on it.\nPlease wait until the work has finished.");
}

}  // namespace

bool TMainForm::SetViewOnlyMode(bool on) { return session_.SetBusy(on); }

bool TMainForm::IsBusyOrAsking() const { return session_.IsBusy() || IsAskingPassword(); }

void TMainForm::CheckNotBusy() {
  if (IsBusyOrAsking()) throw Exception(BusyText());
}

void TMainForm::SetEditorDefaultFont() {
  TMyTextAttributes& def = MyRichEdit1->DefAttributes();
  // A configured family that is not installed is shown, and named in the
  // font box, as the family the system draws for it; the setting stays.
  const std::string name = InstalledFamily(QString::fromUtf8(ConfigOptions.editor.DefFontName.c_str())).toStdString();
  const TColor color(ConfigOptions.editor.DefFontColor);
  TFontStyles styles = 0;
  if (ConfigOptions.editor.DefFontBold) styles |= fsBold;
  if (ConfigOptions.editor.DefFontUnderline) styles |= fsUnderline;
  // Every note shown sets the default font again; applying it lays out and
  // repaints the editor, so a font that already is the default stays.
  if (def.Name() == name && def.Size() == ConfigOptions.editor.DefFontSize && def.Color() == color &&
      def.Style() == styles && def.Charset() == 1)
    return;
  def.SetName(name);
  def.SetSize(ConfigOptions.editor.DefFontSize);
  def.SetColor(color);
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
  UpdateFormatToolbar();
}

// ---- new and open ----

void TMainForm::Menu_NewDocClick(QObject* sender) {
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  CheckNotBusy();
  TMyString name(
      (std::string(ConfigOptions.application.title.c_str()) + "_" + std::to_string(NewDocumentCounter++)).c_str());
  MyTools::MakeValidFileName(name, "_");
  const TFileDialogRequest request = NewDocumentFileRequest(
      "Create a new document", ConfigOptions.PathHistory.Branch.c_str(), QString::fromStdString(name.c_str()));
  const QString chosen = Prompts().SaveFile(request);
  if (chosen.isEmpty()) return;
  const std::string path = PathFromUi(chosen);
  ConfigOptions.PathHistory.Branch = path.c_str();
  // The window's own document is named as such; any other open one, here or
  // in another running copy, is refused by the writer of users' files.
  if (Document() && MyTools::IsSameFile(path.c_str(), session_.FileName().c_str())) {
    ShowAppMessageBox(
        ConfigOptions.GetLangText("Prompt.NewOverOpenDoc", "This document is open. Please choose another file name."),
        MB_OK | MB_ICONSTOP);
    return;
  }
  // The new package is written beside the chosen file and takes its name
  // only once whole: a file the user had keeps its bytes until then.
  TPackageFileOutput output;
  if (!output.Begin(path)) return;
  // Made whole before anything is closed: a new file that cannot be made
  // (a full disk) leaves the open document open, and says why.
  TDvkErrorRecord error;
  if (!WriteNewPackage(*FDvk, output.WritingPath(), &error)) {
    ShowAppMessageBox(NewPackageFailureText(path, error), MB_OK | MB_ICONSTOP);
    return;
  }
  // The open document is closed (asking to save it) before the chosen file
  // is replaced: a Cancel there leaves that file as it was, and removes it
  // again where it was only just made.
  if (Document() && !CloseDocument()) return;
  if (!output.Commit()) return;
  if (!OpenDocument(path, false, true, false)) return;
  Menu_SiblingAboveClick(sender);
  SaveIfWritable();
}

void TMainForm::Menu_OpenDocClick(QObject* sender) {
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  CheckNotBusy();
  // The dialog of this desktop has no read-only box: the window adds its own.
  QFileDialog dialog(this, "Open an existing document", UiFromPath(FolderOf(ConfigOptions.PathHistory.AppFile.c_str())),
                     DocumentDialogFilter());
  dialog.setObjectName("OpenDialog1");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix("ozt");
  const QStringList filters = dialog.nameFilters();
  if (OpenFilterIndex >= 1 && OpenFilterIndex <= filters.size()) dialog.selectNameFilter(filters[OpenFilterIndex - 1]);
  dialog.selectFile(UiFromPath(FileNameOf(ConfigOptions.PathHistory.AppFile.c_str())));
  auto* readOnlyBox = new QCheckBox(QStringLiteral("Open as read-only"), &dialog);
  readOnlyBox->setObjectName("ReadOnlyBox");
  readOnlyBox->setChecked(false);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
    grid->addWidget(readOnlyBox, grid->rowCount(), 0, 1, -1);
  if (Prompts().ExecDialog(dialog, "open document") != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const std::string path = PathFromUi(dialog.selectedFiles().front());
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
  if (IsBusyOrAsking()) {
    ShowAppMessageBox(BusyText(), MB_OK | MB_ICONWARNING);
    return false;
  }
  // Only a regular file can be a document; a pipe or a device is never
  // opened, so it can neither block nor be read as an empty document.
  if (!MyTools::IsRegularFile(path.c_str())) {
    ShowAppMessageBox(NotAFileText(path), MB_OK | MB_ICONSTOP);
    return false;
  }
  // A file that is no document is refused before anything is asked or the
  // open document is closed: the refusal then leaves everything as it was.
  if (FDvk->_dvk_checkfile(path.c_str()) == 0) {
    // A check whose read the system failed says nothing of the kind of file.
    const TDvkErrorRecord check = TDvkErrorRecord::Capture(*FDvk);
    if (IsFailedRead(check.id, check.parameters)) {
      ShowAppMessageBox(ReadFailureText(path, check.parameters), MB_OK | MB_ICONSTOP);
      return false;
    }
    if (!ReadsAsNewPackage(path)) {
      const TOpenFailure why =
          ::access(path.c_str(), R_OK) == 0 ? TOpenFailure::kNotADocument : TOpenFailure::kCannotOpen;
      ShowAppMessageBox(OpenFailureText(why, path, readOnly), MB_OK | MB_ICONSTOP);
      return false;
    }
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
  TAutoHintLine status("Loading file ...", true, false);
  if (!OpenDocumentFile(path, readOnly)) return false;
  LoadFolderLinkTable();
  ShowStartTips(false);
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
  // The open document itself holds the file's lock, so reopening it closes
  // it first. Any other file is opened before the open document is closed:
  // one that fails to open (damaged, unreadable, a wrong password) leaves
  // the open document open with its unsaved edits.
  if (!Document() || MyTools::IsSameFile(path.c_str(), DocFileName().c_str())) {
    if (!CloseDocument()) return false;
  }
  // A wrong document password is asked again, up to three times. A password
  // typed in letters beyond ASCII may have been set by a program that used
  // the legacy code page: its other byte form is tried without asking.
  constexpr int kPasswordTries = 3;
  TStructStorageDocument* opened = nullptr;
  for (int tries = 1;; ++tries) {
    opened = session_.OpenHandle(path, readOnly, &AskPasswordCallback, &RetryAskedPasswordInNextForm);
    ForgetAskedPassword();
    if (opened || tries >= kPasswordTries) break;
    if (ClassifyOpenFailure(LibraryText(FDvk->_error_getid()), path, readOnly) != TOpenFailure::kWrongPassword) break;
    NoteWrongPasswordTyped();
  }
  if (!opened) {
    ReportOpenError(path, readOnly);  // nothing shown after a cancelled password prompt
    return false;
  }
  if (Document()) {
    // A Cancel at the save question keeps the open document: the new one
    // goes again. A close that failed has let go of the old one all the same.
    CloseDocument();
    if (Document()) {
      FDvk->dvk_close(opened);
      return false;
    }
  }
  session_.Adopt(opened, path);
  SetWindowTitle(path);
  FDvk->dvk_set_integritycheck(Document(), ConfigOptions.DataSafe.IntegrityCheck);
  return true;
}

void TMainForm::ReportOpenError(const std::string& path, bool readOnly) {
  const std::string message = LibraryText(FDvk->_error_getmsg());
  if (message.empty()) return;  // a cancelled password prompt
  const std::string id = LibraryText(FDvk->_error_getid());
  const std::string parameters = LibraryText(FDvk->_error_getparameters());
  const std::string headline =
      OpenFailureText(ClassifyOpenFailure(id, path, readOnly, parameters), path, readOnly, parameters);
  if (headline.empty()) {
    ReportDvkError();
    return;
  }
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  ShowErrorDialog(headline, id, message, LibraryText(FDvk->_error_getwhere()), parameters,
                  LibraryText(FDvk->_error_getcomments()), &ConfigOptions.ErrMsgBox.details);
}

bool TMainForm::CreateBackup(const std::string& path) {
  TAutoHintLine status("Creating backup ...", true, false);
  const std::string backup = TDocumentSession::BackupPathOf(path);
  unsigned options = 0;
  for (;;) {
    TUserFileError error;
    std::string temp;
    switch (session_.MakeBackup(path, &temp, options, &error)) {
      case TDocumentSession::TBackupResult::Made: return true;
      case TDocumentSession::TBackupResult::NotMade: return false;
      case TDocumentSession::TBackupResult::MirrorFailed:
        ReportDocumentError(TDocumentAction::kBackup, backup, temp);
        return false;
      case TDocumentSession::TBackupResult::NotReplaced: break;
    }
    // The user made the older backup read-only: only they may say that a
    // new one replaces it. It stays write-protected.
    if (error.refusal == TUserFileRefusal::kWriteProtected && !(options & TUserFileWriter::kOverrideProtection)) {
      TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
      const std::string question = LangTextWithPath(
          "Prompt.ReplaceProtectedBackup",
          "The backup file ' %s ' is write-protected. Replace it with a new backup of the document? It stays "
          "write-protected.",
          backup);
      if (ShowAppMessageBox(question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) return false;
      options |= TUserFileWriter::kOverrideProtection;
      continue;
    }
    TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
    ShowAppMessageBox(OwnFileFailureText(backup, error), MB_OK | MB_ICONERROR);
    return false;
  }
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
  TAutoHintLine status("Saving file ...", true, false);
  // Never saved without the note being edited: a close, quit or open that
  // saves first then stops too, and keeps the document and the text.
  if (!CommitNotes()) return false;
  if (purge) {
    status.SetHint("Emptying recycle bin ...");
    if (!session_.Purge()) ReportDvkError();
    status.SetHint("Saving file ...");
  }
  SaveFolderLinkTable();
  if (!session_.Save()) {
    ReportDocumentError(TDocumentAction::kSave);
    return false;
  }
  if (purge) RemovePurgedNodes();
  if (ConfigOptions.DataSafe.ForceFlush && !session_.Flush()) {
    ReportDocumentError(TDocumentAction::kSave);
    return false;
  }
  return true;
}

void TMainForm::Menu_SaveDocClick(QObject* sender) {
  if (IsBusyOrAsking()) return;
  SaveIfWritable();
}

void TMainForm::Menu_SaveMinimizeClick(QObject* sender) {
  showMinimized();
  Menu_SaveDocClick(sender);
}

void TMainForm::Timer_AutoSaveTimer(QObject* sender) {
  // Never while a library call waits for a password, a long operation runs
  // or a modal command (a dialog, a message, a menu) waits for the user: the
  // next tick tries again.
  if (IsBusyOrAsking() || QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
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
  if (IsBusyOrAsking()) {
    canClose = false;
    return;
  }
  canClose = QuerySaveModified();
}

bool TMainForm::CloseDocument() {
  if (IsBusyOrAsking()) {
    ShowAppMessageBox(BusyText(), MB_OK | MB_ICONWARNING);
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
  TAutoHintLine status("Unloading file ...", true, false);
  FClipboardMonitorOn = false;
  // A drop notice that comes now would name an item of this document.
  EndDropNoticeWait();
  // The note being edited belongs to the document going away: it is dropped
  // before anything can try to store it.
  MyRichEdit1->SetModified(false);
  const bool result = session_.Close();
  FFolderLinks.Clear();  // no links while no document is open
  FFolderLinks.changed = false;
  Edit_NodePath->clear();
  history_.Clear();
  {
    TAutoTempState<bool> structural(&FUnloading, true);
    MyTreeView1->clear();
  }
  ListView1->clear();
  ListView3->clear();
  ClearFoundList(false);
  ShowFoundListPanel(false);
  MyRichEdit1->Clear();
  MyRichEdit1->SetModified(false);
  MyRichEdit1->setReadOnly(true);
  ReleaseHeldNote();  // its line goes with its note
  FNoteShortcutFile.clear();
  FOutsideWritesAllowed.clear();
  SetViewOnlyMode(false);
  if (!result) ReportDvkError();
  SetWindowTitle("");
  ShowWebBrowser(false);
  return result;
}
