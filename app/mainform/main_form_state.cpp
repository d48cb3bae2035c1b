// The document's state and what follows from it: the refusal of editing
// commands, the enabled and checked states of every command (from the rule
// table of command_state.cpp), the document-state panel, the status panels
// of the selected item, the reopen menu, the panes, and the scope guards of
// long operations.
#include <QAbstractButton>
#include <QFontMetrics>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPixmap>
#include <QRegularExpression>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "common/auto_temp_state.h"
#include "common/my_exception.h"
#include "common/my_tools.h"
#include "content/attachment_texts.h"
#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "forms/digit_text_width.h"
#include "forms/glyphs.h"
#include "forms/list_view.h"
#include "forms/panel.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "mainform/locked_commands.h"
#include "mainform/main_form_state.h"
#include "mainform/version_text.h"

namespace {

[[noreturn]] void RaiseRefusal(const char* identifier, const char* key, const char* english) {
  const std::string message = ConfigOptions.GetLangText(key, english);
  throw EMyLocaleException(identifier, message.c_str(), "TMainForm::CheckReadOnly()", "", "");
}

// The level of an item: 0 at the top of the outline.
int NodeLevel(const TTreeNode* item) {
  int level = 0;
  for (const TTreeNode* p = item->parent(); p; p = p->parent()) ++level;
  return level;
}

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
    return i >= 0 && i + 1 < parent->childCount() ? parent->child(i + 1) : nullptr;
  }
  QTreeWidget* tree = item->treeWidget();
  const int i = tree ? tree->indexOfTopLevelItem(item) : -1;
  return i >= 0 && i + 1 < tree->topLevelItemCount() ? tree->topLevelItem(i + 1) : nullptr;
}

