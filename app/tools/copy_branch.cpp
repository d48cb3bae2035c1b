#include "tools/copy_branch.h"

#include <sys/stat.h>

#include <QProgressBar>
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
#include "foundation/error_dialog.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/ansi_code_page.h"
#include "platform/escape_poller.h"
#include "tools/user_cancel.h"

int CopyFlagsFromOptions() {
  return (ConfigOptions.CopyMove.RemovedFiles ? kCopyRemovedFiles : 0) |
         (ConfigOptions.CopyMove.RemovedFolders ? kCopyRemovedFolders : 0);
}

namespace {
std::string Copy(const char* text) { return text ? text : ""; }
}  // namespace

TDvkErrorRecord TDvkErrorRecord::Capture(TDVK_DllWrapper& dvk) {
  return {Copy(dvk._error_getid()), Copy(dvk._error_getmsg()), Copy(dvk._error_getwhere()),
          Copy(dvk._error_getparameters()), Copy(dvk._error_getcomments())};
}

void ShowDvkError(const TDvkErrorRecord& error) {
  if (error.Empty()) return;
  std::optional<TAutoTempState<bool>> monitorOff;
  if (MainForm) monitorOff.emplace(&MainForm->FClipboardMonitorOn, false);
  ShowErrorDialog(error.id, error.message, error.where, error.parameters, error.comments,
                  &ConfigOptions.ErrMsgBox.details);
}

namespace {

constexpr int32_t kAttrRemoved = 4;
constexpr int32_t kAppAttrShortcut = 1;

_TEntryBase* Entry(void* entry) { return static_cast<_TEntryBase*>(entry); }

// The names of one destination folder, files and sub-folders alike, as the
// library compares them (ASCII case folded), and the first free hexadecimal
// name. Names are only added while a level is copied, so the search goes on
// from the last free name found instead of probing from 0 each time.
class TFolderNames {
 public:
  // A folder that does not exist yet holds nothing; the first import into
  // it makes it.
  bool Load(TDVK_DllWrapper& dvk, TStructStorageDocument* doc, const std::string& folderPath) {
    return dvk.dvk_enum_entries(doc, folderPath.c_str(), &Collect, false, intptr_t(this)) ||
           !dvk.dvk_path_exists(doc, folderPath.c_str());
  }
  bool Taken(const std::string& name) const { return names_.count(Folded(name)) > 0; }
  void Add(const std::string& name) { names_.insert(Folded(name)); }
  // The first lower-case hexadecimal number that no entry of the folder has.
  std::string FirstFree() {
    for (;; ++next_) {
      char digits[20];
      const auto end = std::to_chars(digits, digits + sizeof digits, next_, 16).ptr;
      std::string name(digits, end);
      if (!Taken(name)) return name;
    }
  }

 private:
  static std::string Folded(std::string name) {
    for (char& c : name) c = ascii::ToLower(c);
    return name;
  }
  static int32_t Collect(int32_t isFolder, const char* name, const char* hint, int32_t attr, intptr_t userValue) {
    reinterpret_cast<TFolderNames*>(userValue)->Add(Copy(name));
    return 1;
  }
  std::unordered_set<std::string> names_;
  uint64_t next_ = 0;
};

// One folder level whose sub-folders are still to be copied.
struct TLevel {
  std::string source, dest;
  TFindEntries folders;
  TFolderNames names;
  int next = 0;
};

class TBranchCopier {
 public:
  TBranchCopier(TMainForm& window, TStructStorageDocument* source, TStructStorageDocument* dest, int flags,
                TAutoHintLine* hint)
      : window_(window), dvk_(*window.FDvk), source_(source), dest_(dest), flags_(flags), hint_(hint) {}

  // Depth first, from a work list instead of recursion, so a branch of any
  // depth fits on the stack; each level keeps only its sub-folder list.
  bool Run(const std::string& sourcePath, const std::string& destPath) {
    if (!EnterLevel(sourcePath, destPath)) return false;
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
      const std::string destName = level.names.Taken(name) ? level.names.FirstFree() : name;
      level.names.Add(destName);
      const std::string sourceSub = level.source + name + "\\";
      const std::string destSub = level.dest + destName + "\\";
      TFolderEntry* folder = dvk_.dvk_get_folder(dest_, destSub.c_str(), true);
      if (!folder) return Fail();
      dvk_.dvk_entry_sethint(Entry(folder), hint.c_str());
      dvk_.dvk_entry_setattr(Entry(folder), attr);
      if (!EnterLevel(sourceSub, destSub)) return false;
    }
    return true;
  }

