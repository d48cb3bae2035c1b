#include "foundation/config_options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/ascii_case.h"
#include "common/my_tools.h"
#include "common/text_helpers.h"

namespace {

// How a row is written and read.
enum class K {
  Bool,
  Int,
  Int8,  // int8 member, written and read as an int (low 8 bits kept)
  Hex,   // int member written as "0x..."
  Float,
  Str,
  DiskPath,    // a string whose "\" become "/" when read
  ColumnIDs,   // decimals joined by ","
  WebMatches,  // patterns joined by ";"
  ReopenCount,
  ReopenEntries,
  FindStrCount,
  FindMaxCount,
  FindHistory,
  FindScope,   // bit `i` of the find request's scope
  FindOption,  // bit `i` of its options
  FindDirection,
};

enum : unsigned {
  kResetWhenMissing = 1,  // preset to the default before reading
  kClamp = 2,             // the value read is kept in lo..hi
};

struct TOptionRow {
  const char* section;
  const char* key;
  K kind;
  void* (*field)(TConfigOptions&);
  long long i = 0;          // default of bool and integer rows; the bit of find flags
  double f = 0;             // default of float rows
  const char* s = nullptr;  // default of string rows
  unsigned guard = 0;
  int lo = 0, hi = 0;
};

#define FIELD(expr) [](TConfigOptions& o) -> void* { return &o.expr; }

TOptionRow B(const char* sec, const char* key, void* (*f)(TConfigOptions&), bool def) {
  return {sec, key, K::Bool, f, def};
}
TOptionRow I(const char* sec, const char* key, void* (*f)(TConfigOptions&), int def) {
  return {sec, key, K::Int, f, def};
}
TOptionRow I8(const char* sec, const char* key, void* (*f)(TConfigOptions&), int def) {
  return {sec, key, K::Int8, f, def};
}
TOptionRow H(const char* sec, const char* key, void* (*f)(TConfigOptions&), unsigned def) {
  return {sec, key, K::Hex, f, static_cast<int>(def)};
}
TOptionRow S(const char* sec, const char* key, void* (*f)(TConfigOptions&), const char* def) {
  return {sec, key, K::Str, f, 0, 0, def};
}
TOptionRow P(const char* sec, const char* key, void* (*f)(TConfigOptions&), const char* def) {
  return {sec, key, K::DiskPath, f, 0, 0, def};
}
TOptionRow X(const char* sec, const char* key, K kind, long long bitOrDefault = 0) {
  return {sec, key, kind, nullptr, bitOrDefault};
}
TOptionRow Guard(TOptionRow row, unsigned guard, int lo = 0, int hi = 0) {
  row.guard = guard;
  row.lo = lo;
  row.hi = hi;
  return row;
}

constexpr unsigned kWindowColor = 0x80000005;  // the system window colour
constexpr const char* kRootFolder = "\\Ventrel\\data\\";
constexpr const char* kTitle = "Orlune";
constexpr const char* kHeadFootFont = "Verdana,8,0x808080,Italic";

// The configuration file, key by key, in the order of writer and reader.
const TOptionRow kRows[] = {
    I("MainForm", "left", FIELD(MainForm.left), -1),
    I("MainForm", "top", FIELD(MainForm.top), -1),
    I("MainForm", "width", FIELD(MainForm.width), -1),
    I("MainForm", "height", FIELD(MainForm.height), -1),
    I("MainForm", "state", FIELD(MainForm.state), 2),
    B("MainMenuBar", "visible", FIELD(MainMenuBar.visible), true),
    B("MainMenuBar", "break", FIELD(MainMenuBar.Break), false),
    I("MainMenuBar", "index", FIELD(MainMenuBar.index), 0),
    I("MainMenuBar", "left", FIELD(MainMenuBar.left), 9),
    B("MainToolBar", "visible", FIELD(MainToolBar.visible), true),
    B("MainToolBar", "break", FIELD(MainToolBar.Break), false),
    I("MainToolBar", "index", FIELD(MainToolBar.index), 1),
    I("MainToolBar", "left", FIELD(MainToolBar.left), 9),
    B("DvkPathBar", "visible", FIELD(DvkPathBar.visible), false),
    B("DvkPathBar", "break", FIELD(DvkPathBar.Break), true),
    I("DvkPathBar", "index", FIELD(DvkPathBar.index), 2),
    I("DvkPathBar", "left", FIELD(DvkPathBar.left), 9),
    H("DvkPathBar", "bkColor", FIELD(DvkPathBar.bkColor), kWindowColor),
    B("ErrMsgBox", "details", FIELD(ErrMsgBox.details), false),
    H("PromptLine", "txtColor", FIELD(PromptLine.txtColor), 0x80),
    B("PromptLine", "ProgressBar", FIELD(PromptLine.ProgressBar), true),
    B("PromptLine", "ShowFilesProgress", FIELD(PromptLine.ShowFilesProgress), false),
    B("BtnGlyph", "UserDefined", FIELD(BtnGlyph.UserDefined), true),
    P("BtnGlyph", "path", FIELD(BtnGlyph.path), ".\\glyphs\\"),
    B("TreeView", "visible", FIELD(TreeView.visible), true),
    I("TreeView", "width", FIELD(TreeView.width), -1),
    B("TreeView", "ShowDvkPath", FIELD(TreeView.ShowDvkPath), false),
    B("TreeView", "ShowLines", FIELD(TreeView.ShowLines), true),
    B("TreeView", "HotTrack", FIELD(TreeView.HotTrack), false),
    B("TreeView", "ToolTips", FIELD(TreeView.ToolTips), true),
    B("TreeView", "AutoExpand", FIELD(TreeView.AutoExpand), false),
    B("TreeView", "RowSelect", FIELD(TreeView.RowSelect), false),
    B("TreeView", "icons", FIELD(TreeView.icons), true),
    H("TreeView", "bkColor", FIELD(TreeView.bkColor), kWindowColor),
    B("TreeView", "AutoEditing", FIELD(TreeView.AutoEditing), true),
    B("TreeView", "DragExpand", FIELD(TreeView.DragExpand), true),
    I("TreeView", "ExpandDelay", FIELD(TreeView.ExpandDelay), 1500),
    B("TreeView", "DragScrollX", FIELD(TreeView.DragScrollX), false),
    B("TreeView", "DragScrollY", FIELD(TreeView.DragScrollY), true),
    I("TreeView", "ScrollMargin", FIELD(TreeView.ScrollMargin), 20),
    I("TreeView", "ScrollInterval", FIELD(TreeView.ScrollInterval), 150),
    S("TreeView", "TextFontName", FIELD(TreeView.TextFontName), "MS Sans Serif"),
    I("TreeView", "TextFontSize", FIELD(TreeView.TextFontSize), 8),
    B("TreeView", "TextFontBold", FIELD(TreeView.TextFontBold), false),
    B("TreeView", "TextFontUnderline", FIELD(TreeView.TextFontUnderline), false),
    H("TreeView", "TextFontColor", FIELD(TreeView.TextFontColor), 0x0),
    B("TreeView", "OleDrag", FIELD(TreeView.OleDrag), true),
    S("editor", "DefFontName", FIELD(editor.DefFontName), "Verdana"),
    I("editor", "DefFontSize", FIELD(editor.DefFontSize), 9),
    B("editor", "DefFontBold", FIELD(editor.DefFontBold), false),
    B("editor", "DefFontUnderline", FIELD(editor.DefFontUnderline), false),
    H("editor", "DefFontColor", FIELD(editor.DefFontColor), 0x8000),
    B("editor", "URLDetect", FIELD(editor.URLDetect), true),
    B("editor", "URLClickMenu", FIELD(editor.URLClickMenu), true),
    B("editor", "AllowInplace", FIELD(editor.AllowInplace), true),
    B("editor", "AllowObjects", FIELD(editor.AllowObjects), true),
    Guard(I8("editor", "ImeMode", FIELD(editor.ImeMode), 3), kResetWhenMissing | kClamp, 0, 11),
    S("editor", "ImeName", FIELD(editor.ImeName), ""),
    B("editor", "PlainText", FIELD(editor.PlainText), false),
    I("editor", "UndoLimit", FIELD(editor.UndoLimit), 100),
    B("editor", "WantReturns", FIELD(editor.WantReturns), true),
    B("editor", "WantTabs", FIELD(editor.WantTabs), false),
    B("editor", "WordSelection", FIELD(editor.WordSelection), false),
    B("editor", "WordWrap", FIELD(editor.WordWrap), true),
    H("editor", "bkColor", FIELD(editor.bkColor), kWindowColor),
    I("editor", "IndentStep", FIELD(editor.IndentStep), 16),
    B("ListView", "visible", FIELD(ListView.visible), true),
    I("ListView", "height", FIELD(ListView.height), -1),
    I("ListView", "ViewStyle", FIELD(ListView.ViewStyle), 3),
    X("ListView", "ColumnIDs", K::ColumnIDs),
    B("ListView", "GridLines", FIELD(ListView.GridLines), false),
    B("ListView", "HotTrack", FIELD(ListView.HotTrack), false),
    B("ListView", "RowSelect", FIELD(ListView.RowSelect), false),
    B("ListView", "AutoHide", FIELD(ListView.AutoHide), true),
    H("ListView", "bkColor", FIELD(ListView.bkColor), kWindowColor),
    B("ListView", "ShowNoteFile", FIELD(ListView.ShowNoteFile), false),
    B("ListView", "MatchesOnly", FIELD(ListView.MatchesOnly), true),
    S("ListView", "TextFontName", FIELD(ListView.TextFontName), "MS Sans Serif"),
    I("ListView", "TextFontSize", FIELD(ListView.TextFontSize), 8),
    B("ListView", "TextFontBold", FIELD(ListView.TextFontBold), false),
    B("ListView", "TextFontUnderline", FIELD(ListView.TextFontUnderline), false),
    H("ListView", "TextFontColor", FIELD(ListView.TextFontColor), 0x0),
    H("FoundList", "bkColor", FIELD(FoundList.bkColor), kWindowColor),
    B("FileIcon", "visible", FIELD(FileIcon.visible), true),
    H("FileIcon", "MaxSize", FIELD(FileIcon.MaxSize), 0x300000),
    H("FileIcon", "BufSize", FIELD(FileIcon.BufSize), 0x1e),
    Guard(X("reopen", "FileCount", K::ReopenCount), kClamp, 0, kConfigCountLimit),
    Guard(I("reopen", "CountMax", FIELD(reopen.CountMax), 16), kClamp, 0, kConfigCountLimit),
    B("reopen", "LoadLast", FIELD(reopen.LoadLast), true),
    B("reopen", "LocateLast", FIELD(reopen.LocateLast), true),
    X("reopen", "file[%x]", K::ReopenEntries),
    B("CopyMove", "RemovedFiles", FIELD(CopyMove.RemovedFiles), false),
    B("CopyMove", "RemovedFolders", FIELD(CopyMove.RemovedFolders), false),
    Guard(X("FindOptions", "StrCount", K::FindStrCount), kClamp, 0, kConfigCountLimit),
    Guard(X("FindOptions", "MaxCount", K::FindMaxCount), kClamp, 0, kConfigCountLimit),
    X("FindOptions", "str[%x]", K::FindHistory),
    X("FindOptions", "InOutline", K::FindScope, __TFindOptions::kInOutline),
    X("FindOptions", "InEditor", K::FindScope, __TFindOptions::kInEditor),
    X("FindOptions", "InFileName", K::FindScope, __TFindOptions::kInFileName),
    X("FindOptions", "InFileBody", K::FindScope, __TFindOptions::kInFileBody),
    X("FindOptions", "InLinkedFile", K::FindScope, __TFindOptions::kInLinkedFile),
    X("FindOptions", "InSubNodes", K::FindScope, __TFindOptions::kInSubNodes),
    X("FindOptions", "CaseSens", K::FindOption, __TFindOptions::kCaseSens),
    X("FindOptions", "Rewind", K::FindOption, __TFindOptions::kRewind),
    X("FindOptions", "FoundList", K::FindOption, __TFindOptions::kFoundList),
    X("FindOptions", "Direction", K::FindDirection),
    B("DataSafe", "ForceFlush", FIELD(DataSafe.ForceFlush), true),
    B("DataSafe", "BackupOnOpen", FIELD(DataSafe.BackupOnOpen), true),
    B("DataSafe", "BackupOnOptimize", FIELD(DataSafe.BackupOnOptimize), true),
    B("DataSafe", "PurgeOnSave", FIELD(DataSafe.PurgeOnSave), false),
    B("DataSafe", "DisplayRemoved", FIELD(DataSafe.DisplayRemoved), false),
    B("DataSafe", "FastMirror", FIELD(DataSafe.FastMirror), true),
    B("DataSafe", "IntegrityCheck", FIELD(DataSafe.IntegrityCheck), true),
    B("DataSafe", "AutoSave", FIELD(DataSafe.AutoSave), false),
    {"DataSafe", "IntervalAutoSave", K::Float, FIELD(DataSafe.IntervalAutoSave), 0, 15.0},
    Guard(I("DataSafe", "RestorePasswd", FIELD(DataSafe.RestorePasswd), 0), kResetWhenMissing),
    Guard(S("DataSafe", "RestorePasswdHash", FIELD(DataSafe.RestorePasswdHash), ""), kResetWhenMissing),
    Guard(P("PathHistory", "AppFile", FIELD(PathHistory.AppFile), ".\\"), kResetWhenMissing),
    Guard(P("PathHistory", "TxtFile", FIELD(PathHistory.TxtFile), ".\\"), kResetWhenMissing),
    Guard(P("PathHistory", "MapDir", FIELD(PathHistory.MapDir), ".\\"), kResetWhenMissing),
    Guard(P("PathHistory", "Branch", FIELD(PathHistory.Branch), ".\\"), kResetWhenMissing),
    Guard(P("PathHistory", "FileLink", FIELD(PathHistory.FileLink), ".\\"), kResetWhenMissing),
    Guard(P("PathHistory", "FolderLink", FIELD(PathHistory.FolderLink), ".\\"), kResetWhenMissing),
    Guard(P("PathHistory", "AddAttachment", FIELD(PathHistory.AddAttachment), ".\\"), kResetWhenMissing),
    Guard(P("PathHistory", "ExportAttachment", FIELD(PathHistory.ExportAttachment), ".\\"), kResetWhenMissing),
    Guard(I8("TreeImport", "ImportMode", FIELD(TreeImport.ImportMode), 2), kResetWhenMissing),
    P("TreeImport", "DiskDir", FIELD(TreeImport.DiskDir), ""),
    S("TreeImport", "FileWildcard", FIELD(TreeImport.FileWildcard), "*.*"),
    S("TreeImport", "FolderWildcard", FIELD(TreeImport.FolderWildcard), "*.*"),
    S("TreeImport", "CDFileWildcard", FIELD(TreeImport.CDFileWildcard), "*.*"),
    S("TreeImport", "CDFolderWildcard", FIELD(TreeImport.CDFolderWildcard), "*.*"),
    B("BrowseInplace", "offline", FIELD(BrowseInplace.offline), false),
    B("BrowseInplace", "silent", FIELD(BrowseInplace.silent), true),
    X("BrowseInplace", "DefWebFileMatches", K::WebMatches),
    S("BrowseInplace", "DefWebPage", FIELD(BrowseInplace.DefWebPage), "defpage.html"),
    B("BrowseInplace", "PhotoFrame", FIELD(BrowseInplace.PhotoFrame), true),
    S("BrowseInplace", "DefPhotoFrame", FIELD(BrowseInplace.DefPhotoFrame), "photoframe.html"),
    B("BrowseInplace", "AutoSelect", FIELD(BrowseInplace.AutoSelect), true),
    B("shortcuts", "enabled", FIELD(shortcuts.enabled), true),
    I("startup", "LaunchCount", FIELD(startup.LaunchCount), 0),
    S("Language", "abbr3", FIELD(Language.abbr3), nullptr),  // default: the user's locale
    B("trayicon", "enabled", FIELD(trayicon.enabled), false),
    I("numbering", "start", FIELD(numbering.start), 1),
    S("numbering", "header", FIELD(numbering.header), ""),
    S("numbering", "tail", FIELD(numbering.tail), ". "),
    S("Yoq4DvkStart", "RootFolder", FIELD(Yoq4DvkStart.RootFolder), kRootFolder),
    S("application", "title", FIELD(application.title), kTitle),
    I("application", "MinZipSize", FIELD(application.MinZipSize), 128),
    B("FolderLink", "visible", FIELD(FolderLink.visible), true),
    I("FolderLink", "height", FIELD(FolderLink.height), -1),
    H("FolderLink", "bkColor", FIELD(FolderLink.bkColor), kWindowColor),
    Guard(I8("print", "PrintSel", FIELD(print.PrintSel), 1), kResetWhenMissing),
    B("print", "AllPages", FIELD(print.AllPages), true),
    I("print", "PageFrom", FIELD(print.PageFrom), 1),
    I("print", "PageTo", FIELD(print.PageTo), 1),
    I("print", "PageMargin.Left", FIELD(print.PageMargin.left), 25),
    I("print", "PageMargin.top", FIELD(print.PageMargin.top), 25),
    I("print", "PageMargin.right", FIELD(print.PageMargin.right), 25),
    I("print", "PageMargin.bottom", FIELD(print.PageMargin.bottom), 25),
    I("print", "IndentStep", FIELD(print.IndentStep), 15),
    S("print", "NodeFont", FIELD(print.NodeFont), "Verdana,10,0x000000"),
    S("print", "header.left", FIELD(print.header.left), "&topic"),
    S("print", "header.center", FIELD(print.header.center), ""),
    S("print", "header.right", FIELD(print.header.right), "&page / &total"),
    S("print", "header.font", FIELD(print.header.font), kHeadFootFont),
    I("print", "header.distance", FIELD(print.header.distance), 5),
    S("print", "footer.left", FIELD(print.footer.left), "&path&file"),
    S("print", "footer.center", FIELD(print.footer.center), ""),
    S("print", "footer.right", FIELD(print.footer.right), "&date &time"),
    S("print", "footer.font", FIELD(print.footer.font), kHeadFootFont),
    I("print", "footer.distance", FIELD(print.footer.distance), 5),
    B("preview", "UseMemoryDC", FIELD(preview.UseMemoryDC), false),
    B("preview", "ScrollSmoothly", FIELD(preview.ScrollSmoothly), true),
    S("RedirectShortcuts", "from", FIELD(RedirectShortcuts.from), ""),
    S("RedirectShortcuts", "to", FIELD(RedirectShortcuts.to), ""),
    B("ClipboardMonitor", "BeepIfPasted", FIELD(ClipboardMonitor.BeepIfPasted), true),
};

#undef FIELD

template <typename T>
T& At(const TOptionRow& row, TConfigOptions& o) {
  return *static_cast<T*>(row.field(o));
}

int Clamp(const TOptionRow& row, int v) { return (row.guard & kClamp) ? std::clamp(v, row.lo, row.hi) : v; }

// "file[%x]" with the index in lowercase hexadecimal.
std::string IndexedKey(const char* name, int index) {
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
  int fileCount = 0;
  int strCount = 0;
};

}  // namespace

