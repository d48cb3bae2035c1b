// The main window's form: every component with its name, place and fixed
// properties. The window's code (app/mainform/) gives them their behaviour.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "controls/my_rich_edit.h"
#include "controls/my_tool_bar.h"
#include "controls/my_tree_view.h"
#include "forms/cool_bar.h"
#include "forms/glyphs.h"
#include "forms/list_view.h"
#include "forms/main_form_menus.h"
#include "forms/overflow_button.h"
#include "forms/panel.h"
#include "mainform/main_form.h"

namespace {

// The name does two jobs: it becomes the object name and picks the glyph, so renaming a button
// also changes which icon is looked up. The button gets a parent but no position; the caller adds
// it to a layout or leaves it as a free child. With the default size of 21 the 16 pixel icon has 5
// pixels to spare in each direction.
QToolButton* MakeButton(QWidget* parent, const char* name, int size = 21) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setAutoRaise(true);
  // Without focus a click leaves the keyboard where it was, so pressing a button does not take the
  // caret out of the text being edited.
  b->setFocusPolicy(Qt::NoFocus);
  b->setIcon(BuiltInGlyph(name));
  b->setIconSize(QSize(16, 16));
  b->setFixedSize(size, size);
  return b;
}

// Unlike MakeButton this sets no fixed size, because the toolbar's own layout sizes what it holds.
// The order of the calls is the order of the buttons from left to right.
QToolButton* AddToolButton(QToolBar* bar, const char* name) {
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
  b->setIcon(BuiltInGlyph(name));
  b->setIconSize(QSize(16, 16));
  bar->addWidget(b);
  return b;
}

// A toolbar separator is an action, not a widget. Keeping the returned pointer allows one to be
// hidden later through setVisible, as is done with ToolbarSep977 and ToolbarSep978.
QAction* AddSeparator(QToolBar* bar, const char* name) {
  QAction* a = bar->addSeparator();
  a->setObjectName(name);
  return a;
}

// Builds two nested panels and hands back both: the raised outer one as the result, which the
// caller puts in its layout, and the inner one with the caption through titleOut, on which the
// callers place their buttons. titleOut is written unconditionally, so it must not be null. The
// outer height of 26 less the 1 pixel margins leaves 24, enough for buttons of 21.
TPanel* MakeTitlePanel(QWidget* parent, const char* coolBarName, const char* titleName, const QString& caption,
                       TPanel** titleOut) {
  auto* cool = new TPanel(parent, coolBarName);
  cool->setFixedHeight(26);
  cool->SetBevelOuter(TPanel::bvRaised);
  auto* lay = new QHBoxLayout(cool);
  lay->setContentsMargins(1, 1, 1, 1);
  auto* title = new TPanel(cool, titleName);
  title->SetCaption(caption);
  title->SetAlignment(Qt::AlignLeft);
  // The font is copied, changed and set back, so the title keeps the family and size it had and
  // differs in weight alone.
  QFont f = title->font();
  f.setBold(true);
  title->setFont(f);
  lay->addWidget(title);
  *titleOut = title;
  return cool;
}

// Installs the layout on w as well as returning it. A widget takes one layout, so this may be
// called once per widget. The margins and spacing are cleared because the style's defaults would
// leave gaps between nested panels.
QVBoxLayout* VBox(QWidget* w) {
  auto* lay = new QVBoxLayout(w);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  return lay;
}

// A named splitter whose panes cannot be collapsed away.
QSplitter* MakeSplitter(Qt::Orientation orientation, QWidget* parent, const char* name) {
  auto* splitter = new QSplitter(orientation, parent);
  splitter->setObjectName(name);
  // Dragging a handle stops at a pane's minimum size instead of shrinking it to nothing. A pane
  // therefore goes away only when code hides it.
  splitter->setChildrenCollapsible(false);
  return splitter;
}

}  // namespace

