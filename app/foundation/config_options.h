#pragma once
// TConfigOptions: every setting of the program in one object, the global
// ConfigOptions. Code reads and changes the members directly; the
// configuration file "ventrel.ini" is read at start-up and written at exit
// and on demand. Members are grouped by the file's sections, so a setting
// is reached by its section and key: ConfigOptions.TreeView.ExpandDelay is
// the key "ExpandDelay" of the section "TreeView".
//
// The keys, their types, defaults and order live in one table
// (config_options.cpp); writer and reader walk it in the same order.

#include <QString>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/dyna_data_array.h"
#include "common/my_str_list.h"
#include "common/my_string.h"
#include "common/obj_list.h"
#include "foundation/find_options.h"
#include "foundation/my_settings.h"
#include "foundation/page_head_foot.h"

struct TUserFileError;
class QWidget;

// One document of the reopen list.
struct TReopenEntry {
  TMyString path;    // the document's file path
  TMyString folder;  // storage path of the item last selected in it
  bool readonly = false;
};

// Counts read from a hand-edited file are kept in this range, so a huge
// value cannot drive the read and write loops for ever.
constexpr int kConfigCountLimit = 1024;

class TConfigOptions {
 public:
  TConfigOptions();
  TConfigOptions(const TConfigOptions&) = delete;
  TConfigOptions& operator=(const TConfigOptions&) = delete;

  // Sets every setting of the table to its default and empties the column
  // list, the reopen list and the web-file patterns. The find request and
  // the language texts stay.
  void SetDefaultOptions();
  // Writes every key into doc in table order (replace or append).
  bool WriteOptions(TMySettings& doc);
  // Reads every key in table order; a missing key keeps its member, except
  // for the guarded keys (ImeMode, RestorePasswd, PathHistory, ImportMode,
  // PrintSel, the find flags).
  bool ReadOptions(TMySettings& doc);
  // Stores into the file, keeping the lines it does not know. False, and
  // the file untouched, when an existing file cannot be read (unreadable) or
  // the new one cannot be written (error says why).
  bool SaveConfigFile(const char* path, TUserFileError* error = nullptr, bool* unreadable = nullptr);
  // False, and nothing changed, when the file cannot be opened or read.
  bool LoadConfigFile(const char* path);

  // Reopen list.
  bool AddReopenFile(const char* path, const char* folder, bool readonly, bool atTop);
  bool SetReopenFolder(const char* path, const char* folder);
  TMyString GetReopenFolder(const char* path) const;
  int GetReopenCount() const { return reopenList.Count(); }
  const TReopenEntry* GetReopenEntry(int index) const { return reopenList.Item(index); }

  // Language texts (lang_texts.cpp).
  // Empties the texts, then loads the file; false when it is missing or
  // cannot be read.
  bool LoadLanguageFile(const char* path);
  // The language text of key, or defaultText when there is none or it is
  // empty. Texts are UTF-8.
  std::string GetLangText(const char* key, const char* defaultText) const;
  QString GetLangQText(const char* key, const QString& defaultText) const;
  // A text used as a printf format: the translation only when it has the
  // same conversions, in the same order, as the default.
  std::string GetLangFormat(const char* key, const char* defaultFormat) const;
  // That format with each "%s" in turn given the next of values. A value is
  // put in as it is: a "%s" inside one (a title, a path) is never filled.
  std::string GetLangFilled(const char* key, const char* defaultFormat, const std::vector<std::string>& values) const;
  // Captions of a drop-down list from one language text that joins them
  // with ",": each piece replaces the caption at its place, an empty piece
  // keeps it, pieces beyond the captions are ignored.
  std::vector<std::string> GetLangCaptions(const char* key, const std::vector<std::string>& captions) const;
  // Gives form the language file's form font; true.
  bool ApplyFormFont(QWidget* form) const;

  // The folder of the toolbar glyphs, tree icons and link bitmaps (POSIX,
  // with a trailing '/').
  std::string GetGlyphFolder() const;
  // The language abbreviation of the user's locale ("ENU" when unknown).
  static std::string DefaultLanguageAbbr();
  // Whether abbr is usable as the name of a language file (a plain name).
  static bool IsPlainLanguageName(const char* abbr);

  // Where the program's files are: program folder, with a trailing '/'.
  // Taken from the executable; tests point it elsewhere.
  std::string programFolder;

