// Selection, mouse and in-place editing of the outline. Every way the
// selection can move (a click, a key, typing a title's first letters, a
// command) goes through one gate: the changing event may refuse the new
// item, and only an allowed change runs the change event.
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <limits>
#include <string>

#include "common/auto_temp_state.h"
#include "content/attachment_enum_memo.h"
#include "content/password_callback.h"
#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "controls/row_text_delegate.h"
#include "forms/list_view.h"
#include "forms/panel.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/accessible_texts.h"
#include "mainform/main_form.h"
#include "mainform/node_data.h"
#include "mainform/ole_drag_start.h"
#include "platform/ansi_code_page.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "tools/item_links.h"
#include "platform/text_kinds.h"

namespace {
// The longest title the in-place editor opens with: the length Qt's line
// editor is made for.
constexpr qsizetype kInPlaceTitleLimit = 32767;

TTreeNode* ItemOf(const QModelIndex& index) {
  // The tree widget's model keeps the item in the index.
  return index.isValid() ? static_cast<TTreeNode*>(index.internalPointer()) : nullptr;
}

class TOutlineSelectionGate : public QItemSelectionModel {
 public:
  TOutlineSelectionGate(QAbstractItemModel* model, TMainForm* form) : QItemSelectionModel(model), form_(form) {}

  void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override {
    if (Structural() || index == currentIndex()) {
      QItemSelectionModel::setCurrentIndex(index, command);
      return;
    }
    TTreeNode* item = ItemOf(index);
    bool allow = true;
    {
      const TRouting routing(form_);
      if (!form_->Guarded([&] { form_->MyTreeView1Changing(item, allow); })) allow = false;
    }
    if (!allow) return;
    {
      const TRouting routing(form_);
      QItemSelectionModel::setCurrentIndex(index, index.isValid() ? ClearAndSelect : Clear);
    }
    form_->Guarded([&] { form_->MyTreeView1Change(item); });
  }

  void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override {
    // Only the item that became current may be highlighted: a refused item
    // stays unselected whatever the view asks.
    if (!Structural() && (command & Select) && !selection.isEmpty() && !selection.contains(currentIndex())) return;
    // And the current item stays highlighted: commands work on it, so a
    // click on empty space must not make it look unselected. Only a change
    // of the current item (or none) takes its highlight.
    if (!Structural() && currentIndex().isValid() && !selection.contains(currentIndex()) &&
        (command & (Clear | Deselect | Toggle)))
      return;
    QItemSelectionModel::select(selection, command);
  }
  void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override {
    select(QItemSelection(index, index), command);
  }

 private:
  // The changing and change events run for the whole of its life.
  struct TRouting {
    explicit TRouting(TMainForm* form) : form(form), previous(form->SetSelectionRouting(true)) {}
    ~TRouting() { form->SetSelectionRouting(previous); }
    TMainForm* form;
    bool previous;
  };
  bool Structural() const { return form_->IsSelectionStructural(); }
  TMainForm* form_;
};

// The in-place editor of item titles: the window may refuse to open it, and
// decides what text the item keeps after an edit. Rows show titles cut to
// what a row can show.
class TOutlineItemDelegate : public TRowTextDelegate {
 public:
  TOutlineItemDelegate(TMyTreeView* parent, TMainForm* form) : TRowTextDelegate(parent, parent->Looks()), form_(form) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    bool allow = false;
    form_->Guarded([&] { form_->MyTreeView1Editing(ItemOf(index), allow); });
    if (!allow) return nullptr;
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // What the user types or pastes is kept whole, however long.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(std::numeric_limits<int>::max());
    return editor;
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    auto* line = qobject_cast<QLineEdit*>(editor);
    TTreeNode* item = ItemOf(index);
    // A title the user did not change is not written back: the item keeps
    // it as stored, byte for byte.
    if (!line || !item || !line->isModified()) return;
    QString text = line->text();
    const QString before = item->text(0);
    if (!form_->Guarded([&] { form_->MyTreeView1Edited(item, text); })) text = before;
    model->setData(index, text, Qt::EditRole);
  }