// Makes the components from the outside in and stores them in the window's members, which are
// unset until their line has run. Code that uses the members must come after this call, and the
// call must be made once, since a second one would build another set over the first. The
// components are made with parents, so they are deleted along with the window.
void TMainForm::BuildComponents() {
  setObjectName("MainForm");
  setWindowTitle("Vozevaze Zorozur Uduverud");
  resize(578, 542);
  setMinimumSize(400, 300);
  // A QMainWindow otherwise answers a right click on its toolbars with a menu for showing and
  // hiding them. With this policy that menu does not appear.
  setContextMenuPolicy(Qt::NoContextMenu);

  // ---- bar area: three bands ----
  CoolBar_MainTools = new TCoolBar(this, 3, "CoolBar_MainTools");
  ToolBar_MainMenu = new TMyToolBar(this);
  ToolBar_MainMenu->setObjectName("ToolBar_MainMenu");
  ToolBtn_File = ToolBar_MainMenu->AddMenuButton("&File");
  ToolBtn_Outline = ToolBar_MainMenu->AddMenuButton("&Outline");
  ToolBtn_Text = ToolBar_MainMenu->AddMenuButton("&Text");
  ToolBtn_Attachments = ToolBar_MainMenu->AddMenuButton("&Attachments");
  ToolBtn_Tools = ToolBar_MainMenu->AddMenuButton("T&ools");
  ToolBtn_Help = ToolBar_MainMenu->AddMenuButton("&Help");
  const char* menuButtonNames[] = {"ToolBtn_File",        "ToolBtn_Outline", "ToolBtn_Text",
                                   "ToolBtn_Attachments", "ToolBtn_Tools",   "ToolBtn_Help"};
  QToolButton* menuButtons[] = {ToolBtn_File,        ToolBtn_Outline, ToolBtn_Text,
                                ToolBtn_Attachments, ToolBtn_Tools,   ToolBtn_Help};
  // The two arrays are paired by position: for i = 2, ToolBtn_Text gets the name "ToolBtn_Text". A
  // new menu button needs an entry at the same place in both, and the literal 6 raised with them.
  for (int i = 0; i < 6; ++i) menuButtons[i]->setObjectName(menuButtonNames[i]);

  Dock97_MainToolbar = new QToolBar(this);
  Dock97_MainToolbar->setObjectName("Dock97_MainToolbar");
  Dock97_MainToolbar->setMovable(false);
  // One toolbar sits inside another: the outer one is what the cool bar's band holds, the inner
  // one carries the buttons. Being its child does not yet place the inner bar; the addWidget call
  // after the buttons does that.
  TB97_MainToolbar = new QToolBar(Dock97_MainToolbar);
  TB97_MainToolbar->setObjectName("TB97_MainToolbar");
  TB97_MainToolbar->setMovable(false);
  TB97_MainToolbar->setIconSize(QSize(16, 16));
  Btn_NewDoc = AddToolButton(TB97_MainToolbar, "Btn_NewDoc");
  Btn_OpenDoc = AddToolButton(TB97_MainToolbar, "Btn_OpenDoc");
  Btn_SaveDoc = AddToolButton(TB97_MainToolbar, "Btn_SaveDoc");
  ToolbarSep971 = AddSeparator(TB97_MainToolbar, "ToolbarSep971");
  Btn_SaveSleep = AddToolButton(TB97_MainToolbar, "Btn_SaveSleep");
  Btn_CloseDoc = AddToolButton(TB97_MainToolbar, "Btn_CloseDoc");
  ToolbarSep972 = AddSeparator(TB97_MainToolbar, "ToolbarSep972");
  Btn_MainDelete = AddToolButton(TB97_MainToolbar, "Btn_MainDelete");
  ToolbarSep973 = AddSeparator(TB97_MainToolbar, "ToolbarSep973");
  Btn_FindPrev = AddToolButton(TB97_MainToolbar, "Btn_FindPrev");
  Btn_Find = AddToolButton(TB97_MainToolbar, "Btn_Find");
  Btn_FindNext = AddToolButton(TB97_MainToolbar, "Btn_FindNext");
  ToolbarSep974 = AddSeparator(TB97_MainToolbar, "ToolbarSep974");
  Btn_ShowRTFEditor = AddToolButton(TB97_MainToolbar, "Btn_ShowRTFEditor");
  Btn_ShowWebBrowser = AddToolButton(TB97_MainToolbar, "Btn_ShowWebBrowser");
  ToolbarSep975 = AddSeparator(TB97_MainToolbar, "ToolbarSep975");
  Btn_Print = AddToolButton(TB97_MainToolbar, "Btn_Print");
  ToolbarSep976 = AddSeparator(TB97_MainToolbar, "ToolbarSep976");
  Btn_About = AddToolButton(TB97_MainToolbar, "Btn_About");
  ToolbarSep977 = AddSeparator(TB97_MainToolbar, "ToolbarSep977");
  ToolbarSep978 = AddSeparator(TB97_MainToolbar, "ToolbarSep978");
  // These two separators follow the last button, so if they were visible they would draw lines
  // with nothing behind them. They still exist as actions and their members are valid.
  ToolbarSep977->setVisible(false);
  ToolbarSep978->setVisible(false);
  Dock97_MainToolbar->addWidget(TB97_MainToolbar);

  Panel_PathBar = new TPanel(this, "Panel_PathBar");
  Panel_PathBar->SetCaption("Path");
  Panel_PathBar->SetAlignment(Qt::AlignLeft);
  Panel_PathBar->setMinimumWidth(200);
  Panel_PathBar->setFixedHeight(24);
  // The path box is a child of the panel without a layout made here, so this function gives it no
  // position or width. Being read-only, it refuses typing but its text can still be selected and
  // copied.
  Edit_NodePath = new QLineEdit(Panel_PathBar);
  Edit_NodePath->setObjectName("Edit_NodePath");
  Edit_NodePath->setReadOnly(true);

  // The bar was made with three bands, and the controls go into bands 0, 1 and 2. Breaks are set
  // for bands 1 and 2. Relayout comes last, when the controls and breaks it has to arrange are in
  // place.
  CoolBar_MainTools->SetBandControl(0, ToolBar_MainMenu);
  CoolBar_MainTools->SetBandControl(1, Dock97_MainToolbar);
  CoolBar_MainTools->SetBandControl(2, Panel_PathBar);
  CoolBar_MainTools->SetBandBreak(1, true);
  CoolBar_MainTools->SetBandBreak(2, true);
  CoolBar_MainTools->Relayout();

  // ---- central area: work area above the found list, status bar below ----
  auto* central = new QWidget(this);
  central->setObjectName("MainForm.Client");
  QVBoxLayout* centralLay = VBox(central);
  Splitter3 = MakeSplitter(Qt::Vertical, central, "Splitter3");
  // The stretch of 1 gives the splitter the height that is left over. The status bar joins this
  // layout at the end without a stretch and with a fixed height, so it stays below the splitter
  // whatever the window's height.
  centralLay->addWidget(Splitter3, 1);

  // A widget made with a splitter as its parent becomes the splitter's next pane, so the order of
  // creation decides the pane numbers. This panel is pane 0 of Splitter3; Panel_FoundList, made
  // much later, is pane 1. The setStretchFactor calls rely on those numbers.
  Panel_WorkArea = new TPanel(Splitter3, "Panel_WorkArea");
  QVBoxLayout* workLay = VBox(Panel_WorkArea);
  Panel1 = new TPanel(Panel_WorkArea, "Panel1");
  Panel1->setFixedHeight(3);
  Panel2 = new TPanel(Panel_WorkArea, "Panel2");
  Panel2->setFixedHeight(3);
  // A hidden widget gets no room in a layout, so the work area starts with a 3 pixel strip at the
  // top and none at the bottom. Showing Panel2 brings the lower strip in.
  Panel2->hide();
  Panel_TrueWorkArea = new TPanel(Panel_WorkArea, "Panel_TrueWorkArea");
  // The order of these addWidget calls sets the order on screen, not the order of creation: Panel2
  // was made before Panel_TrueWorkArea but lies below it.
  workLay->addWidget(Panel1);
  workLay->addWidget(Panel_TrueWorkArea, 1);
  workLay->addWidget(Panel2);
  QVBoxLayout* trueLay = VBox(Panel_TrueWorkArea);
  Splitter1 = MakeSplitter(Qt::Horizontal, Panel_TrueWorkArea, "Splitter1");
  trueLay->addWidget(Splitter1);

  // ---- outline (left) ----
  Panel_LeftArea = new TPanel(Splitter1, "Panel_LeftArea");
  QVBoxLayout* leftLay = VBox(Panel_LeftArea);
  Panel_AboveTV = new TPanel(Panel_LeftArea, "Panel_AboveTV");
  QVBoxLayout* aboveTvLay = VBox(Panel_AboveTV);
  CoolBar_OutlineTools =
      MakeTitlePanel(Panel_AboveTV, "CoolBar_OutlineTools", "Panel_OutlineTitle", "  Outline", &Panel_OutlineTitle);
  aboveTvLay->addWidget(CoolBar_OutlineTools);
  Btn_NavigateBack = MakeButton(Panel_OutlineTitle, "Btn_NavigateBack");
  Btn_NavigateForward = MakeButton(Panel_OutlineTitle, "Btn_NavigateForward");
  // Must follow MakeButton, which fixes both sides at 21. The extra 11 pixels make room for the
  // arrow that MenuButtonPopup adds beside the icon; the height stays 21. In this mode a click on
  // the icon still runs the button, while the arrow opens its menu.
  Btn_NavigateBack->setFixedWidth(32);
  Btn_NavigateForward->setFixedWidth(32);
  Btn_NavigateBack->setPopupMode(QToolButton::MenuButtonPopup);
  Btn_NavigateForward->setPopupMode(QToolButton::MenuButtonPopup);
  Btn_NewChild = MakeButton(Panel_OutlineTitle, "Btn_NewChild");
  Btn_NewSibling = MakeButton(Panel_OutlineTitle, "Btn_NewSibling");
  Btn_MoveNodeUp = MakeButton(Panel_OutlineTitle, "Btn_MoveNodeUp");
  Btn_MoveNodeDown = MakeButton(Panel_OutlineTitle, "Btn_MoveNodeDown");
  Btn_MoveNodeLeft = MakeButton(Panel_OutlineTitle, "Btn_MoveNodeLeft");
  Btn_MoveNodeRight = MakeButton(Panel_OutlineTitle, "Btn_MoveNodeRight");
  Btn_HideTree = MakeButton(Panel_OutlineTitle, "Btn_HideTree");
  leftLay->addWidget(Panel_AboveTV);

  Splitter4 = MakeSplitter(Qt::Vertical, Panel_LeftArea, "Splitter4");
  leftLay->addWidget(Splitter4, 1);
  // Made before Panel_LinkArea so that the tree is pane 0 of Splitter4, on top, and the links are
  // pane 1.
  MyTreeView1 = new TMyTreeView(Splitter4);
  MyTreeView1->setObjectName("MyTreeView1");
  MyTreeView1->setHeaderHidden(true);
  MyTreeView1->setColumnCount(1);

  Panel_LinkArea = new TPanel(Splitter4, "Panel_LinkArea");
  QVBoxLayout* linkLay = VBox(Panel_LinkArea);
  CoolBar_LinkTools =
      MakeTitlePanel(Panel_LinkArea, "CoolBar_LinkTools", "Panel_LinkTitle", " Links", &Panel_LinkTitle);
  Btn_HideLink = MakeButton(Panel_LinkTitle, "Btn_HideLink");
  linkLay->addWidget(CoolBar_LinkTools);
  ListView3 = new TListView(Panel_LinkArea, "ListView3");
  ListView3->AddColumn("Title", 200);
  ListView3->SetShowColumnHeaders(false);
  ListView3->SetMultiSelect(true);
  ListView3->SetRowSelect(true);
  // With one column and no visible header, nobody could drag it wider. Stretching the last section
  // makes the column fill the list, so the 200 given above does not limit the titles in a wider
  // list.
  ListView3->header()->setStretchLastSection(true);
  ListView3->setEditTriggers(QAbstractItemView::NoEditTriggers);
  linkLay->addWidget(ListView3, 1);
  // When the left area grows, the added height goes to the tree and the links keep theirs.
  Splitter4->setStretchFactor(0, 1);
  Splitter4->setStretchFactor(1, 0);
  // The sizes act as proportions when the splitter's real height differs from their sum. With 260
  // pixels to share instead of 390, the panes get about 200 and 60, as far as their minimum sizes
  // allow.
  Splitter4->setSizes({300, 90});

  // ---- right area: editor above the attachments ----
  Panel_RightArea = new TPanel(Splitter1, "Panel_RightArea");
  QVBoxLayout* rightLay = VBox(Panel_RightArea);
  Splitter2 = MakeSplitter(Qt::Vertical, Panel_RightArea, "Splitter2");
  rightLay->addWidget(Splitter2);

  Panel_EditorArea = new TPanel(Splitter2, "Panel_EditorArea");
  QVBoxLayout* editorLay = VBox(Panel_EditorArea);
  Panel_AboveRTF = new TPanel(Panel_EditorArea, "Panel_AboveRTF");
  QVBoxLayout* aboveRtfLay = VBox(Panel_AboveRTF);
  CoolBar_EditorTools = new TPanel(Panel_AboveRTF, "CoolBar_EditorTools");
  CoolBar_EditorTools->SetBevelOuter(TPanel::bvRaised);
  // This panel is placed by hand in the OnResize handler below and not by a layout. A layout on
  // CoolBar_EditorTools would pass the width of the buttons on as a minimum for the editor area.
  Panel_EditorTools = new TPanel(CoolBar_EditorTools, "Panel_EditorTools");
  aboveRtfLay->addWidget(CoolBar_EditorTools);
  // The formatting bar is cut off at the right when the editor is narrow;
  // it never keeps the outline from being widened.
  CoolBar_EditorTools->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // A bar that is cut off shows an overflow button with the hidden buttons.
  auto* editorToolsMore = new TOverflowButton(CoolBar_EditorTools, Panel_EditorTools, "EditorToolsOverflow");
  // Runs at each resize of the bar and reads the needed width afresh, so later changes to the
  // boxes or buttons are taken in. If the tools need 600 pixels and the bar is 400 wide, the panel
  // gets max(398, 600) = 600 and its right end is clipped by the bar; at 700 it gets 698. The 1
  // and the 2 leave a pixel free for the bevel on each side.
  CoolBar_EditorTools->OnResize = [this, editorToolsMore](QObject*) {
    const int needed = Panel_EditorTools->minimumSizeHint().width();
    Panel_EditorTools->setGeometry(1, 1, std::max(CoolBar_EditorTools->width() - 2, needed),
                                   CoolBar_EditorTools->height() - 2);
    // Must come after setGeometry, so the overflow button works with the panel's new width and not
    // the one before the resize.
    editorToolsMore->Relayout();
  };
  auto* toolsLay = new QHBoxLayout(Panel_EditorTools);
  toolsLay->setContentsMargins(2, 1, 2, 1);
  toolsLay->setSpacing(0);
  CBox_FontName = new QComboBox(Panel_EditorTools);
  CBox_FontName->setObjectName("CBox_FontName");
  CBox_FontName->setEditable(true);
  // Together with the adjust policy below, this takes the box's width from 12 characters and not
  // from its longest entry. Filling it with long font names therefore does not widen the
  // formatting bar.
  CBox_FontName->setMinimumContentsLength(12);
  CBox_FontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // The lists hold what the system has; a typed name is applied, not added.
  CBox_FontName->setInsertPolicy(QComboBox::NoInsert);
  CBox_FontSize = new QComboBox(Panel_EditorTools);
  CBox_FontSize->setObjectName("CBox_FontSize");
  CBox_FontSize->setEditable(true);
  CBox_FontSize->setMinimumContentsLength(3);
  CBox_FontSize->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // As with the font name, a size typed by the user stays in the edit line and does not join the
  // list.
  CBox_FontSize->setInsertPolicy(QComboBox::NoInsert);
  toolsLay->addWidget(CBox_FontName);
  toolsLay->addWidget(CBox_FontSize);
  toolsLay->addSpacing(4);
  // Describes the formatting buttons from left to right. slot is the address of the window's
  // member, so the loop below can fill the member itself; until it has run, none of these members
  // may be used. gapAfter marks the end of a group: the true on Btn_FontUnderline puts 4 pixels
  // between it and Btn_AlignLeft.
  struct {
    const char* name;
    QToolButton** slot;
    bool gapAfter;
  } editorButtons[] = {
      {"Btn_FontColor", &Btn_FontColor, false},
      {"Btn_FontBold", &Btn_FontBold, false},
      {"Btn_FontItalic", &Btn_FontItalic, false},
      {"Btn_FontUnderline", &Btn_FontUnderline, true},
      {"Btn_AlignLeft", &Btn_AlignLeft, false},
      {"Btn_AlignCenter", &Btn_AlignCenter, false},
      {"Btn_AlignRight", &Btn_AlignRight, true},
      {"Btn_Bullet", &Btn_Bullet, false},
      {"Btn_Arabic", &Btn_Arabic, false},
      {"Btn_Dedent", &Btn_Dedent, false},
      {"Btn_Indent", &Btn_Indent, true},
      {"Btn_LineSpace1", &Btn_LineSpace1, false},
      {"Btn_LineSpace15", &Btn_LineSpace15, false},
      {"Btn_LineSpace2", &Btn_LineSpace2, true},
      {"Btn_EditorUndo", &Btn_EditorUndo, false},
      {"Btn_EditorRedo", &Btn_EditorRedo, true},
      {"Btn_EditorCut", &Btn_EditorCut, false},
      {"Btn_EditorCopy", &Btn_EditorCopy, false},
      {"Btn_EditorPaste", &Btn_EditorPaste, false},
  };
  // The button is stored through the slot first, then read back from it for the layout, so the
  // member and the widget on the bar are the same object.
  for (auto& e : editorButtons) {
    *e.slot = MakeButton(Panel_EditorTools, e.name);
    toolsLay->addWidget(*e.slot);
    if (e.gapAfter) toolsLay->addSpacing(4);
  }
  // When the bar is wider than its contents, this takes up the surplus at the right end. Without
  // it the extra width would be spread among the tools.
  toolsLay->addStretch(1);
  // Read once, so it has to come after the boxes and buttons have joined the layout; earlier the
  // hint would be too small. The 2 added here is the same 2 that OnResize takes off again, which
  // leaves the panel exactly the height it asked for.
  CoolBar_EditorTools->setFixedHeight(Panel_EditorTools->sizeHint().height() + 2);
  Btn_FontColor->setPopupMode(QToolButton::MenuButtonPopup);
  Btn_FontColor->setFixedWidth(34);
  // These buttons stay pressed to show a state, while indent, undo or paste act once and are left
  // out. No exclusive group is set up: a click on Btn_AlignCenter toggles that button alone, so
  // the handler code has to release Btn_AlignLeft and keep the three alignments, and likewise the
  // three line spacings, in step.
  for (QToolButton* b : {Btn_FontBold, Btn_FontItalic, Btn_FontUnderline, Btn_AlignLeft, Btn_AlignCenter,
                         Btn_AlignRight, Btn_Bullet, Btn_Arabic, Btn_LineSpace1, Btn_LineSpace15, Btn_LineSpace2})
    b->setCheckable(true);
  editorLay->addWidget(Panel_AboveRTF);
  MyRichEdit1 = new TMyRichEdit(Panel_EditorArea);
  MyRichEdit1->setObjectName("MyRichEdit1");
  editorLay->addWidget(MyRichEdit1, 1);
  Panel_WebBrowser = new TPanel(Panel_EditorArea, "Panel_WebBrowser");
  // The editor and the browser panel share one layout, both with stretch 1. While the panel is
  // hidden the editor has the whole area; if both were shown they would divide it, so switching
  // between them means hiding one as the other is shown.
  Panel_WebBrowser->hide();
  editorLay->addWidget(Panel_WebBrowser, 1);

  Panel_AttachmentArea = new TPanel(Splitter2, "Panel_AttachmentArea");
  QVBoxLayout* attLay = VBox(Panel_AttachmentArea);
  Panel_AboveLV = new TPanel(Panel_AttachmentArea, "Panel_AboveLV");
  QVBoxLayout* aboveLvLay = VBox(Panel_AboveLV);
  CoolBar_Attachment = MakeTitlePanel(Panel_AboveLV, "CoolBar_Attachment", "Panel_AttachmentTitle", "  Attachments",
                                      &Panel_AttachmentTitle);
  aboveLvLay->addWidget(CoolBar_Attachment);
  // These buttons are children of the title panel without a layout here, so the order of creation
  // does not decide where they appear.
  Btn_HideAttachments = MakeButton(Panel_AttachmentTitle, "Btn_HideAttachments");
  Btn_AddAttachments = MakeButton(Panel_AttachmentTitle, "Btn_AddAttachments");
  Btn_OpenAttachments = MakeButton(Panel_AttachmentTitle, "Btn_OpenAttachments");
  Btn_ExportAttachments = MakeButton(Panel_AttachmentTitle, "Btn_ExportAttachments");
  Btn_NewAttachment = MakeButton(Panel_AttachmentTitle, "Btn_NewAttachment");
  Btn_AddShortcuts = MakeButton(Panel_AttachmentTitle, "Btn_AddShortcuts");
  attLay->addWidget(Panel_AboveLV);
  // The order of the AddColumn calls fixes the column numbers: "Name" is 0, "Size" 1, "Link To"
  // 10. Code that fills or sorts by number must change with them, so a new column is simplest to
  // add at the end. The widths add up to 1200, far more than the 328 pixels the right area starts
  // with, so the list scrolls sideways at first.
  ListView1 = new TListView(Panel_AttachmentArea, "ListView1");
  ListView1->AddColumn("Name", 150);
  ListView1->AddColumn("Size", 60, Qt::AlignRight);
  ListView1->AddColumn("Packed", 60, Qt::AlignRight);
  ListView1->AddColumn("Ratio", 60, Qt::AlignRight);
  ListView1->AddColumn("Modify", 120);
  ListView1->AddColumn("Create", 120);
  ListView1->AddColumn("Type", 150);
  ListView1->AddColumn("Pack Method", 100);
  ListView1->AddColumn("Pack Level", 80, Qt::AlignHCenter);
  ListView1->AddColumn("Brief Comment", 150);
  ListView1->AddColumn("Link To", 150);
  ListView1->SetMultiSelect(true);
  attLay->addWidget(ListView1, 1);
  // Extra height goes to the editor, and the attachments keep the height the user gave them.
  Splitter2->setStretchFactor(0, 1);
  Splitter2->setStretchFactor(1, 0);
  Splitter2->setSizes({300, 136});

  // Both panels are panes already, and adding a pane again moves it to the end. The first call
  // gives right, left and the second left, right, so the outline ends up on the left whatever the
  // order was before. The calls must stay in this order for the pane numbers used below.
  Splitter1->addWidget(Panel_LeftArea);
  Splitter1->addWidget(Panel_RightArea);
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  // 250 and 328 add up to 578, the width the window starts with. As pane 0 has stretch 0, a window
  // made 100 pixels wider leaves the outline at about 250 and gives the rest to the right area.
  Splitter1->setSizes({250, 328});

  // ---- found list (bottom, hidden) ----
  Panel_FoundList = new TPanel(Splitter3, "Panel_FoundList");
  auto* foundLay = new QHBoxLayout(Panel_FoundList);
  foundLay->setContentsMargins(0, 0, 0, 0);
  foundLay->setSpacing(0);
  Panel_FoundListTool = new TPanel(Panel_FoundList, "Panel_FoundListTool");
  // The strip is 26 pixels wide and the buttons on it 21, so they fit in one column.
  Panel_FoundListTool->setFixedWidth(26);
  Panel_FoundListTool->SetBevelOuter(TPanel::bvRaised);
  Btn_SeekPrevFound = MakeButton(Panel_FoundListTool, "Btn_SeekPrevFound");
  Btn_SeekNextFound = MakeButton(Panel_FoundListTool, "Btn_SeekNextFound");
  Btn_CloseFoundList = MakeButton(Panel_FoundListTool, "Btn_CloseFoundList");
  foundLay->addWidget(Panel_FoundListTool);
  ListView2 = new TListView(Panel_FoundList, "ListView2");
  ListView2->AddColumn("No.", 36);
  ListView2->AddColumn("Item", 200);
  ListView2->AddColumn("Title match", 70);
  ListView2->AddColumn("Word matches", 90);
  ListView2->AddColumn("File matches", 80);
  ListView2->AddColumn("Look for", 80);
  ListView2->AddColumn("Accessible", 80);
  // The section must exist before its mode can be set, so this has to follow the AddColumn calls.
  // Column 1, "Item", then takes the width the other columns leave, which replaces its 200, and
  // the user can no longer drag it. Inserting a column in front of it would need a new number
  // here.
  ListView2->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  ListView2->SetRowSelect(true);
  ListView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  foundLay->addWidget(ListView2, 1);
  // A hidden pane takes no room and shows no handle, so the work area fills Splitter3 until the
  // list is shown.
  Panel_FoundList->hide();
  // The stretch factors belong to the panes, hidden or not, and apply once the found list is
  // shown: the work area then absorbs changes of the window's height.
  Splitter3->setStretchFactor(0, 1);
  Splitter3->setStretchFactor(1, 0);

  // ---- status bar ----
  Panel_StatusBar = new TPanel(central, "Panel_StatusBar");
  Panel_StatusBar->setFixedHeight(23);
  centralLay->addWidget(Panel_StatusBar);
  // Two pixels smaller than the other buttons: in a bar 23 high, 19 leaves 4 pixels, 2 above and 2
  // below when centred.
  Btn_GoUp = MakeButton(Panel_StatusBar, "Btn_GoUp", 19);
  Btn_GoDown = MakeButton(Panel_StatusBar, "Btn_GoDown", 19);
  Panel_HintLine = new TPanel(Panel_StatusBar, "Panel_HintLine");
  Panel_HintLine->SetAlignment(Qt::AlignLeft);
  Panel_Progress = new TPanel(Panel_StatusBar, "Panel_Progress");
  Panel_Progress->SetAlignment(Qt::AlignLeft);
  // Hidden until there is progress to show. Hiding the panel hides the bar inside it too, so
  // showing and hiding need to deal with the panel alone.
  Panel_Progress->hide();
  ProgressBar1 = new QProgressBar(Panel_Progress);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setTextVisible(false);
  // Makes a sunken field of the status bar. The fields are children of Panel_StatusBar with no
  // layout and no geometry from here. Capturing by reference is fine because the lambda is not
  // kept beyond this function.
  auto statusPanel = [&](const char* name, const QString& caption) {
    auto* p = new TPanel(Panel_StatusBar, name);
    p->SetBevelOuter(TPanel::bvLowered);
    p->SetCaption(caption);
    return p;
  };
  Panel_TreeNodeTime = statusPanel("Panel_TreeNodeTime", "");
  Panel_TreeNodeStat = statusPanel("Panel_TreeNodeStat", "");
  Panel_ItemLinkStat = statusPanel("Panel_ItemLinkStat", "");
  Panel_EditorStat = statusPanel("Panel_EditorStat", "");
  Panel_AttachmentStat = statusPanel("Panel_AttachmentStat", "");
  // The window starts with nothing to save, so the field starts with this caption. It is aligned
  // to the right because the left end is taken by Image_DocState, which covers x 3 to 18.
  Panel_ModifyFlag = statusPanel("Panel_ModifyFlag", "Clean  ");
  Panel_ModifyFlag->SetAlignment(Qt::AlignRight);
  // The labels stay empty until a pixmap is set, and their fixed size keeps a picture of another
  // size from moving anything. They are placed relative to their status field, so they move along
  // with it.
  auto image = [](QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFixedSize(16, 16);
    l->move(3, 1);
    return l;
  };
  Image_ItemLinkFlag = image(Panel_ItemLinkStat, "Image_ItemLinkFlag");
  Image_AttachmentFlag = image(Panel_AttachmentStat, "Image_AttachmentFlag");
  Image_DocState = image(Panel_ModifyFlag, "Image_DocState");

  // The window takes ownership of central and, through it, of the panels, splitters and lists
  // below it.
  setCentralWidget(central);

  // ---- timers ----
  auto timer = [this](const char* name, int interval) {
    // The timers get an interval but are not started here; start() without an argument then uses
    // it. They are not single shot, so once started they fire again and again until stopped.
    auto* t = new QTimer(this);
    t->setObjectName(name);
    t->setInterval(interval);
    return t;
  };
  Timer1 = timer("Timer1", 20);
  // Intervals are in milliseconds: 900000 is 15 minutes, against a tenth of a second for
  // Timer_Dragging.
  Timer_AutoSave = timer("Timer_AutoSave", 900000);
  Timer_Dragging = timer("Timer_Dragging", 100);

  // ---- file dialogs ----
  OpenDialog1.folder = ".";

  // Fills the popup and menu action members. The code above does not read them and must not start
  // to, as they are unset until this call has returned.
  BuildMenus();
}

