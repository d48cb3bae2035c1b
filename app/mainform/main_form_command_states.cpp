// The enabled and checked states of every command, from the rule table of
// command_state.cpp, and the menus that set their items when they open (the
// reopen menu among them).
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

#include "content/attachment_texts.h"
#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "forms/list_view.h"
#include "forms/panel.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "mainform/locked_commands.h"
#include "mainform/main_form_state.h"

namespace {

// The level of an item: 0 at the top of the outline.
int NodeLevel(const TTreeNode* item) {
  int level = 0;
  // Counts ancestors up to the null parent that top-level items have, so a child gives 1 and a
  // grandchild 2, the least depth at which CommandSnapshot sets level2.
  for (const TTreeNode* p = item->parent(); p; p = p->parent()) ++level;
  return level;
}

// Top-level items have no parent item, so their position comes from the tree itself. The first
// item, and one that belongs to no tree, gives null.
TTreeNode* PrevSibling(TTreeNode* item) {
  QTreeWidgetItem* parent = item->parent();
  if (parent) {
    const int i = parent->indexOfChild(item);
    return i > 0 ? parent->child(i - 1) : nullptr;
  }
  QTreeWidget* tree = item->treeWidget();
  const int i = tree ? tree->indexOfTopLevelItem(item) : -1;
  return i > 0 ? tree->topLevelItem(i - 1) : nullptr;
}

TTreeNode* NextSibling(TTreeNode* item) {
  QTreeWidgetItem* parent = item->parent();
  if (parent) {
    const int i = parent->indexOfChild(item);
    // The check for i >= 0 matters: with an index of -1, i + 1 is 0, which would pass the count
    // test and return the first child as the next sibling.
    return i >= 0 && i + 1 < parent->childCount() ? parent->child(i + 1) : nullptr;
  }
  QTreeWidget* tree = item->treeWidget();
  const int i = tree ? tree->indexOfTopLevelItem(item) : -1;
  return i >= 0 && i + 1 < tree->topLevelItemCount() ? tree->topLevelItem(i + 1) : nullptr;
}

// Sets a property of a control only when it changes, so the idle pass does
// not keep waking the loop.
void SetControlState(QObject* control, TCommandProperty property, bool value) {
  // QAction is not a QWidget, so menu commands and buttons need separate branches. An object that
  // is neither is left alone.
  if (auto* action = qobject_cast<QAction*>(control)) {
    if (property == TCommandProperty::Enabled) {
      if (action->isEnabled() != value) action->setEnabled(value);
    } else {
      // Qt ignores setChecked on an action that is not checkable, so this has to come first.
      if (!action->isCheckable()) action->setCheckable(true);
      if (action->isChecked() != value) action->setChecked(value);
    }
  } else if (auto* widget = qobject_cast<QWidget*>(control)) {
    if (property == TCommandProperty::Enabled) {
      if (widget->isEnabled() != value) widget->setEnabled(value);
    } else if (auto* button = qobject_cast<QToolButton*>(widget)) {
      // Only tool buttons take the Checked property here; for another kind of widget such a rule
      // has no effect.
      if (!button->isCheckable()) button->setCheckable(true);
      if (button->isChecked() != value) button->setChecked(value);
    }
  }
}

// The atoms each pass needs beyond the common ones cost library calls, so
// they are computed only for their own menu.
bool NeedsRemovedNode(TCommandPass pass) { return pass == TCommandPass::Outline; }
bool NeedsRemovedAttachment(TCommandPass pass) { return pass == TCommandPass::Attachments; }

}  // namespace

// ---------------------------------------------------------------------------
// Command states

void MarkUnbuiltControls(QObject* window) {
  if (!window) return;
  const QString hint = ConfigOptions.GetLangQText("MainForm.NotAvailable.Hint", QString::fromLatin1(kNotAvailableHint));
  for (std::string_view name : UnbuiltControlNames()) {
    // A string_view need not end in a null character, so the length is passed along with the
    // pointer. A name that matches no control is skipped.
    QObject* control = window->findChild<QObject*>(QString::fromLatin1(name.data(), qsizetype(name.size())));
    if (!control) continue;
    SetControlState(control, TCommandProperty::Enabled, false);
    if (ControlHint(control) != hint) SetControlHint(control, hint);
  }
}

