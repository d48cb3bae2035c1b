// The keyboard of the main window: every key press of a control of the
// window passes the window's key tables (key_tables.h) before the control
// sees it, and the main toolbar's Delete button acts on the active control.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

#include "common/auto_temp_state.h"
#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "forms/list_view.h"
#include "foundation/config_options.h"
#include "mainform/key_tables.h"
#include "mainform/main_form.h"
#include "platform/message_box.h"
#include "tools/item_links.h"

namespace {

// Null on either side gives false, so a pane that was not built or a missing focus widget needs no
// test by the caller. The control itself counts, as do the widgets nested in it within the same
// window.
bool IsWithin(const QWidget* control, const QWidget* widget) {
  return control && widget && (control == widget || control->isAncestorOf(widget));
}

}  // namespace

// Tries link mode first, then the window-wide row, then the row for the pane that holds the focus.
// True means the key is used up here; false leaves it to the control, even where a command marked
// kKeyGoesOn has run.
bool TMainForm::RouteKeyPress(QObject* receiver, QKeyEvent* event) {
  auto* widget = qobject_cast<QWidget*>(receiver);
  // Dialogs and popups are windows of their own, so their keys are not routed here.
  if (!widget || widget->window() != this) return false;
  // Unhandled keys travel up to the parents; each key is routed once, where
  // it was first delivered.
  QWidget* focus = focusWidget();
  const bool windowItself = widget == this && (!focus || focus == this);
  if (widget != focus && !windowItself) return false;

  // In link mode the keys choose the other end; any other key ends
  // item-link making, even behind the lock frame.
  if (FLinkMode && IsWorkAreaVisible() && LinkModeKey(event->key(), event->modifiers())) return true;
  // LinkModeKey did not take the key: link mode ends, and the same key still goes through the
  // tables below if the work area is visible.
  if (FLinkMode) EndLinkMode();
  if (!IsWorkAreaVisible()) return false;

  const int key = NormalizedKey(event->key(), event->modifiers(), event->nativeVirtualKey());
  const unsigned modifiers = KeyModifiersOf(event->modifiers());

  // A row whose conditions fail is passed over rather than ending the search, so the same key can
  // still find a row of the focused pane.
  if (const TKeyRow* row = FindKeyRow(TKeyScope::Window, key, modifiers)) {
    bool applies = true;
    if ((row->flags & kEditorFocusOnly) && !IsWithin(MyRichEdit1, widget)) applies = false;
    if ((row->flags & kLockedDocOnly) && !(Document() && IsDocLocked())) applies = false;
    if (applies) {
      RunKeyCommand(*row, widget);
      if (!(row->flags & kKeyGoesOn)) return true;
    }
  }

  TKeyScope scope = TKeyScope::WindowItself;
  bool editing = false;
  if (IsWithin(MyTreeView1, widget)) {
    scope = TKeyScope::Outline;
    // Focus inside the tree but not on it means a name is being edited; then only rows marked
    // kWhileEditing run, and the other outline keys stay with the name editor.
    editing = widget != MyTreeView1;
  } else if (IsWithin(MyRichEdit1, widget)) {
    scope = TKeyScope::Editor;
  } else if (IsWithin(ListView1, widget)) {
    scope = TKeyScope::Attachments;
    // The icon views are the list too; what else has the focus inside it is
    // the in-place name editor.
    editing = widget != ListView1 && widget != ListView1->ShownView();
  } else if (IsWithin(CBox_FontName, widget) || IsWithin(CBox_FontSize, widget)) {
    scope = TKeyScope::FontBoxes;
  } else if (!windowItself) {
    // Another control has the focus: it gets the window-wide rows and nothing more.
    return false;
  }

  bool handled = false;
  if (const TKeyRow* row = FindKeyRow(scope, key, modifiers); row && (!editing || (row->flags & kWhileEditing))) {
    RunKeyCommand(*row, widget);
    handled = !(row->flags & kKeyGoesOn);
  }
  // Shift is left out of the mask: A and Shift+A both lead to the explanation, Ctrl+A does not.
  // The key's result stays as the row above set it.
  if (scope == TKeyScope::Editor && key >= Qt::Key_A && key <= Qt::Key_Z && !(modifiers & (kCtrl | kAlt)))
    TellWhyEditorTakesNoText();
  return handled;
}

