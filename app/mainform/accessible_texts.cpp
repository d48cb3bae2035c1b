/*
 * Gives the main window's widgets the texts that assistive technology reads, and chains the focus
 * order of the panes. ApplyAccessibleTexts first takes names for buttons and combo boxes from
 * their hints through SetAccessibleHint, then names the widgets of a fixed table with translated
 * texts. Its last pass copies from the combo boxes into their inner edit fields, so it has to run
 * after the passes that name the boxes. SetPaneTabOrder shares no state with the rest.
 */
#include "mainform/accessible_texts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QString>
#include <string>

#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "forms/list_view.h"
#include "foundation/config_options.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"

namespace {

// The controls that have no hint of their own, with their English texts.
struct TAccessibleText {
  // Used twice: as the object name that findChild looks up and as the middle of the language key.
  // Renaming a widget therefore means changing this text and the keys in the language texts
  // together.
  const char* component;
  const char* name;
  const char* description;
};

// clang-format off
const TAccessibleText kAccessibleTexts[] = {
    {"ToolBar_MainMenu", "Menu bar", "The menus of the program"},
    {"Dock97_MainToolbar", "Toolbar", "The main toolbar"},
    {"TB97_MainToolbar", "Main toolbar", "Commands for the document"},
    {"CoolBar_MainTools.Band0", "Menu bar band", "The band that holds the menu bar"},
    {"CoolBar_MainTools.Band1", "Toolbar band", "The band that holds the main toolbar"},
    {"CoolBar_MainTools.Band2", "Path bar band", "The band that holds the path bar"},
    {"Edit_NodePath", "Item path", "The path of the selected item in the document"},
    {"MyTreeView1", "Outline", "The items of the document"},
    {"MyRichEdit1", "Note", "The note of the selected item"},
    {"ListView1", "Attachments", "The files and shortcuts attached to the selected item"},
    {"ListView3", "Item links", "The items linked with the selected item"},
    {"ListView2", "Found list", "The items that the last search found"},
    {"ProgressBar1", "Progress", "How far the running operation has come"},
    {"Panel_StatusBar", "Status bar", "The state of the document and of the selected item"},
    {"Panel_HintLine", "Hint line", "What the control under the mouse does, and what the program is doing"},
    {"Panel_Progress", "Progress line", "The running operation and how far it has come"},
    {"Panel_TreeNodeTime", "Item time", "The time of the selected item"},
    {"Panel_TreeNodeStat", "Sub-items", "How many sub-items the selected item has"},
    {"Panel_ItemLinkStat", "Links", "How many links the selected item has"},
    {"Panel_EditorStat", "Cursor position", "The line and column of the cursor in the note"},
    {"Panel_AttachmentStat", "Attachment count", "How many files are attached to the selected item"},
    {"Panel_ModifyFlag", "Document state", "Whether the document is clean, modified, read-only or locked"},
};
// clang-format on

QString Lang(const std::string& key, const char* english) {
  return ConfigOptions.GetLangQText(key.c_str(), QString::fromUtf8(english));
}

}  // namespace

// Example: "Bold (Ctrl+B)|Makes the text bold" gives the name "Bold" and the description "Makes
// the text bold". A null control is ignored.
void SetAccessibleHint(QWidget* control, const QString& hint) {
  if (!control) return;
  // Anchored to the end and closed to nested parentheses, so only the last group goes: "Size (pt)
  // (Ctrl+P)" becomes "Size (pt)".
  static const QRegularExpression keyLabel(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  const qsizetype bar = hint.indexOf('|');
  // Without a bar both halves are the whole hint, so the description of "Bold (Ctrl+B)" keeps the
  // key label that the name loses.
  const QString shortHint = bar < 0 ? hint : hint.left(bar);
  const QString longHint = bar < 0 ? hint : hint.mid(bar + 1);
  QString name = shortHint;
  name.remove(keyLabel);
  name = name.trimmed();
  const auto* button = qobject_cast<QAbstractButton*>(control);
  // A button with a caption is called by it.
  const bool showsItsText = button && !button->text().isEmpty();
  // A hint that is nothing but a key label leaves an empty name here; the control then keeps the
  // name it had.
  if (!showsItsText && !name.isEmpty()) control->setAccessibleName(name);
  // A hint such as "Bold|" has no long part, so the name serves as the description too.
  const QString description = longHint.trimmed().isEmpty() ? name : longHint.trimmed();
  if (!description.isEmpty()) control->setAccessibleDescription(description);
}

void ApplyAccessibleTexts(TMainForm& form) {
  for (QWidget* control : form.findChildren<QWidget*>()) {
    if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QComboBox*>(control)) continue;
    if (const QString hint = ControlHint(control); !hint.isEmpty()) SetAccessibleHint(control, hint);
  }
  for (const TAccessibleText& t : kAccessibleTexts) {
    // A table entry whose widget is not found in the form is skipped without a message.
    auto* control = form.findChild<QWidget*>(QString::fromLatin1(t.component));
    if (!control) continue;
    const std::string key = std::string("MainForm.") + t.component;
    control->setAccessibleName(Lang(key + ".Caption", t.name));
    control->setAccessibleDescription(Lang(key + ".Hint", t.description));
    // A list's icon view stands for the list.
    if (auto* list = qobject_cast<TListView*>(control)) list->ShareAccessibleTexts();
  }
  // The edit field of an editable box is the box to the user.
  for (QComboBox* box : form.findChildren<QComboBox*>()) {
    // Null for a box that is not editable, which has no inner field to name.
    if (QLineEdit* edit = box->lineEdit()) {
      edit->setAccessibleName(box->accessibleName());
      edit->setAccessibleDescription(box->accessibleDescription());
    }
  }
}

void SetPaneTabOrder(TMainForm& form) {
  QWidget* const order[] = {form.Edit_NodePath, form.MyTreeView1, form.MyRichEdit1,   form.ListView1,
                            form.ListView3,     form.ListView2,   form.CBox_FontName, form.CBox_FontSize};
  // Each call places the second widget right after the first, so the pairs must run from front to
  // back. Eight panes make seven calls.
  for (size_t i = 0; i + 1 < std::size(order); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
}
