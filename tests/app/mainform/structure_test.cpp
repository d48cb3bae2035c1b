// The window's structure: every component exists under its name, the menus
// hold their items in order, and every item and button with a handler is
// bound to it.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "forms/list_view.h"
#include "forms/main_form_menus.h"
#include "forms/panel.h"
#include "support/main_form_fixture.h"
#include "mainform/main_form_commands.h"
#include "platform/message_box.h"

namespace {

// Compares the main form as it stands after opening with lists of names, captions and handlers.
// Components are looked up by object name and type, while menu rows come from the form's own table
// and are matched with their actions and handlers. Toolbar buttons reveal their handler through a
// property, so nothing has to be clicked. The tests only read the window, and none depends on
// another having run first.
class MainFormStructureTest : public OpenWindowTest {};

// T is the pointer type, such as TPanel*, which findChild needs. A component with the right name
// but another class counts as missing too. The search goes through all levels below root, so it
// does not prove where a component sits.
template <typename T>
int CountMissing(QObject* root, std::initializer_list<const char*> names) {
  int missing = 0;
  for (const char* name : names) {
    if (!root->findChild<T>(name)) {
      // This failure does not end the test, so one run names every missing component. Callers can
      // therefore ignore the returned count.
      ADD_FAILURE() << "missing " << name;
      ++missing;
    }
  }
  return missing;
}

TEST_F(MainFormStructureTest, EveryComponentExistsUnderItsName) {
  // The bars named CoolBar_ are in this list because they have to be found as panels as well.
  CountMissing<TPanel*>(form.get(),
                        {"Panel_PathBar",         "Panel_WorkArea",       "Panel1",           "Panel2",
                         "Panel_TrueWorkArea",    "Panel_LeftArea",       "Panel_RightArea",  "Panel_AboveTV",
                         "CoolBar_OutlineTools",  "Panel_OutlineTitle",   "Panel_LinkArea",   "CoolBar_LinkTools",
                         "Panel_LinkTitle",       "Panel_AttachmentArea", "Panel_AboveLV",    "CoolBar_Attachment",
                         "Panel_AttachmentTitle", "Panel_EditorArea",     "Panel_AboveRTF",   "CoolBar_EditorTools",
                         "Panel_EditorTools",     "Panel_WebBrowser",     "Panel_FoundList",  "Panel_FoundListTool",
                         "Panel_StatusBar",       "Panel_HintLine",       "Panel_Progress",   "Panel_TreeNodeTime",
                         "Panel_TreeNodeStat",    "Panel_ItemLinkStat",   "Panel_EditorStat", "Panel_AttachmentStat",
                         "Panel_ModifyFlag"});
  CountMissing<QToolButton*>(form.get(), {"ToolBtn_File",
                                          "ToolBtn_Outline",
                                          "ToolBtn_Text",
                                          "ToolBtn_Attachments",
                                          "ToolBtn_Tools",
                                          "ToolBtn_Help",
                                          "Btn_NewDoc",
                                          "Btn_OpenDoc",
                                          "Btn_SaveDoc",
                                          "Btn_Find",
                                          "Btn_FindNext",
                                          "Btn_FindPrev",
                                          "Btn_SaveSleep",
                                          "Btn_About",
                                          "Btn_CloseDoc",
                                          "Btn_MainDelete",
                                          "Btn_ShowWebBrowser",
                                          "Btn_ShowRTFEditor",
                                          "Btn_Print",
                                          "Btn_NavigateBack",
                                          "Btn_NavigateForward",
                                          "Btn_NewChild",
                                          "Btn_NewSibling",
                                          "Btn_MoveNodeUp",
                                          "Btn_MoveNodeDown",
                                          "Btn_MoveNodeLeft",
                                          "Btn_MoveNodeRight",
                                          "Btn_HideTree",
                                          "Btn_HideLink",
                                          "Btn_HideAttachments",
                                          "Btn_AddAttachments",
                                          "Btn_OpenAttachments",
                                          "Btn_ExportAttachments",
                                          "Btn_NewAttachment",
                                          "Btn_AddShortcuts",
                                          "Btn_FontColor",
                                          "Btn_FontBold",
                                          "Btn_FontItalic",
                                          "Btn_FontUnderline",
                                          "Btn_AlignLeft",
                                          "Btn_AlignCenter",
                                          "Btn_AlignRight",
                                          "Btn_EditorUndo",
                                          "Btn_EditorRedo",
                                          "Btn_EditorCut",
                                          "Btn_EditorCopy",
                                          "Btn_EditorPaste",
                                          "Btn_Bullet",
                                          "Btn_Arabic",
                                          "Btn_Indent",
                                          "Btn_Dedent",
                                          "Btn_LineSpace1",
                                          "Btn_LineSpace15",
                                          "Btn_LineSpace2",
                                          "Btn_SeekPrevFound",
                                          "Btn_SeekNextFound",
                                          "Btn_CloseFoundList",
                                          "Btn_GoUp",
                                          "Btn_GoDown"});
  CountMissing<TListView*>(form.get(), {"ListView1", "ListView2", "ListView3"});
  CountMissing<QSplitter*>(form.get(), {"Splitter1", "Splitter2", "Splitter3", "Splitter4"});
  CountMissing<QComboBox*>(form.get(), {"CBox_FontName", "CBox_FontSize"});
  CountMissing<QLabel*>(form.get(), {"Image_ItemLinkFlag", "Image_AttachmentFlag", "Image_DocState"});
  CountMissing<QTimer*>(form.get(), {"Timer1", "Timer_AutoSave", "Timer_Dragging"});
  // Toolbar separators are actions, not widgets, so they need their own lookup.
  CountMissing<QAction*>(form.get(), {"ToolbarSep971", "ToolbarSep978"});
  EXPECT_NE(form->findChild<TMyTreeView*>("MyTreeView1"), nullptr);
  EXPECT_NE(form->findChild<TMyRichEdit*>("MyRichEdit1"), nullptr);
  EXPECT_NE(form->findChild<QLineEdit*>("Edit_NodePath"), nullptr);
  EXPECT_NE(form->findChild<QProgressBar*>("ProgressBar1"), nullptr);
  // The names come from the form's own list, so a menu added there is checked without a change
  // here.
  for (const char* name : MainFormMenuNames()) EXPECT_NE(form->findChild<QMenu*>(name), nullptr) << name;

  // The listed columns of the attachment list and the found list.
  ASSERT_EQ(form->ListView1->ColumnCount(), 11);
  // Columns count from zero, so with 11 columns index 10 is the last one. The fatal check on the
  // count comes first, so the titles are read only if both indexes exist.
  EXPECT_EQ(form->ListView1->ColumnTitle(0), "Name");
  EXPECT_EQ(form->ListView1->ColumnTitle(10), "Link To");
  EXPECT_EQ(form->ListView2->ColumnCount(), 7);
  EXPECT_EQ(form->Timer1->interval(), 20);
  // The two trailing spaces belong to the caption, and the comparison is exact.
  EXPECT_EQ(form->Panel_ModifyFlag->Caption(), "Clean  ");
}

TEST_F(MainFormStructureTest, EveryMenuRowIsAnActionInItsMenuWithItsHandlerBound) {
  // Counts the rows that name a handler, whether or not their command is built.
  int bound = 0;
  for (const TMenuItemRow& row : MainFormMenuRows()) {
    QAction* action = form->findChild<QAction*>(row.name);
    // This check has to be fatal, since the next line uses the pointer.
    ASSERT_NE(action, nullptr) << row.name;
    // An action's visibility is its own flag, so it can be read while the menu is closed.
    EXPECT_EQ(action->isVisible(), !row.hidden) << row.name;
    // A row may come without a handler; then only its action and visibility are checked.
    if (row.handler) {
      // Bound by name when its command is built; absent while it is not.
      EXPECT_EQ(TMainForm::HandlerOf(row.handler) != nullptr, IsCommandBuilt(row.handler)) << row.handler;
      ++bound;
    }
  }
  // Guards against an empty or shortened table, with which the loop above would pass while
  // checking little or nothing.
  EXPECT_GT(bound, 100);
  // The File menu in order, with the key labels beside the captions.
  QStringList file;
  // Separators become "-", so their places are compared along with the items. Hidden actions would
  // be listed too, since actions() does not filter by visibility.
  for (QAction* a : form->PopMenu_File->actions()) file << (a->isSeparator() ? "-" : a->text());
  // The part after the tab is the key label. A single & marks the access key of an item, while &&
  // shows as one ampersand: "Save && &Minimize" reads "Save & Minimize" with M as its key.
  EXPECT_EQ(file, (QStringList{"&New ...\tCtrl+N",
                               "&Open ...\tCtrl+O",
                               "&Reopen",
                               "-",
                               "&Close\tCtrl+Q",
                               "-",
                               "&Save\tCtrl+S",
                               "S&ave a copy ...",
                               "Save && &Minimize\tCtrl+M",
                               "-",
                               "&Lock ...",
                               "&Unlock ...",
                               "Document pass&word ...",
                               "-",
                               "Print ...\tCtrl+P",
                               "Printer setup ...",
                               "-",
                               "Compression ...",
                               "Properties ...",
                               "-",
                               "E&xit"}));
  // The item opens the very menu object that PopMenu_Reopen points to, so whatever fills that menu
  // also shows under File.
  EXPECT_EQ(form->Menu_Reopen->menu(), form->PopMenu_Reopen);
  // An action's parent here is the menu that holds it, so comparing parents proves that the item
  // sits in the submenu.
  EXPECT_EQ(form->Menu_MoveNodeUp->parent(), form->Menu_MoveNode->menu());
  EXPECT_EQ(form->Menu_ImportFromBranch->parent(), form->Menu_OutlineImport->menu());
}

TEST_F(MainFormStructureTest, ButtonsReachTheHandlersTheyShare) {
  // Pairs a button with the handler it should name. Several are menu handlers: Btn_NewSibling, for
  // example, has to run Menu_SiblingBelowClick.
  struct Case {
    QToolButton* button;
    const char* handler;
  } cases[] = {{form->Btn_NewSibling, "Menu_SiblingBelowClick"}, {form->Btn_NewChild, "Menu_NewSubClick"},
               {form->Btn_SaveSleep, "Menu_SaveMinimizeClick"},  {form->Btn_MoveNodeLeft, "Menu_MoveNodeClick"},
               {form->Btn_AlignCenter, "Btn_AlignmentClick"},    {form->Btn_SeekNextFound, "Menu_SeekNextFoundClick"}};
  // A button without the property gives an empty string and fails here. Only the name is compared;
  // the handler itself is not run.
  for (const Case& c : cases) EXPECT_EQ(c.button->property("handler").toString(), c.handler);
  // A menu item and its toolbar button never share an action.
  EXPECT_TRUE(form->Btn_SaveDoc->actions().isEmpty());
}

TEST_F(MainFormStructureTest, MenuBarEntriesFollowTheButtons) {
  EXPECT_EQ(form->BtnMenus().Count(), 6);
  // Entries count from zero, so index 4 is the fifth of the six.
  EXPECT_EQ(form->BtnMenus().IndexOf(form->ToolBtn_Tools), 4);
  EXPECT_EQ(form->BtnMenus().Item(2).menu, form->PopMenu_Editor);
  // A button that opens no menu from the bar is reported as -1 rather than as an error.
  EXPECT_EQ(form->BtnMenus().IndexOf(form->Btn_NewDoc), -1);
  // With six entries the last index is 5, so 6 is the first one past the end. An index outside the
  // range gives an entry with null pointers, which means that the -1 from IndexOf can be passed on
  // to Item and tested afterwards.
  EXPECT_EQ(form->BtnMenus().Item(6).button, nullptr);
  EXPECT_EQ(form->BtnMenus().Item(-1).menu, nullptr);
}

}  // namespace
