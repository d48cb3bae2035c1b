#include "tools/copy_branch.h"

#include <sys/stat.h>

#include <QProgressBar>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <charconv>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "common/ascii_case.h"
#include "common/auto_temp_state.h"
#include "common/my_tools.h"
#include "common/temp_file.h"
#include "content/notes_store.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "foundation/dvk_error_record.h"
#include "foundation/error_dialog.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/ansi_code_page.h"
#include "platform/escape_poller.h"
#include "tools/user_cancel.h"
#include "platform/text_kinds.h"

int CopyFlagsFromOptions() {
  return (ConfigOptions.CopyMove.RemovedFiles ? kCopyRemovedFiles : 0) |
         (ConfigOptions.CopyMove.RemovedFolders ? kCopyRemovedFolders : 0);
}

void ShowDvkError(const TDvkErrorRecord& error) {
  if (error.Empty()) return;
  std::optional<TAutoTempState<bool>> monitorOff;
  if (MainForm) monitorOff.emplace(&MainForm->ClipboardMonitorOn(), false);
  ShowErrorDialog(error.id, error.message, error.where, error.parameters, error.comments,
                  &ConfigOptions.ErrMsgBox.details);
}

namespace {

std::string Copy(const char* text) { return text ? text : ""; }

constexpr int32_t kAttrRemoved = 4;
constexpr int32_t kAppAttrShortcut = 1;

_TEntryBase* Entry(void* entry) { return static_cast<_TEntryBase*>(entry); }

// The names of one destination folder, files and sub-folders alike, as the
// library compares them (ASCII case folded), and the first free hexadecimal
// name. The names are read only when the first clash needs them; from then
// on they are kept here. Names are only added while a level is copied, so the
// search goes on from the last free name found instead of probing from 0
// each time.
class TFolderNames {
 public:
  TFolderNames(TDVK_DllWrapper& dvk, TStructStorageDocument* doc, std::string folderPath)
      : dvk_(dvk), doc_(doc), path_(std::move(folderPath)) {}

  // folder: the destination folder's handle, null while it does not exist.
  bool Taken(TFolderEntry* folder, const std::string& name) const {
    if (!loaded_) return folder && dvk_.dvk_folder_entryexist(folder, name.c_str());
    return names_.count(Folded(name)) > 0;
  }
  void Add(const std::string& name) {
    if (loaded_) names_.insert(Folded(name));
  }
  // The first lower-case hexadecimal number that no entry of the folder has.
  // False when the folder's names cannot be read.
  bool FirstFree(std::string* out) {
    if (!loaded_) {
      if (!dvk_.dvk_enum_entries(doc_, path_.c_str(), &Collect, false, intptr_t(this))) return false;
      loaded_ = true;
    }
    for (;; ++next_) {
      char digits[20];
      const auto end = std::to_chars(digits, digits + sizeof digits, next_, 16).ptr;
      *out = std::string(digits, end);
      if (!names_.count(*out)) return true;
    }
  }

 private:
  static std::string Folded(std::string name) {
    for (char& c : name) c = ascii::ToLower(c);
    return name;
  }
  static int32_t Collect(int32_t isFolder, const char* name, const char* hint, int32_t attr, intptr_t userValue) {
    auto* self = reinterpret_cast<TFolderNames*>(userValue);
    self->names_.insert(Folded(Copy(name)));
    return 1;
  }
  TDVK_DllWrapper& dvk_;
  TStructStorageDocument* doc_;
  std::string path_;
  bool loaded_ = false;
  std::unordered_set<std::string> names_;
  uint64_t next_ = 0;
};

// One folder level whose sub-folders are still to be copied.
struct TLevel {
  TLevel(TDVK_DllWrapper& dvk, TStructStorageDocument* dest, const std::string& sourcePath, const std::string& destPath)
      : source(sourcePath), dest(destPath), names(dvk, dest, destPath) {}
  std::string source, dest;
  TFolderEntry* destFolder = nullptr;  // null while it does not exist
  TFindEntries folders;
  TFolderNames names;
  int next = 0;
};

class TBranchCopier {
 public:
  TBranchCopier(TMainForm& window, TStructStorageDocument* source, TStructStorageDocument* dest, int flags,
                TAutoHintLine* hint, std::string scratchFolder)
      : window_(window),
        dvk_(*window.Dvk()),
        source_(source),
        dest_(dest),
        flags_(flags),
        hint_(hint),
        scratchFolder_(std::move(scratchFolder)) {}
  ~TBranchCopier() {
    if (!tempFolder_.IsEmpty()) MyTools::RemoveTree(tempFolder_.c_str());
  }
  TBranchCopier(const TBranchCopier&) = delete;
  TBranchCopier& operator=(const TBranchCopier&) = delete;

