/*
 * Maps the members of a TConfigOptions object to the sections and keys of a configuration document
 * by means of one table, kRows. A row holds a section, a key, a variant saying how its member is
 * reached and stored, and optional guards; SetDefaultOptions, WriteOptions and ReadOptions walk
 * the rows in order and let std::visit pick the SetDefault, Write or Read overload. The order of
 * the rows matters when reading, because a count read by one row drives the loop of a later one,
 * and the reopen maximum must be known before entries are added. ReadOptions then loads the
 * language file and repairs the root folder and title. Saving merges the keys into the existing
 * file, and the remaining functions keep the reopen list and turn stored paths into disk paths.
 */
#include "foundation/config_options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

#include "common/my_tools.h"
#include "common/text_helpers.h"
#include "foundation/lang_texts.h"
#include "platform/qt_translations.h"

namespace {

// A member of the settings object, reached from the object.
template <typename T>
using TMember = T& (*)(TConfigOptions&);

// The type a row's default is given in: strings as C text (null: the
// language of the user's locale), 8-bit members as int.
template <typename T>
struct TDefaultOf {
  using type = T;
};
// An 8-bit member keeps its default as an int, so a value can be read and clamped at full width
// before it is narrowed.
template <>
struct TDefaultOf<int8_t> {
  using type = int;
};
// Keeping a pointer makes null distinct from "": the null default of Language.abbr3 asks for the
// locale's language, while the "" of editor.ImeName simply means an empty string.
template <>
struct TDefaultOf<TMyString> {
  using type = const char*;
};
template <typename T>
using TDefault = typename TDefaultOf<T>::type;

// A row of one member, written and read as its type: bool, int, int8_t (as
// an int, low 8 bits kept), double or string.
template <typename T>
struct TValue {
  // A plain function pointer; the lambdas made by FIELD convert to it because they capture
  // nothing. One table can thus serve any TConfigOptions object.
  TMember<T> member;
  TDefault<T> def;
};
// An int member written as "0x...".
struct THexValue {
  // Only the writing differs from a plain int row: it goes through WriteColor, while reading uses
  // the same ReadInt.
  TMember<int> member;
  int def;
};
// A string member whose "\" become "/" when read.
struct TPathValue {
  // The default keeps its backslashes when SetDefault stores it. The slashes are turned in Read,
  // so a member can hold either form depending on whether a reading has taken place.
  TMember<TMyString> member;
  const char* def;
};

// Rows that stand for more than one member: lists, their counts and the
// find request.
enum class TListKind {
  ColumnIDs,   // decimals joined by ","
  WebMatches,  // patterns joined by ";"
  ReopenCount,
  ReopenEntries,
  FindStrCount,
  FindMaxCount,
  FindHistory,
  FindScope,   // bit `bit` of the find request's scope
  FindOption,  // bit `bit` of its options
  FindDirection,
};
// Such a row carries no member pointer; the switches in SetDefault, Write and Read reach the
// members by kind. A new kind needs a case in both Write and Read, since those switches have no
// default branch and would pass over it without a word.
struct TListRow {
  TListKind kind;
  // Used by the FindScope and FindOption kinds alone; the other rows leave it 0.
  int32_t bit = 0;
};

using TRowValue = std::variant<TValue<bool>, TValue<int>, TValue<int8_t>, TValue<double>, TValue<TMyString>, THexValue,
                               TPathValue, TListRow>;

// Bits that may be joined: ImeMode has both, so its guard is 3. The list rows look only at kClamp
// when they are read; a list kind decides for itself what a missing key means.
enum : unsigned {
  kResetWhenMissing = 1,  // preset to the default before reading
  kClamp = 2,             // the value read is kept in lo..hi
};

// The initial values of guard, lo and hi let the row makers give just the first three members,
// which leaves a row unguarded until Guard is applied.
struct TOptionRow {
  const char* section;
  const char* key;
  // Each alternative needs its own SetDefault, Write and Read overload; without one, the
  // std::visit calls do not compile.
  TRowValue value;
  unsigned guard = 0;
  // Both ends are included and lo must not exceed hi, as std::clamp requires. They have no effect
  // without kClamp, so the 0 and 0 of a row that is only reset do not force its value to 0.
  int lo = 0, hi = 0;
};

// Kept by hand: the committed clang-format (14) cannot lay out requires-clauses.
// clang-format off

// The member `expr` of the settings object, as a TMember.
#define FIELD(expr) [](TConfigOptions& o) -> auto& { return o.expr; }

// The type of the member a FIELD reaches.
template <typename Get>
using TMemberOf = std::remove_reference_t<std::invoke_result_t<Get, TConfigOptions&>>;

// A row can be made for a member of a type the file knows, with a default
// of the member's kind: a bool member takes a bool, and only it does.
template <typename Get, typename D>
concept CRowFor =
    std::is_constructible_v<TRowValue, TValue<TMemberOf<Get>>> &&
    std::is_same_v<TMemberOf<Get>, bool> == std::is_same_v<D, bool> &&
    requires(D def) { static_cast<TDefault<TMemberOf<Get>>>(def); };

// A row of one member; how it is written and read follows from the
// member's type.
template <typename Get, typename D>
  requires CRowFor<Get, D>
TOptionRow Row(const char* sec, const char* key, Get get, D def) {
  using T = TMemberOf<Get>;
  // T comes from the member, not from the default, so changing a member's type in the header also
  // changes how its key is written and read. The explicit cast lets the literal 3 serve an int8_t
  // member and nullptr a string.
  return {sec, key, TValue<T>{get, static_cast<TDefault<T>>(def)}};
}
template <typename Get>
  requires std::is_same_v<TMemberOf<Get>, int>
TOptionRow Hex(const char* sec, const char* key, Get get, unsigned def) {
  // The default arrives unsigned because a colour such as 0x80000005 does not fit in an int. The
  // cast keeps its 32 bits, which as an int read -2147483643.
  return {sec, key, THexValue{get, static_cast<int>(def)}};
}
template <typename Get>
  requires std::is_same_v<TMemberOf<Get>, TMyString>
TOptionRow Path(const char* sec, const char* key, Get get, const char* def) {
  // A string member given to Row instead would compile too, but its backslashes would then stay
  // after reading.
  return {sec, key, TPathValue{get, def}};
}

// clang-format on

TOptionRow List(const char* sec, const char* key, TListKind kind, int32_t bit = 0) {
  return {sec, key, TListRow{kind, bit}};
}
// Works on a copy and returns it, so it can be wrapped around any row maker inside the table.
// Bounds are needed only together with kClamp.
TOptionRow Guard(TOptionRow row, unsigned guard, int lo = 0, int hi = 0) {
  row.guard = guard;
  row.lo = lo;
  row.hi = hi;
  return row;
}

// A row that does not fit its member does not compile.
static_assert(CRowFor<decltype(FIELD(TreeView.ExpandDelay)), int>);
// A bool would convert to int without complaint, so it is the comparison of the two is_same tests
// in CRowFor that refuses this pairing, and the opposite one in the next line.
static_assert(!CRowFor<decltype(FIELD(TreeView.ExpandDelay)), bool>);
static_assert(!CRowFor<decltype(FIELD(TreeView.visible)), int>);
static_assert(!CRowFor<decltype(FIELD(TreeView.TextFontName)), int>);
static_assert(!CRowFor<decltype(FIELD(TreeView.ExpandDelay)), const char*>);
// The array type has no alternative in TRowValue, which is why ColumnIDs goes through a List row.
static_assert(!CRowFor<decltype(FIELD(ListView.ColumnIDs)), int>);

constexpr unsigned kWindowColor = 0x80000005;  // the system window colour
// Stands in the table as the default and again in ReadOptions as the replacement for an empty
// folder. It starts and ends with a backslash, the form ReadOptions gives the end of a folder that
// was read.
constexpr const char* kRootFolder = "\\Ventrel\\data\\";
constexpr const char* kTitle = "Orlune";
constexpr const char* kHeadFootFont = "Verdana,8,0x808080,Italic";

// The configuration file, key by key, in the order of writer and reader.
const TOptionRow kRows[] = {
    Row("MainForm", "left", FIELD(MainForm.left), -1),
    Row("MainForm", "top", FIELD(MainForm.top), -1),
    Row("MainForm", "width", FIELD(MainForm.width), -1),
    Row("MainForm", "height", FIELD(MainForm.height), -1),
    Row("MainForm", "state", FIELD(MainForm.state), 2),
    Row("MainMenuBar", "visible", FIELD(MainMenuBar.visible), true),
    Row("MainMenuBar", "break", FIELD(MainMenuBar.Break), false),
    Row("MainMenuBar", "index", FIELD(MainMenuBar.index), 0),
    Row("MainMenuBar", "left", FIELD(MainMenuBar.left), 9),
    Row("MainToolBar", "visible", FIELD(MainToolBar.visible), true),
    Row("MainToolBar", "break", FIELD(MainToolBar.Break), false),
    Row("MainToolBar", "index", FIELD(MainToolBar.index), 1),
    Row("MainToolBar", "left", FIELD(MainToolBar.left), 9),
    Row("DvkPathBar", "visible", FIELD(DvkPathBar.visible), false),
    Row("DvkPathBar", "break", FIELD(DvkPathBar.Break), true),
    Row("DvkPathBar", "index", FIELD(DvkPathBar.index), 2),
    Row("DvkPathBar", "left", FIELD(DvkPathBar.left), 9),
    Hex("DvkPathBar", "bkColor", FIELD(DvkPathBar.bkColor), kWindowColor),
    Row("ErrMsgBox", "details", FIELD(ErrMsgBox.details), false),
    Hex("PromptLine", "txtColor", FIELD(PromptLine.txtColor), 0x80),
    Row("PromptLine", "ProgressBar", FIELD(PromptLine.ProgressBar), true),
    Row("PromptLine", "ShowFilesProgress", FIELD(PromptLine.ShowFilesProgress), false),
    Row("BtnGlyph", "UserDefined", FIELD(BtnGlyph.UserDefined), true),
    Path("BtnGlyph", "path", FIELD(BtnGlyph.path), ".\\glyphs\\"),
    Row("TreeView", "visible", FIELD(TreeView.visible), true),
    Row("TreeView", "width", FIELD(TreeView.width), -1),
    Row("TreeView", "ShowDvkPath", FIELD(TreeView.ShowDvkPath), false),
    Row("TreeView", "ShowLines", FIELD(TreeView.ShowLines), true),
    Row("TreeView", "HotTrack", FIELD(TreeView.HotTrack), false),
    Row("TreeView", "ToolTips", FIELD(TreeView.ToolTips), true),
    Row("TreeView", "AutoExpand", FIELD(TreeView.AutoExpand), false),
    Row("TreeView", "RowSelect", FIELD(TreeView.RowSelect), false),
    Row("TreeView", "icons", FIELD(TreeView.icons), true),
    Hex("TreeView", "bkColor", FIELD(TreeView.bkColor), kWindowColor),
    Row("TreeView", "AutoEditing", FIELD(TreeView.AutoEditing), true),
    Row("TreeView", "DragExpand", FIELD(TreeView.DragExpand), true),
    Row("TreeView", "ExpandDelay", FIELD(TreeView.ExpandDelay), 1500),
    Row("TreeView", "DragScrollX", FIELD(TreeView.DragScrollX), false),
    Row("TreeView", "DragScrollY", FIELD(TreeView.DragScrollY), true),
    Row("TreeView", "ScrollMargin", FIELD(TreeView.ScrollMargin), 20),
    Row("TreeView", "ScrollInterval", FIELD(TreeView.ScrollInterval), 150),
    Row("TreeView", "TextFontName", FIELD(TreeView.TextFontName), "MS Sans Serif"),
    Row("TreeView", "TextFontSize", FIELD(TreeView.TextFontSize), 8),
    Row("TreeView", "TextFontBold", FIELD(TreeView.TextFontBold), false),
    Row("TreeView", "TextFontUnderline", FIELD(TreeView.TextFontUnderline), false),
    Hex("TreeView", "TextFontColor", FIELD(TreeView.TextFontColor), 0x0),
    Row("TreeView", "OleDrag", FIELD(TreeView.OleDrag), true),
    Row("editor", "DefFontName", FIELD(editor.DefFontName), "Verdana"),
    Row("editor", "DefFontSize", FIELD(editor.DefFontSize), 9),
    Row("editor", "DefFontBold", FIELD(editor.DefFontBold), false),
    Row("editor", "DefFontUnderline", FIELD(editor.DefFontUnderline), false),
    Hex("editor", "DefFontColor", FIELD(editor.DefFontColor), 0x8000),
    Row("editor", "URLDetect", FIELD(editor.URLDetect), true),
    Row("editor", "URLClickMenu", FIELD(editor.URLClickMenu), true),
    Row("editor", "AllowInplace", FIELD(editor.AllowInplace), true),
    Row("editor", "AllowObjects", FIELD(editor.AllowObjects), true),
    Guard(Row("editor", "ImeMode", FIELD(editor.ImeMode), 3), kResetWhenMissing | kClamp, 0, 11),
    Row("editor", "ImeName", FIELD(editor.ImeName), ""),
    Row("editor", "PlainText", FIELD(editor.PlainText), false),
    Row("editor", "UndoLimit", FIELD(editor.UndoLimit), 100),
    Row("editor", "WantReturns", FIELD(editor.WantReturns), true),
    Row("editor", "WantTabs", FIELD(editor.WantTabs), false),
    Row("editor", "WordSelection", FIELD(editor.WordSelection), false),
    Row("editor", "WordWrap", FIELD(editor.WordWrap), true),
    Hex("editor", "bkColor", FIELD(editor.bkColor), kWindowColor),
    Row("editor", "IndentStep", FIELD(editor.IndentStep), 16),
    Row("ListView", "visible", FIELD(ListView.visible), true),
    Row("ListView", "height", FIELD(ListView.height), -1),
    Row("ListView", "ViewStyle", FIELD(ListView.ViewStyle), 3),
    List("ListView", "ColumnIDs", TListKind::ColumnIDs),
    Row("ListView", "GridLines", FIELD(ListView.GridLines), false),
    Row("ListView", "HotTrack", FIELD(ListView.HotTrack), false),
    Row("ListView", "RowSelect", FIELD(ListView.RowSelect), false),
    Row("ListView", "AutoHide", FIELD(ListView.AutoHide), true),
    Hex("ListView", "bkColor", FIELD(ListView.bkColor), kWindowColor),
    Row("ListView", "ShowNoteFile", FIELD(ListView.ShowNoteFile), false),
    Row("ListView", "MatchesOnly", FIELD(ListView.MatchesOnly), true),
    Row("ListView", "TextFontName", FIELD(ListView.TextFontName), "MS Sans Serif"),
    Row("ListView", "TextFontSize", FIELD(ListView.TextFontSize), 8),
    Row("ListView", "TextFontBold", FIELD(ListView.TextFontBold), false),
    Row("ListView", "TextFontUnderline", FIELD(ListView.TextFontUnderline), false),
    Hex("ListView", "TextFontColor", FIELD(ListView.TextFontColor), 0x0),
    Hex("FoundList", "bkColor", FIELD(FoundList.bkColor), kWindowColor),
    Row("FileIcon", "visible", FIELD(FileIcon.visible), true),
    Hex("FileIcon", "MaxSize", FIELD(FileIcon.MaxSize), 0x300000),
    Hex("FileIcon", "BufSize", FIELD(FileIcon.BufSize), 0x1e),
    Guard(List("reopen", "FileCount", TListKind::ReopenCount), kClamp, 0, kConfigCountLimit),
    Guard(Row("reopen", "CountMax", FIELD(reopen.CountMax), 16), kClamp, 0, kConfigCountLimit),
    Row("reopen", "LoadLast", FIELD(reopen.LoadLast), true),
    Row("reopen", "LocateLast", FIELD(reopen.LocateLast), true),
    List("reopen", "file[%x]", TListKind::ReopenEntries),
    Row("CopyMove", "RemovedFiles", FIELD(CopyMove.RemovedFiles), false),
    Row("CopyMove", "RemovedFolders", FIELD(CopyMove.RemovedFolders), false),
    Guard(List("FindOptions", "StrCount", TListKind::FindStrCount), kClamp, 0, kConfigCountLimit),
    Guard(List("FindOptions", "MaxCount", TListKind::FindMaxCount), kClamp, 0, kConfigCountLimit),
    List("FindOptions", "str[%x]", TListKind::FindHistory),
    List("FindOptions", "InOutline", TListKind::FindScope, __TFindOptions::kInOutline),
    List("FindOptions", "InEditor", TListKind::FindScope, __TFindOptions::kInEditor),
    List("FindOptions", "InFileName", TListKind::FindScope, __TFindOptions::kInFileName),
    List("FindOptions", "InFileBody", TListKind::FindScope, __TFindOptions::kInFileBody),
    List("FindOptions", "InLinkedFile", TListKind::FindScope, __TFindOptions::kInLinkedFile),
    List("FindOptions", "InSubNodes", TListKind::FindScope, __TFindOptions::kInSubNodes),
    List("FindOptions", "CaseSens", TListKind::FindOption, __TFindOptions::kCaseSens),
    List("FindOptions", "Rewind", TListKind::FindOption, __TFindOptions::kRewind),
    List("FindOptions", "FoundList", TListKind::FindOption, __TFindOptions::kFoundList),
    List("FindOptions", "Direction", TListKind::FindDirection),
    Row("DataSafe", "ForceFlush", FIELD(DataSafe.ForceFlush), true),
    Row("DataSafe", "BackupOnOpen", FIELD(DataSafe.BackupOnOpen), true),
    Row("DataSafe", "BackupOnOptimize", FIELD(DataSafe.BackupOnOptimize), true),
    Row("DataSafe", "PurgeOnSave", FIELD(DataSafe.PurgeOnSave), false),
    Row("DataSafe", "DisplayRemoved", FIELD(DataSafe.DisplayRemoved), false),
    Row("DataSafe", "FastMirror", FIELD(DataSafe.FastMirror), true),
    Row("DataSafe", "IntegrityCheck", FIELD(DataSafe.IntegrityCheck), true),
    Row("DataSafe", "AutoSave", FIELD(DataSafe.AutoSave), false),
    Row("DataSafe", "IntervalAutoSave", FIELD(DataSafe.IntervalAutoSave), 15.0),
    Guard(Row("DataSafe", "RestorePasswd", FIELD(DataSafe.RestorePasswd), 0), kResetWhenMissing),
    Guard(Row("DataSafe", "RestorePasswdHash", FIELD(DataSafe.RestorePasswdHash), ""), kResetWhenMissing),
    Guard(Path("PathHistory", "AppFile", FIELD(PathHistory.AppFile), ".\\"), kResetWhenMissing),
    Guard(Path("PathHistory", "TxtFile", FIELD(PathHistory.TxtFile), ".\\"), kResetWhenMissing),
    Guard(Path("PathHistory", "MapDir", FIELD(PathHistory.MapDir), ".\\"), kResetWhenMissing),
    Guard(Path("PathHistory", "Branch", FIELD(PathHistory.Branch), ".\\"), kResetWhenMissing),
    Guard(Path("PathHistory", "FileLink", FIELD(PathHistory.FileLink), ".\\"), kResetWhenMissing),
    Guard(Path("PathHistory", "FolderLink", FIELD(PathHistory.FolderLink), ".\\"), kResetWhenMissing),
    Guard(Path("PathHistory", "AddAttachment", FIELD(PathHistory.AddAttachment), ".\\"), kResetWhenMissing),
    Guard(Path("PathHistory", "ExportAttachment", FIELD(PathHistory.ExportAttachment), ".\\"), kResetWhenMissing),
    Guard(Row("TreeImport", "ImportMode", FIELD(TreeImport.ImportMode), 2), kResetWhenMissing),
    Path("TreeImport", "DiskDir", FIELD(TreeImport.DiskDir), ""),
    Row("TreeImport", "FileWildcard", FIELD(TreeImport.FileWildcard), "*.*"),
    Row("TreeImport", "FolderWildcard", FIELD(TreeImport.FolderWildcard), "*.*"),
    Row("TreeImport", "CDFileWildcard", FIELD(TreeImport.CDFileWildcard), "*.*"),
    Row("TreeImport", "CDFolderWildcard", FIELD(TreeImport.CDFolderWildcard), "*.*"),
    Row("BrowseInplace", "offline", FIELD(BrowseInplace.offline), false),
    Row("BrowseInplace", "silent", FIELD(BrowseInplace.silent), true),
    List("BrowseInplace", "DefWebFileMatches", TListKind::WebMatches),
    Row("BrowseInplace", "DefWebPage", FIELD(BrowseInplace.DefWebPage), "defpage.html"),
    Row("BrowseInplace", "PhotoFrame", FIELD(BrowseInplace.PhotoFrame), true),
    Row("BrowseInplace", "DefPhotoFrame", FIELD(BrowseInplace.DefPhotoFrame), "photoframe.html"),
    Row("BrowseInplace", "AutoSelect", FIELD(BrowseInplace.AutoSelect), true),
    Row("shortcuts", "enabled", FIELD(shortcuts.enabled), true),
    Row("startup", "LaunchCount", FIELD(startup.LaunchCount), 0),
    Row("Language", "abbr3", FIELD(Language.abbr3), nullptr),  // default: the user's locale
    Row("trayicon", "enabled", FIELD(trayicon.enabled), false),
    Row("numbering", "start", FIELD(numbering.start), 1),
    Row("numbering", "header", FIELD(numbering.header), ""),
    Row("numbering", "tail", FIELD(numbering.tail), ". "),
    Row("Yoq4DvkStart", "RootFolder", FIELD(Yoq4DvkStart.RootFolder), kRootFolder),
    Row("application", "title", FIELD(application.title), kTitle),
    Row("application", "MinZipSize", FIELD(application.MinZipSize), 128),
    Row("FolderLink", "visible", FIELD(FolderLink.visible), true),
    Row("FolderLink", "height", FIELD(FolderLink.height), -1),
    Hex("FolderLink", "bkColor", FIELD(FolderLink.bkColor), kWindowColor),
    Guard(Row("print", "PrintSel", FIELD(print.PrintSel), 1), kResetWhenMissing),
    Row("print", "AllPages", FIELD(print.AllPages), true),
    Row("print", "PageFrom", FIELD(print.PageFrom), 1),
    Row("print", "PageTo", FIELD(print.PageTo), 1),
    Row("print", "PageMargin.Left", FIELD(print.PageMargin.left), 25),
    Row("print", "PageMargin.top", FIELD(print.PageMargin.top), 25),
    Row("print", "PageMargin.right", FIELD(print.PageMargin.right), 25),
    Row("print", "PageMargin.bottom", FIELD(print.PageMargin.bottom), 25),
    Row("print", "IndentStep", FIELD(print.IndentStep), 15),
    Row("print", "NodeFont", FIELD(print.NodeFont), "Verdana,10,0x000000"),
    Row("print", "header.left", FIELD(print.header.left), "&topic"),
    Row("print", "header.center", FIELD(print.header.center), ""),
    Row("print", "header.right", FIELD(print.header.right), "&page / &total"),
    Row("print", "header.font", FIELD(print.header.font), kHeadFootFont),
    Row("print", "header.distance", FIELD(print.header.distance), 5),
    Row("print", "footer.left", FIELD(print.footer.left), "&path&file"),
    Row("print", "footer.center", FIELD(print.footer.center), ""),
    Row("print", "footer.right", FIELD(print.footer.right), "&date &time"),
    Row("print", "footer.font", FIELD(print.footer.font), kHeadFootFont),
    Row("print", "footer.distance", FIELD(print.footer.distance), 5),
    Row("preview", "UseMemoryDC", FIELD(preview.UseMemoryDC), false),
    Row("preview", "ScrollSmoothly", FIELD(preview.ScrollSmoothly), true),
    Row("RedirectShortcuts", "from", FIELD(RedirectShortcuts.from), ""),
    Row("RedirectShortcuts", "to", FIELD(RedirectShortcuts.to), ""),
    Row("ClipboardMonitor", "BeepIfPasted", FIELD(ClipboardMonitor.BeepIfPasted), true),
};

#undef FIELD

// With the ImeMode range 0..11, 15 becomes 11 and -2 becomes 0; a row without kClamp passes its
// value through.
int Clamp(const TOptionRow& row, int v) { return (row.guard & kClamp) ? std::clamp(v, row.lo, row.hi) : v; }

// "file[%x]" with the index in lowercase hexadecimal.
std::string IndexedKey(const char* name, int index) {
  // Index 10 gives "file[a]" and 26 gives "file[1a]". Writer and reader both build their keys
  // here, so a change of format would leave the entries of existing files unread.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s[%x]", name, static_cast<unsigned>(index));
  return buf;
}

// How many numbered entries a list writes: entries past the list get empty
// values, so the lines of an older, longer list are overwritten; every entry
// held is written, even when the maximum was lowered below the count.
int EntriesToWrite(int countMax, int count) { return std::max(std::clamp(countMax, 0, kConfigCountLimit), count); }

// What a reading carries from one row to a later one.
struct TReadState {
  // Set by the ReopenCount row and used by ReopenEntries, so the count must stand earlier in
  // kRows. It starts at 0 for each reading, hence a file without the key yields no entries,
  // whatever numbered lines it has.
  int fileCount = 0;
  // The same pairing for the find history: FindStrCount must come before FindHistory.
  int strCount = 0;
};

// ---- Defaults ----

template <typename T>
void SetDefault(TConfigOptions& o, const TValue<T>& v) {
  // For a null default, the string returned by DefaultLanguageAbbr lives until the end of the
  // whole assignment, so the pointer taken from it is still valid while the member is being set.
  if constexpr (std::is_same_v<T, TMyString>)
    v.member(o) = v.def ? v.def : TConfigOptions::DefaultLanguageAbbr().c_str();
  else
    v.member(o) = static_cast<T>(v.def);
}
void SetDefault(TConfigOptions& o, const THexValue& v) { v.member(o) = v.def; }
void SetDefault(TConfigOptions& o, const TPathValue& v) { v.member(o) = v.def; }
void SetDefault(TConfigOptions& o, const TListRow& list) {
  switch (list.kind) {
    case TListKind::ColumnIDs: o.ListView.ColumnIDs.Clear(); break;
    case TListKind::WebMatches: o.BrowseInplace.DefWebFileMatches.Clear(); break;
    // Clearing belongs to the count row; the ReopenEntries row falls to the default branch because
    // nothing is left for it to do.
    case TListKind::ReopenCount: o.reopenList.Clear(); break;
    default:  // the find request keeps its values
      break;
  }
}

// ---- Writing ----

template <typename T>
void Write(TConfigOptions& o, TMySettings& doc, const TOptionRow& row, const TValue<T>& v) {
  const T& value = v.member(o);
  // The choice must be made at compile time: with an ordinary if, value.c_str() would have to
  // compile for a bool or an int as well. The last branch takes int and int8_t, the latter widened
  // to int.
  if constexpr (std::is_same_v<T, bool>)
    doc.WriteBool(row.section, row.key, value);
  else if constexpr (std::is_same_v<T, double>)
    doc.WriteFloat(row.section, row.key, value);
  else if constexpr (std::is_same_v<T, TMyString>)
    doc.WriteString(row.section, row.key, value.c_str());
  else
    doc.WriteInt(row.section, row.key, value);
}
void Write(TConfigOptions& o, TMySettings& doc, const TOptionRow& row, const THexValue& v) {
  doc.WriteColor(row.section, row.key, v.member(o));
}
void Write(TConfigOptions& o, TMySettings& doc, const TOptionRow& row, const TPathValue& v) {
  // Written as the member stands: the glyph path goes out as ".\glyphs\" straight after the
  // defaults, and as "./glyphs/" once it has been through a reading.
  doc.WriteString(row.section, row.key, v.member(o).c_str());
}
void Write(TConfigOptions& o, TMySettings& doc, const TOptionRow& row, const TListRow& list) {
  const char* sec = row.section;
  const char* key = row.key;
  __TFindOptions& find = o.FindOptions;
  switch (list.kind) {
    case TListKind::ColumnIDs: {
      std::string ids;
      for (int i = 0; i < o.ListView.ColumnIDs.Count(); ++i) {
        // The comma goes before each number but the first, so columns 0, 2 and 5 give "0,2,5" and
        // an empty list gives an empty value.
        if (i) ids += ',';
        ids += std::to_string(*o.ListView.ColumnIDs.GetAt(i));
      }
      doc.WriteString(sec, key, ids.c_str());
      break;
    }
    case TListKind::WebMatches: {
      TMyString joined;
      // The separator must stay the one that Read passes to Split, or a saved list comes back as a
      // single pattern.
      JoinStrList(o.BrowseInplace.DefWebFileMatches, joined, ";", false);
      doc.WriteString(sec, key, joined.c_str());
      break;
    }
    // This is the number of entries held, not of the lines written below. The reader therefore
    // stops before the blank lines that pad the list.
    case TListKind::ReopenCount: doc.WriteInt(sec, key, o.reopenList.Count()); break;
    case TListKind::ReopenEntries: {
      // With CountMax 16 and 3 entries, 16 are written and the last 13 are blank; with 20 entries
      // and CountMax 16, all 20 are written. A CountMax of 5000 is cut to 1024.
      const int n = EntriesToWrite(o.reopen.CountMax, o.reopenList.Count());
      for (int i = 0; i < n; ++i) {
        // Item is expected to give null past the end of the list, and each of the three writes
        // below turns that into a blank value. The key names are spelled out here; the row's own
        // "file[%x]" is not used as a format.
        const TReopenEntry* e = o.reopenList.Item(i);
        doc.WriteString(sec, IndexedKey("file", i).c_str(), e ? e->path.c_str() : "");
        doc.WriteString(sec, IndexedKey("folder", i).c_str(), e ? e->folder.c_str() : "");
        doc.WriteBool(sec, IndexedKey("readonly", i).c_str(), e ? e->readonly : false);
      }
      break;
    }
    case TListKind::FindStrCount: doc.WriteInt(sec, key, find.History.Count()); break;
    case TListKind::FindMaxCount: doc.WriteInt(sec, key, find.MaxHistory); break;
    case TListKind::FindHistory: {
      // Same padding rule as for the reopen list, with the history's own maximum.
      const int n = EntriesToWrite(find.MaxHistory, find.History.Count());
      for (int i = 0; i < n; ++i) doc.WriteString(sec, IndexedKey("str", i).c_str(), find.History.Text(i));
      break;
    }
    case TListKind::FindScope: doc.WriteBool(sec, key, (find.Scope & list.bit) != 0); break;
    case TListKind::FindOption: doc.WriteBool(sec, key, (find.Options & list.bit) != 0); break;
    // The reader takes any negative number as up, and 0 or more as down.
    case TListKind::FindDirection: doc.WriteInt(sec, key, find.SearchUp() ? -1 : 1); break;
  }
}

// ---- Reading ----

template <typename T>
void Read(TConfigOptions& o, TMySettings& doc, const TOptionRow& row, const TValue<T>& v, TReadState&) {
  // The guard works by presetting: the default goes in before the document is asked, so it remains
  // when the key is absent and is replaced when the key is there. Without the guard, the value
  // held so far plays that part.
  const bool reset = row.guard & kResetWhenMissing;
  T& member = v.member(o);
  if constexpr (std::is_same_v<T, bool>) {
    if (reset) member = v.def;
    doc.ReadBool(row.section, row.key, member);
  } else if constexpr (std::is_same_v<T, double>) {
    // Neither guard is applied to a double; IntervalAutoSave, the one such row, has none.
    doc.ReadFloat(row.section, row.key, member);
  } else if constexpr (std::is_same_v<T, TMyString>) {
    if (reset) member = v.def;
    doc.ReadString(row.section, row.key, member);
  } else {
    // Reading goes through an int because ReadInt fills an int, which an int8_t member could not
    // receive directly.
    int value = reset ? static_cast<int>(v.def) : member;
    doc.ReadInt(row.section, row.key, value);
    // Clamping comes before narrowing. An ImeMode of 256 becomes 11 this way; narrowed first, it
    // would turn into 0 and pass as valid. ImportMode has no range, so 258 there keeps its low 8
    // bits and becomes 2. The clamp also covers a value that was not in the file.
    member = static_cast<T>(Clamp(row, value));
  }
}
void Read(TConfigOptions& o, TMySettings& doc, const TOptionRow& row, const THexValue& v, TReadState&) {
  // Starts from the member or the default, so that a missing key leaves a meaningful value to
  // store back.
  int value = (row.guard & kResetWhenMissing) ? v.def : v.member(o);
  doc.ReadInt(row.section, row.key, value);
  v.member(o) = Clamp(row, value);
}
void Read(TConfigOptions& o, TMySettings& doc, const TOptionRow& row, const TPathValue& v, TReadState&) {
  TMyString& path = v.member(o);
  if (row.guard & kResetWhenMissing) path = v.def;
  doc.ReadString(row.section, row.key, path);
  // Runs whether or not the key was found, so a default such as ".\" also ends up as "./". Code
  // using these members after a reading can count on forward slashes.
  path = ConfigDiskPath(path.c_str()).c_str();
}
void Read(TConfigOptions& o, TMySettings& doc, const TOptionRow& row, const TListRow& list, TReadState& state) {
  const char* sec = row.section;
  const char* key = row.key;
  __TFindOptions& find = o.FindOptions;
  switch (list.kind) {
    case TListKind::ColumnIDs: {
      // Cleared before the key is looked up, so unlike a plain row, a missing key gives an empty
      // list instead of keeping the old columns.
      o.ListView.ColumnIDs.Clear();
      TMyString text;
      doc.ReadString(sec, key, text);
      TMyStrList pieces(text.c_str(), ",", true);
      for (int i = 0; i < pieces.Count(); ++i) {
        // A piece is a column only when all of it is a decimal number.
        const char* piece = pieces.Text(i);
        char* end = nullptr;
        const long id = std::strtol(piece, &end, 10);
        // The first bad piece ends the list, it is not skipped: "3,7,x,9" yields 3 and 7. An empty
        // piece fails on end == piece and "4x" on the character left over. The upper bound keeps
        // the cast to int exact where long is 64 bits wide.
        if (end == piece || *end != '\0' || id < 0 || id > 0x7fffffff) break;
        const int value = static_cast<int>(id);
        o.ListView.ColumnIDs.Add(&value);
      }
      break;
    }
    case TListKind::WebMatches: {
      TMyString text;
      doc.ReadString(sec, key, text);
      // Empty pieces between separators stay; an empty rest is dropped.
      o.BrowseInplace.DefWebFileMatches.Split(text.c_str(), ";");
      break;
    }
    case TListKind::ReopenCount:
      // Emptied even when the count is missing, because the entries are about to be added one
      // after another and old ones must not mix with them.
      o.reopenList.Clear();
      doc.ReadInt(sec, key, state.fileCount);
      // Bounds the loop of the ReopenEntries row: 100000 in the file becomes 1024 and -5 becomes
      // 0.
      state.fileCount = Clamp(row, state.fileCount);
      break;
    case TListKind::ReopenEntries:
      for (int i = 0; i < state.fileCount; ++i) {
        TMyString path, folder;
        bool readonly = false;
        doc.ReadString(sec, IndexedKey("file", i).c_str(), path);
        doc.ReadString(sec, IndexedKey("folder", i).c_str(), folder);
        doc.ReadBool(sec, IndexedKey("readonly", i).c_str(), readonly);
        // AddReopenFile applies reopen.CountMax, so the CountMax row has to be read before this
        // one. Adding at the end keeps the order of the file. If a path occurs twice, the later
        // entry replaces the earlier one.
        o.AddReopenFile(path.c_str(), folder.c_str(), readonly, false);  // skips an empty path
      }
      break;
    case TListKind::FindStrCount:
      doc.ReadInt(sec, key, state.strCount);
      state.strCount = Clamp(row, state.strCount);
      break;
    case TListKind::FindMaxCount: {
      // Starting from the present maximum keeps it when the key is missing, though it is still
      // brought into the row's range.
      int v = find.MaxHistory;
      doc.ReadInt(sec, key, v);
      find.MaxHistory = Clamp(row, v);
      break;
    }
    case TListKind::FindHistory:
      for (int i = 0; i < state.strCount; ++i) {
        TMyString text;
        doc.ReadString(sec, IndexedKey("str", i).c_str(), text);
        find.AddHistory(text.c_str(), false);
      }
      break;
    case TListKind::FindScope:
    case TListKind::FindOption: {
      bool on = false;  // a missing flag clears its bit
      doc.ReadBool(sec, key, on);
      // Scope and options are separate bit sets that are read alike; only the setter differs, so a
      // row's kind must match the set its bit belongs to.
      if (list.kind == TListKind::FindScope)
        find.SetScopeBit(list.bit, on);
      else
        find.SetOptionBit(list.bit, on);
      break;
    }
    case TListKind::FindDirection: {
      int v = 1;
      doc.ReadInt(sec, key, v);
      find.Direction = v < 0 ? __TFindOptions::kUp : __TFindOptions::kDown;
      // The text of the request is not stored under a key of its own; it is taken from the first
      // history entry. This row must therefore follow the FindHistory row. With an empty history
      // the text stays as it was.
      if (find.History.Count() > 0) find.FindText = find.History.Text(0);
      break;
    }
  }
}

}  // namespace

