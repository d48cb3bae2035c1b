/*
 * Imports web bookmarks as a new branch below the selected outline item, from a disk folder of
 * .url files or from a bookmarks file parsed beforehand. ImportBookmarksCommand asks for the
 * source, makes the top item and starts one of two recursive walks, which share Esc handling and
 * item creation. A walk gathers a folder's bookmarks into one text, stores it as that folder's
 * note, then makes an item for each sub-folder and descends. A false result climbs back through
 * the levels, while Esc leaves as an exception that the command holds until the outline is
 * reloaded.
 */
#include "tools/favorites_import.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>
#include <cerrno>
#include <exception>

#include "common/ascii_case.h"
#include "common/auto_temp_state.h"
#include "common/disk_listing.h"
#include "common/my_tools.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "foundation/picked_file.h"
#include "foundation/win_tools.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/escape_poller.h"
#include "platform/exception.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "platform/text_kinds.h"
#include "tools/bookmarks_file.h"
#include "tools/folder_import.h"
#include "tools/long_operation.h"
#include "tools/user_cancel.h"

namespace {

// The cast goes through void*, so the compiler adjusts no address: it holds only for entries whose
// _TEntryBase part lies at their very start.
_TEntryBase* Entry(void* entry) { return static_cast<_TEntryBase*>(entry); }

// Position of the first match, ignoring ASCII case. The bound is written as a sum because
// text.size() - what.size() would wrap around when text is the shorter one.
size_t FindNoCase(const std::string& text, const std::string& what) {
  for (size_t i = 0; i + what.size() <= text.size(); ++i) {
    size_t j = 0;
    while (j < what.size() && ascii::ToLower(text[i + j]) == ascii::ToLower(what[j])) ++j;
    if (j == what.size()) return i;
  }
  return std::string::npos;
}

// What both bookmark walks share: the window, Esc, and making the item of
// one bookmark folder.
class TBookmarkWalkBase {
 protected:
  // Dvk() is dereferenced at once, so it must not be null, and the window has to outlive the walk,
  // which keeps references only.
  TBookmarkWalkBase(TMainForm& window, TAutoHintLine* hint) : window_(window), dvk_(*window.Dvk()), hint_(hint) {}

  // Throwing ends all levels of the recursion at once; notes and items stored before that are not
  // taken back here.
  void CheckEscape() {
    if (PeekEscapeKey(&window_)) throw EUserCancel();
  }

  // The folder entry at path, titled; false after the library's error was
  // shown.
  bool MakeItem(const std::string& path, const std::string& title) {
    // An empty path means that no new folder path was found; it skips the library call and takes
    // the same error route as a failed one.
    TFolderEntry* folder = path.empty() ? nullptr : dvk_.dvk_get_folder(window_.Document(), path.c_str(), true);
    if (!folder) {
      window_.ReportDvkError();
      return false;
    }
    dvk_.dvk_entry_sethint(Entry(folder), title.c_str());
    return true;
  }

  TMainForm& window_;
  TDVK_DllWrapper& dvk_;
  // May be null, so both walks test it before use.
  TAutoHintLine* hint_;
};

// Reads the disk while it stores, so when a later folder fails, the items of earlier ones already
// exist.
class TFavoritesWalk : TBookmarkWalkBase {
 public:
  TFavoritesWalk(TMainForm& window, TAutoHintLine* hint) : TBookmarkWalkBase(window, hint) {}

  // storagePath ends in a backslash, as the callers append it. The folder's own note is stored
  // before any sub-folder is entered.
  bool Walk(const std::string& diskFolder, const std::string& storagePath) {
    MyTools::TDiskListing listing;
    std::string error;
    if (!MyTools::ListDiskFolder(diskFolder, &listing, &error))
      throw EFileError("Fails to read the folder '" + diskFolder + "': " + error);

    std::string note;
    // Counts blocks, not files, and starts anew in each folder: a file with two address lines
    // yields two numbers under the same title.
    int n = 0;
    for (const std::string& name : MyTools::MatchingNames(listing.files, "*.url")) {
      CheckEscape();
      const std::string full = MyTools::CombinePath(diskFolder, name);
      if (hint_) hint_->SetHint(UiFromPath(full));
      std::vector<std::string> lines;
      if (!ReadTextLines(full, &lines)) {
        // Yes skips just this file. No and Cancel both end the whole import, and the blocks
        // gathered for this folder are not stored, since that happens after the loop.
        if (ShowAppMessageBox("Errors detected. Do you want to continue importing?",
                              MB_YESNOCANCEL | MB_ICONQUESTION) == IDYES)
          continue;
        return false;
      }
      const std::string title = BookmarkTitle(name);
      for (const std::string& line : lines) {
        const std::string address = BookmarkAddress(line);
        if (address.empty()) continue;
        note += BookmarkBlock(++n, address, title, "");
      }
    }
    if (!note.empty() && !StoreTextNote(window_, storagePath, note)) return false;

    for (const std::string& name : listing.folders) {
      CheckEscape();
      const std::string full = MyTools::CombinePath(diskFolder, name);
      if (hint_ && ConfigOptions.progressDetails) hint_->SetHint(UiFromPath(full));
      std::string path = MyTools::CombinePackagePath(storagePath, MyTools::DiskNameToEntryName(name));
      // The entry name derived from the disk name may be taken already; a new path is used then,
      // so that two folders are not merged into one item. The title stays the disk name either
      // way.
      if (dvk_.dvk_path_exists(window_.Document(), path.c_str())) path = window_.NewFolderPath(storagePath);
      if (!MakeItem(path, name) || !Walk(full, path + "\\")) return false;
    }
    return true;
  }
};

// A bookmarks file's folders below an existing storage folder: each folder
// becomes an item titled with its name (entry names are the first free
// numbers, since a browser's folder names need not be valid entry names),
// and its bookmarks numbered blocks in that item's note.
class TBookmarksFileWalk : TBookmarkWalkBase {
 public:
  TBookmarksFileWalk(TMainForm& window, TAutoHintLine* hint) : TBookmarkWalkBase(window, hint) {}