// Reads the window's present state into the atoms that the table's rules are tested against. Atoms
// about the selected item, the editor or the attachment list are set only when that object exists,
// and the two removed atoms only for their own pass; otherwise they keep what a new snapshot
// holds.
TCommandSnapshot TMainForm::CommandSnapshot(TCommandPass pass) {
  using A = TCommandAtom;
  TCommandSnapshot s;
  const bool doc = Document() != nullptr;
  const bool writable = !IsDocNotWritable();
  TTreeNode* item = GetSelectedNode();
  s.Set(A::D, doc)
      .Set(A::W, writable)
      .Set(A::K, !IsDocLocked())
      .Set(A::S, item != nullptr)
      .Set(A::V, IsWorkAreaVisible())
      .Set(A::N, MyTreeView1 && MyTreeView1->topLevelItemCount() > 0)
      .Set(A::F, !ConfigOptions.FindOptions.FindText.IsEmpty())
      .Set(A::A, IsAttachmentPaneVisible())
      .Set(A::readOnly, IsDocReadOnly())
      .Set(A::locked, IsDocLocked())
      .Set(A::viewOnly, IsDocViewOnly())
      .Set(A::backHist, history_.CanGoBack())
      .Set(A::fwdHist, history_.CanGoForward())
      .Set(A::canMainDelete, CanMainDelete())
      .Set(A::outlineShown, IsOutlinePaneVisible())
      .Set(A::linkShown, IsLinkPaneVisible())
      .Set(A::foundShown, IsFoundListVisible())
      .Set(A::displayRemoved, ConfigOptions.DataSafe.DisplayRemoved)
      .Set(A::clipMonOn, FClipboardMonitorOn);
  if (item) {
    s.Set(A::prev, PrevSibling(item) != nullptr)
        .Set(A::next, NextSibling(item) != nullptr)
        .Set(A::parent, item->parent() != nullptr)
        .Set(A::level2, NodeLevel(item) >= 2)
        .Set(A::kids, NodeHasChildren(item));
  }
  if (MyRichEdit1) {
    s.Set(A::sel, MyRichEdit1->GetSelLength() > 0)
        .Set(A::text, MyRichEdit1->GetSelectionType().Contains(stText))
        .Set(A::RO, !writable || MyRichEdit1->ReadOnly())
        .Set(A::objects, MyRichEdit1->AllowObjects())
        .Set(A::canUndo, MyRichEdit1->GetCanUndo())
        .Set(A::canRedo, MyRichEdit1->GetCanRedo())
        .Set(A::canPaste, MyRichEdit1->GetCanPaste());
  } else {
    // Without an editor the text counts as read-only, whether or not the document is writable.
    s.Set(A::RO, true);
  }
  // isHidden is true only after an explicit hide, unlike !isVisible, which is also true while a
  // parent is not shown. E therefore does not depend on whether the main window itself is on
  // screen.
  s.Set(A::E, !Panel_WebBrowser || Panel_WebBrowser->isHidden());
  if (ListView1) {
    s.Set(A::attSel, !ListView1->selectedItems().isEmpty()).Set(A::attAny, ListView1->RowCount() > 0);
    const int style = AttachmentViewStyle();
    // The style is one number, so at most one of the four atoms is true and the view commands can
    // behave like a radio group.
    s.Set(A::view0, style == 0).Set(A::view1, style == 1).Set(A::view2, style == 2).Set(A::view3, style == 3);
  }
  if (NeedsRemovedNode(pass)) {
    // An item whose folder cannot be found counts as removed.
    bool removed = true;
    if (doc && item) {
      if (TFolderEntry* folder = FDvk->dvk_get_folder(Document(), GetNodePath(item).c_str(), false))
        removed = FDvk->dvk_entry_getattr(reinterpret_cast<_TEntryBase*>(folder)) & DVK_ATTR_REMOVED;
    }
    s.Set(A::removedNode, removed);
  }
  if (NeedsRemovedAttachment(pass)) {
    // With several rows selected it stays true, so Undelete is offered.
    bool removed = true;
    const QList<QTreeWidgetItem*> rows = ListView1 ? ListView1->selectedItems() : QList<QTreeWidgetItem*>();
    QTreeWidgetItem* current = ListView1 ? ListView1->currentItem() : nullptr;
    // No selection, no current row or a file that is not found also leaves removed at true; only a
    // single row whose file is found reads the real attribute.
    if (doc && item && rows.size() == 1 && current) {
      // The two parts are joined with nothing between them, so the separator must already be in
      // one of them.
      const std::string path = GetNodePath(item) + AttachmentRowName(current);
      if (TFileEntry* file = FDvk->dvk_get_file(Document(), path.c_str(), false))
        removed = FDvk->dvk_entry_getattr(reinterpret_cast<_TEntryBase*>(file)) & DVK_ATTR_REMOVED;
    }
    s.Set(A::removedAtt, removed);
  }
  return s;
}