// ---- Construction and defaults ----------------------------------------------

TConfigOptions::TConfigOptions() : programFolder(MyTools::GetProgramFolder()) { SetDefaultOptions(); }

void TConfigOptions::SetDefaultOptions() {
  for (const TOptionRow& row : kRows) {
    switch (row.kind) {
      case K::Bool: At<bool>(row, *this) = row.i != 0; break;
      case K::Int:
      case K::Hex: At<int>(row, *this) = static_cast<int>(row.i); break;
      case K::Int8: At<int8_t>(row, *this) = static_cast<int8_t>(row.i); break;
      case K::Float: At<double>(row, *this) = row.f; break;
      case K::Str:
      case K::DiskPath: At<TMyString>(row, *this) = row.s ? row.s : DefaultLanguageAbbr().c_str(); break;
      case K::ColumnIDs: ListView.ColumnIDs.Clear(); break;
      case K::WebMatches: BrowseInplace.DefWebFileMatches.Clear(); break;
      case K::ReopenCount: reopenList.Clear(); break;
      default:  // the find request keeps its values
        break;
    }
  }
}

// ---- Writing ----------------------------------------------------------------

bool TConfigOptions::WriteOptions(TMySettings& doc) {
  for (const TOptionRow& row : kRows) {
    const char* sec = row.section;
    const char* key = row.key;
    switch (row.kind) {
      case K::Bool: doc.WriteBool(sec, key, At<bool>(row, *this)); break;
      case K::Int: doc.WriteInt(sec, key, At<int>(row, *this)); break;
      case K::Int8: doc.WriteInt(sec, key, At<int8_t>(row, *this)); break;
      case K::Hex: doc.WriteColor(sec, key, At<int>(row, *this)); break;
      case K::Float: doc.WriteFloat(sec, key, At<double>(row, *this)); break;
      case K::Str:
      case K::DiskPath: doc.WriteString(sec, key, At<TMyString>(row, *this).c_str()); break;
      case K::ColumnIDs: {
        std::string ids;
        for (int i = 0; i < ListView.ColumnIDs.Count(); ++i) {
          if (i) ids += ',';
          ids += std::to_string(*ListView.ColumnIDs.GetAt(i));
        }
        doc.WriteString(sec, key, ids.c_str());
        break;
      }
      case K::WebMatches: {
        TMyString joined;
        JoinStrList(BrowseInplace.DefWebFileMatches, joined, ";", false);
        doc.WriteString(sec, key, joined.c_str());
        break;
      }
      case K::ReopenCount: doc.WriteInt(sec, key, reopenList.Count()); break;
      case K::ReopenEntries: {
        const int n = EntriesToWrite(reopen.CountMax, reopenList.Count());
        for (int i = 0; i < n; ++i) {
          const TReopenEntry* e = reopenList.Item(i);
          doc.WriteString(sec, IndexedKey("file", i).c_str(), e ? e->path.c_str() : "");
          doc.WriteString(sec, IndexedKey("folder", i).c_str(), e ? e->folder.c_str() : "");
          doc.WriteBool(sec, IndexedKey("readonly", i).c_str(), e ? e->readonly : false);
        }
        break;
      }
      case K::FindStrCount: doc.WriteInt(sec, key, FindOptions.History.Count()); break;
      case K::FindMaxCount: doc.WriteInt(sec, key, FindOptions.MaxHistory); break;
      case K::FindHistory: {
        const int n = EntriesToWrite(FindOptions.MaxHistory, FindOptions.History.Count());
        for (int i = 0; i < n; ++i) doc.WriteString(sec, IndexedKey("str", i).c_str(), FindOptions.History.Text(i));
        break;
      }
      case K::FindScope: doc.WriteBool(sec, key, (FindOptions.Scope & row.i) != 0); break;
      case K::FindOption: doc.WriteBool(sec, key, (FindOptions.Options & row.i) != 0); break;
      case K::FindDirection: doc.WriteInt(sec, key, FindOptions.SearchUp() ? -1 : 1); break;
    }
  }
  return true;
}