  // Depth first, from a work list instead of recursion, so a branch of any
  // depth fits on the stack; each level keeps only its sub-folder list.
  bool Run(const std::string& sourcePath, const std::string& destPath) {
    // The caller made the destination; into a document without the
    // outline's root folder the first file makes it.
    TFolderEntry* top =
        dvk_.dvk_path_exists(dest_, destPath.c_str()) ? dvk_.dvk_get_folder(dest_, destPath.c_str(), false) : nullptr;
    if (!EnterLevel(sourcePath, destPath, top)) return false;
    while (!levels_.empty()) {
      TLevel& level = *levels_.back();
      if (level.next >= level.folders.folderNames.Count()) {
        levels_.pop_back();
        continue;
      }
      const int i = level.next++;
      CheckEscape();
      const std::string name = level.folders.folderNames[i];
      const int32_t attr = int32_t(level.folders.folderNames.Objects(i));
      if ((attr & kAttrRemoved) && !(flags_ & kCopyRemovedFolders)) continue;
      const std::string hint = level.folders.folderHints[i];
      ShowHint(hint);
      std::string destName = name;
      if (level.names.Taken(level.destFolder, name) && !level.names.FirstFree(&destName)) return Fail();
      level.names.Add(destName);
      const std::string sourceSub = level.source + name + "\\";
      const std::string destSub = level.dest + destName + "\\";
      TFolderEntry* folder = dvk_.dvk_get_folder(dest_, destSub.c_str(), true);
      if (!folder) return Fail();
      if (!level.destFolder) level.destFolder = dvk_.dvk_get_folder(dest_, level.dest.c_str(), false);
      dvk_.dvk_entry_sethint(Entry(folder), hint.c_str());
      dvk_.dvk_entry_setattr(Entry(folder), attr);
      if (!EnterLevel(sourceSub, destSub, folder)) return false;
    }
    return true;
  }

  const TDvkErrorRecord& Error() const { return error_; }

 private:
  // Copies the level's files, advances the progress bar and keeps its
  // sub-folders for Run.
  bool EnterLevel(const std::string& source, const std::string& dest, TFolderEntry* destFolder) {
    TFolderEntry* sourceFolder = dvk_.dvk_get_folder(source_, source.c_str(), false);
    if (!sourceFolder) return Fail();
    auto level = std::make_unique<TLevel>(dvk_, dest_, source, dest);
    level->destFolder = destFolder;
    // One listing gives the files, which are copied now, and the
    // sub-folders, which Run copies after them.
    TFindEntries& entries = level->folders;
    entries.attrMask = -1;
    entries.kinds = 3;
    if (!dvk_.dvk_enum_entries(source_, source.c_str(), &CollectEntryNames, false, intptr_t(&entries))) return Fail();
    for (int i = 0; i < entries.fileNames.Count(); ++i)
      if (!CopyFile(*level, sourceFolder, entries, i)) return false;
    entries.fileNames.Clear();
    entries.fileHints.Clear();
    if (hint_ && ConfigOptions.PromptLine.ProgressBar) hint_->SetProgress(window_.ProgressBar1->value() + 1);
    levels_.push_back(std::move(level));
    return true;
  }

