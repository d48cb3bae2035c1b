// Disk folder trees imported in the three modes, and the two commands that
// name the mode themselves.
#include "tools/folder_import.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTreeWidget>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "common/auto_temp_state.h"
#include "common/disk_listing.h"
#include "common/disk_name_set.h"
#include "common/my_tools.h"
#include "common/private_file.h"
#include "common/temp_file.h"
#include "common/user_file_reader.h"
#include "content/editor_texts.h"
#include "content/notes_store.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "foundation/win_tools.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/escape_poller.h"
#include "platform/exception.h"
#include "platform/message_box.h"
#include "platform/text_kinds.h"
#include "platform/volume_info.h"
#include "tools/folder_import_report.h"
#include "tools/long_operation.h"
#include "tools/user_cancel.h"

namespace {

_TEntryBase* Entry(void* entry) { return static_cast<_TEntryBase*>(entry); }

// The long date, a blank and the long time of the user's locale, the time
// without its zone.
QString LongDateTime(const QDateTime& when) {
  // Only the time pattern is edited: the expression drops each run of "t", the zone mark, with the
  // blanks before it, so "HH:mm:ss t" becomes "HH:mm:ss". The date is formatted apart because a
  // time pattern cannot carry it.
  const QLocale locale = QLocale::system();
  QString timeFormat = locale.timeFormat(QLocale::LongFormat);
  timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+")));
  return locale.toString(when.date(), QLocale::LongFormat) + " " + locale.toString(when.time(), timeFormat.trimmed());
}

// Lines stored as a plain-text note, each ended by CR LF.
bool StoreNoteLines(TMainForm& window, const std::string& storagePath, const QStringList& lines) {
  // An empty line still gets its CR LF, so the lines "" and "[ 1 ]" are stored as a blank line
  // followed by "[ 1 ]".
  std::string text;
  for (const QString& line : lines) text += line.toUtf8().toStdString() + "\r\n";
  return StoreTextNote(window, storagePath, text);
}

// One object serves one import: the recursion shares root_, the report and the hint timing, so a
// second tree needs a fresh object. There are three ways out of a walk. Trouble reading the disk
// is noted and the walk goes on, a failure to store returns false through the levels above, and
// Esc or a temporary file that cannot be written leaves as an exception. What was stored before
// either kind of stop is not taken back here.
class TFolderWalk {
 public:
  TFolderWalk(TMainForm& window, int mode, const std::string& fileWildcard, const std::string& folderWildcard,
              TAutoHintLine* hint)
      : window_(window),
        dvk_(*window.Dvk()),
        mode_(mode),
        fileWildcard_(fileWildcard),
        folderWildcard_(folderWildcard),
        hint_(hint) {}

