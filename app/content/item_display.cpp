// Showing an item: its note in the editor, or its web files (a web page
// with its pictures, a picture in its album page) in the web view.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "common/my_string.h"
#include "common/my_tools.h"
#include "common/private_file.h"
#include "content/private_write_failure.h"
#include "content/web_pages.h"
#include "controls/my_rich_edit.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/escape_poller.h"
#include "platform/text_kinds.h"

namespace {

// The short date of an entry time; empty when it is no date.
QString ShortDate(const TEntryTime& time) {
  // A date such as 30 February or month 13 makes the QDate invalid, so it gives an empty text; the
  // time of day is not used.
  const QDate date(time.year, time.month, time.day);
  return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString();
}

// The file-name part of a setting's path, written with "\\" or "/".
std::string DiskFileName(const char* setting) {
  // Backslashes are turned first, since QFileInfo takes them for separators only on Windows.
  // "web\\frame.html" gives "frame.html", and a path that ends in a slash gives an empty name.
  return QFileInfo(QString::fromUtf8(setting).replace('\\', '/')).fileName().toStdString();
}

}  // namespace

// Returns true when the item's note was loaded or one of its web files was opened. A stored note
// comes first; with AutoSelect on, web files are tried when the note is blank or there is none.
bool TMainForm::ShowItemNotes(const std::string& folderPath) {
  TFolderEntry* folder = Document() ? FDvk->dvk_get_folder(Document(), folderPath.c_str(), false) : nullptr;
  if (!folder) {
    ShowWebBrowser(false);
    return false;
  }
  const bool autoSelect = ConfigOptions.BrowseInplace.AutoSelect;
  // The web view is shown or hidden by the outcome, so a failed or aborted search leaves it
  // hidden.
  auto browseOrEdit = [&] {
    const bool browsed = BrowseNodeWebFiles(folderPath);
    ShowWebBrowser(browsed);
    return browsed;
  };
  if (FDvk->dvk_folder_getfile(folder, FEditorFileName.c_str(), false)) {
    // When loading fails, the view is left as LoadNotes left it: ShowWebBrowser is not called
    // here.
    if (!LoadNotes(folderPath)) return false;
    // A held note keeps the editor in view with the line that says why.
    if (autoSelect && FHeldNoteLine.isEmpty() && MyRichEdit1->toPlainText().trimmed().isEmpty())
      return browseOrEdit();
    ShowWebBrowser(false);
    return true;
  }
  // While the found list shows matches only, an item without a note opens no web file, and the web
  // view stays as it is.
  if (foundList_.Showing() && ConfigOptions.ListView.MatchesOnly) return false;
  if (autoSelect) return browseOrEdit();
  ShowWebBrowser(false);
  return false;
}

// Picks one attachment by the wildcard patterns and opens it, or the target of a shortcut. The
// files of the previous view are cleared first, even when nothing is then found.
bool TMainForm::BrowseNodeWebFiles(const std::string& folderPath) {
  ClearViewFiles();
  // Without a pattern no file can be chosen: nothing to list.
  if (!Document() || ConfigOptions.BrowseInplace.DefWebFileMatches.Count() == 0) return false;
  TFolderEntry* folder = FDvk->dvk_get_folder(Document(), folderPath.c_str(), false);
  if (!folder) return false;
  TFindEntries found;
  if (EnumAttachmentFiles(folderPath, &found, false) <= 0) return false;
  const TMyStrList& patterns = ConfigOptions.BrowseInplace.DefWebFileMatches;
  const int names = found.fileNames.Count();

  TFileEntry* chosen = nullptr;
  std::string chosenName;
  std::string shortcutTarget;
  {
    TAutoHintLine hint(ConfigOptions.GetLangQText("Prompt.SelectingWebFiles", "Selecting web files..."), true, false);
    // The bar counts pairs of name and pattern: 20 names and 3 patterns give 60 steps. A match
    // ends the loops early, before the bar is full.
    if (ConfigOptions.PromptLine.ProgressBar) hint.ShowProgress(names * patterns.Count(), "Selecting (Esc:Abort)");
    int step = 0;
    // Patterns are the outer loop, so their order is the priority: with "*.htm" before "*.jpg",
    // b.htm is chosen although a.jpg is listed first.
    for (int p = 0; p < patterns.Count() && !chosen; ++p) {
      const char* pattern = patterns.Text(p);
      for (int i = 0; i < names && !chosen; ++i) {
        // Escape drops the whole search, not just this pattern, and the caller sees it as nothing
        // found.
        if (EscapePollDue() && PeekEscapeKey(this)) return false;
        if (ConfigOptions.PromptLine.ProgressBar) hint.SetProgress(++step);
        const std::string& name = found.fileNames[i];
        TFileEntry* entry = FDvk->dvk_folder_getfile(folder, name.c_str(), false);
        if (!entry) continue;
        if (TMyString(name.c_str()).MatchWildcard(pattern, false)) {
          chosen = entry;
          chosenName = name;
        } else if (IsShortcutEntry(entry)) {
          const std::string target = GetShortcutTarget(entry);
          if (!target.empty() && TMyString(target.c_str()).MatchWildcard(pattern, false)) {
            chosen = entry;
            shortcutTarget = target;
          }
        }
      }
    }
  }
  if (!chosen) return false;
  if (!shortcutTarget.empty()) return NavigateWebBrowser(shortcutTarget);
  // A shortcut chosen by its own name has its target read only now. Past this line the entry is a
  // stored attachment and chosenName is set.
  if (IsShortcutEntry(chosen)) return NavigateWebBrowser(GetShortcutTarget(chosen));

  // A name from the document becomes a disk name only when it stays a plain
  // name inside the view's own folder.
  const std::string folderOnDisk = ViewFolder();
  if (folderOnDisk.empty() || !MyTools::IsValidDiskName(chosenName.c_str())) return false;
  const std::string disk = MyTools::CombinePath(folderOnDisk, chosenName);
  if (ExportAttachmentCopies(folderPath, folderOnDisk, {chosenName}, true) < 0 || !MyTools::PathExists(disk.c_str()))
    return false;
  // The files a page links to must be on disk before the view opens it, or its pictures would be
  // missing.
  if (IsHtmlPage(QString::fromStdString(chosenName))) ExportLinkedPageFiles(folderPath, disk);
  return NavigateWebBrowser(MakePictureFramePage(folder, chosen, ViewableAddress(disk)));
}