// Evaluates all rules of one pass against a single snapshot, so the controls of a menu agree with
// each other. Where several rules for the same property of a control apply, the last in table
// order decides.
void TMainForm::ApplyCommandRules(TCommandPass pass) {
  const TCommandTable& table = TCommandTable::Instance();
  const TCommandSnapshot state = CommandSnapshot(pass);
  const auto& rules = table.Rules();
  for (size_t i = 0; i < rules.size(); ++i) {
    const TCompiledCommandRule& rule = rules[i];
    // Rule i belongs to commandControls_[i], so both lists must keep the same order. Before
    // BindCommandState has filled the list, the size check makes the whole pass do nothing.
    if (rule.row->pass != pass || i >= commandControls_.size() || !commandControls_[i]) continue;
    // A rule that does not apply leaves the property as it was rather than clearing it.
    if (!TCommandTable::Applies(rule, state)) continue;
    SetControlState(commandControls_[i], rule.row->property, LockedResult(rule, state, commandControls_[i]));
  }
}

// The lock can only take a command away: a false result stays false, and Checked results pass
// through unchanged. With the window locked, a rule giving true for Enabled still ends as false if
// the control's handler is not among those that run while locked.
bool TMainForm::LockedResult(const TCompiledCommandRule& rule, const TCommandSnapshot& state, const QObject* control) {
  const bool value = TCommandTable::Result(rule, state);
  if (!value || !FWindowLocked || rule.row->property != TCommandProperty::Enabled) return value;
  // A locked window offers only the commands that run while it is locked.
  return RunsWhileWindowLocked(control->property("handler").toString().toStdString());
}

void TMainForm::ShowWindowLockOnCommands() {
  // The commands the table enables follow the lock at their next pass; the
  // ones it leaves always on (open, new, options ...) follow it here.
  const TCommandTable& table = TCommandTable::Instance();
  auto follow = [&](QObject* control, auto enable) {
    const QString handler = control->property("handler").toString();
    if (handler.isEmpty() || !table.RulesOf(control->objectName().toStdString()).empty()) return;
    // Once the lock ends, each control that passed the test above is enabled, whatever its state
    // was before the lock.
    enable(!FWindowLocked || RunsWhileWindowLocked(handler.toStdString()));
  };
  // QAction and QAbstractButton share no base class with setEnabled, so each loop hands over its
  // own setter.
  for (QAction* action : findChildren<QAction*>()) follow(action, [action](bool on) { action->setEnabled(on); });
  for (QAbstractButton* button : findChildren<QAbstractButton*>())
    follow(button, [button](bool on) { button->setEnabled(on); });
  if (Menu_Reopen) Menu_Reopen->setEnabled(!FWindowLocked);
}

// Brings the control's own rules up to date before running it, because its state may date from the
// last time its menu opened. CaptureClipboard relies on this for the paste command. True means the
// command was set off, not that it succeeded.
bool TMainForm::TriggerCommand(QObject* control) {
  auto* item = qobject_cast<QAction*>(control);
  auto* button = qobject_cast<QAbstractButton*>(control);
  if (!item && !button) return false;
  const TCommandTable& table = TCommandTable::Instance();
  const auto rules = table.RulesOf(control->objectName().toStdString());
  if (!rules.empty()) {
    // One snapshot serves all rules of the control and is built for the pass of the first. The
    // removed atoms are computed only if that pass is Outline or Attachments.
    const TCommandSnapshot state = CommandSnapshot(rules.front()->row->pass);
    for (const TCompiledCommandRule* rule : rules)
      if (TCommandTable::Applies(*rule, state))
        SetControlState(control, rule->row->property, LockedResult(*rule, state, control));
  }
  if (item) {
    if (!item->isEnabled()) return false;
    item->trigger();
  } else {
    if (!button->isEnabled()) return false;
    button->click();
  }
  return true;
}

void TMainForm::BindCommandState() {
  // A second run would connect every signal again, and each selection change would then be handled
  // twice.
  if (commandStateBound_) return;
  commandStateBound_ = true;
  // Controls are looked up once; a rule naming no control is a fault of the
  // table that the tests catch.
  const auto& rules = TCommandTable::Instance().Rules();
  // One slot per rule, in table order, as ApplyCommandRules expects. A name that is not found
  // leaves null, which that method skips.
  commandControls_.assign(rules.size(), nullptr);
  for (size_t i = 0; i < rules.size(); ++i)
    commandControls_[i] = findChild<QObject*>(QString::fromLatin1(rules[i].row->control));
  MarkUnbuiltControls(this);
  // The tags are the same numbers 0 to 3 that CommandSnapshot compares with AttachmentViewStyle
  // for view0 to view3.
  const std::pair<QAction*, int> styles[] = {
      {Menu_ByLargeIcons, 0}, {Menu_BySmallIcons, 1}, {Menu_ByList, 2}, {Menu_ByDetails, 3}};
  for (const auto& [action, tag] : styles)
    if (action) action->setData(tag);
  for (QAction* a : {Menu_ShowAttachments, Menu_ShowOutline, Menu_ShowFoundList, Menu_ShowItemLink, Menu_ShowRTFEditor,
                     Menu_ShowWebBrowser, Menu_AdvancedUndoMode, Menu_ClipboardMonitor, Menu_ByLargeIcons,
                     Menu_BySmallIcons, Menu_ByList, Menu_ByDetails})
    if (a) a->setCheckable(true);
  if (ListView1) {
    // itemSelectionChanged carries no item, so the current one is passed on; it can be null, for
    // example in an empty list.
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this,
            [this] { Guarded([&] { ListView1SelectItem(ListView1, ListView1->currentItem(), true); }); });
  }
  if (ListView2) {
    connect(ListView2, &QTreeWidget::itemSelectionChanged, this,
            [this] { Guarded([&] { ListView1SelectItem(ListView2, ListView2->currentItem(), true); }); });
  }
  if (MyTreeView1) {
    // Any change of the outline's items ends a running sub-item count.
    QAbstractItemModel* model = MyTreeView1->model();
    auto bump = [this] { subItemCounter_.OutlineChanged(); };
    // Removal, moves, resets and layout changes such as sorting are caught before they happen,
    // while the items a count may be walking still exist. Insertion destroys nothing, so the
    // signal after it is enough.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, bump);
    connect(model, &QAbstractItemModel::rowsInserted, this, bump);
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, bump);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, bump);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, bump);
  }
}