// ---- Reading ----------------------------------------------------------------

bool TConfigOptions::ReadOptions(TMySettings& doc) {
  TReadState state;
  for (const TOptionRow& row : kRows) {
    const char* sec = row.section;
    const char* key = row.key;
    const bool reset = row.guard & kResetWhenMissing;
    switch (row.kind) {
      case K::Bool:
        if (reset) At<bool>(row, *this) = row.i != 0;
        doc.ReadBool(sec, key, At<bool>(row, *this));
        break;
      case K::Int:
      case K::Hex: {
        int v = reset ? static_cast<int>(row.i) : At<int>(row, *this);
        doc.ReadInt(sec, key, v);
        At<int>(row, *this) = Clamp(row, v);
        break;
      }
      case K::Int8: {
        int v = reset ? static_cast<int>(row.i) : At<int8_t>(row, *this);
        doc.ReadInt(sec, key, v);
        At<int8_t>(row, *this) = static_cast<int8_t>(Clamp(row, v));
        break;
      }
      case K::Float: doc.ReadFloat(sec, key, At<double>(row, *this)); break;
      case K::Str:
      case K::DiskPath: {
        TMyString& s = At<TMyString>(row, *this);
        if (reset) s = row.s;
        doc.ReadString(sec, key, s);
        if (row.kind == K::DiskPath) s = ConfigDiskPath(s.c_str()).c_str();
        break;
      }
      case K::ColumnIDs: {
        ListView.ColumnIDs.Clear();
        TMyString text;
        doc.ReadString(sec, key, text);
        TMyStrList pieces(text.c_str(), ",", true);
        for (int i = 0; i < pieces.Count(); ++i) {
          // A piece is a column only when all of it is a decimal number.
          const char* piece = pieces.Text(i);
          char* end = nullptr;
          const long id = std::strtol(piece, &end, 10);
          if (end == piece || *end != '\0' || id < 0 || id > 0x7fffffff) break;
          const int value = static_cast<int>(id);
          ListView.ColumnIDs.Add(&value);
        }
        break;
      }
      case K::WebMatches: {
        TMyString text;
        doc.ReadString(sec, key, text);
        // Empty pieces between separators stay; an empty rest is dropped.
        BrowseInplace.DefWebFileMatches.Split(text.c_str(), ";");
        break;
      }
      case K::ReopenCount:
        reopenList.Clear();
        doc.ReadInt(sec, key, state.fileCount);
        state.fileCount = Clamp(row, state.fileCount);
        break;
      case K::ReopenEntries:
        for (int i = 0; i < state.fileCount; ++i) {
          TMyString path, folder;
          bool readonly = false;
          doc.ReadString(sec, IndexedKey("file", i).c_str(), path);
          doc.ReadString(sec, IndexedKey("folder", i).c_str(), folder);
          doc.ReadBool(sec, IndexedKey("readonly", i).c_str(), readonly);
          AddReopenFile(path.c_str(), folder.c_str(), readonly, false);  // skips an empty path
        }
        break;
      case K::FindStrCount:
        doc.ReadInt(sec, key, state.strCount);
        state.strCount = Clamp(row, state.strCount);
        break;
      case K::FindMaxCount: {
        int v = FindOptions.MaxHistory;
        doc.ReadInt(sec, key, v);
        FindOptions.MaxHistory = Clamp(row, v);
        break;
      }
      case K::FindHistory:
        for (int i = 0; i < state.strCount; ++i) {
          TMyString text;
          doc.ReadString(sec, IndexedKey("str", i).c_str(), text);
          FindOptions.AddHistory(text.c_str(), false);
        }
        break;
      case K::FindScope:
      case K::FindOption: {
        bool on = false;  // a missing flag clears its bit
        doc.ReadBool(sec, key, on);
        if (row.kind == K::FindScope)
          FindOptions.SetScopeBit(static_cast<int32_t>(row.i), on);
        else
          FindOptions.SetOptionBit(static_cast<int32_t>(row.i), on);
        break;
      }
      case K::FindDirection: {
        int v = 1;
        doc.ReadInt(sec, key, v);
        FindOptions.Direction = v < 0 ? __TFindOptions::kUp : __TFindOptions::kDown;
        if (FindOptions.History.Count() > 0) FindOptions.FindText = FindOptions.History.Text(0);
        break;
      }
    }
  }

  // A language abbreviation names a file in the program folder: only a plain
  // name is used; anything else leaves the texts as they are.
  if (!Language.abbr3.IsEmpty() && IsPlainLanguageName(Language.abbr3.c_str()))
    LoadLanguageFile(MyTools::CombinePath(programFolder, std::string(Language.abbr3.c_str()) + ".lcf").c_str());

  if (Yoq4DvkStart.RootFolder.IsEmpty()) Yoq4DvkStart.RootFolder = kRootFolder;
  if (Yoq4DvkStart.RootFolder.c_str()[Yoq4DvkStart.RootFolder.Length() - 1] != '\\') Yoq4DvkStart.RootFolder += "\\";

  if (StrSkipCount(application.title.c_str(), CharAll) == application.title.Length()) application.title = kTitle;
  return true;
}

