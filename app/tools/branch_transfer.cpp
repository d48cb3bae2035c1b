// Branch import, branch export and mirror copy.
#include "tools/branch_transfer.h"

#include <QTreeWidget>
#include <optional>

#include "common/auto_temp_state.h"
#include "common/my_exception.h"
#include "common/my_tools.h"
#include "content/password_callback.h"
#include "controls/my_tree_view.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "foundation/dvk_error_record.h"
#include "foundation/package_file_output.h"
#include "foundation/picked_file.h"
#include "mainform/document_file_dialogs.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "mainform/open_failure.h"
#include "mainform/tree_update_guard.h"
#include "platform/exception.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "tools/copy_branch.h"
#include "tools/long_operation.h"
#include "tools/user_cancel.h"
#include "platform/text_kinds.h"

namespace {

int ExportCounter = 0;  // "branch_N" offered by the export dialog, this run only
int MirrorCounter = 0;  // "<title>_N" offered by the save-a-copy dialog, this run only

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Shows the language text of key (a format with one %s) for path.
void ShowFileMessage(const char* key, const char* format, const std::string& path) {
  std::string text = ConfigOptions.GetLangFormat(key, format);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path);
  ShowAppMessageBox(text, MB_OK | MB_ICONSTOP);
}

// Whether path names the open document's file: the same name, or the same
// device and inode through a hard or symbolic link.
bool IsOpenDocumentFile(const TMainForm& window, const std::string& path) {
  if (!window.Document() || window.DocFileName().empty()) return false;
  return path == window.DocFileName() || MyTools::IsSameFile(path.c_str(), window.DocFileName().c_str());
}

// Refuses, with a message, a target that would overwrite the open document.
bool RefuseOpenDocumentTarget(const TMainForm& window, const std::string& path) {
  if (!IsOpenDocumentFile(window, path)) return false;
  ShowFileMessage("Prompt.TargetIsOpenDoc", "The file ' %s ' is the open document.\nPlease choose another file name.",
                  path);
  return true;
}

// Where a copy writes: a file being made for the user, named as the user
// chose it (file) and not as the working file it is written under
// (writing); or a dragged branch, named by its title (draggedTitle) and the
// drag's folder. Empty for a copy into the open document.
struct TCopyTarget {
  std::string file, writing, draggedTitle, dragFolder;
};

void ShowWriteFailure(TMainForm& window, const TDvkErrorRecord& error, const TCopyTarget& target) {
  if (error.Empty()) return;
  // A read the system failed is the failure of the file it was on (the
  // other document, for an import), not damage.
  const std::string unread = IsFailedRead(error.id, error.parameters) ? ReadFileOf(error.parameters) : "";
  if (target.file.empty() && !unread.empty())
    window.ShowDvkErrorWithHeadline(error, ReadFailureText(unread, error.parameters));
  else if (target.file.empty())
    ShowDvkError(error);
  else if (!target.draggedTitle.empty())
    window.ShowDvkErrorWithHeadline(
        error, DraggedBranchFailureText(error.message, target.draggedTitle, target.dragFolder, error.parameters));
  else
    window.ShowDvkWriteError(error, target.file, target.writing);
}

// Runs a copy: the window is busy meanwhile and Esc ends it. A library
// failure is shown and gives false; Esc ends it quietly with false; any
// other exception is shown and gives false.
bool RunCopy(TMainForm& window, TStructStorageDocument* source, TStructStorageDocument* dest,
             const std::string& sourcePath, const std::string& destPath, TAutoHintLine& hint, bool* cut,
             const TCopyTarget& target = {}) {
  *cut = false;
  try {
    TLongOperation operation(window);
    TDvkErrorRecord error;
    if (CopyBranchToDocument(window, source, dest, sourcePath, destPath, CopyFlagsFromOptions(), &hint, &error,
                             target.dragFolder))
      return true;
    ShowWriteFailure(window, error, target);
    return false;
  } catch (const EUserCancel&) {
  } catch (const std::exception& e) {
    ShowAppMessageBox(std::string(e.what()), MB_OK | MB_ICONSTOP);
  } catch (...) {
    ShowAppMessageBox("Unknown error.", MB_OK | MB_ICONSTOP);
  }
  *cut = true;
  return false;
}