// Sets a property of a control only when it changes, so the idle pass does
// not keep waking the loop.
void SetControlState(QObject* control, TCommandProperty property, bool value) {
  if (auto* action = qobject_cast<QAction*>(control)) {
    if (property == TCommandProperty::Enabled) {
      if (action->isEnabled() != value) action->setEnabled(value);
    } else {
      if (!action->isCheckable()) action->setCheckable(true);
      if (action->isChecked() != value) action->setChecked(value);
    }
  } else if (auto* widget = qobject_cast<QWidget*>(control)) {
    if (property == TCommandProperty::Enabled) {
      if (widget->isEnabled() != value) widget->setEnabled(value);
    } else if (auto* button = qobject_cast<QToolButton*>(widget)) {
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
// Document state

bool TMainForm::IsDocReadOnly() const { return session_.IsReadOnly(); }

bool TMainForm::IsDocLocked() const { return session_.IsLocked(); }

bool TMainForm::IsDocViewOnly() const { return session_.IsViewOnly(); }

bool TMainForm::IsDocNotWritable() const { return session_.IsNotWritable(); }

bool TMainForm::IsDocModified() const {
  if (!Document()) return false;
  // The editor's text counts only while there is an item to store it in.
  const bool noteModified = MyRichEdit1 && MyRichEdit1->Modified() && GetSelectedNode();
  return FDvk->dvk_ismodified(Document()) || noteModified || FFolderLinks.IsModified();
}

void TMainForm::CheckReadOnly() {
  if (!Document()) return;
  if (IsDocReadOnly())
    RaiseRefusal(
        "TMainForm.CheckReadOnly", "Prompt.WriteReadOnlyFile",
        "The document is in READONLY mode.\n\nTo edit, please reopen the document without Readonly attribute.");
  if (IsDocLocked())
    RaiseRefusal("TMainForm.CheckLocked", "Prompt.WriteLockedFile",
                 "The document was Locked.\nTo edit, please Unlock the document first.");
  if (IsDocViewOnly())
    RaiseRefusal(
        "TMainForm.CheckViewOnly", "Prompt.WriteViewOnlyFile",
        "The document cannot be changed while the program works on it.\nPlease wait until the work has finished.");
}

// ---------------------------------------------------------------------------
// View tests

TTreeNode* TMainForm::GetSelectedNode() const { return MyTreeView1 ? MyTreeView1->currentItem() : nullptr; }

int TMainForm::GetNodeCount() const {
  if (!MyTreeView1) return 0;
  int count = 0;
  for (int i = 0; i < MyTreeView1->topLevelItemCount(); ++i) count += 1 + CountSubNodes(MyTreeView1->topLevelItem(i));
  return count;
}

bool TMainForm::NodeHasChildren(TTreeNode* item) const { return item && item->childCount() > 0; }

bool TMainForm::IsWorkAreaVisible() const { return Panel_TrueWorkArea && !Panel_TrueWorkArea->isHidden(); }
bool TMainForm::IsOutlinePaneVisible() const { return Panel_LeftArea && !Panel_LeftArea->isHidden(); }
bool TMainForm::IsAttachmentPaneVisible() const { return Panel_AttachmentArea && !Panel_AttachmentArea->isHidden(); }
bool TMainForm::IsLinkPaneVisible() const { return Panel_LinkArea && !Panel_LinkArea->isHidden(); }
bool TMainForm::IsFoundListVisible() const { return Panel_FoundList && !Panel_FoundList->isHidden(); }

int TMainForm::AttachmentViewStyle() const { return ListView1 ? ListView1->ViewStyle() : 3; }

bool TMainForm::CanMainDelete() const {
  if (!Document() || IsDocNotWritable()) return false;
  const QWidget* active = focusWidget();
  if (!active) return false;
  if (active == MyTreeView1 || active == ListView3) return true;
  // The attachment list, or its icon view.
  if (ListView1 && (active == ListView1 || ListView1->isAncestorOf(active))) return true;
  if (MyRichEdit1 && (active == MyRichEdit1 || MyRichEdit1->isAncestorOf(active))) return !MyRichEdit1->ReadOnly();
  return false;
}

// ---------------------------------------------------------------------------
// Command states

void MarkUnbuiltControls(QObject* window) {
  if (!window) return;
  const QString hint = ConfigOptions.GetLangQText("MainForm.NotAvailable.Hint", QString::fromLatin1(kNotAvailableHint));
  for (std::string_view name : UnbuiltControlNames()) {
    QObject* control = window->findChild<QObject*>(QString::fromLatin1(name.data(), qsizetype(name.size())));
    if (!control) continue;
    SetControlState(control, TCommandProperty::Enabled, false);
    if (ControlHint(control) != hint) SetControlHint(control, hint);
  }
}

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
    s.Set(A::RO, true);
  }
  s.Set(A::E, !Panel_WebBrowser || Panel_WebBrowser->isHidden());
  if (ListView1) {
    s.Set(A::attSel, !ListView1->selectedItems().isEmpty()).Set(A::attAny, ListView1->RowCount() > 0);
    const int style = AttachmentViewStyle();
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
    if (doc && item && rows.size() == 1 && current) {
      const std::string path = GetNodePath(item) + AttachmentRowName(current);
      if (TFileEntry* file = FDvk->dvk_get_file(Document(), path.c_str(), false))
        removed = FDvk->dvk_entry_getattr(reinterpret_cast<_TEntryBase*>(file)) & DVK_ATTR_REMOVED;
    }
    s.Set(A::removedAtt, removed);
  }
  return s;
}

void TMainForm::ApplyCommandRules(TCommandPass pass) {
  const TCommandTable& table = TCommandTable::Instance();
  const TCommandSnapshot state = CommandSnapshot(pass);
  const auto& rules = table.Rules();
  for (size_t i = 0; i < rules.size(); ++i) {
    const TCompiledCommandRule& rule = rules[i];
    if (rule.row->pass != pass || i >= commandControls_.size() || !commandControls_[i]) continue;
    if (!TCommandTable::Applies(rule, state)) continue;
    SetControlState(commandControls_[i], rule.row->property, LockedResult(rule, state, commandControls_[i]));
  }
}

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
    enable(!FWindowLocked || RunsWhileWindowLocked(handler.toStdString()));
  };
  for (QAction* action : findChildren<QAction*>()) follow(action, [action](bool on) { action->setEnabled(on); });
  for (QAbstractButton* button : findChildren<QAbstractButton*>())
    follow(button, [button](bool on) { button->setEnabled(on); });
  if (Menu_Reopen) Menu_Reopen->setEnabled(!FWindowLocked);
}