  // What cannot be read is passed by and noted for the closing report, so
  // one locked file or folder does not cost the rest of the tree.
  bool Walk(const std::string& diskFolder, const std::string& storagePath) {
    MyTools::TDiskListing listing;
    std::string error;
    // True lets the parent go on with the next folder. In the recursion the storage folder was
    // made before this call, so an unreadable folder stays in the tree as an item without
    // contents.
    if (!MyTools::ListDiskFolder(diskFolder, &listing, &error)) {
      report_.Add(TFolderImportReport::kFolderNotRead, diskFolder, error);
      return true;
    }

    // Set by the outermost call and kept by the deeper ones: links are measured against the folder
    // the user chose, not against the sub-folder they stand in.
    if (root_.empty()) root_ = ResolvedPath(diskFolder);
    // The wildcards are applied here as well, so the report does not list names the import would
    // have left out anyway.
    Note(TFolderImportReport::kNotRegular, diskFolder, MyTools::MatchingNames(listing.unreadable, fileWildcard_));
    Note(TFolderImportReport::kBrokenLink, diskFolder, MyTools::MatchingNames(listing.brokenLinks, fileWildcard_));
    Note(TFolderImportReport::kLinkToFolder, diskFolder, MyTools::MatchingNames(listing.folderLinks, folderWildcard_));
    // Filled in index mode alone. The numbering belongs to this call, so the index of each folder
    // starts again at 1.
    QStringList noteLines;
    int n = 1;
    // Names the document takes for one (letter case aside, or once made
    // valid) get numbers, so no file of the folder replaces another.
    MyTools::TDiskNameSet entryNames;
    for (const std::string& name : MyTools::MatchingNames(listing.files, fileWildcard_)) {
      CheckEscape();
      const std::string full = MyTools::CombinePath(diskFolder, name);
      ShowHint(full);
      // A link is taken as its target only when that lies inside the chosen
      // folder: a folder from elsewhere must not carry other files in.
      std::string source = full;
      // The resolved path is what a body import reads, while the report, the index and the
      // shortcut keep the path as it stands in the folder. The check comes before the choice of
      // mode, so a link that leads outside is left out of an index too.
      if (IsLink(full)) {
        source = ResolvedPath(full);
        if (!IsInside(source, root_)) {
          report_.Add(TFolderImportReport::kLinkOutside, full);
          continue;
        }
      }
      // An index stores no entry per file, so the name needs no change there. The comparison with
      // the disk name further down then finds no difference and nothing is reported as renamed.
      const std::string entryName = mode_ == kImportFileIndex ? name : entryNames.Take(name);
      const std::string dest = MyTools::CombinePackagePath(storagePath, entryName);
      if (mode_ == kImportFileBodies) {
        if (!ImportBody(source, full, dest)) return false;
      } else if (mode_ == kImportFileIndex) {
        AppendIndexLines(full, n++, &noteLines);
      } else {
        ImportShortcut(full, dest);
      }
      // If the new name is just the disk name made valid, the file counts as renamed. Any other
      // difference means that a file before it in this folder had the name, and this one got
      // another.
      if (entryName != name)
        report_.Add(entryName == MyTools::DiskNameToEntryName(name) ? TFolderImportReport::kRenamed
                                                                    : TFolderImportReport::kNameTaken,
                    full, entryName);
    }
    // The index is stored once the file loop is through, so Esc during that loop leaves this
    // folder without its note. With no matching file, or in the other two modes, the list is empty
    // and no note is written.
    if (!noteLines.isEmpty() && !StoreNoteLines(window_, storagePath, noteLines)) return false;

    for (const std::string& name : MyTools::MatchingNames(listing.folders, folderWildcard_)) {
      CheckEscape();
      const std::string full = MyTools::CombinePath(diskFolder, name);
      ShowHint(full);
      std::string path = MyTools::CombinePackagePath(storagePath, MyTools::DiskNameToEntryName(name));
      // Two disk names can end up as one entry name. The later folder then gets a new path instead
      // of being merged into the first.
      if (dvk_.dvk_path_exists(window_.Document(), path.c_str())) path = window_.NewFolderPath(storagePath);
      TFolderEntry* folder = dvk_.dvk_get_folder(window_.Document(), path.c_str(), true);
      if (!folder) {
        window_.ReportDvkError();
        // In shortcut mode the folder is left out with everything below it and its siblings still
        // come in. The other modes stop the whole walk.
        if (mode_ == kImportFileShortcuts) continue;
        return false;
      }
      // The title keeps the name as it is on the disk, whatever the storage path had to become.
      dvk_.dvk_entry_sethint(Entry(folder), name.c_str());
      // The recursion expects a storage path that ends in a backslash, the form RunFolderImport
      // passes for the top folder.
      if (!Walk(full, path + "\\")) return false;
    }
    return true;
  }

  // What did not come in as it is on the disk.
  const TFolderImportReport& Report() const { return report_; }

 private:
  static bool IsLink(const std::string& path) {
    // lstat looks at the link itself; stat would follow it and report the target's type. A path
    // that cannot be examined counts as no link.
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }

  // The path with every link and "." or ".." resolved; empty when it cannot be.
  static std::string ResolvedPath(const std::string& path) {
    // Given a null buffer, realpath allocates the result, which has to be released with free.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return std::string();
    std::string out = resolved;
    std::free(resolved);
    return out;
  }

  static bool IsInside(const std::string& path, const std::string& folder) {
    // An empty path means it could not be resolved, so a broken or unreachable target is treated
    // as outside.
    if (path.empty() || folder.empty()) return false;
    // The closing slash keeps a sibling with a longer name out: for "/a/b" the prefix is "/a/b/",
    // which "/a/b/c" has and "/a/bc/x" has not. The root "/" already ends in one. Both paths must
    // be resolved beforehand, since the text alone is compared.
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    return path.compare(0, prefix.size(), prefix) == 0;
  }