 private:
  TMainForm* form_;
};
}  // namespace

TTreeNode* TMainForm::SelectedNode() const { return MyTreeView1->currentItem(); }

bool TMainForm::SelectNode(TTreeNode* item) {
  if (item == SelectedNode()) return true;
  MyTreeView1->setCurrentItem(item);
  return SelectedNode() == item;
}

void TMainForm::BindOutlineEvents() {
  MyTreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
  QItemSelectionModel* old = MyTreeView1->selectionModel();
  MyTreeView1->setSelectionModel(new TOutlineSelectionGate(MyTreeView1->model(), this));
  delete old;
  MyTreeView1->setItemDelegate(new TOutlineItemDelegate(MyTreeView1, this));
  MyTreeView1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  // Tab goes from the outline on to the note of the selected item, and on
  // through the panes as they read.
  SetPaneTabOrder(*this);
  MyTreeView1->_OnLButtonDown = [this](QObject*, TShiftState, int x, int y, bool& allow) {
    MyTreeView1MouseDown(Qt::LeftButton, x, y);
    MyTreeView1_OnLButtonDown(x, y, allow);
  };
  MyTreeView1->_OnRButtonDown = [this](QObject*, TShiftState, int x, int y, bool& allow) {
    MyTreeView1MouseDown(Qt::RightButton, x, y);
    MyTreeView1_OnRButtonDown(x, y, allow);
  };
  connect(MyTreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    bool handled = false;
    Guarded([&] { MyTreeView1ContextPopup(pos, handled); });
  });
}

bool TMainForm::CheckNodeAccess(TTreeNode* item) {
  if (!item || !Document()) return true;
  const std::string path = GetNodePath(item);
  TFolderEntry* folder = FDvk->dvk_get_folder(Document(), path.c_str(), false);
  while (!folder && RetryAskedPasswordInNextForm()) folder = FDvk->dvk_get_folder(Document(), path.c_str(), false);
  ForgetAskedPassword();
  if (!folder) {
    ReportDvkError();  // nothing shown for a cancelled prompt
    return false;
  }
  return true;
}

bool TMainForm::KeepsUnstoredNote(const char* questionKey, const char* question) {
  if (!FNoteStoreFailed || !MyRichEdit1->Modified()) return false;
  if (FNoteKeptInEditor) {
    FNoteKeptInEditor = false;
    return true;
  }
  // The message of the failed store came first; the text is lost only when
  // the user says so.
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  if (ShowAppMessageBox(ConfigOptions.GetLangText(questionKey, question), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) ==
      IDYES) {
    FNoteStoreFailed = false;
    return false;
  }
  return true;
}

bool TMainForm::KeepsUnstoredNote() {
  return KeepsUnstoredNote("Prompt.LeaveUnstoredNote",
                           "The text in the editor was not stored. Leave the item and lose your changes?");
}

void TMainForm::MyTreeView1Changing(TTreeNode* item, bool& allow) {
  EndLinkMode();
  // Every leave tries the store again first: the cause may be mended.
  allow = (!CommitNotes() && KeepsUnstoredNote()) ? false : CheckNodeAccess(item);
  FRefusedNode = nullptr;
  if (!allow) {
    TreeDragStart.Reset();
    FRefusedNode = item;
  }
  history_.SelectionChanging(allow ? SelectedNode() : nullptr);
}