  // ---- Settings, in the order of the configuration file ----
  struct {
    int left, top, width, height, state;
  } MainForm;
  struct TBar {
    bool visible, Break;
    int index, left;
  };
  TBar MainMenuBar, MainToolBar;
  struct : TBar {
    int bkColor;
  } DvkPathBar;
  struct {
    bool details;
  } ErrMsgBox;
  struct {
    int txtColor;
    bool ProgressBar, ShowFilesProgress;
  } PromptLine;
  struct {
    bool UserDefined;
    TMyString path;  // as stored: the default is ".\glyphs\"
  } BtnGlyph;
  struct {
    bool visible;
    int width;
    bool ShowDvkPath, ShowLines, HotTrack, ToolTips, AutoExpand, RowSelect, icons;
    int bkColor;
    bool AutoEditing, DragExpand;
    int ExpandDelay;
    bool DragScrollX, DragScrollY;
    int ScrollMargin, ScrollInterval;
    TMyString TextFontName;
    int TextFontSize;
    int TextFontColor;
    bool TextFontBold, TextFontUnderline, OleDrag;
  } TreeView;
  struct {
    TMyString DefFontName;
    int DefFontSize;
    int DefFontColor;
    bool DefFontBold, DefFontUnderline;
    bool URLDetect, URLClickMenu, AllowInplace, AllowObjects;
    int8_t ImeMode;  // 0..11
    TMyString ImeName;
    bool PlainText;
    int UndoLimit;
    bool WantReturns, WantTabs, WordSelection, WordWrap;
    int bkColor;
    int IndentStep;
  } editor;
  struct TListView {
    TListView() : ColumnIDs(&kNoColumn, 16) {}
    static constexpr int kNoColumn = -1;
    bool visible;
    int height, ViewStyle;
    TDynaDataArrayBase<int> ColumnIDs;  // attachment-list columns in display order
    bool GridLines, HotTrack, RowSelect, AutoHide;
    int bkColor;
    bool ShowNoteFile, MatchesOnly;
    TMyString TextFontName;
    int TextFontSize;
    int TextFontColor;
    bool TextFontBold, TextFontUnderline;
  } ListView;
  struct {
    int bkColor;
  } FoundList;
  struct {
    bool visible;
    int MaxSize, BufSize;
  } FileIcon;
  TObjList<TReopenEntry> reopenList{nullptr, true, 16};
  struct {
    int CountMax;
    bool LoadLast, LocateLast;
  } reopen;
  struct {
    bool RemovedFiles, RemovedFolders;
  } CopyMove;
  // The global find request; FindOptions.MaxCount is its MaxHistory.
  __TFindOptions FindOptions{"", __TFindOptions::kDefaultScope, __TFindOptions::kDefaultOptions, __TFindOptions::kDown};
  struct {
    bool ForceFlush, BackupOnOpen, BackupOnOptimize, PurgeOnSave, DisplayRemoved, FastMirror, IntegrityCheck, AutoSave;
    double IntervalAutoSave;  // minutes
    // Not 0 when a window password is set. The password itself is kept
    // only as the salted hash below (window_password.h).
    int RestorePasswd;
    TMyString RestorePasswdHash;
  } DataSafe;
  struct {
    TMyString AppFile, TxtFile, MapDir, Branch, FileLink, FolderLink, AddAttachment, ExportAttachment;
  } PathHistory;
  struct {
    int8_t ImportMode;
    TMyString DiskDir, FileWildcard, FolderWildcard, CDFileWildcard, CDFolderWildcard;
  } TreeImport;
  struct TBrowseInplace {
    TBrowseInplace() : DefWebFileMatches(true) {}
    bool offline, silent;
    TMyStrList DefWebFileMatches;  // file-name patterns
    TMyString DefWebPage;
    bool PhotoFrame;
    TMyString DefPhotoFrame;
    bool AutoSelect;
  } BrowseInplace;
  struct {
    bool enabled;
  } shortcuts;
  struct {
    int LaunchCount;
  } startup;
  struct {
    TMyString abbr3;
  } Language;
  // Loaded from the language file; lookups do not change it.
  mutable _TMySettingsWithHash langTexts;
  // The texts looked up so far, kept because the window asks for the same
  // ones at every selection; emptied whenever the language file is loaded.
  struct TLangText {
    bool found = false;  // a non-empty translation exists
    std::string text;
    QString qtext;
  };
  mutable std::unordered_map<std::string, TLangText> langLookups;
  mutable std::unordered_map<std::string, std::string> langFormats;  // key, NUL, default
  const TLangText& LookupLangText(const char* key) const;
  struct {
    bool enabled;
  } trayicon;
  struct {
    int start;
    TMyString header, tail;
  } numbering;
  struct {
    TMyString RootFolder;  // storage path, backslash at both ends
  } Yoq4DvkStart;
  struct {
    TMyString title;
    int MinZipSize;  // notes of at most this many bytes are stored uncompressed
  } application;
  struct {
    bool visible;
    int height;
    int bkColor;
  } FolderLink;
  struct {
    int8_t PrintSel;
    bool AllPages;
    int PageFrom, PageTo;
    struct {
      int left, top, right, bottom;  // mm
    } PageMargin;
    int IndentStep;
    TMyString NodeFont;  // font text
    __TPageHeadFoot header, footer;
  } print;
  struct {
    bool ScrollSmoothly, UseMemoryDC;
  } preview;
  struct {
    TMyString from, to;
  } RedirectShortcuts;
  struct {
    bool BeepIfPasted;
  } ClipboardMonitor;

  // Edited by the options dialog, never stored in the file.
  bool progressDetails = false;
};

// The one settings object of the program.
extern TConfigOptions ConfigOptions;

// The glyph folder of the global settings.
std::string GetGlyphFolder();


// A disk path from the file: "\" turned into "/".
std::string ConfigDiskPath(const char* stored);