namespace {
// Where each menu item's action is kept.
struct ActionSlot {
  // Must equal the name of a row in MainFormMenuRows exactly, since BuildMenus looks the action up
  // by this text.
  const char* name;
  // A pointer to a member names a field without an object, so the table can be constant and is
  // applied to the window in BuildMenus. The fields have to be public, because the table lies
  // outside the class.
  QAction* TMainForm::*slot;
};
// clang-format off
const ActionSlot kActionSlots[] = {
      {"Menu_NewDoc", &TMainForm::Menu_NewDoc},
      {"Menu_OpenDoc", &TMainForm::Menu_OpenDoc},
      {"Menu_Reopen", &TMainForm::Menu_Reopen},
      {"N1", &TMainForm::N1},
      {"Menu_CloseDoc", &TMainForm::Menu_CloseDoc},
      {"N2", &TMainForm::N2},
      {"Menu_SaveDoc", &TMainForm::Menu_SaveDoc},
      {"Menu_SaveMirror", &TMainForm::Menu_SaveMirror},
      {"Menu_SaveMinimize", &TMainForm::Menu_SaveMinimize},
      {"N4", &TMainForm::N4},
      {"Menu_LockFile", &TMainForm::Menu_LockFile},
      {"Menu_UnlockFile", &TMainForm::Menu_UnlockFile},
      {"Menu_DocPasswd", &TMainForm::Menu_DocPasswd},
      {"N5", &TMainForm::N5},
      {"Menu_Print", &TMainForm::Menu_Print},
      {"Menu_PrinterSetup", &TMainForm::Menu_PrinterSetup},
      {"N23", &TMainForm::N23},
      {"Menu_DocPackOptions", &TMainForm::Menu_DocPackOptions},
      {"Menu_DocProperty", &TMainForm::Menu_DocProperty},
      {"N6", &TMainForm::N6},
      {"Menu_Exit", &TMainForm::Menu_Exit},
      {"Menu_NewSub", &TMainForm::Menu_NewSub},
      {"Menu_NewSiblingAbove", &TMainForm::Menu_NewSiblingAbove},
      {"Menu_NewSiblingBelow", &TMainForm::Menu_NewSiblingBelow},
      {"N9", &TMainForm::N9},
      {"Menu_MoveNode", &TMainForm::Menu_MoveNode},
      {"Menu_MoveNodeUp", &TMainForm::Menu_MoveNodeUp},
      {"Menu_MoveNodeDown", &TMainForm::Menu_MoveNodeDown},
      {"N25", &TMainForm::N25},
      {"Menu_MoveNodeLeft", &TMainForm::Menu_MoveNodeLeft},
      {"Menu_MoveNodeRight", &TMainForm::Menu_MoveNodeRight},
      {"Menu_RenameNode", &TMainForm::Menu_RenameNode},
      {"Menu_DeleteNode", &TMainForm::Menu_DeleteNode},
      {"Menu_UndeleteNode", &TMainForm::Menu_UndeleteNode},
      {"N12", &TMainForm::N12},
      {"Menu_Find", &TMainForm::Menu_Find},
      {"Menu_FindNext", &TMainForm::Menu_FindNext},
      {"Menu_FindPrev", &TMainForm::Menu_FindPrev},
      {"N42", &TMainForm::N42},
      {"Menu_MakeLink", &TMainForm::Menu_MakeLink},
      {"N33", &TMainForm::N33},
      {"Menu_OutlineUtilities", &TMainForm::Menu_OutlineUtilities},
      {"Menu_OutlineImport", &TMainForm::Menu_OutlineImport},
      {"Menu_ImportFromBranch", &TMainForm::Menu_ImportFromBranch},
      {"Menu_ImportDiskDir", &TMainForm::Menu_ImportDiskDir},
      {"Menu_ImportBookmarksIE", &TMainForm::Menu_ImportBookmarksIE},
      {"N52", &TMainForm::N52},
      {"Menu_ImportFromWinFolder", &TMainForm::Menu_ImportFromWinFolder},
      {"Menu_ImportCDROMIndexes", &TMainForm::Menu_ImportCDROMIndexes},
      {"Menu_OutlineExport", &TMainForm::Menu_OutlineExport},
      {"Menu_ExportToBranch", &TMainForm::Menu_ExportToBranch},
      {"Menu_ExportToWinFolder", &TMainForm::Menu_ExportToWinFolder},
      {"N53", &TMainForm::N53},
      {"Menu_ExportToText", &TMainForm::Menu_ExportToText},
      {"Menu_ExportToHTML", &TMainForm::Menu_ExportToHTML},
      {"N11", &TMainForm::N11},
      {"Menu_NodePasswd", &TMainForm::Menu_NodePasswd},
      {"N51", &TMainForm::N51},
      {"Menu_ReloadChildren", &TMainForm::Menu_ReloadChildren},
      {"Menu_ExpandCollapse", &TMainForm::Menu_ExpandCollapse},
      {"N39", &TMainForm::N39},
      {"Menu_SortOutline", &TMainForm::Menu_SortOutline},
      {"Menu_TimestampTitle", &TMainForm::Menu_TimestampTitle},
      {"Menu_NumberItems", &TMainForm::Menu_NumberItems},
      {"Menu_RemoveTitleSpace", &TMainForm::Menu_RemoveTitleSpace},
      {"Menu_RedirectShortcuts", &TMainForm::Menu_RedirectShortcuts},
      {"N41", &TMainForm::N41},
      {"Menu_EditorFont", &TMainForm::Menu_EditorFont},
      {"Menu_EditorParagraph", &TMainForm::Menu_EditorParagraph},
      {"N13", &TMainForm::N13},
      {"Menu_EditorUndo", &TMainForm::Menu_EditorUndo},
      {"Menu_EditorRedo", &TMainForm::Menu_EditorRedo},
      {"N30", &TMainForm::N30},
      {"Menu_EditorCut", &TMainForm::Menu_EditorCut},
      {"Menu_EditorCopy", &TMainForm::Menu_EditorCopy},
      {"Menu_EditorPaste", &TMainForm::Menu_EditorPaste},
      {"Menu_EditorPasteEspical", &TMainForm::Menu_EditorPasteEspical},
      {"Menu_EditorClear", &TMainForm::Menu_EditorClear},
      {"Menu_EditorSelectAll", &TMainForm::Menu_EditorSelectAll},
      {"N36", &TMainForm::N36},
      {"Menu_EditorInsert", &TMainForm::Menu_EditorInsert},
      {"Menu_EditorInsTab", &TMainForm::Menu_EditorInsTab},
      {"Menu_EditorInsDateTime", &TMainForm::Menu_EditorInsDateTime},
      {"Menu_EditorInsHorizontalLine", &TMainForm::Menu_EditorInsHorizontalLine},
      {"N37", &TMainForm::N37},
      {"Menu_EditorInsFileLinks", &TMainForm::Menu_EditorInsFileLinks},
      {"Menu_EditorInsFolderLink", &TMainForm::Menu_EditorInsFolderLink},
      {"N14", &TMainForm::N14},
      {"Menu_EditorInsImageFile", &TMainForm::Menu_EditorInsImageFile},
      {"Menu_EditorInsTextFile", &TMainForm::Menu_EditorInsTextFile},
      {"Menu_EditorInsObject", &TMainForm::Menu_EditorInsObject},
      {"Menu_EditorInsQuicktext", &TMainForm::Menu_EditorInsQuicktext},
      {"Menu_EditorUtilities", &TMainForm::Menu_EditorUtilities},
      {"Menu_EditorRemoveSpecial", &TMainForm::Menu_EditorRemoveSpecial},
      {"N32", &TMainForm::N32},
      {"Menu_OpenAsURL", &TMainForm::Menu_OpenAsURL},
      {"Menu_CopyToCaption", &TMainForm::Menu_CopyToCaption},
      {"Menu_SaveTextFile", &TMainForm::Menu_SaveTextFile},
      {"Menu_LoadTextFile", &TMainForm::Menu_LoadTextFile},
      {"N48", &TMainForm::N48},
      {"Menu_FindText", &TMainForm::Menu_FindText},
      {"Menu_ReplaceText", &TMainForm::Menu_ReplaceText},
      {"Menu_EditorUnixToDos", &TMainForm::Menu_EditorUnixToDos},
      {"Menu_EditorRemoveUnwanted", &TMainForm::Menu_EditorRemoveUnwanted},
      {"Revision1", &TMainForm::Revision1},
      {"Menu_SendEMail", &TMainForm::Menu_SendEMail},
      {"Menu_PrintRTF", &TMainForm::Menu_PrintRTF},
      {"N20", &TMainForm::N20},
      {"Menu_OleObjProp", &TMainForm::Menu_OleObjProp},
      {"Menu_ViewStyle", &TMainForm::Menu_ViewStyle},
      {"Menu_ByLargeIcons", &TMainForm::Menu_ByLargeIcons},
      {"Menu_BySmallIcons", &TMainForm::Menu_BySmallIcons},
      {"Menu_ByList", &TMainForm::Menu_ByList},
      {"Menu_ByDetails", &TMainForm::Menu_ByDetails},
      {"Menu_RefreshFiles", &TMainForm::Menu_RefreshFiles},
      {"N15", &TMainForm::N15},
      {"Menu_NewAttachment", &TMainForm::Menu_NewAttachment},
      {"Menu_AddAttachments", &TMainForm::Menu_AddAttachments},
      {"Menu_RenameAttachment", &TMainForm::Menu_RenameAttachment},
      {"Menu_DeleteAttachments", &TMainForm::Menu_DeleteAttachments},
      {"Menu_UndeleteAttachments", &TMainForm::Menu_UndeleteAttachments},
      {"N47", &TMainForm::N47},
      {"Menu_AddShortcuts", &TMainForm::Menu_AddShortcuts},
      {"N16", &TMainForm::N16},
      {"Menu_SelectAllFiles", &TMainForm::Menu_SelectAllFiles},
      {"Menu_InvertFileSelection", &TMainForm::Menu_InvertFileSelection},
      {"N34", &TMainForm::N34},
      {"Menu_OpenAttachmentsWith", &TMainForm::Menu_OpenAttachmentsWith},
      {"Menu_OpenWithDefProgram", &TMainForm::Menu_OpenWithDefProgram},
      {"N44", &TMainForm::N44},
      {"Menu_OpenWithBrowser", &TMainForm::Menu_OpenWithBrowser},
      {"Menu_OpenWithEditor", &TMainForm::Menu_OpenWithEditor},
      {"Menu_ExportAttachments", &TMainForm::Menu_ExportAttachments},
      {"Menu_FilenameToTitle", &TMainForm::Menu_FilenameToTitle},
      {"N17", &TMainForm::N17},
      {"Menu_AttachmentComment", &TMainForm::Menu_AttachmentComment},
      {"N35", &TMainForm::N35},
      {"Menu_AttachmentProperties", &TMainForm::Menu_AttachmentProperties},
      {"Menu_ShowOutline", &TMainForm::Menu_ShowOutline},
      {"Menu_ShowItemLink", &TMainForm::Menu_ShowItemLink},
      {"Menu_ShowAttachments", &TMainForm::Menu_ShowAttachments},
      {"Menu_ShowFoundList", &TMainForm::Menu_ShowFoundList},
      {"N43", &TMainForm::N43},
      {"Menu_ShowRTFEditor", &TMainForm::Menu_ShowRTFEditor},
      {"Menu_ShowWebBrowser", &TMainForm::Menu_ShowWebBrowser},
      {"N22", &TMainForm::N22},
      {"Menu_AdvancedUndoMode", &TMainForm::Menu_AdvancedUndoMode},
      {"N31", &TMainForm::N31},
      {"Menu_EmptyRecycleBin", &TMainForm::Menu_EmptyRecycleBin},
      {"Menu_OptimizeForSize", &TMainForm::Menu_OptimizeForSize},
      {"N40", &TMainForm::N40},
      {"Menu_ClipboardMonitor", &TMainForm::Menu_ClipboardMonitor},
      {"N18", &TMainForm::N18},
      {"Menu_SetWinPwd", &TMainForm::Menu_SetWinPwd},
      {"N21", &TMainForm::N21},
      {"Menu_Options", &TMainForm::Menu_Options},
      {"Menu_SaveConfigFile", &TMainForm::Menu_SaveConfigFile},
      {"Menu_ReloadConfigFile", &TMainForm::Menu_ReloadConfigFile},
      {"Menu_BrowseUsersGuide", &TMainForm::Menu_BrowseUsersGuide},
      {"Menu_LoadExample", &TMainForm::Menu_LoadExample},
      {"N3", &TMainForm::N3},
      {"Menu_EmailToSupport", &TMainForm::Menu_EmailToSupport},
      {"Menu_ProgramFeedback", &TMainForm::Menu_ProgramFeedback},
      {"Menu_RecommentToFriends", &TMainForm::Menu_RecommentToFriends},
      {"N29", &TMainForm::N29},
      {"Menu_JoinMailingList", &TMainForm::Menu_JoinMailingList},
      {"Menu_VisitOurWebsite", &TMainForm::Menu_VisitOurWebsite},
      {"Menu_CheckForNewVer", &TMainForm::Menu_CheckForNewVer},
      {"N19", &TMainForm::N19},
      {"Menu_About", &TMainForm::Menu_About},
      {"Menu_OpenURLInplace", &TMainForm::Menu_OpenURLInplace},
      {"Menu_OpenURLNewWin", &TMainForm::Menu_OpenURLNewWin},
      {"Menu_CopyURL", &TMainForm::Menu_CopyURL},
      {"N24", &TMainForm::N24},
      {"Menu_CancelURL", &TMainForm::Menu_CancelURL},
      {"Menu_MoveSiblingAbove", &TMainForm::Menu_MoveSiblingAbove},
      {"Menu_MoveSiblingBelow", &TMainForm::Menu_MoveSiblingBelow},
      {"N27", &TMainForm::N27},
      {"Menu_MoveChildFirst", &TMainForm::Menu_MoveChildFirst},
      {"Menu_MoveChildLast", &TMainForm::Menu_MoveChildLast},
      {"N26", &TMainForm::N26},
      {"Menu_CopySiblingAbove", &TMainForm::Menu_CopySiblingAbove},
      {"Menu_CopySiblingBelow", &TMainForm::Menu_CopySiblingBelow},
      {"N38", &TMainForm::N38},
      {"Menu_CopyChildFirst", &TMainForm::Menu_CopyChildFirst},
      {"Menu_CopyChildLast", &TMainForm::Menu_CopyChildLast},
      {"N28", &TMainForm::N28},
      {"Menu_CancelDrag1", &TMainForm::Menu_CancelDrag1},
      {"Menu_DropMoveAttachments", &TMainForm::Menu_DropMoveAttachments},
      {"Menu_DropCopyAttachments", &TMainForm::Menu_DropCopyAttachments},
      {"N8", &TMainForm::N8},
      {"Menu_CancelDrag2", &TMainForm::Menu_CancelDrag2},
      {"Menu_TrayIconShowHide", &TMainForm::Menu_TrayIconShowHide},
      {"Menu_TrayIconAbout", &TMainForm::Menu_TrayIconAbout},
      {"N10", &TMainForm::N10},
      {"Menu_TrayIconExit", &TMainForm::Menu_TrayIconExit},
      {"Menu_FoundListGo", &TMainForm::Menu_FoundListGo},
      {"N45", &TMainForm::N45},
      {"Menu_FoundListPrev", &TMainForm::Menu_FoundListPrev},
      {"Menu_FoundListNext", &TMainForm::Menu_FoundListNext},
      {"N46", &TMainForm::N46},
      {"Menu_FoundListClear", &TMainForm::Menu_FoundListClear},
      {"Menu_LinkGo", &TMainForm::Menu_LinkGo},
      {"N50", &TMainForm::N50},
      {"Menu_LinkSelectAll", &TMainForm::Menu_LinkSelectAll},
      {"N49", &TMainForm::N49},
      {"Menu_LinkBreak", &TMainForm::Menu_LinkBreak},
};
// clang-format on
}  // namespace

