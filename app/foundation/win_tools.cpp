/*
 * Puts Qt's desktop services and the program's launcher and prompt service behind plain functions
 * on strings and lists. Icons and type names go from a path or name to a MIME type and from there
 * to the theme's icon or the type's description. Starting a program or document runs through
 * ShellExecuteFile, on which RunAndWait builds by waiting for the process it returns. The
 * remaining helpers keep no state of their own and treat a null list or view as empty.
 */
#include "foundation/win_tools.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QCoreApplication>
#include <QFileIconProvider>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QMimeType>
#include <QPixmap>
#include <QRegularExpression>
#include <QUrl>
#include <QScreen>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <charconv>

#include "common/ascii_case.h"
#include "platform/exception.h"
#include "platform/file_type.h"
#include "platform/font.h"
#include "platform/local_file_read.h"
#include "platform/prompt_service.h"

namespace {

// Icon files hold a few pictures of up to 256 by 256 pixels.
constexpr qint64 kOwnIconFileLimit = 4 << 20;

// Returns the extension with its dot, in lower case. The folder part is cut first so that a dot in
// it does not count: "/x/Photo.ICO" gives ".ico", "/a.b/readme" gives an empty string.
std::string LowerExtension(std::string_view fileName) {
  const size_t slash = fileName.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::string();
  std::string ext(name.substr(dot));
  for (char& c : ext) c = ascii::ToLower(c);
  return ext;
}

// A theme need not have an icon for the exact type, so the type's generic icon is tried next and
// Qt's plain file icon last.
QIcon IconOf(const QMimeType& mime) {
  QIcon icon = QIcon::fromTheme(mime.iconName());
  if (icon.isNull()) icon = QIcon::fromTheme(mime.genericIconName());
  if (icon.isNull()) icon = QFileIconProvider().icon(QAbstractFileIconProvider::File);
  return icon;
}

// The pictures of an icon or cursor file, read through the one reader of
// user files and decoded from its bytes; null when it holds none or cannot
// be read (a failing disk, a kernel file, a file far larger than an icon).
QIcon OwnIconOf(const QString& path) {
  TLocalFileRead read = ReadLocalFile(path, kOwnIconFileLimit);
  // A null icon makes GetFileIconHandle fall back to the icon of the file's type.
  if (read.result != TLocalFileRead::kRead) return QIcon();
  // The buffer works on read.bytes without copying them, so read must outlive the buffer and the
  // reader.
  QBuffer buffer(&read.bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  QIcon icon;
  // The reader already stands on the first picture, so it reads before it jumps. A picture that
  // cannot be decoded ends the loop, and those added before it are kept.
  do {
    const QImage picture = reader.read();
    if (picture.isNull()) break;
    // Each picture is added at its own size, which lets QIcon pick the best match when it draws.
    icon.addPixmap(QPixmap::fromImage(picture));
  } while (reader.jumpToNextImage());
  return icon;
}

}  // namespace

namespace MyTools {

bool GetSpecialFolder(TMyString& out, int folderId) {
  QStandardPaths::StandardLocation where;
  switch (folderId) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: where = QStandardPaths::DesktopLocation; break;
    case CSIDL_PERSONAL: where = QStandardPaths::DocumentsLocation; break;
    case CSIDL_MYMUSIC: where = QStandardPaths::MusicLocation; break;
    case CSIDL_MYVIDEO: where = QStandardPaths::MoviesLocation; break;
    case CSIDL_MYPICTURES: where = QStandardPaths::PicturesLocation; break;
    // The generic locations are the base folders shared by all programs; the application's own
    // name is not appended.
    case CSIDL_APPDATA: where = QStandardPaths::GenericConfigLocation; break;
    case CSIDL_LOCAL_APPDATA: where = QStandardPaths::GenericDataLocation; break;
    case CSIDL_PROFILE: where = QStandardPaths::HomeLocation; break;
    default: return false;  // Favorites and the rest have no folder here
  }
  const QString path = QStandardPaths::writableLocation(where);
  // On either false return, out keeps its old value.
  if (path.isEmpty()) return false;
  out = path.toUtf8().constData();
  return true;
}

// Counts n down at each volume with a disc file system. With n = 2 and discs at /media/a and
// /media/b, the first makes it 1 and the second 0, so /media/b is returned. Only the file system
// type is tested, so a mounted disc image counts as well.
std::string FindCdromDrive(int n) {
  if (n < 1) return std::string();
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const QByteArray type = volume.fileSystemType().toLower();
    if (type != "iso9660" && type != "udf") continue;
    if (--n == 0) return volume.rootPath().toStdString();
  }
  return std::string();
}

