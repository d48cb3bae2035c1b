#include "tools/folder_export.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProgressBar>
#include <QStringList>
#include <cerrno>
#include <climits>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "common/auto_temp_state.h"
#include "common/disk_name_set.h"
#include "common/my_tools.h"
#include "common/user_file_places.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "foundation/dvk_error_record.h"
#include "foundation/win_tools.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/escape_poller.h"
#include "platform/exception.h"
#include "platform/message_box.h"
#include "platform/text_kinds.h"
#include "tools/copy_branch.h"
#include "tools/long_operation.h"
#include "tools/user_cancel.h"

namespace {

class EExportCancel : public Exception {
 public:
  EExportCancel() : Exception("The export procedure canceled") {}
};

_TEntryBase* Entry(void* entry) { return static_cast<_TEntryBase*>(entry); }

std::string Copy(const char* text) { return text ? text : ""; }

std::string Filled(std::string format, const std::string& path) {
  const size_t at = format.find("%s");
  if (at != std::string::npos) format.replace(at, 2, path);
  return format;
}

// Whether something, a link included, stands at path.
bool Lexists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool IsRealDirectory(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// text cut to at most bytes bytes on a UTF-8 character boundary.
std::string CutUtf8(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  size_t cut = bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

// The names in one disk folder, read once, with the names this export adds,
// compared without regard to case: on a disk that ignores case (exFAT, a USB
// stick) "Notes" and "notes" are one name. Numbered names go on from the
// last number a title got, so many siblings of one title cost one probe
// each.
class TDiskNames {
 public:
  explicit TDiskNames(const std::string& folder) {
    if (DIR* dir = ::opendir(folder.c_str())) {
      while (dirent* e = ::readdir(dir)) names_.insert(MyTools::FoldedName(e->d_name));
      ::closedir(dir);
    }
  }
  bool Taken(const std::string& name) const { return names_.count(MyTools::FoldedName(name)) > 0; }
  void Add(const std::string& name) { names_.insert(MyTools::FoldedName(name)); }
  // name, else name1, name2, ... : the first that is not taken.
  std::string Unique(const std::string& name) {
    if (!Taken(name)) return name;
    uint64_t& n = next_[MyTools::FoldedName(name)];
    for (;;) {
      const std::string suffix = std::to_string(++n);
      const std::string candidate = CutUtf8(name, NAME_MAX - suffix.size()) + suffix;
      if (!Taken(candidate)) return candidate;
    }
  }

 private:
  std::unordered_set<std::string> names_;  // case folded
  std::unordered_map<std::string, uint64_t> next_;
};

// Exports to the target through the library, which writes it as every user's
// file is written: a new name created exclusively, an existing file replaced
// only once the new one is whole beside it, a link replaced, never followed.
int32_t ExportFile(TDVK_DllWrapper& dvk, TStructStorageDocument* doc, const std::string& source, const std::string&,
                   const std::string& target) {
  return dvk.dvk_export_file(doc, source.c_str(), target.c_str());
}

std::string FolderNotCreatedText(const std::string& folder, const std::string& reason) {
  return ConfigOptions.GetLangFilled("Prompt.FolderNotCreated", "The folder ' %s ' cannot be created: %s.",
                                     {folder, reason});
}

std::string StartFolderNotCreatedText(const std::string& folder, const std::string& reason) {
  return "Can't create directories! " + FolderNotCreatedText(folder, reason);
}

class TFolderExport {
 public:
  TFolderExport(TMainForm& window, TAutoHintLine* hint) : window_(window), dvk_(*window.Dvk()), hint_(hint) {}

  bool Export(const std::string& storagePath, const std::string& diskFolder) {
    if (!IsRealDirectory(diskFolder)) return false;
    TFolderEntry* folder = dvk_.dvk_get_folder(window_.Document(), storagePath.c_str(), false);
    if (!folder) return false;
    TDiskNames names(diskFolder);
    MyTools::TDiskNameSet fileNames;  // distinct among this folder's files

    TFindEntries files;
    files.attrMask = -1;
    files.kinds = 1;
    if (!dvk_.dvk_enum_entries(window_.Document(), storagePath.c_str(), &CollectEntryNames, false, intptr_t(&files)))
      return false;
    for (int i = 0; i < files.fileNames.Count(); ++i) {
      CheckEscape();
      const std::string entryName = files.fileNames[i];
      std::string name = fileNames.Take(entryName);
      // A file this export wrote is never asked about: the entry gets a name
      // of its own beside it.
      while (written_.Holds(MyTools::CombinePath(diskFolder, name))) name = fileNames.Take(entryName);
      const std::string source = MyTools::CombinePackagePath(storagePath, entryName);
      const std::string target = MyTools::CombinePath(diskFolder, name);
      if (target.size() >= PATH_MAX) {
        NoteTooLong("Prompt.AttachmentPathTooLong", "attachment ' %s ' of the item ' %s '",
                    {UiFromDocBytes(entryName).toStdString(), ItemTitle(folder)});
        continue;
      }
      if (Lexists(target) && !IsRealDirectory(target)) {
        if (IsOpenDocument(target)) {
          ShowAppMessageBox(Filled(ConfigOptions.GetLangFormat("Prompt.TargetIsOpenDoc",
                                                               "The file ' %s ' is the open document.\n"
                                                               "Please choose another file name."),
                                   target),
                            MB_OK | MB_ICONSTOP);
          continue;
        }
        const int answer = ShowAppMessageBox(
            Filled(ConfigOptions.GetLangFormat("Prompt.OverwriteExistingFile",
                                               "The file ' %s ' already exists. Do you want to overwrite it?"),
                   target),
            MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
        if (answer == IDCANCEL) throw EExportCancel();
        if (answer != IDYES) continue;
      }
      if (ExportFile(dvk_, window_.Document(), source, diskFolder, target) < 0)
        NoteNotWritten(target);
      else
        written_.Add(target);
      names.Add(name);
    }

    TFindEntries folders;
    folders.attrMask = -1;
    folders.kinds = 2;
    if (!dvk_.dvk_enum_entries(window_.Document(), storagePath.c_str(), &CollectEntryNames, false, intptr_t(&folders)))
      return false;
    for (int i = 0; i < folders.folderNames.Count(); ++i) {
      CheckEscape();
      const std::string subPath = MyTools::CombinePackagePath(storagePath, folders.folderNames[i]) + "\\";
      TFolderEntry* sub = dvk_.dvk_get_folder(window_.Document(), subPath.c_str(), false);
      if (!sub) return false;
      const std::string title = DiskNameFromTitle(Copy(dvk_.dvk_entry_gethint(Entry(sub))));
      if (hint_ && ConfigOptions.PromptLine.ProgressBar) hint_->SetProgress(window_.ProgressBar1->value() + 1);
      std::string target;
      TUserFileError made;
      int error = 0;
      // A name the disk finds taken all the same (it folds case further than
      // the names above) is passed by for the next number.
      do {
        const std::string name = names.Unique(title);
        names.Add(name);
        target = MyTools::CombinePath(diskFolder, name);
        if (target.size() < PATH_MAX) {
          made = MakeFolderIn(diskFolder, name);
        } else {
          made = TUserFileError();
          made.err = ENAMETOOLONG;
        }
        error = made.err;
      } while (error == EEXIST && made.refusal == TUserFileRefusal::kNone);
      // The folder and everything below it stay out; what was written stays.
      if (error == ENAMETOOLONG) {
        NoteTooLong("Prompt.ItemPathTooLong", "item ' %s ' and the items below it", {ItemTitle(sub)});
        continue;
      }
      if (error != 0) {
        notWritten_ << QString::fromStdString(FolderNotCreatedText(target, UserFileReason(made)));
        continue;
      }
      if (!Export(subPath, target)) return false;
    }
    return true;
  }

  // One message for every file and folder that could not be written: on a
  // full disk each one fails, and a box for each would not end.
  void ReportNotWritten() {
    if (notWritten_.isEmpty()) return;
    ShowAppMessageBox(
        ConfigOptions.GetLangQText("Prompt.ExportNotWritten", "These were not written; everything else was exported:") +
            "\n" + TakeShownLines(notWritten_, 20),
        MB_OK | MB_ICONSTOP);
  }

  // The first shown of lines, one a line, and how many more there are; the
  // list is emptied.
  static QString TakeShownLines(QStringList& lines, int shown) {
    QStringList first = lines.mid(0, shown);
    if (lines.size() > shown)
      first << QString::fromStdString(ConfigOptions.GetLangFilled("Prompt.PathsTooLongMore", "... and %s more",
                                                                  {std::to_string(lines.size() - shown)}));
    lines.clear();
    return first.join('\n');
  }

  // One message for everything whose disk path would pass the system's
  // limit: a deep outline would otherwise ask once per item.
  void ReportTooLong() {
    if (tooLong_.isEmpty()) return;
    const QString lines = TakeShownLines(tooLong_, 10);
    ShowAppMessageBox(ConfigOptions.GetLangQText("Prompt.PathsTooLong",
                                                 "These were not exported because their paths on the disk would be "
                                                 "too long (the system allows 4095 bytes); everything else was "
                                                 "exported:") +
                          "\n" + lines,
                      MB_OK | MB_ICONWARNING);
  }

 private:
  std::string ItemTitle(TFolderEntry* folder) const {
    return UiFromDocBytes(Copy(dvk_.dvk_entry_gethint(Entry(folder)))).toStdString();
  }

  // The failed export's cause in one line naming the file, as the error
  // dialog would head it.
  void NoteNotWritten(const std::string& target) {
    const TDvkErrorRecord error = TDvkErrorRecord::Capture(dvk_);
    std::string line = window_.DiskFailureHeadline(error, target);
    if (line.empty())
      line =
          ConfigOptions.GetLangFilled("Prompt.FileWriteFailed", "' %s ' cannot be written: ", {target}) + error.message;
    notWritten_ << QString::fromStdString(line);
  }

  void NoteTooLong(const char* key, const char* format, const std::vector<std::string>& names) {
    tooLong_ << QString::fromStdString(ConfigOptions.GetLangFilled(key, format, names));
  }

  bool IsOpenDocument(const std::string& path) const {
    return !window_.DocFileName().empty() && MyTools::IsSameFile(path.c_str(), window_.DocFileName().c_str());
  }

  // Polled once per poll interval, not per file: a pass over the waiting
  // events costs more than writing a small file.
  void CheckEscape() {
    if (EscapePollDue() && PeekEscapeKey(&window_)) throw EUserCancel();
  }

  TMainForm& window_;
  TDVK_DllWrapper& dvk_;
  TAutoHintLine* hint_;
  MyTools::TWrittenFiles written_;
  QStringList tooLong_;
  QStringList notWritten_;  // one line each, naming the path and the cause
};

}  // namespace

std::string DiskNameFromTitle(const std::string& title) {
  TMyString name(title.c_str());
  MyTools::MakeValidFileName(name, "_");
  return name.c_str();
}

bool ExportBranchToFolder(TMainForm& window, const std::string& storagePath, const std::string& diskFolder,
                          TAutoHintLine* hint) {
  TFolderExport walk(window, hint);
  bool exported = false;
  try {
    exported = walk.Export(storagePath, diskFolder);
  } catch (...) {
    walk.ReportNotWritten();
    walk.ReportTooLong();
    throw;
  }
  walk.ReportNotWritten();
  walk.ReportTooLong();
  return exported;
}

void ExportToWinFolderCommand(TMainForm& window) {
  if (!window.Document() || window.IsDocLocked()) return;
  // The note being edited goes out as it is shown; one that could not be
  // stored is not exported in its older form.
  if (!window.CommitNotes()) return;
  TAutoTempState<bool> monitorOff(&window.ClipboardMonitorOn(), false);
  const std::string chosen = BrowseForFolder(&window, ConfigOptions.PathHistory.MapDir.c_str(),
                                             "Please select destination folder to export to:");
  if (chosen.empty()) return;
  ConfigOptions.PathHistory.MapDir = chosen.c_str();
  TWaitCursor wait;
  TDVK_DllWrapper& dvk = *window.Dvk();
  const std::string storagePath = window.GetNodePath(window.SelectedNode());
  TFolderEntry* folder = dvk.dvk_get_folder(window.Document(), storagePath.c_str(), false);
  if (!folder) {
    window.ReportDvkError();
    return;
  }
  const std::string startName = DiskNameFromTitle(Copy(dvk.dvk_entry_gethint(Entry(folder))));
  const std::string start = MyTools::CombinePath(chosen, startName);
  if (Lexists(start)) {
    const int answer = ShowAppMessageBox(
        Filled(ConfigOptions.GetLangFormat("Prompt.OverwriteExistingFoler",
                                           "The folder ' %s ' already exists. Do you want to overwrite it?"),
               start),
        MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDYES) return;
    if (!IsRealDirectory(start)) {  // a file, or a link that would lead elsewhere
      ShowAppMessageBox(StartFolderNotCreatedText(start, ConfigOptions.GetLangText("Prompt.NotAFolderInTheWay",
                                                                                   "something that is not a folder has "
                                                                                   "its name")),
                        MB_OK | MB_ICONSTOP);
      return;
    }
  } else if (const TUserFileError made = MakeFolderIn(chosen, startName, kParentMayBeLink); made.Failed()) {
    ShowAppMessageBox(StartFolderNotCreatedText(start, UserFileReason(made)), MB_OK | MB_ICONSTOP);
    return;
  }

  TAutoHintLine hint("Exporting ...", true, false);
  if (ConfigOptions.PromptLine.ProgressBar) {
    hint.SetHint("Preparing...");
    hint.ShowProgress(dvk.dvk_folder_subfoldercount(folder, true), "Exporting (Esc:Abort)");
  }
  try {
    TLongOperation operation(window);
    if (!ExportBranchToFolder(window, storagePath, start, &hint))
      ShowAppMessageBox(
          ConfigOptions.GetLangText("Prompt.FolderMappingFailure", "Fails to export the current branch to folder!"),
          MB_OK | MB_ICONSTOP);
  } catch (const EUserCancel&) {
  } catch (const EExportCancel&) {
  } catch (const std::exception& e) {
    ShowAppMessageBox(std::string(e.what()), MB_OK | MB_ICONSTOP);
  }
}

void TMainForm::Menu_ExportToWinFolderClick(QObject* sender) { ExportToWinFolderCommand(*this); }