// Returns the path to open: the album page if it could be made, otherwise picturePath unchanged.
// The caller can therefore pass any file, since one that is no album picture comes straight back.
std::string TMainForm::MakePictureFramePage(TFolderEntry* folder, TFileEntry* entry, const std::string& picturePath) {
  const QString picture = QString::fromStdString(picturePath);
  const std::string templatePath = MyTools::CombinePath(
      ConfigOptions.programFolder, DiskFileName(ConfigOptions.BrowseInplace.DefPhotoFrame.c_str()));
  if (!IsAlbumPicture(picture) || !folder || !entry || !ConfigOptions.BrowseInplace.PhotoFrame) return picturePath;
  QFile templateFile(QString::fromStdString(templatePath));
  if (!templateFile.open(QIODevice::ReadOnly)) return picturePath;
  TAlbumPicture album;
  album.filePath = picture;
  const char* title = FDvk->dvk_entry_gethint(reinterpret_cast<_TEntryBase*>(folder));
  const char* hint = FDvk->dvk_entry_gethint(reinterpret_cast<_TEntryBase*>(entry));
  album.title = title ? UiFromDocBytes(title) : QString();
  album.hint = hint ? UiFromDocBytes(hint) : QString();
  album.dateText = ShortDate(FDvk->dvk_entry_gettime(reinterpret_cast<_TEntryBase*>(entry), 1));
  const QString page = AlbumPage(QString::fromUtf8(templateFile.readAll()), album);
  // The album page has a subfolder of its own, so that an attachment named
  // like it cannot collide with it.
  const std::string viewFolder = ViewFolder();
  if (viewFolder.empty()) return picturePath;
  const std::string albumFolder = MyTools::CombinePath(viewFolder, "album");
  QDir().mkpath(QString::fromStdString(albumFolder));
  const std::string albumPage = MyTools::CombinePath(albumFolder, "albumpage.html");
  // The page has one fixed name, so the one made for an earlier picture is removed before the new
  // one is written.
  QFile::remove(QString::fromStdString(albumPage));
  const QByteArray bytes = page.toUtf8();
  if (const int err = WritePrivateFile(albumPage, std::string_view(bytes.constData(), size_t(bytes.size())))) {
    // The picture is shown without its frame.
    ShowPrivateWriteFailure(albumPage, err);
    return picturePath;
  }
  // Only a page that was really written is registered with the temporary files.
  tempFiles_.AddExported(albumPage, true);
  return albumPage;
}

// Looks for the page in the language's folder, then in the program folder, and opens the first
// that exists. The result is true even when neither exists or no page is set.
bool TMainForm::ShowDefaultWebPage() {
  const std::string name = DiskFileName(ConfigOptions.BrowseInplace.DefWebPage.c_str());
  if (name.empty()) return true;
  const std::string inLanguage = MyTools::CombinePath(
      MyTools::CombinePath(ConfigOptions.programFolder, ConfigOptions.Language.abbr3.c_str()), name);
  const std::string inProgram = MyTools::CombinePath(ConfigOptions.programFolder, name);
  for (const std::string& page : {inLanguage, inProgram}) {
    if (QFileInfo::exists(QString::fromStdString(page))) {
      NavigateWebBrowser(page);
      break;
    }
  }
  return true;
}