  // Works on a tree already in memory, so false can come only from storing a note or making an
  // item. Depth first, like the walk over disk folders, with storagePath again ending in a
  // backslash.
  bool Walk(const TBookmarkFolder& folder, const std::string& storagePath) {
    std::string note;
    int n = 0;
    for (const TBookmark& bookmark : folder.bookmarks) {
      CheckEscape();
      note += BookmarkBlock(++n, bookmark.address, bookmark.title, bookmark.description);
    }
    if (!note.empty() && !StoreTextNote(window_, storagePath, note)) return false;

    for (const TBookmarkFolder& sub : folder.folders) {
      CheckEscape();
      if (hint_ && ConfigOptions.progressDetails) hint_->SetHint(QString::fromStdString(sub.title));
      const std::string path = window_.NewFolderPath(storagePath);
      if (!MakeItem(path, sub.title) || !Walk(sub, path + "\\")) return false;
    }
    return true;
  }
};

// What the user imports from: a bookmarks file or a folder of ".url" files.
enum class TBookmarkSource { File, Folder, None };

// Any answer but Yes and No counts as None, on which the command returns before it has changed the
// document.
TBookmarkSource AskBookmarkSource() {
  const int answer = ShowAppMessageBox(
      ConfigOptions.GetLangText("Prompt.ImportBookmarksFile",
                                "Import a bookmarks file that a web browser exported (HTML)?\n\n"
                                "Yes: choose the file. No: choose a folder of Internet shortcut (.url) files."),
      MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDYES) return TBookmarkSource::File;
  if (answer == IDNO) return TBookmarkSource::Folder;
  return TBookmarkSource::None;
}

// Empty when the user chose nothing or the file was refused; a refusal has been shown by then, so
// the caller just returns.
std::string ChooseBookmarksFile(TMainForm& window) {
  TFileDialogRequest request;
  request.title = ConfigOptions.GetLangQText("Prompt.SelectBookmarksFile",
                                             "Please select the bookmarks file to import from:");
  request.folder = QDir::homePath();
  request.filter = QtDialogFilter(ConfigOptions.GetLangQText(
      "Prompt.BookmarksFileFilter", "Bookmarks (HTML)|*.html;*.htm|Any file|*"));
  const QStringList files = Prompts().OpenFiles(request, false);
  if (files.isEmpty()) return std::string();
  // Refused at once, unopened, before the read that checks the open file.
  const std::string refusal = NotReadableFileText(PathFromUi(files.first()));
  if (!refusal.empty()) {
    ShowAppMessageBox(refusal, MB_OK | MB_ICONSTOP);
    return std::string();
  }
  return PathFromUi(files.first());
}

}  // namespace

std::string BookmarkBlock(int n, const std::string& address, const std::string& title,
                          const std::string& description) {
  // The sixth line is the empty one after "Comment: "; it keeps blocks apart when they are joined
  // into one note.
  return "[ " + std::to_string(n) + " ]\r\n" + address + "\r\nTitle: " + title + "\r\nDescription: " +
         description + "\r\nComment: \r\n\r\n";
}

// The length is tested on the raw line, before blanks go: "URL = abcdefgh" has 14 characters and
// passes, is packed to "URL=abcdefgh" and gives "abcdefgh".
std::string BookmarkAddress(const std::string& line) {
  if (line.size() <= 13) return std::string();
  std::string packed;
  // The cast keeps bytes from 128 up, as in UTF-8 text; where char is signed they would compare as
  // negative and be dropped.
  for (const char c : line)
    if (static_cast<unsigned char>(c) > 32) packed += c;
  const size_t at = FindNoCase(packed, "URL=");
  if (at == std::string::npos) return std::string();
  // When nothing follows "URL=", at + 4 equals the length, which substr accepts, and the result is
  // empty like that of a line without an address.
  return packed.substr(at + 4);
}