// ---- Construction and defaults ----------------------------------------------

TConfigOptions::TConfigOptions() : programFolder(MyTools::GetProgramFolder()) { SetDefaultOptions(); }

// Touches only what the rows reach, so programFolder, which the constructor sets beforehand, and
// progressDetails keep their values.
void TConfigOptions::SetDefaultOptions() {
  for (const TOptionRow& row : kRows) std::visit([this](const auto& v) { SetDefault(*this, v); }, row.value);
}

// ---- Writing and reading ----------------------------------------------------

bool TConfigOptions::WriteOptions(TMySettings& doc) {
  // Changes the document in memory only; the result is always true, and a failure to store shows
  // up in SaveToFile.
  for (const TOptionRow& row : kRows) std::visit([&](const auto& v) { Write(*this, doc, row, v); }, row.value);
  return true;
}

// Besides filling members, this loads the language file and switches Qt's translations, so calling
// it again changes the texts in use. It always returns true: a missing or odd value is settled key
// by key, never reported.
bool TConfigOptions::ReadOptions(TMySettings& doc) {
  TReadState state;
  // One state object is passed to all rows, which is how a count reaches the row that needs it.
  // The steps below use members as this loop left them and must stay after it.
  for (const TOptionRow& row : kRows) std::visit([&](const auto& v) { Read(*this, doc, row, v, state); }, row.value);

  // A language abbreviation names a file in the language folders: only a
  // plain name is used; anything else leaves the texts as they are. Qt's own
  // texts follow the file that was loaded, and stay English without one.
  if (!Language.abbr3.IsEmpty() && IsPlainLanguageName(Language.abbr3.c_str())) {
    const std::string abbr = Language.abbr3.c_str();
    const std::string path = FindLanguageFile(programFolder, abbr);
    // When no file is found, null is passed on purpose instead of skipping the call, since loading
    // also empties the texts of the previous language.
    const bool loaded = LoadLanguageFile(path.empty() ? nullptr : path.c_str());
    UseQtTranslations(loaded ? QString::fromStdString(LocaleOfLanguageAbbr(abbr)) : QString());
  }

  // Must come before the next line, which looks at the last character: with a length of 0 its
  // index would be -1.
  if (Yoq4DvkStart.RootFolder.IsEmpty()) Yoq4DvkStart.RootFolder = kRootFolder;
  // "\Ventrel\data" becomes "\Ventrel\data\", while a folder that already ends in a backslash is
  // left alone.
  if (Yoq4DvkStart.RootFolder.c_str()[Yoq4DvkStart.RootFolder.Length() - 1] != '\\') Yoq4DvkStart.RootFolder += "\\";

  // When the skipped characters make up the whole title, nothing of it would remain to show, so
  // the default takes its place.
  if (StrSkipCount(application.title.c_str(), CharAll) == application.title.Length()) application.title = kTitle;
  return true;
}