bool TMainForm::TriggerCommand(QObject* control) {
  auto* item = qobject_cast<QAction*>(control);
  auto* button = qobject_cast<QAbstractButton*>(control);
  if (!item && !button) return false;
  const TCommandTable& table = TCommandTable::Instance();
  const auto rules = table.RulesOf(control->objectName().toStdString());
  if (!rules.empty()) {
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
  if (commandStateBound_) return;
  commandStateBound_ = true;
  // Controls are looked up once; a rule naming no control is a fault of the
  // table that the tests catch.
  const auto& rules = TCommandTable::Instance().Rules();
  commandControls_.assign(rules.size(), nullptr);
  for (size_t i = 0; i < rules.size(); ++i)
    commandControls_[i] = findChild<QObject*>(QString::fromLatin1(rules[i].row->control));
  MarkUnbuiltControls(this);
  const std::pair<QAction*, int> styles[] = {
      {Menu_ByLargeIcons, 0}, {Menu_BySmallIcons, 1}, {Menu_ByList, 2}, {Menu_ByDetails, 3}};
  for (const auto& [action, tag] : styles)
    if (action) action->setData(tag);
  for (QAction* a : {Menu_ShowAttachments, Menu_ShowOutline, Menu_ShowFoundList, Menu_ShowItemLink, Menu_ShowRTFEditor,
                     Menu_ShowWebBrowser, Menu_AdvancedUndoMode, Menu_ClipboardMonitor, Menu_ByLargeIcons,
                     Menu_BySmallIcons, Menu_ByList, Menu_ByDetails})
    if (a) a->setCheckable(true);
  if (ListView1) {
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
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, bump);
    connect(model, &QAbstractItemModel::rowsInserted, this, bump);
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, bump);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, bump);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, bump);
  }
}

void TMainForm::UpdateUIState() {
  if (!commandStateBound_) BindCommandState();
  // 1.
  const bool notWritable = IsDocNotWritable();
  const bool docModified = IsDocModified();
  // 2.
  if (Panel_HintLine && Panel_HintLine->Caption().isEmpty())
    SetHintLine(QString::fromStdString(std::string(ConfigOptions.application.title.c_str()) + " " + VersionText()),
                false, false);
  // 3.
  const bool editorModified = MyRichEdit1 && MyRichEdit1->Modified();
  const bool modified = docModified || editorModified;
  // 4. Edits that cannot be saved do not count as pending.
  if (notWritable && !IsDocViewOnly() && editorModified) MyRichEdit1->SetModified(false);
  // 5.
  struct Row {
    const char* captionKey;
    const char* caption;
    const char* hintKey;
    const char* hint;
    int image;
  };
  static const Row kNone{nullptr, "", nullptr, "", 0};
  static const Row kLocked{"MainForm.Panel_ModifyFlag.Caption1", "Locked  ", "MainForm.Panel_ModifyFlag.Hint1",
                           "Locked|The file was locked", 2};
  static const Row kReadOnly{"MainForm.Panel_ModifyFlag.Caption2", "ReadOnly  ", "MainForm.Panel_ModifyFlag.Hint2",
                             "ReadOnly|The file is in READONLY mode", 0};
  static const Row kBusy{"MainForm.Panel_ModifyFlag.Caption3", "Working!  ", "MainForm.Panel_ModifyFlag.Hint3",
                         "Working|The program is working on the document; it can be changed when the work has finished",
                         0};
  static const Row kModified{"MainForm.Panel_ModifyFlag.Caption4", "Modified  ", "MainForm.Panel_ModifyFlag.Hint4",
                             "Dirty|The file was modified", 1};
  static const Row kClean{"MainForm.Panel_ModifyFlag.Caption5", "Clean  ", "MainForm.Panel_ModifyFlag.Hint5",
                          "Clean|The file was saved or unmodified", 3};
  const Row& row = !Document()         ? kNone
                   : IsDocLocked()     ? kLocked
                   : IsDocReadOnly()   ? kReadOnly
                   : session_.IsBusy() ? kBusy
                   : modified          ? kModified
                                       : kClean;
  if (Panel_ModifyFlag) {
    const QString caption = row.captionKey ? ConfigOptions.GetLangQText(row.captionKey, row.caption) : QString();
    const QString hint = row.hintKey ? ConfigOptions.GetLangQText(row.hintKey, row.hint) : QString();
    if (Panel_ModifyFlag->Caption() != caption) Panel_ModifyFlag->SetCaption(caption);
    if (ControlHint(Panel_ModifyFlag) != hint) SetControlHint(Panel_ModifyFlag, hint);
  }
  SetDocStateImage(row.image);
  // 6.
  ApplyCommandRules(TCommandPass::Toolbar);
  // 7.
  const int selected = ListView1 ? int(ListView1->selectedItems().size()) : 0;
  if (selected != FAttachSelCount) UpdateAttachmentTitle();
  FAttachSelCount = selected;
}