  const TDvkErrorRecord& Error() const { return error_; }

 private:
  // Copies the level's files, advances the progress bar and lists its
  // sub-folders for Run.
  bool EnterLevel(const std::string& source, const std::string& dest) {
    if (!dvk_.dvk_get_folder(source_, source.c_str(), false)) return Fail();
    auto level = std::make_unique<TLevel>();
    level->source = source;
    level->dest = dest;
    if (!level->names.Load(dvk_, dest_, dest)) return Fail();
    {
      TFindEntries files;
      files.attrMask = -1;
      files.kinds = 1;
      if (!dvk_.dvk_enum_entries(source_, source.c_str(), &CollectEntryNames, false, intptr_t(&files))) return Fail();
      for (int i = 0; i < files.fileNames.Count(); ++i)
        if (!CopyFile(*level, files, i)) return false;
    }
    if (hint_ && ConfigOptions.PromptLine.ProgressBar) hint_->SetProgress(window_.ProgressBar1->value() + 1);
    level->folders.attrMask = -1;
    level->folders.kinds = 2;
    if (!dvk_.dvk_enum_entries(source_, source.c_str(), &CollectEntryNames, false, intptr_t(&level->folders)))
      return Fail();
    levels_.push_back(std::move(level));
    return true;
  }

  bool CopyFile(TLevel& level, const TFindEntries& files, int i) {
    CheckEscape();
    const std::string name = files.fileNames[i];
    const int32_t attr = int32_t(files.fileNames.Objects(i));
    if ((attr & kAttrRemoved) && !(flags_ & kCopyRemovedFiles)) return true;
    const std::string sourceFile = level.source + name;
    ShowHint(name);
    TFileEntry* sourceEntry = dvk_.dvk_get_file(source_, sourceFile.c_str(), false);
    if (!sourceEntry) return Fail();
    const int32_t appAttr = dvk_.dvk_entry_getappattr(Entry(sourceEntry));
    const std::string destName = level.names.Taken(name) ? level.names.FirstFree() : name;
    level.names.Add(destName);
    const std::string destFile = level.dest + destName;

    const std::string temp = MakeTempFile();
    TAutoRemoveFile removeTemp(temp.c_str(), true);
    if (dvk_.dvk_export_file(source_, sourceFile.c_str(), temp.c_str()) < 0) return Fail();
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
    TFileEntry* destEntry = dvk_.dvk_get_file(dest_, destFile.c_str(), false);
    if (!destEntry) return Fail();
    dvk_.dvk_entry_sethint(Entry(destEntry), files.fileHints[i].c_str());
    dvk_.dvk_entry_setattr(Entry(destEntry), attr);
    dvk_.dvk_entry_setappattr(Entry(destEntry), appAttr);
    return true;
  }

  static std::string MakeTempFile() {
    try {
      TTempFile maker("", "~zv", false);
      return maker.GetFileName();
    } catch (int) {
      TMyString folder;
      MyTools::GetTempFolder(folder);
      throw Exception("Fails to create a temporary file in '" + std::string(folder.c_str()) + "'");
    }
  }

  void CheckEscape() {
    if (PeekEscapeKey(&window_)) throw EUserCancel();
  }

  void ShowHint(const std::string& text) {
    if (hint_) hint_->SetHint(ansi_cp::DecodeName(text));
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
};

}  // namespace

bool CopyBranchToDocument(TMainForm& window, TStructStorageDocument* source, TStructStorageDocument* dest,
                          const std::string& sourcePath, const std::string& destPath, int flags, TAutoHintLine* hint,
                          TDvkErrorRecord* error) {
  TBranchCopier copier(window, source, dest, flags, hint);
  const bool copied = copier.Run(sourcePath, destPath);
  if (!copied && error) *error = copier.Error();
  return copied;
}