// ---- Files ------------------------------------------------------------------

bool TConfigOptions::SaveConfigFile(const char* path, TUserFileError* error, bool* unreadable) {
  // Reset first, so that after a false result the flag tells a file that could not be read from an
  // empty path or a failed store.
  if (unreadable) *unreadable = false;
  if (IsEmptyStr(path)) return false;
  TMySettings doc;
  // Lines this program does not know survive; a file that exists but cannot
  // be read is never stored over.
  if (MyTools::PathExists(path) && !doc.LoadFromFile(path)) {
    // Nothing is put into error on this path; only SaveToFile receives it, so the caller has to
    // look at the flag.
    if (unreadable) *unreadable = true;
    return false;
  }
  // Goes into the document just loaded, not a fresh one, which is what keeps the unknown lines.
  // For a path that does not exist yet, the document starts out empty.
  WriteOptions(doc);
  return doc.SaveToFile(path, error);
}

bool TConfigOptions::LoadConfigFile(const char* path) {
  if (IsEmptyStr(path)) return false;
  // The file is loaded into a local document first, and members change only after that has
  // succeeded.
  TMySettings doc;
  if (!doc.LoadFromFile(path)) return false;
  return ReadOptions(doc);
}

// ---- Reopen list ------------------------------------------------------------

bool TConfigOptions::AddReopenFile(const char* path, const char* folder, bool readonly, bool atTop) {
  // The path and folder given must not point into an entry of the list: an entry with the same
  // path is deleted before the new one is built from them.
  if (IsEmptyStr(path)) return false;
  // Goes backwards so that a deletion does not shift entries still to be checked. Duplicates leave
  // before the list is shortened: with a maximum of 2 and the list A, B, adding A at the top first
  // leaves B and then gives A, B. In the other order B would be lost as well.
  for (int i = reopenList.Count() - 1; i >= 0; --i)
    if (std::strcmp(reopenList.Item(i)->path.c_str(), path) == 0) reopenList.DeleteAt(i);
  // Stops at an empty list, so a maximum of 0 or less keeps the new entry.
  while (reopenList.Count() > 0 && reopenList.Count() >= reopen.CountMax) reopenList.DeleteAt(reopenList.Count() - 1);
  // The unique_ptr keeps hold of the entry until the list has taken the pointer, so it is freed if
  // inserting throws. A null folder is stored as "".
  auto entry = std::make_unique<TReopenEntry>(TReopenEntry{path, folder ? folder : "", readonly});
  TReopenEntry* item = entry.get();
  // The reader passes false to keep the order of the file; true puts the document in front, and
  // the shortening above takes entries from the far end.
  if (atTop)
    reopenList.InsertAt(0, &item);
  else
    reopenList.Add(&item);
  entry.release();  // the list owns it now
  return true;
}

