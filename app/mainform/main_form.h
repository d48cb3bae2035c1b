#pragma once
// TMainForm: the program's one main window. It holds the outline, its bars,
// panes, menus and status bar, and the handlers of its commands: item content
// (app/content/) and the tools (app/tools/) add their commands to it as
// members. Its state lives in small parts it owns, each in its own header and
// tested without a window: the open document (TDocumentSession), the back
// and forward lists (TNavigationHistory), the sub-item count
// (TSubItemCounter), the found list's seek state (TFoundListState) and the
// temporary files (TTempFileSets). Its data members are private; code outside
// the window reaches them through the narrow accessors below. The components
// keep the names that language files, the configuration and the tests
// address them by; each is also the Qt objectName of its widget or action.

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/dyna_data_array.h"
#include "common/my_str_list.h"
#include "common/my_timer.h"
#include "common/obj_list.h"
#include "foundation/folder_links.h"
#include "mainform/command_state.h"
#include "mainform/document_session.h"
#include "mainform/sub_item_counter.h"
#include "mainform/temp_file_sets.h"
#include "content/notes_store.h"
#include "content/outside_file_identity.h"
#include "content/outside_text_file.h"
#include "tools/found_list_state.h"
#include "tools/navigation_history.h"
#include "tools/dropping_message.h"
#include "mainform/main_form_commands.h"
#include "mainform/ole_drag_session.h"
#include "platform/drop_target.h"
#include "platform/image_list.h"
#include "platform/prompt_service.h"
#include "platform/tray_icon.h"
#include "platform/window_messages.h"

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class QAbstractItemView;
class TAppWait;
class TWebView;
class TCoolBar;
class TDVK_DllWrapper;
class TFileIconCache;
class TListView;
class TMyCustomRichEdit;
class TMyRichEdit;
class TMyToolBar;
class TMyTreeView;
class TPanel;
class TStructStorageDocument;
class TTreeUpdateGuards;
class __TFindOptions;
class TFileEntry;
class TFrame_RestorePwd;
class TFindEntries;
struct TDvkErrorRecord;
enum class TDocumentAction;
struct TAttachmentRowValues;
struct TKeyRow;
struct TNodeData;
struct TOleDropMenu;
class TExchangeFolder;
enum class TDropOrigin;
struct SYSTEMTIME;

// An outline item.
using TTreeNode = QTreeWidgetItem;

// A menu-bar entry: the button and the menu it opens. Entries are equal when
// their buttons are.
struct _TBtnMenu {
  QToolButton* button = nullptr;
  QMenu* menu = nullptr;
  bool operator==(const _TBtnMenu& other) const { return button == other.button; }
};

// The menu-bar entries in button order. Out of range gives the null entry.
class TBtnMenuList {
 public:
  int Count() const { return int(items_.size()); }
  void Add(const _TBtnMenu& entry) { items_.push_back(entry); }
  _TBtnMenu Item(int index) const { return index >= 0 && index < Count() ? items_[size_t(index)] : _TBtnMenu{}; }
  // Index of the entry of button; -1 when none.
  int IndexOf(const QToolButton* button) const;

 private:
  std::vector<_TBtnMenu> items_;
};

// What a start of the window is given besides the configuration.
struct TMainFormStartup {
  // The command-line parameters without the program path; empty ones left
  // out. Unset: the process's own arguments.
  std::optional<QStringList> arguments;
  // Runs right after the library is bound, before its version is checked
  // (tests use it to replace single exports).
  std::function<void(TDVK_DllWrapper&)> libraryBound;
};