std::string BookmarkTitle(const std::string& fileName) {
  const size_t n = fileName.size();
  // "News.url" has 8 characters, so the last four match and "News" remains. The size test keeps n
  // - 4 from wrapping around on shorter names.
  if (n >= 4 && FindNoCase(fileName.substr(n - 4), ".url") == 0) return fileName.substr(0, n - 4);
  return fileName;
}

// Empty lines are kept: "a", CR LF, LF, "b" gives "a", "" and "b". After a failed read the list is
// empty, whatever it held before.
bool ReadTextLines(const std::string& path, std::vector<std::string>* lines) {
  lines->clear();
  // An Internet shortcut is a few lines: a larger file is none.
  constexpr size_t kMaxShortcutFileBytes = 1 << 20;
  std::string bytes;
  if (ReadUserFile(path.c_str(), kMaxShortcutFileBytes, &bytes).Failed()) return false;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines->push_back(line);
      line.clear();
      // Takes the LF of a CR LF pair along with its CR; otherwise each such line end would add an
      // empty line.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // Catches a last line without a line end; a file that ends in one gets no extra empty line.
  if (!line.empty()) lines->push_back(line);
  return true;
}

bool ImportFavoritesFolder(TMainForm& window, const std::string& diskFolder, const std::string& storagePath,
                           TAutoHintLine* hint) {
  return TFavoritesWalk(window, hint).Walk(diskFolder, storagePath);
}

std::string FavoritesStartFolder() {
  const QString favorites = QDir::homePath() + "/Favorites";
  return PathFromUi(QFileInfo(favorites).isDir() ? favorites : QDir::homePath());
}

bool ImportBookmarksFile(TMainForm& window, const TBookmarkFolder& root, const std::string& storagePath,
                         TAutoHintLine* hint) {
  return TBookmarksFileWalk(window, hint).Walk(root, storagePath);
}

// All questions, and the parsing of a bookmarks file, come before the top item is made, so backing
// out up to there leaves no empty branch behind.
void ImportBookmarksCommand(TMainForm& window) {
  window.CheckReadOnly();
  TAutoTempState<bool> monitorOff(&window.ClipboardMonitorOn(), false);
  const TBookmarkSource source = AskBookmarkSource();
  if (source == TBookmarkSource::None) return;
  std::string folder;
  std::string file;
  TBookmarkFolder fileRoot;
  if (source == TBookmarkSource::Folder) {
    folder = BrowseForFolder(&window, FavoritesStartFolder(), "Please select 'Favorites' folder to import from:");
    if (folder.empty()) return;
  } else {
    file = ChooseBookmarksFile(window);
    if (file.empty()) return;
    // The whole file is read before the branch is made: a file that is no
    // bookmarks file changes nothing.
    std::string error;
    TWaitCursor reading;
    if (!ReadBookmarksFile(file, &fileRoot, &error)) {
      QString text = ConfigOptions.GetLangQText("Prompt.BookmarksFileUnreadable",
                                                "Fails to import the bookmarks file ' %1 ': %2.");
      ShowAppMessageBox(text.arg(UiFromPath(file), QString::fromStdString(error)), MB_OK | MB_ICONSTOP);
      return;
    }
  }
  TWaitCursor wait;
  TDVK_DllWrapper& dvk = *window.Dvk();
  QTreeWidgetItem* parent = window.SelectedNode();
  const std::string newPath = window.NewFolderPath(window.GetNodePath(parent));
  TFolderEntry* top = newPath.empty() ? nullptr : dvk.dvk_get_folder(window.Document(), newPath.c_str(), true);
  if (!top) {
    window.ReportDvkError();
    return;
  }
  // Only an Esc stop is kept here to be passed on; other standard exceptions are shown in the
  // handler and end there.
  std::exception_ptr cancelled;
  {
    TAutoHintLine hint("Importing bookmarks ...", false, false);
    dvk.dvk_entry_sethint(Entry(top), "My URL Bookmarks");
    try {
      // Lives inside the try block, so it is already destroyed when a handler runs and shows its
      // message.
      TLongOperation operation(window);
      // The walks' results are not looked at: false means that the user has seen the failure or
      // chose to stop, and what was imported is still to be shown.
      if (source == TBookmarkSource::Folder)
        ImportFavoritesFolder(window, folder, newPath + "\\", &hint);
      else
        ImportBookmarksFile(window, fileRoot, newPath + "\\", &hint);
    } catch (const EUserCancel&) {
      cancelled = std::current_exception();  // shown once the branch is in the outline
    } catch (const std::exception& e) {
      ShowAppMessageBox(std::string(e.what()), MB_OK | MB_ICONSTOP);
    }
  }
  // Also runs after a failed or stopped import, so the outline shows the part of the branch that
  // was stored.
  window.ReloadChildren(parent);
  SelectLastChild(window, parent);
  // Comes last because it leaves the function: the reload and the selection have to be done by
  // then.
  if (cancelled) std::rethrow_exception(cancelled);
}

void TMainForm::Menu_ImportBookmarksIEClick(QObject* sender) { ImportBookmarksCommand(*this); }