  bool CopyFile(TLevel& level, TFolderEntry* sourceFolder, const TFindEntries& files, int i) {
    CheckEscape();
    const std::string name = files.fileNames[i];
    const int32_t attr = int32_t(files.fileNames.Objects(i));
    if ((attr & kAttrRemoved) && !(flags_ & kCopyRemovedFiles)) return true;
    ShowHint(name);
    TFileEntry* sourceEntry = dvk_.dvk_folder_getfile(sourceFolder, name.c_str(), false);
    if (!sourceEntry) return Fail();
    const int32_t appAttr = dvk_.dvk_entry_getappattr(Entry(sourceEntry));
    std::string destName = name;
    if (level.names.Taken(level.destFolder, name) && !level.names.FirstFree(&destName)) return Fail();
    level.names.Add(destName);
    const std::string destFile = level.dest + destName;

    const std::string temp = MakeTempFile();
    TAutoRemoveFile removeTemp(temp.c_str(), true);
    if (dvk_.dvk_file_exportto(sourceEntry, temp.c_str()) < 0) return Fail();
    struct stat info {};
    const int64_t size = ::stat(temp.c_str(), &info) == 0 ? int64_t(info.st_size) : 0;
    {
      std::optional<_TTempChangePackOptions> stored;
      if ((appAttr & kAppAttrShortcut) || size <= int64_t(ConfigOptions.application.MinZipSize))
        stored.emplace(&dvk_, &dest_, DVK_PACK_STORED);
      // The record is taken before the guard sets the pack method back,
      // which would clear it.
      if (dvk_.dvk_import_file(dest_, destFile.c_str(), temp.c_str()) < 0) return Fail();
    }
    if (!level.destFolder) level.destFolder = dvk_.dvk_get_folder(dest_, level.dest.c_str(), false);
    TFileEntry* destEntry =
        level.destFolder ? dvk_.dvk_folder_getfile(level.destFolder, destName.c_str(), false) : nullptr;
    if (!destEntry) return Fail();
    dvk_.dvk_entry_sethint(Entry(destEntry), files.fileHints[i].c_str());
    dvk_.dvk_entry_setattr(Entry(destEntry), attr);
    dvk_.dvk_entry_setappattr(Entry(destEntry), appAttr);
    return true;
  }

  // A new name in the copy's own subfolder, made in scratchFolder_ or else
  // in the private temporary folder; the library creates the file when it
  // exports into it.
  std::string MakeTempFile() {
    if (tempFolder_.IsEmpty() && !scratchFolder_.empty()) {
      std::string made = scratchFolder_ + "/copy-XXXXXX";
      if (!::mkdtemp(made.data()))
        throw Exception("Fails to create a temporary folder in '" + scratchFolder_ + "': " + std::strerror(errno));
      tempFolder_ = (made + "/").c_str();
    }
    if (tempFolder_.IsEmpty() && !MyTools::MakeTempSubfolder(tempFolder_)) {
      TMyString folder;
      MyTools::GetTempFolder(folder);
      throw Exception("Fails to create a temporary folder in '" + std::string(folder.c_str()) + "'");
    }
    return MyTools::CombinePath(tempFolder_.c_str(), "~zv" + std::to_string(tempCount_++));
  }

  void CheckEscape() {
    if (PeekEscapeKey(&window_)) throw EUserCancel();
  }

  void ShowHint(const std::string& text) {
    if (hint_) hint_->SetHint(UiFromDocBytes(text));
  }

  bool Fail() {
    error_ = TDvkErrorRecord::Capture(dvk_);
    return false;
  }

  TMainForm& window_;
  TDVK_DllWrapper& dvk_;
  TStructStorageDocument* source_;
  TStructStorageDocument* dest_;
  int flags_;
  TAutoHintLine* hint_;
  std::vector<std::unique_ptr<TLevel>> levels_;
  TDvkErrorRecord error_;
  std::string scratchFolder_;  // where tempFolder_ is made; the private temporary folder when empty
  TMyString tempFolder_;       // made with the first file
  uint64_t tempCount_ = 0;
};

}  // namespace

bool CopyBranchToDocument(TMainForm& window, TStructStorageDocument* source, TStructStorageDocument* dest,
                          const std::string& sourcePath, const std::string& destPath, int flags, TAutoHintLine* hint,
                          TDvkErrorRecord* error, const std::string& scratchFolder) {
  TBranchCopier copier(window, source, dest, flags, hint, scratchFolder);
  const bool copied = copier.Run(sourcePath, destPath);
  if (!copied && error) *error = copier.Error();
  return copied;
}