void TMainForm::SetDocStateImage(int state) {
  static const char* const kNames[] = {"readonly", "modified", "locked"};
  const QString name = state >= 0 && state <= 2 ? QString::fromLatin1(kNames[state]) : QString();
  // The name last shown stays with the image for the window's life: the
  // bitmap is loaded only when it changes.
  if (!Image_DocState) return;
  const QVariant last = Image_DocState->property("imageName");
  if (last.isValid() && last.toString() == name) return;
  Image_DocState->setProperty("imageName", name);
  Image_DocState->hide();
  const std::string file = MyTools::CombinePath(GetGlyphFolder(), (name + ".bmp").toStdString());
  if (!QFileInfo(QString::fromStdString(file)).isFile()) return;
  const QPixmap image = LoadGlyphBitmap(QString::fromStdString(file));
  if (image.isNull()) return;
  Image_DocState->setPixmap(image);
  Image_DocState->show();
}

// ---------------------------------------------------------------------------
// Menus that set their items when they open

void TMainForm::PopMenu_FilePopup(QObject* sender) {
  ApplyCommandRules(TCommandPass::File);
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
  parent->clear();
  for (int i = 0; i < ConfigOptions.GetReopenCount(); ++i) {
    const TReopenEntry* entry = ConfigOptions.GetReopenEntry(i);
    if (!entry) continue;
    const QString name = QString::fromUtf8(entry->path.c_str()).trimmed();
    if (name.isEmpty()) continue;
    hint.SetHint("Checking: " + name);
    QAction* item = parent->addAction(QString("&%1. ").arg(i, 0, 16).toUpper() + QString(name).replace('&', "&&"));
    item->setObjectName(QString("ReopenItem%1").arg(i));
    item->setEnabled(QFileInfo::exists(name) && !FWindowLocked);
    item->setData(i);
    SetControlHint(item, "Reopen: '" + name + "'" + (entry->readonly ? " [ReadOnly]" : ""));
    connect(item, &QAction::triggered, this, [this, item] {
      Guarded([&] {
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
    none->setObjectName("ReopenNone");
    none->setEnabled(false);
  }
}

// ---------------------------------------------------------------------------
// Status panels of the selected item

void TMainForm::UpdateNodeStat(TTreeNode* item) {
  // The count runs from the event loop, after the new selection is shown,
  // and counts below the item selected by then: a run of selections posts
  // one message.
  if (!subItemCounter_.Waiting()) PostMessage(this, WM_UPDATE_NODESTAT, 0, intptr_t(subItemCounter_.Request()));
  UpdateNodeTime(item);
}

void TMainForm::WMUpdateNodeStat(TMessage& message) {
  if (!subItemCounter_.Begin(uint64_t(message.LParam))) return;  // a newer request follows
  TTreeNode* item = GetSelectedNode();
  if (!item) {
    Panel_TreeNodeStat->SetCaption(QString());
    return;
  }
  if (item->childCount() == 0) {
    Panel_TreeNodeStat->SetCaption("No Sub");
    return;
  }
  subItemCounter_.Start(item);
  RunNodeStatSlice();
}

void TMainForm::RunNodeStatSlice() {
  if (!subItemCounter_.Running()) return;
  // The outline changed or the selection moved on: the count is worthless
  // and its items may be gone. A changed outline with the same selection
  // counts again.
  const bool sameTree = !subItemCounter_.Outdated();
  if (!sameTree || GetSelectedNode() != subItemCounter_.Target()) {
    subItemCounter_.Stop();
    if (!sameTree) UpdateNodeStat(GetSelectedNode());
    return;
  }
  // A slice counts a bounded number of items, then lets the loop run.
  constexpr int kSliceItems = 256;
  const bool done = subItemCounter_.Step(
      kSliceItems, [this](int counted) { Panel_TreeNodeStat->SetCaption(QString::number(counted)); });
  if (!done) {
    QTimer::singleShot(0, this, [this] { Guarded([&] { RunNodeStatSlice(); }); });
    return;
  }
  const int total = subItemCounter_.Counted();
  const int children = subItemCounter_.Children();
  Panel_TreeNodeStat->SetCaption(total == children ? QString::number(children)
                                                   : QString("%1 / %2").arg(children).arg(total));
}

void TMainForm::UpdateNodeTime(TTreeNode* item) {
  if (!Panel_TreeNodeTime) return;
  if (!item || !Document()) {
    Panel_TreeNodeTime->SetCaption(QString());
    return;
  }
  try {
    QString text;
    if (TFolderEntry* folder = FDvk->dvk_get_folder(Document(), GetNodePath(item).c_str(), false)) {
      const TEntryTime t = FDvk->dvk_entry_gettime(reinterpret_cast<_TEntryBase*>(folder), 0);
      const QDate date(t.year, t.month, t.day);
      const QTime time(t.hour, t.minute, t.second);
      // Every selection shows a time: the list's texts of times, made once
      // per day and second, serve here too.
      if (date.isValid() && time.isValid()) {
        text = AttachmentTimeText(t);
      } else {
        const QLocale locale = QLocale::system();
        QString timeFormat = locale.timeFormat(QLocale::LongFormat);
        // The long format may name the time zone; the stored time has none.
        timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+")));
        text = locale.toString(date, QLocale::ShortFormat) + " " + locale.toString(time, timeFormat.trimmed());
      }
    }
    Panel_TreeNodeTime->SetCaption(text);
    // A date wider than its panel (another locale) widens the panel.
    // The widest-digit width is measured once per shape; only a text that
    // might not fit is measured itself.
    const int room = Panel_TreeNodeTime->contentsRect().width();
    if (WidestDigitTextWidth(Panel_TreeNodeTime->font(), text) > room &&
        QFontMetrics(Panel_TreeNodeTime->font()).horizontalAdvance(text) > room)
      Panel_StatusBarResize(Panel_StatusBar);
  } catch (...) {
    Panel_TreeNodeTime->SetCaption("err!");
  }
}

void TMainForm::UpdateItemLinkStat(TTreeNode* item) {
  if (!Panel_ItemLinkStat) return;
  int count = 0;
  if (!item) {
    Panel_ItemLinkStat->SetCaption(QString());
  } else {
    if (IsLinkPaneVisible() && ListView3) {
      count = ListView3->RowCount();
    } else {
      TDynaDataArrayBase<int> links(nullptr, 32);
      count = FFolderLinks.FindLinks(GetNodePath(item), &links);
    }
    Panel_ItemLinkStat->SetCaption(count == 0 ? QString("No Link") : QString::number(count) + "  ");
  }
  if (Image_ItemLinkFlag) Image_ItemLinkFlag->setVisible(count >= 1);
  Panel_ItemLinkStat->SetAlignment(count >= 1 ? Qt::AlignRight : Qt::AlignHCenter);
}

int TMainForm::UpdateAttachmentTitle() {
  TTreeNode* item = GetSelectedNode();
  int count = 0;
  if (item && Document()) {
    TFindEntries found;
    count = std::max(0, EnumAttachmentFiles(GetNodePath(item), &found, ConfigOptions.DataSafe.DisplayRemoved));
  }
  // The selected rows are read once; most selections of an item select none.
  const QList<QTreeWidgetItem*> rows =
      IsAttachmentPaneVisible() && ListView1 ? ListView1->selectedItems() : QList<QTreeWidgetItem*>();
  const int selected = int(rows.size());
  QString title;
  QString stat;
  if (count > 0 && selected > 0) {
    int64_t size = 0, stored = 0;
    const std::string folder = GetNodePath(item);
    for (QTreeWidgetItem* row : rows) {
      const std::string path = folder + AttachmentRowName(row);
      if (TFileEntry* file = FDvk->dvk_get_file(Document(), path.c_str(), false)) {
        size += std::max<int32_t>(0, FDvk->dvk_file_getsize(file, false));
        stored += std::max<int32_t>(0, FDvk->dvk_file_getsize(file, true));
      }
    }
    stat = QString("%1 / %2").arg(selected).arg(count);
    title = QString("Selected = %1, Size = %2, Packed = %3 (bytes)").arg(selected).arg(size).arg(stored);
  } else if (count > 0) {
    const std::string format =
        ConfigOptions.GetLangFormat("MainForm.Panel_AttachmentTitle.Caption1", "%d attachment%s");
    title = QString::fromStdString(MyFormatText(format.c_str(), count, count > 1 ? "s" : "").c_str());
    stat = QString::number(count);
  } else {
    title = ConfigOptions.GetLangQText("MainForm.Panel_AttachmentTitle.Caption2", "Attachment");
  }
  if (count > 0) stat += "  ";
  title = "  " + title;
  if (Panel_AttachmentTitle) Panel_AttachmentTitle->SetCaption(title);
  if (Panel_AttachmentStat) Panel_AttachmentStat->SetCaption(stat);
  if (Image_AttachmentFlag) Image_AttachmentFlag->setVisible(count > 0);
  return count;
}

int64_t TMainForm::SumSelectedAttachmentSizes(bool stored) {
  TTreeNode* item = GetSelectedNode();
  if (!IsAttachmentPaneVisible() || !item || !Document() || !ListView1) return 0;
  const std::string folder = GetNodePath(item);
  int64_t sum = 0;
  for (QTreeWidgetItem* row : ListView1->selectedItems()) {
    const std::string path = folder + AttachmentRowName(row);
    if (TFileEntry* file = FDvk->dvk_get_file(Document(), path.c_str(), false))
      sum += std::max<int32_t>(0, FDvk->dvk_file_getsize(file, stored));
  }
  return sum;
}

void TMainForm::ListView1SelectItem(QObject* sender, QTreeWidgetItem* item, bool selected) { FAttachSelCount = -1; }

// ---------------------------------------------------------------------------
// Panes

namespace {
// Holds an extent for a pane until its splitter has a size of its own: the
// sizes of a splitter that was never laid out are only ratios.
class TPendingExtent : public QObject {
 public:
  TPendingExtent(QSplitter* splitter, QWidget* pane, int extent)
      : QObject(splitter), splitter_(splitter), pane_(pane), extent_(extent) {
    splitter->installEventFilter(this);
  }
  void SetExtent(int extent) { extent_ = extent; }
  QWidget* Pane() const { return pane_; }
  int Extent() const { return extent_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A splitter shown with the window has its size when its show event
    // comes; one that was visible already gets it with a resize.
    const bool sized = event->type() == QEvent::Show || (event->type() == QEvent::Resize && splitter_->isVisible());
    if (watched == splitter_ && sized && splitter_->width() > 0 && splitter_->height() > 0) {
      splitter_->removeEventFilter(this);
      SetPaneExtent(splitter_, pane_, extent_);
      deleteLater();
    }
    return false;
  }

 private:
  QSplitter* splitter_;
  QWidget* pane_;
  int extent_;
};

TPendingExtent* PendingExtentOf(QSplitter* splitter, QWidget* pane) {
  // No Q_OBJECT on the class, so qobject_cast (and findChildren) cannot tell
  // it from the splitter's other children: look at each with dynamic_cast.
  for (QObject* child : splitter->children())
    if (auto* p = dynamic_cast<TPendingExtent*>(child); p && p->Pane() == pane) return p;
  return nullptr;
}
}  // namespace

void SetPaneExtent(QSplitter* splitter, QWidget* pane, int extent) {
  const int index = splitter && pane ? splitter->indexOf(pane) : -1;
  if (index < 0) return;
  const bool laidOut = splitter->isVisible() && splitter->width() > 0 && splitter->height() > 0;
  TPendingExtent* pending = PendingExtentOf(splitter, pane);
  if (!laidOut) {
    if (pending)
      pending->SetExtent(extent);
    else
      new TPendingExtent(splitter, pane, extent);
    return;
  }
  if (pending) pending->SetExtent(extent);
  QList<int> sizes = splitter->sizes();
  const int total = splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height();
  int others = 0;
  for (int i = 0; i < sizes.size(); ++i)
    if (i != index && sizes[i] > 0) ++others;
  const int rest = std::max(0, total - extent - splitter->handleWidth() * others);
  for (int i = 0; i < sizes.size(); ++i)
    if (i != index && sizes[i] > 0) sizes[i] = others > 0 ? rest / others : 0;
  sizes[index] = extent;
  splitter->setSizes(sizes);
}

int PaneExtent(QSplitter* splitter, QWidget* pane) {
  if (!splitter || !pane) return 0;
  if (TPendingExtent* pending = PendingExtentOf(splitter, pane)) return pending->Extent();
  const int index = splitter->indexOf(pane);
  const QList<int> sizes = splitter->sizes();
  if (index >= 0 && index < sizes.size() && sizes[index] > 0) return sizes[index];
  return splitter->orientation() == Qt::Horizontal ? pane->width() : pane->height();
}

void TMainForm::ShowOutlinePane(bool show) {
  if (show) {
    const int width = ConfigOptions.TreeView.width < 4 ? 200 : ConfigOptions.TreeView.width;
    Panel_LeftArea->show();
    SetPaneExtent(Splitter1, Panel_LeftArea, width);
  } else {
    if (IsOutlinePaneVisible()) ConfigOptions.TreeView.width = PaneExtent(Splitter1, Panel_LeftArea);
    Panel_LeftArea->hide();
  }
  ConfigOptions.TreeView.visible = show;
}

void TMainForm::ShowAttachmentPane(bool show) {
  if (show) {
    const int height = ConfigOptions.ListView.height > 0 ? ConfigOptions.ListView.height : 90;
    Panel_AttachmentArea->show();
    SetPaneExtent(Splitter2, Panel_AttachmentArea, height);
    if (TTreeNode* item = GetSelectedNode(); item && Document()) LoadAttachmentList(GetNodePath(item));
    UpdateAttachmentTitle();
  } else {
    if (IsAttachmentPaneVisible()) ConfigOptions.ListView.height = PaneExtent(Splitter2, Panel_AttachmentArea);
    Panel_AttachmentArea->hide();
    EmptyAttachmentList();
  }
  ConfigOptions.ListView.visible = show;
}

void TMainForm::ShowItemLinkPane(bool show) {
  if (show) {
    const int height = ConfigOptions.FolderLink.height > 0 ? ConfigOptions.FolderLink.height : 120;
    Panel_LinkArea->show();
    SetPaneExtent(Splitter4, Panel_LinkArea, height);
  } else {
    if (IsLinkPaneVisible()) ConfigOptions.FolderLink.height = PaneExtent(Splitter4, Panel_LinkArea);
    Panel_LinkArea->hide();
  }
}

void TMainForm::Menu_ViewStyleClick(QObject* sender) {
  auto* action = qobject_cast<QAction*>(sender);
  if (!action) return;
  const int style = std::clamp(action->data().toInt(), 0, 3);
  ListView1->SetViewStyle(style);
  ConfigOptions.ListView.ViewStyle = style;
}

void TMainForm::Menu_ShowOutlineClick(QObject* sender) { ShowOutlinePane(!IsOutlinePaneVisible()); }

void TMainForm::Menu_ShowAttachmentsClick(QObject* sender) {
  TWaitCursor wait;
  ShowAttachmentPane(!IsAttachmentPaneVisible());
}

void TMainForm::Btn_HideTreeClick(QObject* sender) { ShowOutlinePane(false); }
void TMainForm::Btn_HideAttachmentsClick(QObject* sender) { ShowAttachmentPane(false); }

void TMainForm::Menu_ExitClick(QObject* sender) {
  CheckNotBusy();
  close();
}

// ---------------------------------------------------------------------------
// Scope guards and helpers

TWaitCursor::TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
TWaitCursor::~TWaitCursor() { QApplication::restoreOverrideCursor(); }

TAutoHintLine::TAutoHintLine(const QString& text, bool waitCursor, bool busy) : busy_(busy) {
  if (busy_ && MainForm) {
    previousBusy_ = MainForm->SetViewOnlyMode(true);
    // Every editing button is disabled before the work starts.
    try {
      MainForm->UpdateUIState();
    } catch (...) {
    }
  }
  if (waitCursor && !busy_) waitCursor_ = std::make_unique<TWaitCursor>();
  SetHint(text);
}

TAutoHintLine::~TAutoHintLine() {
  if (busy_ && MainForm) MainForm->SetViewOnlyMode(previousBusy_);
  waitCursor_.reset();
  try {
    SetHint(QString());
    if (MainForm) MainForm->ShowProgress(-1, "Working");
  } catch (...) {
  }
}

void TAutoHintLine::SetHint(const QString& text) {
  SetHintLine(text, true, true);
  if (busy_) QCoreApplication::processEvents();
}

void TAutoHintLine::ShowProgress(int maximum, const QString& caption) {
  if (MainForm) MainForm->ShowProgress(maximum, caption);
}

void TAutoHintLine::SetProgress(int position) {
  if (MainForm) MainForm->StepProgress(position);
}

int CountSubNodes(QTreeWidgetItem* item) {
  if (!item) return 0;
  int count = 0;
  std::vector<QTreeWidgetItem*> pending{item};
  while (!pending.empty()) {
    QTreeWidgetItem* node = pending.back();
    pending.pop_back();
    count += node->childCount();
    for (int i = 0; i < node->childCount(); ++i) pending.push_back(node->child(i));
  }
  return count;
}