std::string RootFolder() { return ConfigOptions.Yoq4DvkStart.RootFolder.c_str(); }

}  // namespace

TDVK_DocWrapper::TDVK_DocWrapper(const std::string& fileName, bool readOnly, TDVK_DllWrapper* dvk,
                                 const std::string& shownName)
    : dvk_(dvk) {
  document_ = dvk_->dvk_open(fileName.c_str(), readOnly, &AskPasswordCallback);
  while (!document_ && RetryAskedPasswordInNextForm())
    document_ = dvk_->dvk_open(fileName.c_str(), readOnly, &AskPasswordCallback);
  ForgetAskedPassword();
  if (!document_) {
    const std::string message = "Can't load the " + std::string(ConfigOptions.application.title.c_str()) +
                                " document '" + (shownName.empty() ? fileName : shownName) + "'";
    throw EMyLocaleException("", message.c_str(), "TDVK_DocWrapper::TDVK_DocWrapper()", "", "");
  }
}

TDVK_DocWrapper::~TDVK_DocWrapper() {
  if (document_) dvk_->dvk_close(document_);
}

bool ImportBranchFromFile(TMainForm& window, QTreeWidgetItem* item, const std::string& fileName) {
  if (IsOpenDocumentFile(window, fileName)) {
    // Its lock is held here, and its saved state beneath the unsaved edits
    // would mislead.
    ShowFileMessage("Prompt.ImportOpenDoc",
                    "The document ' %s ' is open in this window.\nIt cannot be imported into itself.", fileName);
    return false;
  }
  TDVK_DllWrapper& dvk = *window.Dvk();
  const std::string destPath = window.GetNodePath(item);
  bool result = true;
  {
    TAutoHintLine hint("Importing file ...", true, false);
    TStructStorageDocument* other = dvk.dvk_open(fileName.c_str(), true, &AskPasswordCallback);
    while (!other && RetryAskedPasswordInNextForm()) other = dvk.dvk_open(fileName.c_str(), true, &AskPasswordCallback);
    ForgetAskedPassword();
    if (!other) {
      // Named as File > Open names it: no document, damaged, in use.
      window.ReportOpenError(fileName, true);
      return false;
    }
    struct TCloser {
      TDVK_DllWrapper& dvk;
      TStructStorageDocument* doc;
      ~TCloser() { dvk.dvk_close(doc); }
    } closer{dvk, other};

    if (ConfigOptions.PromptLine.ProgressBar) {
      hint.SetHint("Preparing...");
      TFolderEntry* root = dvk.dvk_get_folder(other, RootFolder().c_str(), false);
      hint.ShowProgress(root ? dvk.dvk_folder_subfoldercount(root, true) : -1, "Importing (Esc:Abort)");
    }
    bool cut = false;
    RunCopy(window, other, window.Document(), RootFolder(), destPath, hint, &cut);
    result = !cut;
  }

  // The imported entries are shown; they are saved with the document.
  const bool expanded = item && item->isExpanded();
  window.ShowProgress(-1, "Working");
  TAutoHintLine refresh("Refresh outline ...", true, false);
  window.ReloadChildren(item);
  if (item && expanded) item->setExpanded(true);
  // The selected item may have sub-items now.
  window.UpdateNodeStat(window.SelectedNode());
  return result;
}