  // A file that cannot be opened is noted and passed by; a failure to store
  // one that could be read stops the walk.
  bool ImportBody(const std::string& file, const std::string& shownPath, const std::string& dest) {
    int64_t size = 0;
    std::string error;
    // Measuring first tells the two kinds of failure apart: a file that cannot be read is noted
    // here, and what fails after this point is taken as a failure to store.
    if (!MyTools::MeasureDiskFile(file, &size, &error)) {
      report_.Add(TFolderImportReport::kFileNotRead, shownPath, error);
      return true;
    }
    // The guard keeps a pointer to document: it must outlive the guard.
    TStructStorageDocument* document = window_.Document();
    // The optional lets the guard exist for small files alone and yet last until the function
    // returns, so it covers the import call. With MinZipSize 100, a file of 99 bytes is stored
    // with DVK_PACK_STORED and one of 100 keeps the document's own options.
    std::optional<_TTempChangePackOptions> stored;
    if (size < int64_t(ConfigOptions.application.MinZipSize)) stored.emplace(&dvk_, &document, DVK_PACK_STORED);
    if (dvk_.dvk_import_file(document, dest.c_str(), file.c_str()) < 0) {
      window_.ReportDvkError();
      return false;
    }
    return true;
  }

  void Note(TFolderImportReport::TKind kind, const std::string& diskFolder, const std::vector<std::string>& names) {
    for (const std::string& name : names) report_.Add(kind, MyTools::CombinePath(diskFolder, name));
  }

  static void AppendIndexLines(const std::string& file, int n, QStringList* lines) {
    const QString path = UiFromPath(file);
    lines->append(QString());
    lines->append(QStringLiteral("[ %1 ]").arg(n));
    lines->append(MakeFileLinkText(path));
    // The number and the link are already in the list at this point, so a file that cannot be
    // opened still has its place in the index, with "errors." for the time.
    TUserFileReader reader;
    if (!reader.Open(file.c_str())) {
      lines->append(QStringLiteral("Modify Time : errors.\tFile Size : -"));
      return;
    }
    // The time as a DOS file time keeps it: whole seconds in steps of two.
    const struct stat& info = reader.Status();
    // Clearing the lowest bit rounds down to an even second: 1000000001 becomes 1000000000.
    const qint64 seconds = int64_t(info.st_mtim.tv_sec) & ~int64_t(1);
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
    lines->append("Modify Time : " + LongDateTime(modified) + "\tFile Size : " + QString::number(info.st_size));
  }

  void ImportShortcut(const std::string& file, const std::string& dest) {
    TTempFile temp("", "~zv", false);
    TMyString name;
    temp.MakeFreeName(name);
    // The guard is set before the file is written, so it also covers a write that fails halfway.
    TAutoRemoveFile remove(name.c_str(), true);
    if (!TMainForm::WriteFileLinkShortcut(name.c_str(), file, true))
      throw EFileError("Fails to write the file '" + std::string(name.c_str()) + "'");
    // Unlike a file body, a shortcut that cannot be stored does not end the walk: the error is
    // reported and the next file follows.
    if (dvk_.dvk_import_file(window_.Document(), dest.c_str(), name.c_str()) < 0) {
      window_.ReportDvkError();
      return;
    }
    // The attribute belongs to the stored entry, so it can be set only after the import. The other
    // bits are kept: 4 becomes 5, and 5 stays 5.
    TFileEntry* entry = dvk_.dvk_get_file(window_.Document(), dest.c_str(), false);
    if (!entry) return;
    dvk_.dvk_entry_setappattr(Entry(entry), dvk_.dvk_entry_getappattr(Entry(entry)) | 1);
  }

  // Polled once per poll interval, not per file: a pass over the waiting
  // events costs more than storing a small file.
  void CheckEscape() {
    // The cheap test of the interval stands first, so the waiting events are looked at only when a
    // poll is due. The exception leaves every level of the recursion at once.
    if (EscapePollDue() && PeekEscapeKey(&window_)) throw EUserCancel();
  }