// ---------------------------------------------------------------------------
// Menus that set their items when they open

void TMainForm::PopMenu_FilePopup(QObject* sender) {
  ApplyCommandRules(TCommandPass::File);
  // The reopen list is refreshed along with the File menu, so its rows are ready before the
  // submenu is opened.
  CheckReopenList(PopMenu_Reopen);
}

void TMainForm::PopMenu_OutlinePopup(QObject* sender) { ApplyCommandRules(TCommandPass::Outline); }
void TMainForm::PopMenu_EditorPopup(QObject* sender) { ApplyCommandRules(TCommandPass::Editor); }
void TMainForm::PopMenu_AttachmentsPopup(QObject* sender) { ApplyCommandRules(TCommandPass::Attachments); }
void TMainForm::PopMenu_ToolsPopup(QObject* sender) { ApplyCommandRules(TCommandPass::Tools); }
void TMainForm::PopMenu_ReopenPopup(QObject* sender) { CheckReopenList(PopMenu_Reopen); }

void TMainForm::CheckReopenList(QMenu* parent) {
  if (!parent) return;
  // An empty list keeps its one row as it is, so that a pass changes nothing.
  const QList<QAction*> shown = parent->actions();
  if (ConfigOptions.GetReopenCount() == 0 && shown.size() == 1 && shown[0]->objectName() == "ReopenNone") return;
  TAutoHintLine hint("Checking reopen list ...", true, false);
  // Clearing deletes the actions the menu owns, and their connections go with them, so the item
  // pointers captured below do not outlive their rows.
  parent->clear();
  for (int i = 0; i < ConfigOptions.GetReopenCount(); ++i) {
    const TReopenEntry* entry = ConfigOptions.GetReopenEntry(i);
    if (!entry) continue;
    const QString name = QString::fromUtf8(entry->path.c_str()).trimmed();
    if (name.isEmpty()) continue;
    hint.SetHint("Checking: " + name);
    // The index is shown in hexadecimal as the access key: entry 10 becomes "&A. ". An ampersand
    // in the name is doubled, so "a&b" is displayed as written instead of underlining the b. Only
    // the prefix is put in upper case.
    QAction* item = parent->addAction(QString("&%1. ").arg(i, 0, 16).toUpper() + QString(name).replace('&', "&&"));
    item->setObjectName(QString("ReopenItem%1").arg(i));
    // A document that no longer exists keeps its row but is greyed out.
    item->setEnabled(QFileInfo::exists(name) && !FWindowLocked);
    // The index in the reopen list, not the row number: skipped entries leave gaps, so if entry 1
    // is blank, the second row holds 2.
    item->setData(i);
    SetControlHint(item, "Reopen: '" + name + "'" + (entry->readonly ? " [ReadOnly]" : ""));
    connect(item, &QAction::triggered, this, [this, item] {
      Guarded([&] {
        // Tested again at the click, since the window may have been locked or become busy after
        // the row was built.
        if (CommandRefusedByLock("ReopenItemClick")) return;
        CheckNotBusy();
        ReopenItemClick(item);
      });
    });
  }
  // Qt does not show a submenu again once it was opened empty: an empty list
  // keeps one disabled row, so that documents opened later appear.
  if (parent->isEmpty()) {
    QAction* none = parent->addAction(ConfigOptions.GetLangQText("MainForm.Menu_Reopen.None", "(none)"));
    // The early return at the top recognises the placeholder row by this name, so the two must
    // match.
    none->setObjectName("ReopenNone");
    none->setEnabled(false);
  }
}