void TMainForm::MyTreeView1Change(TTreeNode* item) {
  const TAttachmentEnumMemo sameList;  // the pane, the rows and the title ask alike
  if (FLinkMode) EndLinkMode();
  FEditorFileName = kNotesFileName;
  FEditorExternalFile.clear();
  const std::string path = item ? GetNodePath(item) : std::string();
  // The attachment rows stay for the list's load to refill; a list that is
  // not loaded here is emptied below.
  ClearItemViews(true);
  if (item) ShowItemNotes(path);
  if (item && Document()) {
    if (ConfigOptions.ListView.AutoHide) {
      // The pane shows only for items with attachments; showing it loads
      // the list.
      TFindEntries found;
      const bool any = EnumAttachmentFiles(path, &found, ConfigOptions.DataSafe.DisplayRemoved) > 0;
      // A pane that stays as it is keeps its extent and only reloads.
      if (any && IsAttachmentPaneVisible())
        LoadAttachmentList(path);
      else if (any != IsAttachmentPaneVisible())
        ShowAttachmentPane(any);
    } else if (IsAttachmentPaneVisible()) {
      LoadAttachmentList(path);
    }
  }
  // A visible pane was loaded above, or by showing it.
  const bool listed = item && Document() && IsAttachmentPaneVisible();
  if (!listed && ListView1->RowCount() > 0) EmptyAttachmentList();
  if (Panel_PathBar->isVisible()) ShowNodePath(path);
  if (item && Document()) ConfigOptions.SetReopenFolder(DocFileName().c_str(), path.c_str());
  RefreshItemLinksView(item);
  UpdateAttachmentTitle();
  UpdateItemLinkStat(item);
  UpdateNodeStat(item);
  UpdateEditorReadOnly();
  UpdateEditorHint();
}

void TMainForm::UpdateEditorReadOnly() {
  // Text typed with no item selected would have no note to go to.
  const bool readOnly = IsDocNotWritable() || !SelectedNode() || !FHeldNoteLine.isEmpty();
  // Switching resets the editor's input settings; most selections keep it.
  if (MyRichEdit1->isReadOnly() != readOnly) MyRichEdit1->setReadOnly(readOnly);
}

void TMainForm::ClearItemViews(bool keepRows) {
  LoadNotes("");
  if (!keepRows) EmptyAttachmentList();
  ShowNodePath("");
}

void TMainForm::ShowNodePath(const std::string& path) {
  if (path.empty() || !Document()) {
    Edit_NodePath->clear();
    return;
  }
  if (!ConfigOptions.TreeView.ShowDvkPath) {
    Edit_NodePath->setText(UiFromDocBytes(path));
    return;
  }
  TFolderEntry* folder = FDvk->dvk_get_folder(Document(), path.c_str(), false);
  const char* hint = folder ? FDvk->dvk_entry_gethint(reinterpret_cast<_TEntryBase*>(folder)) : nullptr;
  Edit_NodePath->setText(hint && *hint ? UiFromDocBytes(hint) : QStringLiteral("new item"));
}

void TMainForm::UpdateEditorHint() {
  QString hint;
  // With no item selected the editor shows no note: nothing to tell.
  if (Document() && SelectedNode()) {
    if (!FNoteShortcutFile.empty()) {
      // A note kept in a file outside the document says plainly which file
      // it is: what is typed goes into that file.
      const std::string format = ConfigOptions.GetLangFormat(
          "MainForm.MyRichEdit1.Hint4",
          "This note is the file ' %s ' outside the document|Outside file ' %s ': your changes are saved into it, "
          "outside the document");
      hint = QString::fromStdString(format).replace("%s", UiFromPath(FNoteShortcutFile));
    } else if (FEditorFileName == kNotesFileName) {
      hint = !IsDocNotWritable() && FHeldNoteLine.isEmpty()
                 ? ConfigOptions.GetLangQText("MainForm.MyRichEdit1.Hint2", "|The default notes you're editing")
                 : ConfigOptions.GetLangQText("MainForm.MyRichEdit1.Hint1", "|The default notes you're viewing");
    } else {
      const std::string format = ConfigOptions.GetLangFormat("MainForm.MyRichEdit1.Hint3", "|Editor -- ' %s '");
      const std::string name = FEditorExternalFile.empty() ? FEditorFileName : FEditorExternalFile;
      // The name comes from the document: it is put in, never used as a format.
      hint = QString::fromStdString(format).replace("%s", UiFromDocBytes(name));
    }
  }
  const qsizetype bar = hint.indexOf('|');
  const QString tip = bar >= 0 ? hint.left(bar) : hint, status = bar >= 0 ? hint.mid(bar + 1) : hint;
  // Setting a tip sends the editor a change event even when the text is the
  // same, and most selections keep the hint.
  if (MyRichEdit1->toolTip() != tip) MyRichEdit1->setToolTip(tip);
  if (MyRichEdit1->statusTip() != status) MyRichEdit1->setStatusTip(status);
}