  // The hint line is redrawn at most once per Esc poll interval: a redraw per file would
  // cost more than storing a small file.
  void ShowHint(const std::string& text) {
    if (!hint_) return;
    const auto now = std::chrono::steady_clock::now();
    // A text that comes too early is dropped, not kept for later, so the line shows a sample of
    // the paths.
    if (now - lastHint_ < std::chrono::milliseconds(kPollIntervalMs)) return;
    lastHint_ = now;
    hint_->SetHint(UiFromPath(text));
  }

  TMainForm& window_;
  TDVK_DllWrapper& dvk_;
  int mode_;
  std::string fileWildcard_, folderWildcard_;
  TAutoHintLine* hint_;
  std::chrono::steady_clock::time_point lastHint_{};
  std::string root_;  // the chosen folder, resolved
  TFolderImportReport report_;
};

// Runs one walk and hands out its report. The walk object ends with this call, so the report is
// copied on the normal way out and also before an exception is passed on; a canceled import can
// then still list what it passed by.
bool Walk(TMainForm& window, int mode, const std::string& diskFolder, const std::string& storagePath,
          const std::string& fileWildcard, const std::string& folderWildcard, TAutoHintLine* hint,
          TFolderImportReport* report = nullptr) {
  TFolderWalk walk(window, mode, fileWildcard, folderWildcard, hint);
  try {
    const bool done = walk.Walk(diskFolder, storagePath);
    if (report) *report = walk.Report();
    return done;
  } catch (...) {
    if (report) *report = walk.Report();
    throw;
  }
}

}  // namespace

// The library imports from a disk path, so the text takes a detour through a temporary file, byte
// for byte. The two failures reach the caller differently: a temporary file that cannot be written
// throws, while a failed import has already been reported when false comes back.
bool StoreTextNote(TMainForm& window, const std::string& storagePath, const std::string& text) {
  TTempFile temp("", "~zv", false);
  TMyString name;
  // A free name, written new: the file system need not flush a file it can
  // delete again before giving it blocks.
  temp.MakeFreeName(name);
  TAutoRemoveFile remove(name.c_str(), true);
  if (const int error = WritePrivateFile(name.c_str(), text))
    throw EFileError("Fails to write the file '" + std::string(name.c_str()) + "': " + std::strerror(error));
  const std::string notes = MyTools::CombinePackagePath(storagePath, kNotesFileName);
  if (window.Dvk()->dvk_import_file(window.Document(), notes.c_str(), name.c_str()) < 0) {
    window.ReportDvkError();
    return false;
  }
  return true;
}

// No report is asked for here or in the two functions below, so true means that the walk came to
// its end, not that each file was taken in. EUserCancel passes through to the caller.
bool ImportFolderTree(TMainForm& window, const std::string& diskFolder, const std::string& storagePath,
                      const std::string& fileWildcard, const std::string& folderWildcard, TAutoHintLine* hint) {
  return Walk(window, kImportFileBodies, diskFolder, storagePath, fileWildcard, folderWildcard, hint);
}

bool ImportFolderIndex(TMainForm& window, const std::string& diskFolder, const std::string& storagePath,
                       const std::string& fileWildcard, const std::string& folderWildcard, TAutoHintLine* hint) {
  return Walk(window, kImportFileIndex, diskFolder, storagePath, fileWildcard, folderWildcard, hint);
}

bool ImportFolderFiles(TMainForm& window, const std::string& diskFolder, const std::string& storagePath,
                       const std::string& fileWildcard, const std::string& folderWildcard, TAutoHintLine* hint) {
  return Walk(window, kImportFileShortcuts, diskFolder, storagePath, fileWildcard, folderWildcard, hint);
}

// Works on the children the tree widget holds now, so a newly made folder is found only after the
// parent has been reloaded. Null when there is no item or it has no children.
QTreeWidgetItem* SelectLastChild(TMainForm& window, QTreeWidgetItem* item) {
  if (!item || item->childCount() == 0) return nullptr;
  QTreeWidgetItem* last = item->child(item->childCount() - 1);
  window.SelectNode(last);
  last->setExpanded(true);
  return last;
}

// True for "/" and for a path such as "/media/disk/", which offer no name after the last slash.
bool HasNoLastComponent(const std::string& path) { return path.empty() || path.back() == '/'; }