bool ExportBranchToFile(TMainForm& window, QTreeWidgetItem* item, const std::string& fileName,
                        const std::string& scratchFolder) {
  if (RefuseOpenDocumentTarget(window, fileName)) return false;
  TDVK_DllWrapper& dvk = *window.Dvk();
  const std::string sourcePath = window.GetNodePath(item);
  TFolderEntry* folder = dvk.dvk_get_folder(window.Document(), sourcePath.c_str(), false);
  if (!folder) {
    window.ReportDvkError();
    return false;
  }
  TAutoHintLine hint("Exporting ...", true, false);
  if (ConfigOptions.PromptLine.ProgressBar) {
    hint.SetHint("Preparing");
    hint.ShowProgress(CountSubNodes(item), "Exporting (Esc:Abort)");
  }
  auto* entry = reinterpret_cast<_TEntryBase*>(folder);
  const std::string name = dvk.dvk_entry_getname(entry);
  const std::string title = dvk.dvk_entry_gethint(entry);
  const int32_t attr = dvk.dvk_entry_getattr(entry);

  TPackageFileOutput output;
  if (!output.Begin(fileName)) return false;
  // A drag's file lies in the drag's folder: the user knows the branch.
  const TCopyTarget shown{fileName, output.WritingPath(),
                          scratchFolder.empty() ? std::string() : item->text(0).toStdString(), scratchFolder};
  bool copied = false;
  {
    TDVK_DocWrapper target(output.WritingPath(), false, &dvk, fileName);
    const std::string destPath = RootFolder() + name + "\\";
    TFolderEntry* top = dvk.dvk_get_folder(target.Document(), destPath.c_str(), true);
    if (!top) {
      window.ReportDvkError();
      return false;
    }
    dvk.dvk_entry_sethint(reinterpret_cast<_TEntryBase*>(top), title.c_str());
    dvk.dvk_entry_setattr(reinterpret_cast<_TEntryBase*>(top), attr);

    bool cut = false;
    copied = RunCopy(window, window.Document(), target.Document(), sourcePath, destPath, hint, &cut, shown);
    // What was copied is saved after a cut too, and the export still failed:
    // a branch without some of its content is not the branch. A copy that
    // failed (its message shown) makes no file.
    if (!copied && !cut) return false;
    hint.SetHint("Finishing ...");
    if (!dvk.dvk_save(target.Document())) {
      ShowWriteFailure(window, TDvkErrorRecord::Capture(dvk), shown);
      return false;
    }
  }  // closed, and so unlocked, before it takes the target's name
  return output.Commit() && copied;
}

bool SaveMirrorCopy(TMainForm& window, const std::string& fileName) {
  if (!window.Document() || RefuseOpenDocumentTarget(window, fileName)) return false;
  TDVK_DllWrapper& dvk = *window.Dvk();
  TAutoHintLine hint(QString::fromStdString("Saving a copy '" + fileName + "'..."), true, false);
  if (ConfigOptions.DataSafe.FastMirror) {
    // Checked and made as every package for the user is: a refusal says
    // plainly what the file is, and the copy takes the name once whole.
    TPackageFileOutput output;
    if (!output.Begin(fileName)) return false;
    if (dvk.dvk_make_mirror(window.Document(), output.WritingPath().c_str()) < 0) {
      window.ReportDvkWriteError(fileName, output.WritingPath());
      return false;
    }
    return output.Commit();
  }

  const std::string root = RootFolder();
  TFolderEntry* sourceRoot = dvk.dvk_get_folder(window.Document(), root.c_str(), false);
  if (!sourceRoot) {
    window.ReportDvkError();
    return false;
  }
  TPackageFileOutput output;
  if (!output.Begin(fileName)) return false;
  bool copied = false;
  {
    TDVK_DocWrapper target(output.WritingPath(), false, &dvk, fileName);
    if (!dvk.dvk_get_folder(target.Document(), root.c_str(), true)) {
      window.ReportDvkError();
      return false;
    }
    if (ConfigOptions.PromptLine.ProgressBar) {
      hint.SetHint("Preparing...");
      hint.ShowProgress(dvk.dvk_folder_subfoldercount(sourceRoot, true), "Copying (Esc:Abort)");
    }
    bool cut = false;
    copied = RunCopy(window, window.Document(), target.Document(), root, root, hint, &cut,
                     TCopyTarget{fileName, output.WritingPath(), {}, {}});
    if (!copied && !cut) return false;  // shown; no file is made
    dvk.dvk_copy_docpwd(window.Document(), target.Document());
    if (!dvk.dvk_save(target.Document())) {
      window.ReportDvkWriteError(fileName, output.WritingPath());
      return false;
    }
  }  // closed before it takes the target's name
  return output.Commit() && copied;
}