void TMainForm::MyTreeView1MouseDown(Qt::MouseButton button, int x, int y) {
  TreeDragStart.Reset();
  if (!ConfigOptions.TreeView.OleDrag) return;
  // The press may select the item first: the drag starts only when the
  // item under the press is the selected one by then (a refused password
  // resets the record).
  if (TTreeNode* item = MyTreeView1->itemAt(x, y)) {
    TreeDragStart.X = x;
    TreeDragStart.Y = y;
    TreeDragStart.Item = item;
  }
}

void TMainForm::MyTreeView1_OnLButtonDown(int x, int y, bool& allow) {
  allow = true;
  TTreeNode* item = MyTreeView1->itemAt(x, y);
  if (item) {
    if (FLinkMode) {
      // The click names the other end of the link; a link made swallows
      // the click, so the selection stays on the link's source.
      TTreeNode* source = LinkModeItem();
      EndLinkMode();
      allow = !MakeItemLink(source, item);
      return;
    }
    // A click on the item whose note could not be shown tries once more,
    // and does nothing else.
    if (item == SelectedNode() && RetryHeldNote()) {
      allow = false;
      return;
    }
    allow = CheckNodeAccess(item);
    if (!allow) TreeDragStart.Reset();
  } else if (FLinkMode) {
    EndLinkMode();
  }
}

void TMainForm::MyTreeView1_OnRButtonDown(int x, int y, bool& allow) {
  if (FLinkMode) {
    EndLinkMode();
    allow = false;
    return;
  }
  TTreeNode* item = MyTreeView1->itemAt(x, y);
  if (!item) return;
  allow = CheckNodeAccess(item);
  if (allow) SelectNode(item);
}

void TMainForm::MyTreeView1ContextPopup(const QPoint& pos, bool& handled) {
  handled = true;
  TreeDragStart.Reset();
  if (FLinkMode) {
    EndLinkMode();
    return;
  }
  const QPoint at(pos.x(), pos.y() - 1);
  const QPoint global = MyTreeView1->viewport()->mapToGlobal(at);
  if (!Document()) {
    Prompts().PopupMenu(*PopMenu_File, global);
    return;
  }
  TTreeNode* item = MyTreeView1->itemAt(at);
  if (!item) item = SelectedNode();
  if (item) {
    if (!CheckNodeAccess(item)) return;
    SelectNode(item);
  }
  Prompts().PopupMenu(*PopMenu_Outline, global);
}

void TMainForm::MyTreeView1Editing(TTreeNode* item, bool& allow) {
  // The outline's drag starts only once the pointer moves, so a press on
  // the selected item does not keep its title from being edited.
  allow = Document() && item && !IsDocNotWritable();
  // The line editor lays its text out as one line: a title longer than it
  // is made for is not offered in place, where it would be slow or cut.
  if (allow && item->text(0).size() > kInPlaceTitleLimit) {
    allow = false;
    ShowAppMessageBox(ConfigOptions.GetLangFilled("Prompt.TitleTooLongToEdit",
                                                  "The title of this item has %s characters: it is too long to edit "
                                                  "in place (at most %s).",
                                                  {std::to_string(item->text(0).size()),
                                                   std::to_string(kInPlaceTitleLimit)}),
                      MB_OK | MB_ICONINFORMATION);
  }
}