void RunFolderImport(TMainForm& window, int mode, const std::string& folder, const std::string& title,
                     const std::string& fileWildcard, const std::string& folderWildcard, bool waitCursor) {
  TDVK_DllWrapper& dvk = *window.Dvk();
  QTreeWidgetItem* parent = window.SelectedNode();
  const std::string newPath = window.NewFolderPath(window.GetNodePath(parent));
  // An empty path is not passed to the library; it ends in the same error report as a folder that
  // could not be made.
  TFolderEntry* top = newPath.empty() ? nullptr : dvk.dvk_get_folder(window.Document(), newPath.c_str(), true);
  if (!top) {
    window.ReportDvkError();
    return;
  }
  // Declared outside the block because it is shown after the hint line and the long operation have
  // ended.
  TFolderImportReport report;
  {
    TAutoHintLine hint("Importing ...", waitCursor, false);
    dvk.dvk_entry_sethint(Entry(top), title.c_str());
    const std::string storagePath = newPath + "\\";
    // A mode other than bodies or index is run as shortcuts.
    const int walkMode = mode == kImportFileBodies || mode == kImportFileIndex ? mode : kImportFileShortcuts;
    // The result of the walk is not needed: a cancel stays silent, other exceptions are shown, and
    // in each case the code below goes on to show what did come in.
    try {
      TLongOperation operation(window);
      Walk(window, walkMode, folder, storagePath, fileWildcard, folderWildcard, &hint, &report);
    } catch (const EUserCancel&) {
    } catch (const std::exception& e) {
      ShowAppMessageBox(std::string(e.what()), MB_OK | MB_ICONSTOP);
    }
  }
  // Reloading comes first, since the new folder has no tree item until then and could not be
  // selected.
  window.ReloadChildren(parent);
  SelectLastChild(window, parent);
  report.Show(folder);
}

void ImportFromWinFolderCommand(TMainForm& window) {
  window.CheckReadOnly();
  TAutoTempState<bool> monitorOff(&window.ClipboardMonitorOn(), false);
  const std::string folder =
      BrowseForFolder(&window, ConfigOptions.PathHistory.MapDir.c_str(), "Please select source folder to import from:");
  if (folder.empty()) return;
  // Remembered before the next question, so the folder is offered again even if that question is
  // canceled.
  ConfigOptions.PathHistory.MapDir = folder.c_str();
  // Yes imports the file bodies and No, the default button, makes shortcuts to the files.
  const int answer = ShowAppMessageBox(
      ConfigOptions.GetLangText("Prompt.IncludeFileBodies",
                                "This will import folder structures and file information. Do you want to include "
                                "file bodies ?"),
      MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
  if (answer == IDCANCEL) return;
  TWaitCursor wait;
  // An ordinary folder gives its whole path as the title, not just its last part; a path ending in
  // a slash takes the volume's caption instead.
  const std::string title = HasNoLastComponent(folder) ? GetVolumeCaption(folder) : folder;
  RunFolderImport(window, answer == IDYES ? kImportFileBodies : kImportFileShortcuts, folder, title,
                  ConfigOptions.TreeImport.FileWildcard.c_str(), ConfigOptions.TreeImport.FolderWildcard.c_str(),
                  false);
}

void ImportCdromIndexesCommand(TMainForm& window) {
  window.CheckReadOnly();
  TAutoTempState<bool> monitorOff(&window.ClipboardMonitorOn(), false);
  const std::string folder =
      BrowseForFolder(&window, MyTools::GetCDRomDrive(1), "Please select the CD-ROM drive to import from:");
  if (folder.empty()) return;
  TWaitCursor wait;
  // The mode is fixed, the wildcards are the separate pair kept for CDs, and the title is the
  // volume caption whichever folder was picked. The choice is not written to the path history.
  RunFolderImport(window, kImportFileIndex, folder, GetVolumeCaption(folder),
                  ConfigOptions.TreeImport.CDFileWildcard.c_str(), ConfigOptions.TreeImport.CDFolderWildcard.c_str(),
                  false);
}

void TMainForm::Menu_ImportFromWinFolderClick(QObject* sender) { ImportFromWinFolderCommand(*this); }
void TMainForm::Menu_ImportCDROMIndexesClick(QObject* sender) { ImportCdromIndexesCommand(*this); }