// Names beginning with Menu_ or Btn_ are looked up as object names of the window's children, so
// renaming such an object cuts off its key. Other names are compared with the TKeyAction texts; an
// unknown one runs nothing, though the row's flags still apply.
void TMainForm::RunKeyCommand(const TKeyRow& row, QObject* sender) {
  const std::string_view command = row.command;
  if (OnKeyCommand) OnKeyCommand(QString::fromLatin1(row.command));
  // The focus moves before the command runs, because a command such as Btn_MainDeleteClick picks
  // its target by focus.
  if ((row.flags & kFocusOutline) && IsOutlinePaneVisible()) MyTreeView1->setFocus();
  if (command.starts_with("Menu_")) {
    TriggerCommand(findChild<QAction*>(QString::fromLatin1(row.command)));
  } else if (command.starts_with("Btn_")) {
    TriggerCommand(findChild<QAbstractButton*>(QString::fromLatin1(row.command)));
  } else if (command == TKeyAction::kEscape) {
    FEscPressed = true;
  } else if (command == TKeyAction::kLockedCopy) {
    TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
    ShowAppMessageBox(ConfigOptions.GetLangText("Prompt.LockedNoCopy",
                                                "Information in locked documents can not be copied or exported."),
                      MB_OK | MB_ICONSTOP);
  } else if (command == TKeyAction::kFontColorMenu) {
    Btn_FontColorDropdown();
  } else if (command == TKeyAction::kFontNameList) {
    if (CBox_FontName && CBox_FontName->isEnabled()) CBox_FontName->showPopup();
  } else if (command == TKeyAction::kFontSizeList) {
    if (CBox_FontSize && CBox_FontSize->isEnabled()) CBox_FontSize->showPopup();
  } else if (command == TKeyAction::kEditorMenu) {
    if (PopMenu_Editor && MyRichEdit1) PopMenu_Editor->popup(MyRichEdit1->mapToGlobal(QPoint(0, 0)));
  } else if (command == TKeyAction::kOpenAttachments) {
    // Enter in the list does what a double click does.
    ListView1DblClick(sender);
  } else if (command == TKeyAction::kFocusEditor) {
    if (MyRichEdit1) MyRichEdit1->setFocus();
  }
  if (row.flags & kRefreshFormat) UpdateFormatToolbar();
}

// Silent when a document is open and an item is selected. The document is tested first, since
// without one there is no item to select.
void TMainForm::TellWhyEditorTakesNoText() {
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  if (!Document()) {
    ShowAppMessageBox(
        ConfigOptions.GetLangText("Prompt.OpenDocForText",
                                  "To put your text here, please first open an existing file or create a new file. "),
        MB_OK | MB_ICONINFORMATION);
  } else if (!GetSelectedNode()) {
    ShowAppMessageBox(ConfigOptions.GetLangText(
                          "Prompt.SelectItemForText",
                          "Please select an item in the left outline before you can input text here. If there is no "
                          "any item, you can click 'Outline/Add subitem' menu item to create one."),
                      MB_OK | MB_ICONINFORMATION);
  }
}

void TMainForm::Btn_FontColorDropdown() {
  // The key table can lead here while the button is disabled, so its state is tested before the
  // menu opens.
  if (!Btn_FontColor || !PopMenu_FontColor || !Btn_FontColor->isEnabled()) return;
  PopMenu_FontColor->popup(Btn_FontColor->mapToGlobal(QPoint(0, Btn_FontColor->height())));
}

void TMainForm::Btn_MainDeleteClick(QObject* sender) {
  if (!Document() || IsDocNotWritable()) return;
  // The in-place editors count as their lists.
  QWidget* active = focusWidget();
  // Each pane's own menu command does the deleting. With the focus elsewhere, or nowhere, no
  // branch matches and nothing is deleted.
  if (IsWithin(MyTreeView1, active)) {
    TriggerCommand(Menu_DeleteNode);
  } else if (IsWithin(MyRichEdit1, active)) {
    TriggerCommand(Menu_EditorClear);
  } else if (IsWithin(ListView1, active)) {
    TriggerCommand(Menu_DeleteAttachments);
  } else if (IsWithin(ListView3, active)) {
    TriggerCommand(Menu_LinkBreak);
  }
}