// ---- Files ------------------------------------------------------------------

bool TConfigOptions::SaveConfigFile(const char* path) {
  if (IsEmptyStr(path)) return false;
  TMySettings doc;
  // Lines this program does not know survive; a file that exists but cannot
  // be read is never stored over.
  if (MyTools::PathExists(path) && !doc.LoadFromFile(path)) return false;
  WriteOptions(doc);
  return doc.SaveToFile(path);
}

bool TConfigOptions::LoadConfigFile(const char* path) {
  if (IsEmptyStr(path)) return false;
  TMySettings doc;
  if (!doc.LoadFromFile(path)) return false;
  return ReadOptions(doc);
}

// ---- Reopen list ------------------------------------------------------------

bool TConfigOptions::AddReopenFile(const char* path, const char* folder, bool readonly, bool atTop) {
  if (IsEmptyStr(path)) return false;
  for (int i = reopenList.Count() - 1; i >= 0; --i)
    if (ascii::EqualNoCase(reopenList.Item(i)->path.c_str(), path)) reopenList.DeleteAt(i);
  // Stops at an empty list, so a maximum of 0 or less keeps the new entry.
  while (reopenList.Count() > 0 && reopenList.Count() >= reopen.CountMax) reopenList.DeleteAt(reopenList.Count() - 1);
  auto entry = std::make_unique<TReopenEntry>(TReopenEntry{path, folder ? folder : "", readonly});
  TReopenEntry* item = entry.get();
  if (atTop)
    reopenList.InsertAt(0, &item);
  else
    reopenList.Add(&item);
  entry.release();  // the list owns it now
  return true;
}