// The size flag is ignored, since a QIcon can hold several sizes. A null path is treated as an
// empty one.
QIcon GetFileIconHandle(const char* path, bool) {
  const QString p = QString::fromUtf8(path ? path : "");
  const std::string ext = LowerExtension(path ? path : "");
  if (ext == ".ico" || ext == ".cur") {
    const QIcon own = OwnIconOf(p);
    if (!own.isNull()) return own;
  }
  return IconOf(FileTypeOf(p));
}

QIcon GetTypeIconByName(const std::string& fileName) {
  return IconOf(FileTypeOfName(QString::fromStdString(fileName)));
}

// The cut counts UTF-16 units, so the UTF-8 result can be longer than 80 bytes.
std::string GetTypeNameByName(const std::string& fileName) {
  return FileTypeOfName(QString::fromStdString(fileName)).comment().left(80).toStdString();
}

bool GetFileTypeName(const char* path, std::string& out) {
  if (!path || !*path) return false;
  const QMimeType mime = FileTypeOf(QString::fromUtf8(path));
  if (!mime.isValid()) return false;
  out = mime.comment().left(80).toStdString();
  return true;
}

// The verb is ignored. A null or empty program means that the document itself is to be opened.
TProcessPtr ShellExecuteFile(const char* program, const char* document, const char*) {
  const QString doc = QString::fromUtf8(document ? document : "");
  if (!program || !*program) {
    // An address goes to the desktop's browser or mail program (web and
    // mail addresses only); a file address and a path open as a document.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    // The pattern wants at least two characters before the colon, so "https:" counts as a scheme
    // but a single letter as in "C:" does not.
    if (scheme.match(doc).hasMatch()) {
      const QUrl url(doc);
      if (url.isLocalFile()) return Launcher().OpenDocument(url.toLocalFile());
      // OpenUrl tells only whether it worked and gives no process to watch; FinishedProcess stands
      // in for one, so that callers can still take null as failure.
      return Launcher().OpenUrl(url) ? FinishedProcess() : nullptr;
    }
    return Launcher().OpenDocument(doc);
  }
  // The document is a single list entry, so blanks in it do not split it; an empty one is left out
  // rather than passed as an empty argument.
  return Launcher().Start(QString::fromUtf8(program), doc.isEmpty() ? QStringList() : QStringList{doc});
}

QRect GetWorkArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// These ask the window system for the keys' present state, not for the state at the last event
// handled.
bool IsCtrlDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }
bool IsShiftDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }
bool IsAltDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier; }

}  // namespace MyTools

// Goes by the name alone. GetFileIconHandle reads pictures only from ".ico" and ".cur" files; the
// other two get the icon of their type.
bool HasOwnFileIcon(std::string_view fileName) {
  const std::string ext = LowerExtension(fileName);
  return ext == ".exe" || ext == ".ico" || ext == ".lnk" || ext == ".cur";
}

void FillFontNames(TStrings* list) {
  if (!list) return;
  list->Clear();
  for (const QString& family : QFontDatabase::families()) {
    if (family.startsWith('@')) continue;
    list->Add(family.toStdString(), DEFAULT_CHARSET);
  }
}