// ---------------------------------------------------------------------------
// The commands

void ImportTreeBranchCommand(TMainForm& window) {
  if (window.IsDocNotWritable()) return;
  TAutoTempState<bool> monitorOff(&window.ClipboardMonitorOn(), false);
  QTreeWidgetItem* target = window.SelectedNode();
  if (!target) target = window.GetFirstNode();
  const std::string last = ConfigOptions.PathHistory.Branch.c_str();
  TFileDialogRequest request;
  request.title = "Import branch";
  request.folder = UiFromPath(FolderOf(last));
  request.fileName = UiFromPath(FileNameOf(last));
  request.filter = DocumentDialogFilter();
  request.defaultSuffix = "ozt";
  // The filter the dialog was last left on, for the rest of the run.
  static int filterIndex = 1;
  request.filterIndex = filterIndex;
  request.chosenFilterIndex = &filterIndex;
  const QStringList chosen = Prompts().OpenFiles(request, false);
  if (chosen.isEmpty()) return;
  const std::string file = chosen.front().toStdString();
  // What is no file to read is refused before the library opens it (which
  // checks the file it opened again itself).
  const std::string refusal = NotReadableFileText(file);
  if (!refusal.empty()) {
    ShowAppMessageBox(refusal, MB_OK | MB_ICONSTOP);
    return;
  }
  TWaitCursor wait;
  ConfigOptions.PathHistory.Branch = file.c_str();
  TBeginUpdate_TreeNodes update(&window);
  ImportBranchFromFile(window, target, file);
}

void ExportTreeBranchCommand(TMainForm& window) {
  if (!window.Document() || window.IsDocLocked()) return;
  // The note being edited goes out as it is shown; one that could not be
  // stored is not exported in its older form.
  if (!window.CommitNotes()) return;
  QTreeWidgetItem* source = window.SelectedNode();
  if (!source) source = window.GetFirstNode();
  if (!source) return;
  TAutoTempState<bool> monitorOff(&window.ClipboardMonitorOn(), false);
  TFileDialogRequest request = NewDocumentFileRequest("Export branch", ConfigOptions.PathHistory.Branch.c_str(),
                                                      QStringLiteral("branch_%1").arg(ExportCounter++));
  request.refuses = [&window](const QString& file) { return RefuseOpenDocumentTarget(window, PathFromUi(file)); };
  const QString chosen = Prompts().SaveFile(request);
  if (chosen.isEmpty()) return;
  TWaitCursor wait;
  ConfigOptions.PathHistory.Branch = PathFromUi(chosen).c_str();
  ExportBranchToFile(window, source, PathFromUi(chosen));
}

void SaveMirrorCommand(TMainForm& window) {
  if (!window.Document() || window.IsDocLocked()) return;
  // The copy holds the note as it is shown, or is not made.
  if (!window.CommitNotes()) return;
  TAutoTempState<bool> monitorOff(&window.ClipboardMonitorOn(), false);
  TMyString name(
      (std::string(ConfigOptions.application.title.c_str()) + "_" + std::to_string(MirrorCounter++)).c_str());
  MyTools::MakeValidFileName(name, "_");
  TFileDialogRequest request =
      NewDocumentFileRequest("Save a copy", ConfigOptions.PathHistory.AppFile.c_str(), QString::fromUtf8(name.c_str()));
  request.refuses = [&window](const QString& file) { return RefuseOpenDocumentTarget(window, PathFromUi(file)); };
  const QString chosen = Prompts().SaveFile(request);
  if (chosen.isEmpty()) return;
  TWaitCursor wait;
  ConfigOptions.PathHistory.AppFile = PathFromUi(chosen).c_str();
  SaveMirrorCopy(window, PathFromUi(chosen));
}

void TMainForm::Menu_ImportTreeBranchClick(QObject* sender) { ImportTreeBranchCommand(*this); }
void TMainForm::Menu_ExportTreeBranchClick(QObject* sender) { ExportTreeBranchCommand(*this); }
void TMainForm::Menu_SaveMirrorClick(QObject* sender) { SaveMirrorCommand(*this); }