bool TConfigOptions::SetReopenFolder(const char* path, const char* folder) {
  if (IsEmptyStr(path) || IsEmptyStr(folder)) return false;
  for (int i = 0; i < reopenList.Count(); ++i) {
    TReopenEntry* e = reopenList.Item(i);
    if (ascii::EqualNoCase(e->path.c_str(), path)) {
      e->folder = folder;
      return true;
    }
  }
  return false;
}

TMyString TConfigOptions::GetReopenFolder(const char* path) const {
  if (IsEmptyStr(path)) return TMyString();
  for (int i = 0; i < reopenList.Count(); ++i) {
    const TReopenEntry* e = reopenList.Item(i);
    if (ascii::EqualNoCase(e->path.c_str(), path)) return e->folder;
  }
  return TMyString();
}

// ---- Folders ----------------------------------------------------------------

std::string ConfigDiskPath(const char* stored) {
  std::string p = stored ? stored : "";
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

std::string TConfigOptions::GetGlyphFolder() const {
  std::string p = ConfigDiskPath(BtnGlyph.path.c_str());
  if (!p.empty()) {
    // A relative folder is taken in the program folder, not in whatever the
    // current directory happens to be.
    if (p.rfind("./", 0) == 0) p.erase(0, 2);
    if (p.front() != '/') p = programFolder + p;
    if (MyTools::PathExists(p.c_str())) return p.back() == '/' ? p : p + "/";
  }
  return MyTools::CombinePath(programFolder, "glyphs") + "/";
}

std::string GetGlyphFolder() { return ConfigOptions.GetGlyphFolder(); }

std::string GetConfigFilePath(const std::string& programFolder, bool forWriting) {
  const std::string local = MyTools::CombinePath(programFolder, "ventrel.ini");
  const bool folderWritable = ::access(programFolder.c_str(), W_OK | X_OK) == 0;
  const bool localExists = MyTools::PathExists(local.c_str());
  if (folderWritable && (!localExists || ::access(local.c_str(), W_OK) == 0)) return local;

  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = MyTools::CombinePath(home, ".config");
  } else {
    return local;
  }
  const std::string folder = MyTools::CombinePath(base, "orlune");
  const std::string user = MyTools::CombinePath(folder, "ventrel.ini");
  if (forWriting) {
    ::mkdir(base.c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    return user;
  }
  if (!MyTools::PathExists(user.c_str()) && localExists) return local;
  return user;
}

// Defined after the table: the constructor walks it, and in one source file
// globals are made in the order they are defined.
TConfigOptions ConfigOptions;