// The handler of a menu item or button.
class TMainForm;
using TMainFormHandler = void (TMainForm::*)(QObject* sender);

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget* owner = nullptr, TMainFormStartup startup = {});
  ~TMainForm() override;

  // ==== Components (made by BuildComponents, app/forms/) ====
  // Bar area.
  TCoolBar* CoolBar_MainTools = nullptr;
  TMyToolBar* ToolBar_MainMenu = nullptr;
  QToolButton *ToolBtn_File = nullptr, *ToolBtn_Outline = nullptr, *ToolBtn_Text = nullptr,
              *ToolBtn_Attachments = nullptr, *ToolBtn_Tools = nullptr, *ToolBtn_Help = nullptr;
  QToolBar* Dock97_MainToolbar = nullptr;
  QToolBar* TB97_MainToolbar = nullptr;
  QToolButton *Btn_NewDoc = nullptr, *Btn_OpenDoc = nullptr, *Btn_SaveDoc = nullptr, *Btn_Find = nullptr,
              *Btn_FindNext = nullptr, *Btn_FindPrev = nullptr, *Btn_SaveSleep = nullptr, *Btn_About = nullptr,
              *Btn_CloseDoc = nullptr, *Btn_MainDelete = nullptr, *Btn_ShowWebBrowser = nullptr,
              *Btn_ShowRTFEditor = nullptr, *Btn_Print = nullptr;
  QAction *ToolbarSep971 = nullptr, *ToolbarSep972 = nullptr, *ToolbarSep973 = nullptr, *ToolbarSep974 = nullptr,
          *ToolbarSep975 = nullptr, *ToolbarSep976 = nullptr, *ToolbarSep977 = nullptr, *ToolbarSep978 = nullptr;
  TPanel* Panel_PathBar = nullptr;
  QLineEdit* Edit_NodePath = nullptr;

  // Work area.
  TPanel* Panel_WorkArea = nullptr;
  TPanel* Panel1 = nullptr;
  TPanel* Panel2 = nullptr;
  TPanel* Panel_TrueWorkArea = nullptr;
  QSplitter* Splitter1 = nullptr;  // outline | right area
  TPanel* Panel_LeftArea = nullptr;
  TPanel* Panel_RightArea = nullptr;

  // Outline.
  TPanel* Panel_AboveTV = nullptr;
  TPanel* CoolBar_OutlineTools = nullptr;
  TPanel* Panel_OutlineTitle = nullptr;
  QToolButton *Btn_NavigateBack = nullptr, *Btn_NavigateForward = nullptr, *Btn_NewChild = nullptr,
              *Btn_NewSibling = nullptr, *Btn_MoveNodeUp = nullptr, *Btn_MoveNodeDown = nullptr,
              *Btn_MoveNodeLeft = nullptr, *Btn_MoveNodeRight = nullptr, *Btn_HideTree = nullptr;
  TMyTreeView* MyTreeView1 = nullptr;
  QSplitter* Splitter4 = nullptr;  // outline | item links
  TImageList ImgLst_tv1{16, 16};

  // Item links.
  TPanel* Panel_LinkArea = nullptr;
  TPanel* CoolBar_LinkTools = nullptr;
  TPanel* Panel_LinkTitle = nullptr;
  QToolButton* Btn_HideLink = nullptr;
  TListView* ListView3 = nullptr;

  // Attachments.
  TPanel* Panel_AttachmentArea = nullptr;
  TPanel* Panel_AboveLV = nullptr;
  TPanel* CoolBar_Attachment = nullptr;
  TPanel* Panel_AttachmentTitle = nullptr;
  QToolButton *Btn_HideAttachments = nullptr, *Btn_AddAttachments = nullptr, *Btn_OpenAttachments = nullptr,
              *Btn_ExportAttachments = nullptr, *Btn_NewAttachment = nullptr, *Btn_AddShortcuts = nullptr;
  TListView* ListView1 = nullptr;
  QSplitter* Splitter2 = nullptr;  // editor | attachments
  TImageList ImageList_Large{32, 32};
  TImageList ImageList_Small{16, 16};
  TImageList ImageList_State{13, 13};

  // Editor.
  TPanel* Panel_EditorArea = nullptr;
  TPanel* Panel_AboveRTF = nullptr;
  TPanel* CoolBar_EditorTools = nullptr;
  TPanel* Panel_EditorTools = nullptr;
  QToolButton *Btn_FontColor = nullptr, *Btn_FontBold = nullptr, *Btn_FontItalic = nullptr,
              *Btn_FontUnderline = nullptr, *Btn_AlignLeft = nullptr, *Btn_AlignCenter = nullptr,
              *Btn_AlignRight = nullptr, *Btn_EditorUndo = nullptr, *Btn_EditorRedo = nullptr, *Btn_EditorCut = nullptr,
              *Btn_EditorCopy = nullptr, *Btn_EditorPaste = nullptr, *Btn_Bullet = nullptr, *Btn_Arabic = nullptr,
              *Btn_Indent = nullptr, *Btn_Dedent = nullptr, *Btn_LineSpace1 = nullptr, *Btn_LineSpace15 = nullptr,
              *Btn_LineSpace2 = nullptr;
  QComboBox* CBox_FontName = nullptr;
  QComboBox* CBox_FontSize = nullptr;
  TMyRichEdit* MyRichEdit1 = nullptr;
  TPanel* Panel_WebBrowser = nullptr;

  // Found list.
  QSplitter* Splitter3 = nullptr;  // work area | found list
  TPanel* Panel_FoundList = nullptr;
  TPanel* Panel_FoundListTool = nullptr;
  QToolButton *Btn_SeekPrevFound = nullptr, *Btn_SeekNextFound = nullptr, *Btn_CloseFoundList = nullptr;
  TListView* ListView2 = nullptr;

  // Status bar.
  TPanel* Panel_StatusBar = nullptr;
  QToolButton *Btn_GoUp = nullptr, *Btn_GoDown = nullptr;
  TPanel* Panel_HintLine = nullptr;
  TPanel* Panel_Progress = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  TPanel* Panel_TreeNodeTime = nullptr;
  TPanel* Panel_TreeNodeStat = nullptr;
  TPanel* Panel_ItemLinkStat = nullptr;
  QLabel* Image_ItemLinkFlag = nullptr;
  TPanel* Panel_EditorStat = nullptr;
  TPanel* Panel_AttachmentStat = nullptr;
  QLabel* Image_AttachmentFlag = nullptr;
  TPanel* Panel_ModifyFlag = nullptr;
  QLabel* Image_DocState = nullptr;

  // Menus: the six of the menu bar, then the popups.
  QMenu *PopMenu_File = nullptr, *PopMenu_Outline = nullptr, *PopMenu_Editor = nullptr, *PopMenu_Attachments = nullptr,
        *PopMenu_Tools = nullptr, *PopMenu_Help = nullptr;
  QMenu *PopMenu_Reopen = nullptr, *PopMenu_FontColor = nullptr, *PopMenu_URL = nullptr,
        *PopMenu_DropTreeNode = nullptr, *PopMenu_DropListItem = nullptr, *PopMenu_SysTray = nullptr,
        *PopMenu_FoundList = nullptr, *PopMenu_OleDrag = nullptr, *PopMenu_FolderLinks = nullptr,
        *PopMenu_Back = nullptr, *PopMenu_Forward = nullptr, *PopMenu_OleProp = nullptr;
  // Menu items (app/forms/main_form_menus.cpp); separators are actions too.
  // PopMenu_File
  QAction *Menu_NewDoc = nullptr, *Menu_OpenDoc = nullptr, *Menu_Reopen = nullptr, *N1 = nullptr,
          *Menu_CloseDoc = nullptr, *N2 = nullptr, *Menu_SaveDoc = nullptr, *Menu_SaveMirror = nullptr,
          *Menu_SaveMinimize = nullptr, *N4 = nullptr, *Menu_LockFile = nullptr, *Menu_UnlockFile = nullptr,
          *Menu_DocPasswd = nullptr, *N5 = nullptr, *Menu_Print = nullptr, *Menu_PrinterSetup = nullptr, *N23 = nullptr,
          *Menu_DocPackOptions = nullptr, *Menu_DocProperty = nullptr, *N6 = nullptr, *Menu_Exit = nullptr;
  // PopMenu_Outline
  QAction *Menu_NewSub = nullptr, *Menu_NewSiblingAbove = nullptr, *Menu_NewSiblingBelow = nullptr, *N9 = nullptr,
          *Menu_MoveNode = nullptr, *Menu_MoveNodeUp = nullptr, *Menu_MoveNodeDown = nullptr, *N25 = nullptr,
          *Menu_MoveNodeLeft = nullptr, *Menu_MoveNodeRight = nullptr, *Menu_RenameNode = nullptr,
          *Menu_DeleteNode = nullptr, *Menu_UndeleteNode = nullptr, *N12 = nullptr, *Menu_Find = nullptr,
          *Menu_FindNext = nullptr, *Menu_FindPrev = nullptr, *N42 = nullptr, *Menu_MakeLink = nullptr, *N33 = nullptr,
          *Menu_OutlineUtilities = nullptr, *Menu_OutlineImport = nullptr, *Menu_ImportFromBranch = nullptr,
          *Menu_ImportDiskDir = nullptr, *Menu_ImportBookmarksIE = nullptr, *N52 = nullptr,
          *Menu_ImportFromWinFolder = nullptr, *Menu_ImportCDROMIndexes = nullptr, *Menu_OutlineExport = nullptr,
          *Menu_ExportToBranch = nullptr, *Menu_ExportToWinFolder = nullptr, *N53 = nullptr,
          *Menu_ExportToText = nullptr, *Menu_ExportToHTML = nullptr, *N11 = nullptr, *Menu_NodePasswd = nullptr,
          *N51 = nullptr, *Menu_ReloadChildren = nullptr, *Menu_ExpandCollapse = nullptr, *N39 = nullptr,
          *Menu_SortOutline = nullptr, *Menu_TimestampTitle = nullptr, *Menu_NumberItems = nullptr,
          *Menu_RemoveTitleSpace = nullptr, *Menu_RedirectShortcuts = nullptr, *N41 = nullptr;
  // PopMenu_Editor
  QAction *Menu_EditorFont = nullptr, *Menu_EditorParagraph = nullptr, *N13 = nullptr, *Menu_EditorUndo = nullptr,
          *Menu_EditorRedo = nullptr, *N30 = nullptr, *Menu_EditorCut = nullptr, *Menu_EditorCopy = nullptr,
          *Menu_EditorPaste = nullptr, *Menu_EditorPasteEspical = nullptr, *Menu_EditorClear = nullptr,
          *Menu_EditorSelectAll = nullptr, *N36 = nullptr, *Menu_EditorInsert = nullptr, *Menu_EditorInsTab = nullptr,
          *Menu_EditorInsDateTime = nullptr, *Menu_EditorInsHorizontalLine = nullptr, *N37 = nullptr,
          *Menu_EditorInsFileLinks = nullptr, *Menu_EditorInsFolderLink = nullptr, *N14 = nullptr,
          *Menu_EditorInsImageFile = nullptr, *Menu_EditorInsTextFile = nullptr, *Menu_EditorInsObject = nullptr,
          *Menu_EditorInsQuicktext = nullptr, *Menu_EditorUtilities = nullptr, *Menu_EditorRemoveSpecial = nullptr,
          *N32 = nullptr, *Menu_OpenAsURL = nullptr, *Menu_CopyToCaption = nullptr, *Menu_SaveTextFile = nullptr,
          *Menu_LoadTextFile = nullptr, *N48 = nullptr, *Menu_FindText = nullptr, *Menu_ReplaceText = nullptr,
          *Menu_EditorUnixToDos = nullptr, *Menu_EditorRemoveUnwanted = nullptr, *Revision1 = nullptr,
          *Menu_SendEMail = nullptr, *Menu_PrintRTF = nullptr, *N20 = nullptr, *Menu_OleObjProp = nullptr;
  // PopMenu_Attachments
  QAction *Menu_ViewStyle = nullptr, *Menu_ByLargeIcons = nullptr, *Menu_BySmallIcons = nullptr, *Menu_ByList = nullptr,
          *Menu_ByDetails = nullptr, *Menu_RefreshFiles = nullptr, *N15 = nullptr, *Menu_NewAttachment = nullptr,
          *Menu_AddAttachments = nullptr, *Menu_RenameAttachment = nullptr, *Menu_DeleteAttachments = nullptr,
          *Menu_UndeleteAttachments = nullptr, *N47 = nullptr, *Menu_AddShortcuts = nullptr, *N16 = nullptr,
          *Menu_SelectAllFiles = nullptr, *Menu_InvertFileSelection = nullptr, *N34 = nullptr,
          *Menu_OpenAttachmentsWith = nullptr, *Menu_OpenWithDefProgram = nullptr, *N44 = nullptr,
          *Menu_OpenWithBrowser = nullptr, *Menu_OpenWithEditor = nullptr, *Menu_ExportAttachments = nullptr,
          *Menu_FilenameToTitle = nullptr, *N17 = nullptr, *Menu_AttachmentComment = nullptr, *N35 = nullptr,
          *Menu_AttachmentProperties = nullptr;
  // PopMenu_Tools
  QAction *Menu_ShowOutline = nullptr, *Menu_ShowItemLink = nullptr, *Menu_ShowAttachments = nullptr,
          *Menu_ShowFoundList = nullptr, *N43 = nullptr, *Menu_ShowRTFEditor = nullptr, *Menu_ShowWebBrowser = nullptr,
          *N22 = nullptr, *Menu_AdvancedUndoMode = nullptr, *N31 = nullptr, *Menu_EmptyRecycleBin = nullptr,
          *Menu_OptimizeForSize = nullptr, *N40 = nullptr, *Menu_ClipboardMonitor = nullptr, *N18 = nullptr,
          *Menu_SetWinPwd = nullptr, *N21 = nullptr, *Menu_Options = nullptr, *Menu_SaveConfigFile = nullptr,
          *Menu_ReloadConfigFile = nullptr;
  // PopMenu_Help
  QAction *Menu_BrowseUsersGuide = nullptr, *Menu_LoadExample = nullptr, *N3 = nullptr, *Menu_EmailToSupport = nullptr,
          *Menu_ProgramFeedback = nullptr, *Menu_RecommentToFriends = nullptr, *N29 = nullptr,
          *Menu_JoinMailingList = nullptr, *Menu_VisitOurWebsite = nullptr, *Menu_CheckForNewVer = nullptr,
          *N19 = nullptr, *Menu_About = nullptr;
  // PopMenu_URL
  QAction *Menu_OpenURLInplace = nullptr, *Menu_OpenURLNewWin = nullptr, *Menu_CopyURL = nullptr, *N24 = nullptr,
          *Menu_CancelURL = nullptr;
  // PopMenu_DropTreeNode
  QAction *Menu_MoveSiblingAbove = nullptr, *Menu_MoveSiblingBelow = nullptr, *N27 = nullptr,
          *Menu_MoveChildFirst = nullptr, *Menu_MoveChildLast = nullptr, *N26 = nullptr,
          *Menu_CopySiblingAbove = nullptr, *Menu_CopySiblingBelow = nullptr, *N38 = nullptr,
          *Menu_CopyChildFirst = nullptr, *Menu_CopyChildLast = nullptr, *N28 = nullptr, *Menu_CancelDrag1 = nullptr;
  // PopMenu_DropListItem
  QAction *Menu_DropMoveAttachments = nullptr, *Menu_DropCopyAttachments = nullptr, *N8 = nullptr,
          *Menu_CancelDrag2 = nullptr;
  // PopMenu_SysTray
  QAction *Menu_TrayIconShowHide = nullptr, *Menu_TrayIconAbout = nullptr, *N10 = nullptr, *Menu_TrayIconExit = nullptr;
  // PopMenu_FoundList
  QAction *Menu_FoundListGo = nullptr, *N45 = nullptr, *Menu_FoundListPrev = nullptr, *Menu_FoundListNext = nullptr,
          *N46 = nullptr, *Menu_FoundListClear = nullptr;
  // PopMenu_FolderLinks
  QAction *Menu_LinkGo = nullptr, *N50 = nullptr, *Menu_LinkSelectAll = nullptr, *N49 = nullptr,
          *Menu_LinkBreak = nullptr;

  // Timers.
  QTimer* Timer1 = nullptr;          // 20 ms: menu-bar tracking while a menu is open
  QTimer* Timer_AutoSave = nullptr;  // auto-save, interval from the options
  QTimer* Timer_Dragging = nullptr;  // 100 ms: scrolling while dragging over the outline

  // File dialogs: the settings of the open and the save dialog, shown
  // through the prompt service.
  TFileDialogRequest OpenDialog1;
  TFileDialogRequest SaveDialog1;

  // File drop targets: registering one lets its control take what a drop
  // handler is set for, and nothing else.
  struct TDropFileTarget {
    QWidget* control = nullptr;
    QPointer<TDropTarget> target;  // owned by the control
    bool Registered() const { return control != nullptr; }
  };
  TDropFileTarget DropFileTarget1, DropFileTarget2, DropFileTarget3, DropFileTarget4;
  void RegisterDropTarget(TDropFileTarget& target, QWidget* control);
  void UnregisterDropTarget(TDropFileTarget& target);

  // ==== Narrow access to the window's state ====
  TDVK_DllWrapper* Dvk() const { return FDvk.get(); }
  // The open document; null when none.
  TStructStorageDocument* Document() const { return session_.Document(); }
  // The path of the open document; empty when none is open.
  const std::string& DocFileName() const { return session_.FileName(); }
  const TDocumentSession& Session() const { return session_; }
  TDocumentSession& Session() { return session_; }
  TNavigationHistory& History() { return history_; }
  TFoundListState& FoundList() { return foundList_; }
  TTempFileSets& TempFiles() { return tempFiles_; }
  __TFolderLinks& FolderLinks() { return FFolderLinks; }
  TMyStrList& TreeImageKeys() { return FTreeImageKeys; }
  // What the editor shows: the entry name of its file, and the disk file it
  // was loaded from through a file link (empty when none).
  const std::string& EditorFileName() const { return FEditorFileName; }
  const std::string& EditorLinkedFile() const {
    return FNoteShortcutFile.empty() ? FEditorExternalFile : FNoteShortcutFile;
  }
  const TBtnMenuList& BtnMenus() const { return FBtnMenus; }
  // The index of the menu-bar button whose menu is open; -1 when none.
  int OpenMenuIndex() const { return FOpenMenuIndex; }
  // The item whose selection the outline refused last; null when none.
  TTreeNode* RefusedNode() const { return FRefusedNode; }
  // Sets the entry the editor shows (the note file, or an attachment opened
  // in the editor).
  void SetEditorFileName(const std::string& name) { FEditorFileName = name; }
  bool LinkMode() const { return FLinkMode; }
  // Esc was pressed: the abort request of a running outline search.
  bool& EscPressed() { return FEscPressed; }
  void SetLinkMode(bool on) { FLinkMode = on; }
  // Esc was pressed while a search step runs; the step clears it and asks
  // whether to cancel after the current item.
  bool& EscapePressed() { return FEscPressed; }
  // The clipboard monitor's switch: a command that uses the clipboard
  // itself holds it off for its duration (TAutoTempState).
  bool& ClipboardMonitorOn() { return FClipboardMonitorOn; }
  // The window changes the outline's selection itself (its changing and
  // change events are running) or empties the outline: the selection
  // events are not routed again.
  bool IsSelectionStructural() const { return FUnloading || FSelectionRouting; }
  // Sets whether the changing and change events are running; the previous
  // state.
  bool SetSelectionRouting(bool on) { return std::exchange(FSelectionRouting, on); }

 private:
  friend class TBeginUpdate_TreeNodes;
  // ==== Data members, in construction order ====
  TBtnMenuList FBtnMenus;
  int FOpenMenuIndex = -1;
  // Where the mouse was when the open menu-bar menu opened: only a mouse
  // that moved since then onto another button switches menus.
  QPoint FMenuBarMouseAtOpen;
  std::unique_ptr<TDVK_DllWrapper> FDvk;  // the storage library; freed last but one
  TDocumentSession session_;              // the open document, through FDvk
  std::string FPopupUrl;
  TTreeNode* FRefusedNode = nullptr;
  std::unique_ptr<TFileIconCache> FIconCache;
  TTreeNode* FDragSourceNode = nullptr;
  TTreeNode* FDropTargetNode = nullptr;
  bool FAttachSortDescending = false;
  TWebView* FWebBrowser = nullptr;  // made on first use
  std::string viewFolder_;          // see ViewFolder()
  TTempFileSets tempFiles_;        // exported files and drag files, deleted with their set
  std::string FEditorFileName = kNotesFileName;
  std::string FEditorExternalFile;
  TMyTimer FDragTimer;
  bool FEscPressed = false;
  TFoundListState foundList_;
  TFrame_RestorePwd* FRestorePwdFrame = nullptr;  // the window-password overlay, made on first use
  bool FWindowLocked = false;                     // the window password guards the window
  __TTrayIcon FTrayIcon;                          // where the tray icon's clicks go
  __TFolderLinks FFolderLinks;
  bool FLinkMode = false;
  TNavigationHistory history_;
  TMyStrList FTreeImageKeys{true};
  int FAttachSelCount = 0;
  TMyRichEdit* FHiddenRichEdit = nullptr;  // made on demand
  bool FClipboardMonitorOn = false;
  QWidget* FNextClipViewer = nullptr;  // no viewer chain on this desktop; stays null
  size_t FLastClipFingerprint = 0;     // the clip captured last
  qint64 FLastClipAt = 0;              // and when, in ms since the epoch; 0: none yet
  int FTreeUpdateDepth = 0;            // open TBeginUpdate_TreeNodes guards
  bool FSelectionRouting = false;      // the changing and change events are running
  bool FUnloading = false;             // no selection events while the outline is emptied
  // The disk file a shortcut note was loaded from; the only file a store of
  // that note may write.
  std::string FNoteShortcutFile;
  TTextFileForm FNoteShortcutForm;  // how that file was written, kept when it is written back
  // What that file was when the note was read from it, or last written.
  std::optional<TOutsideFileIdentity> FNoteShortcutIdentity;
  bool FNoteStoreFailed = false;  // the last store of the note failed: leaving the item asks first
  // The user chose to keep the note in the editor at the last store: leaving
  // is refused without asking again.
  bool FNoteKeptInEditor = false;
  // Why the editor holds the note read-only (it could not be loaded, or it
  // is longer than the editor takes); empty while the note is editable.
  QString FHeldNoteLine;
  bool FHeldNoteRetry = false;  // held because the load failed: selecting the item again retries
  QLabel* Label_HeldNote = nullptr;  // the line above the editor that says why; made on first use
  // Outside files the user let the open document's notes write into; asked
  // at the first write to each.
  std::set<std::string> FOutsideWritesAllowed;

 public:
  // ==== Start-up and shutdown (main_form_startup.cpp) ====
  void InitMainForm();
  bool OpenStartupDocument(QStringList params);
  bool OpenLastDocument();
  // The first launch offers the example document.
  void AskFirstUse();
  void FormCreate(QObject* sender) {}
  // Releases the window's resources and stores the configuration. Each step
  // runs even when an earlier one failed; a failure is reported once.
  void FormDestroy(QObject* sender);
  // The command-line parameters this start was given.
  QStringList CommandLineParams() const;

  // ==== Messages, application events, errors (main_form_messages.cpp) ====
  void Dispatch(TMessage& message);
  void WMSysCommand(TMessage& message);
  void WMCommand(TMessage& message);
  void WMSaveConfig(TMessage& message);
  void AppHint(QObject* sender);
  void AppHint(const QString& hint);
  // Shows an exception that left a handler: an EMyLocaleException (that
  // class exactly) translated by its identifier, any other with its text.
  void AppException(QObject* sender, std::exception_ptr error);
  void AppIdle(QObject* sender, bool& done);
  QString GetHintLine() const;
  std::string GetDvkErrorMsg() const;
  // A library failure of a call that writes `target` on disk: a full disk
  // there names `target`, not the document. `writing`: the working file the
  // library wrote in target's place, told as target in the details too.
  void ReportDvkWriteError(const std::string& target, const std::string& writing = std::string());
  // The same for an error taken earlier.
  void ShowDvkWriteError(const TDvkErrorRecord& error, const std::string& target,
                         const std::string& writing = std::string());
  void ReportDvkError();
  // A failed save or backup (into `backup`) of the document, naming the
  // files and the cause. `writing`: the working file the backup was written
  // under, told as the backup in the details too.
  void ReportDocumentError(TDocumentAction action, const std::string& backup = std::string(),
                           const std::string& writing = std::string());
  // Runs body; an exception is handed to AppException instead of leaving.
  // Every slot and event handler of the window goes through it.
  template <typename Body>
  bool Guarded(Body&& body) noexcept {
    try {
      body();
      return true;
    } catch (...) {
      HandleException(std::current_exception());
      return false;
    }
  }
  void HandleException(std::exception_ptr error) noexcept;

  // ==== Bars, menu bar, glyphs, status bar (main_form_bars.cpp) ====
  void FormShow(QObject* sender);
  void FormHide(QObject* sender) {}
  void FormResize(QObject* sender) {}
  void WMApplyBarLayout(TMessage& message);
  void OnMenuButtonClick(QObject* sender);
  void WMPopupMenuBar(TMessage& message);
  void PopupMenuBarButton(int index);
  void Timer1Timer(QObject* sender);
  void SetWindowTitle(const std::string& text);
  void ShowProgress(int maximum, const QString& caption);
  void StepProgress(int position);
  void Panel_PathBarResize(QObject* sender);
  void Panel_OutlineTitleResize(QObject* sender);
  void Panel_LinkTitleResize(QObject* sender);
  void Panel_AttachmentTitleResize(QObject* sender);
  void Panel_StatusBarResize(QObject* sender);
  void Panel_FoundListToolResize(QObject* sender);
  void Panel_ModifyFlagDblClick(QObject* sender);
  void Panel_AttachmentStatDblClick(QObject* sender);
  void Panel_TreeNodeStatDblClick(QObject* sender);

  // ==== Document (main_form_document.cpp) ====
  bool OpenDocument(const std::string& path, bool readOnly, bool addToReopen, bool backup);
  bool OpenRecentDocument(int index);
  bool UnloadDocument();
  // Whether the window may close (asks to save a modified document).
  void FormCloseQuery(QObject* sender, bool& canClose);
  void Timer_AutoSaveTimer(QObject* sender);
  void ShowStartTips(bool show);

  // --- begin documents and outline block ---
  // (main_form_document.cpp, main_form_outline.cpp, main_form_selection.cpp,
  // app/content/notes_store.cpp, app/content/file_link_shortcut.cpp)
  bool QuerySaveModified();
  bool SaveIfWritable();
  bool SaveDocument(bool purge);
  bool OpenDocumentQuery(const std::string& path, bool& readOnly, bool addToReopen);
  bool LoadDocument(const std::string& path, bool readOnly, bool addToReopen);
  bool OpenDocumentFile(const std::string& path, bool readOnly);
  // Shows why the library's open of path failed, naming the file.
  void ReportOpenError(const std::string& path, bool readOnly);
  // The headline for a library error whose cause lies on the disk (a full
  // disk, a failed write, damaged data), naming the document; empty else.
  // `target`: the disk file the failed call was writing, when it is not the
  // document (an export); a failed write there is reported as that file's.
  std::string DiskFailureHeadline(const TDvkErrorRecord& error, const std::string& target = std::string());
  // The error dialog for a library error, saying the headline (when not
  // empty) in place of the library's message.
  void ShowDvkErrorWithHeadline(const TDvkErrorRecord& error, const std::string& headline);
  bool CreateBackup(const std::string& path);
  bool CloseDocument();
  bool SetViewOnlyMode(bool on);
  bool RemovePurgedNodes();
  void ReopenItemClick(QObject* sender);
  void SetEditorDefaultFont();
  // A long operation runs or a library call waits for a password: no
  // command may close, replace or save the document now.
  bool IsBusyOrAsking() const;
  // Raises the view-only message while a long operation runs.
  void CheckNotBusy();

  // Outline items and their storage paths.
  std::string GetNodePath(TTreeNode* item) const;
  bool ReloadChildren(TTreeNode* item);
  // Whether any of the sub-folders of the folder at path has sub-folders of
  // its own; subFolders is how many it has.
  bool AnySubFolderBelow(const std::string& path, int subFolders);
  bool LoadChildren(TTreeNode* parent, const std::string& path);
  int EnumEntries(const std::string& path, TFindEntries* out, bool withRemoved);
  TNodeData* GetNodeData(TTreeNode* item) const;
  TNodeData* GetSelectedNodeData() const;
  TTreeNode* GetFirstNode() const;
  TTreeNode* SelectedNode() const;
  // Makes the item the selection through the outline's changing and change
  // events; false when the changing event refused it.
  bool SelectNode(TTreeNode* item);
  // A new outline item for the record, its text set from it.
  TTreeNode* MakeTreeItem(TNodeData data);
  QString NodeText(const TNodeData& data) const;
  void MyTreeView1Deletion(TTreeNode* item);
  // Two items traded the entries they stand for (TOutlineItem::TradeEntriesWith):
  // everything that held the one now holds the other.
  void OutlineItemsTraded(TTreeNode* a, TTreeNode* b);
  std::string NewFolderPath(const std::string& parentPath);
  std::string NewEntryName(const std::string& parentPath);
  TTreeNode* NewSiblingItem(TTreeNode* item, bool below);
  TTreeNode* NewChildItem(TTreeNode* parent);
  bool RenameItem(TTreeNode* item, QString& text, bool asTitle);
  bool DeleteBranch(TTreeNode* item, bool ask);
  // Selection, mouse and in-place editing of the outline.
  void BindOutlineEvents();
  void MyTreeView1Changing(TTreeNode* item, bool& allow);
  void MyTreeView1Change(TTreeNode* item);
  void MyTreeView1MouseDown(Qt::MouseButton button, int x, int y);
  void MyTreeView1_OnLButtonDown(int x, int y, bool& allow);
  void MyTreeView1_OnRButtonDown(int x, int y, bool& allow);
  void MyTreeView1ContextPopup(const QPoint& pos, bool& handled);
  void MyTreeView1Editing(TTreeNode* item, bool& allow);
  void MyTreeView1Edited(TTreeNode* item, QString& text);
  bool CheckNodeAccess(TTreeNode* item);
  // keepRows leaves the attachment rows for a load of the list to refill.
  void ClearItemViews(bool keepRows = false);
  void ShowNodePath(const std::string& path);
  void UpdateEditorHint();
  // The editor takes typing only while a writable document has an item
  // selected.
  void UpdateEditorReadOnly();
  // Notes.
  bool SaveNotes(TTreeNode* item);
  // The steps of a store: into the outside file the note is kept in, an
  // attachment updated in place, a new version of the note in the document.
  bool SaveOutsideNote(TTreeNode* item, const std::string& folderPath, const std::string& file, bool plainNotes);
  enum class TAttachmentUpdate { kUpdated, kFailed, kSameTime };
  TAttachmentUpdate UpdateEditedAttachment(const std::string& file, const std::string& diskFile);
  bool StoreNewNoteVersion(const std::string& file, const std::string& diskFile, bool exists, qsizetype size);
  // The editor's text is stored: not modified any more, the list refreshed.
  bool StoredNote(TTreeNode* item, const std::string& folderPath);
  // Before a shortcut note is written into target: what to do when the file
  // changed since the note was shown (the user's answer).
  enum class TOutsideNoteChange { kUnchanged, kReplace, kSavedElsewhere, kKeepFile };
  TOutsideNoteChange CheckOutsideNoteChange(const std::string& target);
  // After a failed store: true when the user keeps the text (and the item).
  // The question asks whether to go on and lose the changes.
  bool KeepsUnstoredNote(const char* questionKey, const char* question);
  bool KeepsUnstoredNote();
  // Stores the note being edited. True when nothing unstored is left: the
  // editor holds no change, the change is stored, or the user declined to
  // store it. False when the store failed (its error shown): the text stays
  // in the editor and on its item, and the caller stops.
  [[nodiscard]] bool CommitNotes();
  bool LoadNotes(const std::string& folderPath);
  // The steps of a load: the stored note exported, a file read into the
  // editor (each gives why the note is not shown whole, or nothing), and the
  // note held when it is not.
  std::string ExportNoteFile(TFileEntry* entry, const std::string& diskFile);
  std::string ReadNoteIntoEditor(const std::string& source, size_t limit);
  void HoldNoteNotShownWhole(const std::string& why);
  // A note held read-only with a line saying why; nothing is stored from it.
  // With retry, selecting its item again loads it again.
  void HoldNote(const QString& line, bool retry);
  void HoldUnloadedNote(const std::string& why);
  void HoldOverlongNote();
  void HoldTallNote();
  void ReleaseHeldNote();
  // Loads a note held after a failed load again; false when none is held so.
  bool RetryHeldNote();
  const QString& HeldNoteLine() const { return FHeldNoteLine; }
  // The display decision on a selection change: the note in the editor or
  // the item's web files in the web view.
  bool ShowItemNotes(const std::string& folderPath);
  // File-link shortcuts.
  bool IsShortcutEntry(TFileEntry* entry) const;
  bool IsShortcutFile(const std::string& path) const;
  std::string GetShortcutTarget(TFileEntry* entry) const;
  bool ReadFileLinkShortcut(TFileEntry* entry, uint32_t fileInfo[9], std::string* target) const;
  // The creation and last write times of a shortcut's target in local time:
  // from the target when it exists, else from the times the shortcut kept.
  bool GetShortcutTimes(TFileEntry* entry, SYSTEMTIME* created, SYSTEMTIME* modified) const;
  bool RedirectShortcut(const std::string& path, const std::string& fromPrefix, const std::string& toPrefix);
  static bool WriteFileLinkShortcut(const std::string& shortcutFile, const std::string& target, bool withFileInfo);

  // --- end documents and outline block ---

  // ==== Command state, window texts, configuration and options ====
  // (main_form_state.cpp, main_form_texts.cpp, main_form_options.cpp,
  // command_state.*). Declarations of that code go in this block.
  // --- begin command state block ---
  // The document's state, always computed from the session
  // (SetViewOnlyMode, with the documents).
  bool IsDocReadOnly() const;
  bool IsDocLocked() const;
  bool IsDocViewOnly() const;
  bool IsDocNotWritable() const;
  bool IsDocModified() const;
  // Raises the localized refusal when the document cannot be changed.
  void CheckReadOnly();
  // The idle pass: document-state panel, toolbar states, attachment title.
  void UpdateUIState();
  void SetDocStateImage(int state);
  // The state the command rules of one pass are evaluated against.
  TCommandSnapshot CommandSnapshot(TCommandPass pass);
  // Sets the controls of one pass from the rules.
  void ApplyCommandRules(TCommandPass pass);
  // Runs a menu item or button as a click would, its rule evaluated first,
  // so a state computed when its menu last opened cannot block or allow it
  // wrongly. False when the control is disabled.
  bool TriggerCommand(QObject* control);
  // The main Delete command has something to delete.
  bool CanMainDelete() const;
  // View tests.
  TTreeNode* GetSelectedNode() const;
  int GetNodeCount() const;
  bool NodeHasChildren(TTreeNode* item) const;
  bool IsWorkAreaVisible() const;
  bool IsOutlinePaneVisible() const;
  bool IsAttachmentPaneVisible() const;
  bool IsLinkPaneVisible() const;
  bool IsFoundListVisible() const;
  // The view style of the attachment list: 0 large icons, 1 small icons,
  // 2 list, 3 report.
  int AttachmentViewStyle() const;
  // Menus that set their items when they open.
  void PopMenu_FilePopup(QObject* sender);
  void PopMenu_OutlinePopup(QObject* sender);
  void PopMenu_EditorPopup(QObject* sender);
  void PopMenu_AttachmentsPopup(QObject* sender);
  void PopMenu_ToolsPopup(QObject* sender);
  void PopMenu_ReopenPopup(QObject* sender);
  void CheckReopenList(QMenu* parent);
  // Status panels of the selected item.
  void UpdateNodeStat(TTreeNode* item);
  void WMUpdateNodeStat(TMessage& message);
  // True while a sub-item count is asked for or running.
  bool NodeStatCounting() const { return subItemCounter_.Counting(); }
  void UpdateNodeTime(TTreeNode* item);
  void UpdateItemLinkStat(TTreeNode* item);
  int UpdateAttachmentTitle();
  int64_t SumSelectedAttachmentSizes(bool stored);
  void ListView1SelectItem(QObject* sender, QTreeWidgetItem* item, bool selected);
  // Panes.
  void ShowOutlinePane(bool show);
  void ShowAttachmentPane(bool show);
  void ShowItemLinkPane(bool show);
  // Configuration, texts, layout and options (main_form_texts.cpp,
  // main_form_options.cpp).
  bool LoadConfig();
  bool SaveConfig();
  bool ReadConfigFile(const std::string& path);
  // why (when given) names the file and the cause of a failure.
  bool WriteConfigFile(const std::string& path, std::string* why = nullptr);
  void ApplyLanguageTexts();
  void GatherLayoutOptions();
  void ApplyWindowLayout();
  void ApplyOptions();

 private:
  void BindCommandState();
  void RunNodeStatSlice();
  // The rule's result for the control, refused while the window is locked
  // unless its command runs then.
  bool LockedResult(const TCompiledCommandRule& rule, const TCommandSnapshot& state, const QObject* control);
  TSubItemCounter subItemCounter_;
  bool commandStateBound_ = false;
  // The control of each command rule, in table order; null when absent.
  std::vector<QObject*> commandControls_;

 public:
  // --- end command state block ---

  // ==== Tray icon and clipboard monitor (main_form_tray.cpp) ====
  void WMTrayIcon(TMessage& message);
  void TrayIconDelete();
  // Adds the tray icon with the title as tip when the option is on, else
  // removes it.
  void ApplyTrayIcon();
  // Shows the window when it is hidden or minimised, else minimises it.
  bool ToggleMainWindow();

  // ==== Passwords and the window lock (app/content/password_commands.cpp,
  // app/content/window_lock.cpp) ====
  bool VerifyDocPassword(const QString& oldPassword);
  bool VerifyNodePassword(const QString& oldPassword);
  bool VerifyWindowPassword(const QString& oldPassword);
  // The window is locked: only the password frame shows in the work area.
  bool IsWindowLocked() const { return FWindowLocked; }
  void UnlockWindow();
  TFrame_RestorePwd* RestorePwdFrame() const { return FRestorePwdFrame; }
  // Every route to a command (menus, buttons, keys, drops, the clipboard
  // monitor) asks this first: true when the window is locked and the
  // command is not one that runs while locked (Exit, About, Save, the
  // tray's show or hide). It then says so in the hint line.
  bool CommandRefusedByLock(std::string_view handler);
  // Disables what a locked window does not run, and enables it again.
  void ShowWindowLockOnCommands();
  // Hides, and shows again, what shows the document outside the work area.
  void ShowDocumentTextOutsideWorkArea(bool show);
  void WMDrawClipboard(TMessage& message);
  void WMChangeCBChain(TMessage& message);
  // (main_form_clipboard.cpp)
  void BindClipboardMonitor();
  // A new item below the selected one (or the last top-level one) holding
  // the clipboard's text or picture.
  void CaptureClipboard();
  // Titles the selected item from the first meaningful line of its note.
  void CaptureClipboardText();

  // ==== Keys (main_form_keys.cpp) ====
  // Routes a key press delivered to receiver through the key tables; true
  // when the key goes no further.
  bool RouteKeyPress(QObject* receiver, QKeyEvent* event);
  void RunKeyCommand(const TKeyRow& row, QObject* sender);
  // The messages of a letter typed into the editor without a document or
  // without a selected item.
  void TellWhyEditorTakesNoText();
  // Pops the font-colour menu up below its button.
  void Btn_FontColorDropdown();
  // Told the command of every key row that runs (tests watch the keys).
  std::function<void(const QString&)> OnKeyCommand;

  // ==== Item content and tools reached from the window ====
  void AppMinimize(QObject* sender);
  void AppRestore(QObject* sender);
  // The right pane: the editor or the web view (app/content/right_pane.cpp,
  // item_display.cpp).
  bool CreateWebBrowser();
  void ShowWebBrowser(bool show);
  bool IsWebBrowserShown() const;
  void UpdateViewButtons();
  bool NavigateWebBrowser(const std::string& url);
  // Writes the load-failure page for path into the view folder; its path,
  // empty when none could be written.
  std::string WriteLoadFailurePage(const std::string& path);
  TWebView* WebBrowser() const { return FWebBrowser; }
  bool BrowseNodeWebFiles(const std::string& folderPath);
  std::string MakePictureFramePage(TFolderEntry* folder, TFileEntry* entry, const std::string& picturePath);
  bool ShowDefaultWebPage();
  // The private subfolder of the current view's exported files and
  // generated pages, made on first use; empty when none can be made.
  std::string ViewFolder();
  // Deletes the current view's files and their subfolder.
  void ClearViewFiles();
  // Viewing attachments in place (app/content/attachment_views.cpp): copies
  // the files a copied page names by plain file name beside it; names that
  // are no attachment of the item are skipped.
  void ExportLinkedPageFiles(const std::string& itemPath, const std::string& pageCopy);
  // What the web view shows for a copy: a web page archive's unpacked page
  // (the load-failure page when it cannot be read), else the copy itself.
  std::string ViewableAddress(const std::string& copy);
  // Double click or Enter on an attachment: the web view, the editor or the
  // default program, by the file's kind.
  void ListView1DblClick(QObject* sender);
  void _OnFindPrevMsg(TMessage& message);
  void _OnFindNextMsg(TMessage& message);
  void _OnFindMsg(TMessage& message);
  void _OnGotoFoundMsg(TMessage& message);

  // ==== Attachments: the list, its rows and the commands on them ====
  // (app/content/attachment_list.cpp, attachment_rows.cpp,
  // attachment_columns.cpp, attachment_commands.cpp, attachment_export.cpp)
  // The names of the file entries of a folder, the notes file and its
  // earlier versions left out unless the list shows them; -1 after the
  // error is shown.
  int EnumAttachmentFiles(const std::string& folderPath, TFindEntries* entries, bool withRemoved);
  // Refills the list with the folder's attachments; true when a row came.
  bool LoadAttachmentList(const std::string& folderPath);
  // The same, after a change to one of its files: the rows that were
  // selected and current stay so.
  void ReloadAttachmentList(const std::string& folderPath);
  // Appends and fills the row of one file entry (null: a placeholder row).
  QTreeWidgetItem* AddAttachmentItem(TFileEntry* entry);
  // The same row, not yet in the list.
  std::unique_ptr<QTreeWidgetItem> MakeAttachmentItem(TFileEntry* entry);
  // The values of the row MakeAttachmentItem makes, for a row refilled in
  // place; the entry's name and comment when the caller has them already.
  TAttachmentRowValues AttachmentRowValues(TFileEntry* entry, const std::string* knownName = nullptr,
                                           const std::string* knownHint = nullptr);
  bool UpdateShortcutStateImages(const std::string& folderPath);
  void SetAttachmentStateImages(bool on);
  // No rows, and no room kept for shortcut marks.
  void EmptyAttachmentList();
  // The found list's selected row holds a hit record of the item whose
  // matched attachments include name.
  bool IsFoundFileMatch(const std::string& nodePath, const std::string& name) const;
  QTreeWidgetItem* FindAttachmentItem(const std::string& name) const;
  bool SelectAttachmentItem(const std::string& name);
  // The focused row when it is selected, else the first selected row.
  QTreeWidgetItem* GetCurrentListItem() const;
  // The entry name a row stands for, as the document's bytes.
  static std::string AttachmentRowName(const QTreeWidgetItem* row);
  // The selected rows in list order.
  QList<QTreeWidgetItem*> SelectedAttachmentRows() const;
  void BindAttachmentEvents();
  void ListView1ColumnDragged(QObject* sender);
  void ApplyColumnOrder(TListView* view, TDynaDataArrayBase<int>& ids);
  void ListView1ColumnClick(int columnId);
  bool SortAttachmentList(int columnId, bool descending);
  void ListView1ContextPopup(const QPoint& pos, bool& handled);
  int AddAttachmentFiles(TTreeNode* node, const QStringList& files, bool* stopped);
  // Adds the names of the new entries to added when it is not null.
  int AddPageFolderPictures(TTreeNode* node, const std::string& folder, std::vector<std::string>* added = nullptr);
  bool DeleteAttachments(bool ask);
  void ListView1Editing(QTreeWidgetItem* row, bool& allow);
  void ListView1Edited(QTreeWidgetItem* row, QString& text);
  bool CreateNewAttachment();
  int ExportAttachmentFiles(const std::string& folder, bool interactive);
  int CollectSelectedAttachments(std::vector<std::string>& names) const;
  static int CollectPageFiles(const std::string& htmlFile, std::vector<std::string>& names);
  // Opening attachments in other programs (app/content/attachment_copies.cpp,
  // attachment_open.cpp). Copies the named attachments of an item into an
  // operation's folder: shortcuts, names that are no plain disk names and
  // copies made already are left out; a failing export is shown and ends the
  // run (-1) when reportFailure, else skipped. Returns the copies made.
  int ExportAttachmentCopies(const std::string& itemPath, const std::string& folder,
                             const std::vector<std::string>& names, bool reportFailure);
  // True when a file (not a folder) is at path; otherwise says so and
  // returns false.
  bool CheckSourceFileExists(const std::string& path);
  // Opens a file in its default program. With a wait, keeps the event loop
  // running until the program has ended, or the user said "done editing";
  // true then. False when nothing could be started, the wait was stopped,
  // or there was no wait.
  bool ShellOpenAndWait(const std::string& path, TAppWait* wait);
  // Stores back every copy whose last write time differs from its entry's;
  // returns how many were stored.
  int WriteBackWatchedFiles(const std::string& itemPath, const std::string& folder,
                            const std::vector<std::string>& names);

  // ==== Notes editor: its menu, formatting toolbar, links, text files ====
  // (app/content/editor_commands.cpp, format_toolbar.cpp, note_links.cpp,
  // editor_text_files.cpp)
  void BindEditorEvents();
  void BindFormatToolbar();
  // Puts text in place of the editor's selection as one undo step, the caret
  // after it; nothing when the document or the editor cannot be changed.
  void InsertEditorText(const QString& text);
  void MyRichEdit1TextNotFound(QObject* sender, const std::string& findText);
  void UpdateFormatToolbar();
  void PopMenu_FontColorPopup(QObject* sender);
  void FontColorItemClick(QObject* sender);
  void SetFontColorGlyph(int32_t color);
  void MyRichEdit1URLClick(QObject* sender, const std::string& urlText);
  void PopMenu_URLPopup(QObject* sender);
  // Asks for a file and writes the editor's text to it as rich text or plain
  // text; true when the file was written.
  bool ExportEditorText(TMyCustomRichEdit* editor);

  // ==== Moving and copying items and attachments, drags over the outline ====
  // (app/tools/outline_moves.cpp, outline_drag.cpp, file_drops.cpp). Each
  // worker ends link making, refuses an unwritable document, and returns the
  // new outline item or null.
  TTreeNode* MoveItemSibling(TTreeNode* source, TTreeNode* target, bool below, TTreeUpdateGuards& guards);
  TTreeNode* CopyItemSibling(TTreeNode* source, TTreeNode* target, bool below, TTreeUpdateGuards& guards);
  TTreeNode* MoveItemChild(TTreeNode* source, TTreeNode* target, bool first, TTreeUpdateGuards& guards);
  TTreeNode* CopyItemChild(TTreeNode* source, TTreeNode* target, bool first, TTreeUpdateGuards& guards);
  // direction: 0 up, 1 down, 2 left, 3 right.
  void MoveNodeIndividually(int direction);
  // The number of selected attachments copied (moved) from the source item
  // into the target item; -1 when an item or its folder is missing.
  int CopyDroppedAttachments(TTreeNode* source, TTreeNode* target);
  int MoveDroppedAttachments(TTreeNode* source, TTreeNode* target);
  // a is a proper ancestor of b.
  static bool IsAncestorNode(TTreeNode* a, TTreeNode* b);
  // Item links whose ends lie at or below oldPath follow the move.
  void RelocateLinks(const std::string& oldPath, const std::string& newPath);
  // The drag of an outline item or of attachments inside the window.
  void MyTreeView1StartDrag();
  void ListView1StartDrag();
  void MyTreeView1EndDrag();
  void CanDropTreeNode(TTreeNode* target, bool& accept);
  void CanDropListItems(TTreeNode* target, bool& accept);
  bool DropTreeNode(TTreeNode* target, Qt::KeyboardModifiers keys, const QPoint& globalPos);
  bool DropListItems(TTreeNode* target, Qt::KeyboardModifiers keys, const QPoint& globalPos);
  // The item painted as the target of a drop; null clears the highlight.
  void SetDropHighlight(TTreeNode* item);
  TTreeNode* DropHighlight() const { return FDropHighlight; }
  // Scrolling and expanding while something is dragged over the outline.
  void EnableDragTimer(bool on);
  void SetDragTimerInterval(int ms);
  void Timer_DraggingTimer(QObject* sender);
  // One tick at the point p of the outline's viewport, elapsed milliseconds
  // after the tick base.
  void DragTimerTick(const QPoint& p, int64_t elapsed);
  // Files dropped from other programs (OLE drag off): on the outline at
  // the point p of its viewport, and on the attachment list.
  void DropFileTarget1Drop(const QStringList& files, const QPoint& p);
  void DropFileTarget2Drop(const QStringList& files);
  // The outline's expanding event: false keeps the item collapsed.
  void MyTreeView1Expanding(TTreeNode* item, bool& allow);

  // ==== Printing (app/tools/print_commands.cpp) ====
  // Prints an editor's whole text on the program's printer, without margins,
  // header or footer, as a job titled title: into a file when the printer
  // writes PDF (the user names it, and a full disk keeps an earlier file),
  // with the job's progress, Esc for this window or escapeWindow stopping it.
  // Raises the message of a file that could not be written.
  void PrintEditorText(TMyCustomRichEdit& edit, const QString& title, QWidget* escapeWindow);

  // ==== Drags that leave the window (tools/ole_drag.cpp) ====
  // This window's id in drag notices: "the same running copy" is the same
  // window.
  const std::string& DragInstanceId() const { return instanceId_; }
  // The outline's mouse move and release, the attachment list's press,
  // move and release while OLE drag is on; a move true when it started a drag.
  bool MyTreeView1MouseMove(Qt::MouseButtons buttons, int x, int y);
  void MyTreeView1MouseUp();
  void ListView1MouseDown(QAbstractItemView* view, Qt::MouseButton button, int x, int y);
  bool ListView1MouseMove(QAbstractItemView* view, Qt::MouseButtons buttons, int x, int y);
  void ListView1MouseUp();
  // The branch of the selected item, or the selected attachments, written
  // into files and dragged; false when no drag ran.
  bool StartBranchDrag();
  bool StartAttachmentDrag();
  // What the sender does with the drop notice of its drag.
  void CompleteBranchDrag(const TDragNotice& notice);
  void CompleteAttachmentDrag(const TDragNotice& notice);
  // The drag id of the last drag; empty when none.
  std::string OleDragId() const { return FOleDrag ? FOleDrag->dragId : std::string(); }
  // The wait for the drop notice of the last drag; null when none runs.
  TDropNoticeWait* DropNoticeWaiting() const;
  // Ends that wait: a later notice deletes nothing.
  void EndDropNoticeWait();

  // ==== Drops with OLE drag on, their menus and commands ====
  // (app/tools/ole_drops.cpp, app/content/dropped_attachments.cpp)
  void BindOleDropTargets();
  // The exchange folder of the user's windows and running copies; null
  // (after a message naming the folder and the cause) when it is refused.
  const TExchangeFolder* ExchangeFolder() const;
  // Where every window finds the exchange folder from now on; empty: the
  // default one.
  static void SetExchangeFolderPath(const std::string& path);
  // The drop events: they keep the drop and hand it to the drop handlers
  // once the event has returned. False when the drop is not taken.
  bool DropFileTarget3Take(const QMimeData& data, const QPoint& at, Qt::KeyboardModifiers keys);
  bool DropFileTarget4Take(const QMimeData& data, Qt::KeyboardModifiers keys);
  // The drop kept last, on the outline and on the attachment list: a menu
  // at globalPos, a command run at once for the keys, or a stop message.
  void DropFileTarget3Drop(Qt::KeyboardModifiers keys, const QPoint& globalPos);
  void DropFileTarget4Drop(Qt::KeyboardModifiers keys, const QPoint& globalPos);
  const __TDroppingMessage& DroppingMessage() const { return FDroppingMessage; }
  __TDroppingMessage& DroppingMessage() { return FDroppingMessage; }
  // Where the drop kept last comes from; branch: a branch drop, for which
  // the items below the dragged one count as the dragged one.
  TDropOrigin DropOrigin(bool branch) const;
  // Fills the drop menu with the rows; a refused drop shows its stop
  // message instead and gives false.
  bool FillOleDropMenu(const TOleDropMenu& menu);
  // Runs the command of the menu's entry with the tag when the menu holds
  // one, and empties the menu; nothing otherwise.
  void RunOleDropMenuItem(int tag);
  void RunOleDropCommand(int tag);
  // The commands of the drop menu, on the drop kept last. A tag outside
  // the branch commands' raises "Program Errors.".
  void DropBranchCommand(int tag);
  void DropFilesCommand(int tag);
  void DropShortcutsCommand();
  void DropLinkCommand();
  void DropOpenDocumentCommand(int tag);
  // The item of exactly that storage path; null when the path names none.
  TTreeNode* FindNodeByExactPath(const std::string& path);
  // Stores dropped files as attachments of item, with attrs (one per file,
  // or none) restoring their attributes, shortcut marks and comments. The
  // number imported, 0 for no files, -1 without an item or a document;
  // aborted is set when Esc or Cancel stopped it.
  int ImportDroppedAttachments(TTreeNode* item, const QStringList& files, const std::vector<TAttachmentAttrs>& attrs,
                               bool& aborted);

 private:
  void BindOutlineHooks();
  void BindOleDragSources();
  TTreeNode* FDropHighlight = nullptr;
  // Files of an OLE drag that may drop are over the outline: its drop
  // target is the item under the pointer, also after the timer scrolled.
  bool FOleDragOverOutline = false;
  std::unique_ptr<TOleDragSession> FOleDrag;  // the last outgoing drag
  void DropBranchFromFile(TTreeNode* target, bool child, bool below, bool move);
  // The drop notice for the drag the drop kept last came from: the data
  // arrived at target and the sender is to delete its own.
  void WriteOwnDropNotice(TTreeNode* target);
  __TDroppingMessage FDroppingMessage;
  std::string instanceId_ = NewNoticeId();

 public:
  // ==== Handlers of menu items and buttons ====
  // One per built command of the list in mainform/main_form_commands.h.
  MAIN_FORM_COMMAND_LIST(MAIN_FORM_DECLARE_HANDLER)

  // The handler bound to a menu item or button by its name; null when none.
  static TMainFormHandler HandlerOf(const char* handlerName);

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Makes every component (app/forms/main_form_components.cpp) and the menus
  // (app/forms/main_form_menus.cpp).
  void BuildComponents();
  void BuildMenus();
  void BindEvents();
  void InstallApplicationHooks();

  TMainFormStartup startup_;
  bool idleRunning_ = false;
  bool destroyed_ = false;
  QMetaObject::Connection idleConnection_;
};

// The one main window; null while there is none.
extern TMainForm* MainForm;

// Shows the hint line's text: "&" doubled, leading blanks dropped, two
// blanks in front; highlight uses the configured prompt colour.
void SetHintLine(const QString& text, bool repaint, bool highlight);

// The command identifier of a menu item (WM_COMMAND's low word); 0 for none.
int MenuCommandId(const QAction* action);

// Loads the user-defined glyphs of the main toolbar from the glyph folder.
void LoadToolbarGlyphs(TMainForm* form);

// The library version this program needs at least (2.4).
constexpr int32_t kRequiredDvkVersion = 0x20004;
// Raises when the library is too old.
void CheckDvkVersion(int32_t version);
