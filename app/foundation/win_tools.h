#pragma once
// Desktop-bound tools: special folders, removable discs, file-type icons and
// type names, starting and waiting for other programs, the folder dialog,
// font lists, key states and a few small helpers. Everything that shows a
// dialog goes through the prompt service; everything that starts a program
// goes through the launcher.

#include <QIcon>
#include <QModelIndex>
#include <QRect>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/my_string.h"
#include "common/my_tools.h"
#include "platform/launcher.h"
#include "platform/message_box.h"
#include "platform/string_list.h"

class QAbstractItemView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace MyTools {

// Special-folder numbers the program asks for (the classic CSIDL values).
constexpr int CSIDL_DESKTOP = 0x00;
constexpr int CSIDL_PERSONAL = 0x05;
constexpr int CSIDL_FAVORITES = 0x06;
constexpr int CSIDL_MYMUSIC = 0x0D;
constexpr int CSIDL_MYVIDEO = 0x0E;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x10;
constexpr int CSIDL_APPDATA = 0x1A;
constexpr int CSIDL_LOCAL_APPDATA = 0x1C;
constexpr int CSIDL_MYPICTURES = 0x27;
constexpr int CSIDL_PROFILE = 0x28;

// The path of a special folder, without trailing '/'. False when this
// desktop has no such folder (there is no Favorites folder on Linux).
bool GetSpecialFolder(TMyString& out, int folderId);
// The mount folder of the n-th mounted optical disc (n from 1, in mount
// order); empty when fewer are mounted.
std::string FindCdromDrive(int n);
inline std::string GetCDRomDrive(int n) { return FindCdromDrive(n); }
// The desktop's icon for a file, of the type FileTypeOf tells (by name, and
// by the file's first bytes where the name leaves it open). Icon and cursor
// files show themselves when they read within a limit. Never null.
QIcon GetFileIconHandle(const char* path, bool small);
// The icon and description of a type, from a file name's extension alone;
// nothing on disk is read.
QIcon GetTypeIconByName(const std::string& fileName);
std::string GetTypeNameByName(const std::string& fileName);
// The desktop's description of the file's type (FileTypeOf), at most 80
// characters.
bool GetFileTypeName(const char* path, std::string& out);
// Starts program with document as its one argument, or, with no program,
// opens the document: a web or mail address in the user's browser or mail
// program (other schemes are refused), a file address or a path with the
// default handler of its type. Does not wait. Null when nothing could be
// started. The verb is kept for callers; only "open" exists.
TProcessPtr ShellExecuteFile(const char* program, const char* document, const char* verb);
// The available desktop area (the screen less panels) of the primary screen.
QRect GetWorkArea();
bool IsCtrlDown();
bool IsShiftDown();
bool IsAltDown();

}  // namespace MyTools

// True for names ending in ".exe", ".ico", ".lnk" or ".cur", any case.
bool HasOwnFileIcon(std::string_view fileName);
// Font families of the screen, vertical-writing faces ("@...") left out,
// each with its character set (DEFAULT_CHARSET) as object.
void FillFontNames(TStrings* list);
// The 20 offered sizes, 8 to 72, each with its number as object.
void FillFontSizes(TStrings* list);
// Starts (ShellExecuteFile) and keeps the event loop running until the
// program has ended (true) or *cancel is set (false, the program runs on).
// False when nothing could be started.
bool RunAndWait(const char* program, const char* document, const char* verb, bool* cancel, QWidget* owner);
// The folder dialog, starting at initialFolder (trailing '/' cut, the root
// kept); the chosen folder, or empty when cancelled.
std::string BrowseForFolder(QWidget* owner, const std::string& initialFolder, const std::string& title);
std::string NormalizeBrowseFolder(const std::string& folder);
// Null when the view has no rows; the current row when it is also
// selected; else the first selected row (null when none).
QModelIndex GetCurrentListItem(const QAbstractItemView* view);
QTreeWidgetItem* GetCurrentListItem(const QTreeWidget* view);
int IndexOfObject(const TStrings* list, intptr_t object);
// Appends every non-empty command-line argument; out's count afterwards.
int GetCommandLineParams(TStrings& out);
// A decimal number ("." as separator, blanks around allowed); raises
// EConvertError naming the text when it is none.
double TextToFloat(const std::string& text);
double TextToFloat(const std::string& text, double defaultValue);