void FillFontSizes(TStrings* list) {
  if (!list) return;
  list->Clear();
  // The size is stored as the object too, so a row can be found by number: in an unsorted list, 12
  // stands at index 4.
  for (int size : {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 21, 24, 28, 32, 36, 48, 56, 64, 72})
    list->Add(std::to_string(size), size);
}

bool RunAndWait(const char* program, const char* document, const char* verb, bool* cancel, QWidget*) {
  const TProcessPtr process = MyTools::ShellExecuteFile(program, document, verb);
  if (!process) return false;
  return process->WaitForExit(cancel);
}

// Cuts one slash at most: "/home/a/" becomes "/home/a". The length test keeps "/", which would
// otherwise become empty.
std::string NormalizeBrowseFolder(const std::string& folder) {
  if (folder.size() > 1 && folder.back() == '/') return folder.substr(0, folder.size() - 1);
  return folder;
}

std::string BrowseForFolder(QWidget*, const std::string& initialFolder, const std::string& title) {
  return Prompts()
      .ChooseFolder(QString::fromStdString(title), QString::fromStdString(NormalizeBrowseFolder(initialFolder)))
      .toStdString();
}

QModelIndex GetCurrentListItem(const QAbstractItemView* view) {
  if (!view || !view->model() || view->model()->rowCount(view->rootIndex()) == 0) return QModelIndex();
  const QItemSelectionModel* selection = view->selectionModel();
  if (!selection) return QModelIndex();
  const QModelIndex current = view->currentIndex();
  // The current row can be unselected, for instance after a Ctrl click on it, so being current is
  // not enough.
  if (current.isValid() && selection->isSelected(current)) return current;
  QModelIndexList rows = selection->selectedRows();
  // selectedRows returns only rows selected in full; where single cells are selected it is empty,
  // and the cells serve instead.
  if (rows.isEmpty()) rows = selection->selectedIndexes();
  if (rows.isEmpty()) return QModelIndex();
  // Selections come in no promised order; sorting makes the topmost row win, so row 2 is returned
  // even if row 7 was selected first.
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  return rows.first();
}

QTreeWidgetItem* GetCurrentListItem(const QTreeWidget* view) {
  if (!view || view->topLevelItemCount() == 0) return nullptr;
  QTreeWidgetItem* current = view->currentItem();
  if (current && current->isSelected()) return current;
  // The first selected row in list order, not in the order of selecting.
  QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(view), QTreeWidgetItemIterator::Selected);
  // With nothing selected the iterator is at its end and yields null, which is the result.
  return *it;
}

int IndexOfObject(const TStrings* list, intptr_t object) { return list ? list->IndexOfObject(object) : -1; }

int GetCommandLineParams(TStrings& out) {
  const QStringList args = QCoreApplication::arguments();
  // Starts at 1 because the first argument is the program's own name.
  for (qsizetype i = 1; i < args.size(); ++i)
    if (!args[i].isEmpty()) out.Add(args[i].toStdString());
  // The count includes entries that out held before the call.
  return out.Count();
}

double TextToFloat(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  // from_chars accepts no leading plus sign, so it is skipped here.
  if (b < e && text[b] == '+') ++b;
  double value = 0;
  // from_chars ignores the locale, so the separator stays "." even where the desktop uses a comma.
  // For " 2.5 " b is 1 and e is 4, which leaves "2.5".
  const auto [end, err] = std::from_chars(text.data() + b, text.data() + e, value);
  // The number must fill the whole trimmed text: "1.5x" stops early and raises, as do a blank text
  // and one out of range such as "1e999".
  if (b == e || err != std::errc() || end != text.data() + e)
    throw EConvertError("'" + text + "' is not a valid floating point value");
  return value;
}

// Only the conversion error is turned into the default; any other exception passes through.
double TextToFloat(const std::string& text, double defaultValue) {
  try {
    return TextToFloat(text);
  } catch (const EConvertError&) {
    return defaultValue;
  }
}