// Only changes an entry that is already listed and never adds one. An empty folder is refused, so
// a folder once remembered cannot be erased through this call. Paths are compared character by
// character, so two spellings of one file count as different.
bool TConfigOptions::SetReopenFolder(const char* path, const char* folder) {
  if (IsEmptyStr(path) || IsEmptyStr(folder)) return false;
  for (int i = 0; i < reopenList.Count(); ++i) {
    TReopenEntry* e = reopenList.Item(i);
    if (std::strcmp(e->path.c_str(), path) == 0) {
      e->folder = folder;
      return true;
    }
  }
  return false;
}

// An empty result can mean either that the path is not listed or that its entry has no folder yet;
// callers cannot tell the two apart.
TMyString TConfigOptions::GetReopenFolder(const char* path) const {
  if (IsEmptyStr(path)) return TMyString();
  for (int i = 0; i < reopenList.Count(); ++i) {
    const TReopenEntry* e = reopenList.Item(i);
    if (std::strcmp(e->path.c_str(), path) == 0) return e->folder;
  }
  return TMyString();
}

// ---- Folders ----------------------------------------------------------------

std::string ConfigDiskPath(const char* stored) {
  // Null is treated as an empty path, since a std::string must not be built from a null pointer.
  std::string p = stored ? stored : "";
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

// Traced with the default and a program folder of "/opt/app/": ".\glyphs\" becomes "./glyphs/",
// then "glyphs/", then "/opt/app/glyphs/". That is returned if it exists; otherwise the program's
// own glyph folder is used.
std::string TConfigOptions::GetGlyphFolder() const {
  std::string p = ConfigDiskPath(BtnGlyph.path.c_str());
  if (!p.empty()) {
    // A relative folder is taken in the program folder, not in whatever the
    // current directory happens to be.
    if (p.rfind("./", 0) == 0) p.erase(0, 2);
    // A path that starts with '/' is taken as it is. The plain joining relies on programFolder
    // ending in '/'.
    if (p.front() != '/') p = programFolder + p;
    // The slash is added only where it is lacking, so callers can append a file name directly.
    if (MyTools::PathExists(p.c_str())) return p.back() == '/' ? p : p + "/";
  }
  // Reached for an empty setting as well as for a folder that does not exist. This path is
  // returned without checking that it is there.
  return MyTools::CombinePath(programFolder, "glyphs") + "/";
}

// Reads the global object at the time of the call, so a changed glyph path takes effect at the
// next call.
std::string GetGlyphFolder() { return ConfigOptions.GetGlyphFolder(); }

// Defined after the table: the constructor walks it, and in one source file
// globals are made in the order they are defined.
TConfigOptions ConfigOptions;