// Menu items are numbered from here in table order.
constexpr int kFirstMenuCommandId = 100;

// Works in three steps: make the popups and store them in their members, turn the rows into
// actions inside those popups, then copy the actions into the Menu_ and N members. The steps
// depend on each other in that order: rows need their popup, and the last step needs the finished
// action map.
void TMainForm::BuildMenus() {
  // The popup menus are children of the window, so their status tips reach
  // the hint line and they die with it.
  std::map<std::string, QMenu*> menus;
  for (const char* name : MainFormMenuNames()) {
    auto* m = new QMenu(this);
    m->setObjectName(name);
    menus[name] = m;
  }
  // The slots are matched to MainFormMenuNames by position, not by name. That list must keep this
  // order and hold no more than these 18 entries; a popup added there needs its slot at the same
  // place here.
  QMenu** slots[] = {&PopMenu_File,      &PopMenu_Outline,      &PopMenu_Editor,       &PopMenu_Attachments,
                     &PopMenu_Tools,     &PopMenu_Help,         &PopMenu_Reopen,       &PopMenu_FontColor,
                     &PopMenu_URL,       &PopMenu_DropTreeNode, &PopMenu_DropListItem, &PopMenu_SysTray,
                     &PopMenu_FoundList, &PopMenu_OleDrag,      &PopMenu_FolderLinks,  &PopMenu_Back,
                     &PopMenu_Forward,   &PopMenu_OleProp};
  int i = 0;
  // The same list is walked a second time, so i counts the names: the fourth, at i = 3, goes to
  // PopMenu_Attachments.
  for (const char* name : MainFormMenuNames()) *slots[i++] = menus[name];

  // Gathered in a pass of its own, because when a row comes up in the main loop its children have
  // not been read yet, and it must already be known whether to make a submenu or a plain item.
  std::set<std::string> parents;
  for (const TMenuItemRow& row : MainFormMenuRows())
    if (row.parent) parents.insert(row.parent);
  std::map<std::string, QMenu*> submenus;
  std::map<std::string, QAction*> actions;
  for (const TMenuItemRow& row : MainFormMenuRows()) {
    // A row without a parent goes straight into its popup. A row with one needs the submenu to
    // exist already, so in the table a parent must stand before its children: looking up a name
    // not yet stored yields a null pointer, and the code below calls through owner.
    QMenu* owner = row.parent ? submenus[row.parent] : menus[row.menu];
    QAction* a = nullptr;
    // The caption is compared by content through string_view; comparing the pointers would not
    // work. Separators go on through the common lines below, so they too get a name, a number and
    // a place in the map.
    if (std::string_view(row.caption) == "-") {
      a = owner->addSeparator();
    } else if (parents.count(row.name)) {
      auto* sub = new QMenu(owner);
      // The submenu and the action that opens it are two objects. The action takes the row's own
      // name further down, so the suffix keeps a search by object name from mixing them up.
      sub->setObjectName(QString(row.name) + ".Menu");
      sub->setTitle(QString::fromUtf8(row.caption));
      // addMenu returns the submenu's own action. Hiding or disabling that action therefore
      // affects the whole submenu.
      a = owner->addMenu(sub);
      submenus[row.name] = sub;
    } else if (std::string_view(row.name) == "Menu_Reopen") {
      // The reopen list is built into its own popup when it opens.
      PopMenu_Reopen->setTitle(QString::fromUtf8(row.caption));
      // PopMenu_Reopen was filled from the slots above, which is why that step has to come first.
      // The branch is reached because the names of parents were tested before it: if a row named
      // Menu_Reopen as its parent, an ordinary submenu would be made instead.
      a = owner->addMenu(PopMenu_Reopen);
    } else {
      QString text = QString::fromUtf8(row.caption);
      // QMenu shows what follows a tab in the shortcut column, so "&Save" with "Ctrl+S" becomes
      // one text with the key at the right. This is display only: no key sequence is set on the
      // action, so the action itself does not react to the key.
      if (row.shortcut) text += '\t' + QString::fromUtf8(row.shortcut);
      a = owner->addAction(text);
    }
    a->setObjectName(row.name);
    // The map does not hold this row yet, so its size is the number of rows before it: the first
    // gets 100, the second 101. Separators and hidden rows use up numbers too, so inserting a row
    // shifts those after it. The numbers stay distinct as long as the row names are, since a
    // repeated name would not enlarge the map.
    a->setProperty("commandId", kFirstMenuCommandId + int(actions.size()));
    // A hidden item still has its action, number and member, so it can be shown later with
    // setVisible and no rebuilding.
    if (row.hidden) a->setVisible(false);
    actions[row.name] = a;
  }
  // A name in kActionSlots without a row gives a null action here and leaves its member null, so
  // the two tables must be changed together. The other way round does no harm: a row with no slot
  // still works in its menu, it just has no member of the window.
  for (const ActionSlot& s : kActionSlots) this->*s.slot = actions[s.name];
}
