// The outline: what an item carries, its storage path, loading the outline
// from the document, and the item commands (new, rename, delete, undelete,
// reload, expand). The commands change the document through the library and
// then the tree themselves, so nothing is reloaded.
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "common/auto_temp_state.h"
#include "common/my_tools.h"
#include "content/password_callback.h"
#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "mainform/node_data.h"
#include "mainform/ole_drag_start.h"
#include "mainform/tree_update_guard.h"
#include "platform/ansi_code_page.h"
#include "platform/message_box.h"
#include "tools/item_links.h"
#include "tools/navigation_history.h"
#include "platform/text_kinds.h"

namespace {
std::string Copy(const char* text) { return text ? text : ""; }

// Whether node is the item itself or lies below it.
bool IsInBranch(TTreeNode* branch, TTreeNode* node) {
  for (TTreeNode* n = node; n; n = n->parent())
    if (n == branch) return true;
  return false;
}

// Leading and trailing blanks and control characters removed.
QString TrimTitle(const QString& text) {
  qsizetype b = 0, e = text.size();
  while (b < e && text[b].unicode() <= 32) ++b;
  while (e > b && text[e - 1].unicode() <= 32) --e;
  return text.mid(b, e - b);
}
}  // namespace

namespace {
std::unordered_map<uint32_t, TOutlineItem*>& ItemsById() {
  static std::unordered_map<uint32_t, TOutlineItem*> items;
  return items;
}
}  // namespace

TOutlineItem::TOutlineItem(TNodeData data) : QTreeWidgetItem(), Data(std::move(data)) {
  static uint32_t last = 0;
  auto& items = ItemsById();
  do {
    id_ = ++last;
  } while (id_ == 0 || items.count(id_));
  items.emplace(id_, this);
}

TOutlineItem::~TOutlineItem() {
  ItemsById().erase(id_);
  if (MainForm) MainForm->MyTreeView1Deletion(this);
}

TOutlineItem* TOutlineItem::FindById(uint32_t id) {
  const auto it = ItemsById().find(id);
  return it == ItemsById().end() ? nullptr : it->second;
}

void TOutlineItem::TradeEntriesWith(TOutlineItem& other) {
  if (&other == this) return;
  std::swap(Data, other.Data);
  KnownEntries = other.KnownEntries = TKnownEntries{};
  std::swap(id_, other.id_);
  ItemsById()[id_] = this;
  ItemsById()[other.id_] = &other;
  // The base's copy and assignment take every column's values and flags and
  // leave the item's place in the tree alone.
  const QTreeWidgetItem shown(*this);
  static_cast<QTreeWidgetItem&>(*this) = other;
  static_cast<QTreeWidgetItem&>(other) = shown;
  const bool expanded = isExpanded();
  if (expanded != other.isExpanded()) {
    setExpanded(other.isExpanded());
    other.setExpanded(expanded);
  }
  const bool hidden = isHidden();
  if (hidden != other.isHidden()) {
    setHidden(other.isHidden());
    other.setHidden(hidden);
  }
  // The view hears of one cell each: the item's own notice names a range of
  // columns, for which the view repaints the whole outline.
  if (QTreeWidget* tree = treeWidget())
    for (const TOutlineItem* item : {this, &other}) {
      const QModelIndex index = tree->indexFromItem(item);
      Q_EMIT tree->model()->dataChanged(index, index);
    }
}

QVariant TOutlineItem::data(int column, int role) const {
  QVariant value = QTreeWidgetItem::data(column, role);
  if (value.isValid() || column != 0 || !MainForm) return value;
  if (role == Qt::DisplayRole || role == Qt::EditRole) return MainForm->NodeText(Data);
  if (role == Qt::DecorationRole)
    return TreeKeyIcon(MainForm, !parent() ? "root0" : childCount() > 0 ? "folder0" : "leaf0");
  return value;
}

TBeginUpdate_TreeNodes::TBeginUpdate_TreeNodes(TMainForm* form) : form_(form) {
  if (form_ && form_->FTreeUpdateDepth++ == 0) {
    form_->MyTreeView1->setUpdatesEnabled(false);
    form_->MyTreeView1->DeferLayout();
  }
}

TBeginUpdate_TreeNodes::~TBeginUpdate_TreeNodes() {
  if (form_ && --form_->FTreeUpdateDepth == 0) {
    form_->MyTreeView1->LayOutNow();
    form_->MyTreeView1->setUpdatesEnabled(true);
  }
}

void TMainForm::MyTreeView1Deletion(TTreeNode* item) {
  // Nothing may keep pointing at an item that is going away.
  history_.RemoveFromHistory(item);
  if (FRefusedNode == item) FRefusedNode = nullptr;
  if (FDragSourceNode == item) FDragSourceNode = nullptr;
  if (FDropTargetNode == item) FDropTargetNode = nullptr;
  if (FDropHighlight == item) FDropHighlight = nullptr;
}

void TMainForm::OutlineItemsTraded(TTreeNode* a, TTreeNode* b) {
  // Whatever named the one entry names it in its new row.
  history_.ReplaceInHistory(a, b);
  for (TTreeNode** held : {&FRefusedNode, &FDragSourceNode, &FDropTargetNode, &FDropHighlight, &TreeDragStart.Item})
    if (*held == a)
      *held = b;
    else if (*held == b)
      *held = a;
  subItemCounter_.OutlineChanged();
}

std::string TMainForm::GetNodePath(TTreeNode* item) const {
  std::string root = ConfigOptions.Yoq4DvkStart.RootFolder.c_str();
  std::vector<const std::string*> names;
  for (TTreeNode* n = item; n; n = n->parent())
    if (TNodeData* data = GetNodeData(n)) names.push_back(&data->Name);
  std::string path = root;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    path += **it;
    path += '\\';
  }
  return path;
}

TNodeData* TMainForm::GetNodeData(TTreeNode* item) const {
  auto* outlineItem = dynamic_cast<TOutlineItem*>(item);
  return outlineItem ? &outlineItem->Data : nullptr;
}

TNodeData* TMainForm::GetSelectedNodeData() const { return GetNodeData(SelectedNode()); }

TTreeNode* TMainForm::GetFirstNode() const {
  return MyTreeView1->topLevelItemCount() > 0 ? MyTreeView1->topLevelItem(0) : nullptr;
}

QString TMainForm::NodeText(const TNodeData& data) const {
  if (ConfigOptions.TreeView.ShowDvkPath) return UiFromDocBytes(data.Name);
  return data.Hint.empty() ? QStringLiteral("new item") : UiFromDocBytes(data.Hint);
}

TTreeNode* TMainForm::MakeTreeItem(TNodeData data) {
  // The text comes from the record (TOutlineItem::data).
  auto* item = new TOutlineItem(std::move(data));
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  return item;
}

int GetTreeImageIndex(TMainForm* form, TTreeNode* item) {
  if (!item) return -1;
  const char* key = !item->parent() ? "root0" : item->childCount() > 0 ? "folder0" : "leaf0";
  return form->TreeImageKeys().IndexOfText(key);
}

// The icon of an image key: its image, with the image after it for the
// selected state. Null when the list lacks the key.
QIcon TreeKeyIcon(TMainForm* form, const char* key) {
  const int index = form->TreeImageKeys().IndexOfText(key);
  if (index < 0 || index >= form->ImgLst_tv1.Count()) return QIcon();
  QIcon icon = form->ImgLst_tv1.Icon(index);
  if (index + 1 < form->ImgLst_tv1.Count()) icon.addPixmap(form->ImgLst_tv1.Pixmap(index + 1), QIcon::Selected);
  return icon;
}

void SetTreeItemIcons(TMainForm* form, const std::vector<TTreeNode*>& items) {
  const QIcon icons[3] = {TreeKeyIcon(form, "root0"), TreeKeyIcon(form, "folder0"), TreeKeyIcon(form, "leaf0")};
  for (TTreeNode* item : items) {
    if (!item) continue;
    item->setIcon(0, icons[!item->parent() ? 0 : item->childCount() > 0 ? 1 : 2]);
  }
}

int TMainForm::EnumEntries(const std::string& path, TFindEntries* out, bool withRemoved) {
  out->attrMask = withRemoved ? -1 : ~DVK_ATTR_REMOVED;
  out->kinds = 2;
  if (!FDvk->dvk_enum_entries(Document(), path.c_str(), &CollectEntryNames, false, intptr_t(out))) {
    ReportDvkError();
    return -1;
  }
  return out->folderNames.Count();
}

bool TMainForm::ReloadChildren(TTreeNode* item) {
  if (!Document()) return false;
  // A selected sub-item leaves through the selection events, so its note is
  // stored and no view keeps showing an item that goes away.
  // A note that could not be stored keeps its item: nothing is reloaded.
  if (item && SelectedNode() != item && IsInBranch(item, SelectedNode()) && !SelectNode(item)) return false;
  TBeginUpdate_TreeNodes update(this);
  if (item) {
    item->setExpanded(false);
    TAutoTempState<bool> structural(&FUnloading, true);
    qDeleteAll(item->takeChildren());
  } else {
    if (!SelectNode(nullptr)) return false;
    TAutoTempState<bool> structural(&FUnloading, true);
    MyTreeView1->clear();
  }
  const std::string path = GetNodePath(item);
  TFolderEntry* folder = FDvk->dvk_get_folder(Document(), path.c_str(), false);
  while (!folder && RetryAskedPasswordInNextForm()) folder = FDvk->dvk_get_folder(Document(), path.c_str(), false);
  ForgetAskedPassword();
  if (!folder) return false;
  return LoadChildren(item, path);
}

bool TMainForm::AnySubFolderBelow(const std::string& path, int subFolders) {
  // Asking each of many sub-items for its own sub-items costs a path lookup
  // apiece; one count of the whole branch answers for all of them when
  // none has any. A level needs many sub-items for that to pay, and so a
  // node is counted by few of its ancestors.
  constexpr int kWorthCounting = 64;
  if (subFolders < kWorthCounting) return subFolders > 0;
  TFolderEntry* folder = FDvk->dvk_get_folder(Document(), path.c_str(), false);
  if (!folder) return true;
  return FDvk->dvk_folder_subfoldercount(folder, true) != FDvk->dvk_folder_subfoldercount(folder, false);
}

bool TMainForm::LoadChildren(TTreeNode* parent, const std::string& path) {
  // Level by level from a work list, not by recursion: a document may be
  // nested deeper than the stack would allow. The sub-items are built apart
  // from the tree and join it in one insertion: every change of an item in
  // the tree makes the tree's model look up the item's row among its
  // siblings and tell the view, which over thousands of siblings costs far
  // more than the items themselves.
  struct Pending {
    TTreeNode* parent;  // null for the items that join the tree at the end
    std::string path;
  };
  TBeginUpdate_TreeNodes update(this);
  std::vector<Pending> work;
  work.push_back({nullptr, path});
  const bool withRemoved = ConfigOptions.DataSafe.DisplayRemoved;
  TFindEntries found;
  QList<QTreeWidgetItem*> top;
  QList<QTreeWidgetItem*> made;
  bool complete = true;
  while (!work.empty()) {
    Pending next = std::move(work.back());
    work.pop_back();
    found.Clear();
    const int count = EnumEntries(next.path, &found, withRemoved);
    // What was loaded before a failure stays shown.
    if (count < 0) {
      complete = false;
      break;
    }
    made.clear();
    made.reserve(count);
    for (int i = 0; i < count; ++i)
      made.append(
          MakeTreeItem(TNodeData(found.folderNames[i], found.folderHints[i], int(found.folderNames.Objects(i)))));
    if (next.parent)
      next.parent->addChildren(made);
    else
      top = made;
    if (!AnySubFolderBelow(next.path, count)) continue;
    for (int i = count - 1; i >= 0; --i) work.push_back({made[i], next.path + found.folderNames[i] + '\\'});
  }
  // The loaded items take their icons from their level and sub-items
  // (TOutlineItem::data); the parent's may change with its new sub-items.
  if (parent)
    parent->addChildren(top);
  else
    MyTreeView1->addTopLevelItems(top);
  SetTreeItemIcons(this, {parent});
  return complete;
}

bool TMainForm::RemovePurgedNodes() {
  CheckReadOnly();
  TBeginUpdate_TreeNodes update(this);
  std::vector<TTreeNode*> work;
  for (int i = MyTreeView1->topLevelItemCount() - 1; i >= 0; --i) work.push_back(MyTreeView1->topLevelItem(i));
  std::vector<TTreeNode*> doomed;
  while (!work.empty()) {
    TTreeNode* n = work.back();
    work.pop_back();
    TNodeData* data = GetNodeData(n);
    if (data && (data->Attributes & DVK_ATTR_REMOVED)) {
      doomed.push_back(n);
      continue;
    }
    for (int i = n->childCount() - 1; i >= 0; --i) work.push_back(n->child(i));
  }
  for (TTreeNode* n : doomed) {
    if (IsInBranch(n, SelectedNode())) SelectNode(nullptr);
    TAutoTempState<bool> structural(&FUnloading, true);
    delete n;
  }
  return true;
}

// ---- new items ----

std::string TMainForm::NewEntryName(const std::string& parentPath) {
  if (!FDvk->dvk_get_folder(Document(), parentPath.c_str(), false)) return "";
  for (unsigned n = 0;; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%x", n);
    const std::string candidate = MyTools::CombinePackagePath(parentPath, name);
    if (!FDvk->dvk_path_exists(Document(), candidate.c_str())) return name;
  }
}

std::string TMainForm::NewFolderPath(const std::string& parentPath) {
  const std::string name = NewEntryName(parentPath);
  return name.empty() ? "" : MyTools::CombinePackagePath(parentPath, name);
}

namespace {
std::string LastComponent(const std::string& path) {
  const size_t p = path.find_last_of('\\');
  return p == std::string::npos ? path : path.substr(p + 1);
}
}  // namespace

TTreeNode* TMainForm::NewSiblingItem(TTreeNode* item, bool below) {
  if (FLinkMode) EndLinkMode();
  if (!item) return nullptr;
  TFolderEntry* folder = FDvk->dvk_get_folder(Document(), GetNodePath(item).c_str(), false);
  if (!folder) return nullptr;
  const int index = FDvk->dvk_entry_getindex(reinterpret_cast<_TEntryBase*>(folder));
  const std::string path = NewFolderPath(GetNodePath(item->parent()));
  TFolderEntry* made = path.empty() ? nullptr : FDvk->dvk_get_folder(Document(), path.c_str(), true);
  if (!made) {
    ReportDvkError();
    return nullptr;
  }
  FDvk->dvk_entry_moveto(reinterpret_cast<_TEntryBase*>(made), below ? index + 1 : index);
  TTreeNode* node = MakeTreeItem(TNodeData(LastComponent(path), "new item", 0));
  {
    TBeginUpdate_TreeNodes update(this);
    TTreeNode* parent = item->parent();
    const int at = parent ? parent->indexOfChild(item) : MyTreeView1->indexOfTopLevelItem(item);
    if (parent)
      parent->insertChild(below ? at + 1 : at, node);
    else
      MyTreeView1->insertTopLevelItem(below ? at + 1 : at, node);
  }
  SetTreeItemIcons(this, {node});
  SelectNode(node);
  if (ConfigOptions.TreeView.AutoEditing) MyTreeView1->editItem(node, 0);
  return node;
}

TTreeNode* TMainForm::NewChildItem(TTreeNode* parent) {
  if (FLinkMode) EndLinkMode();
  const std::string parentPath = GetNodePath(parent);
  // The root folder is made when a new document gets its first item.
  if (!FDvk->dvk_get_folder(Document(), parentPath.c_str(), parent == nullptr)) return nullptr;
  const std::string path = NewFolderPath(parentPath);
  TFolderEntry* made = path.empty() ? nullptr : FDvk->dvk_get_folder(Document(), path.c_str(), true);
  if (!made) {
    ReportDvkError();
    return nullptr;
  }
  TTreeNode* node = MakeTreeItem(TNodeData(LastComponent(path), "new item", 0));
  {
    TBeginUpdate_TreeNodes update(this);
    if (parent)
      parent->addChild(node);
    else
      MyTreeView1->addTopLevelItem(node);
  }
  SetTreeItemIcons(this, {node, parent});
  SelectNode(node);
  if (ConfigOptions.TreeView.AutoEditing) MyTreeView1->editItem(node, 0);
  return node;
}

// ---- rename, delete, undelete ----

bool TMainForm::RenameItem(TTreeNode* item, QString& text, bool asTitle) {
  TNodeData* data = GetNodeData(item);
  if (!data) return false;
  TFolderEntry* folder = FDvk->dvk_get_folder(Document(), GetNodePath(item).c_str(), false);
  if (!folder) return false;
  auto* entry = reinterpret_cast<_TEntryBase*>(folder);
  text = TrimTitle(text);
  if (asTitle) {
    const std::string hint = text.toStdString();
    if (hint == data->Hint) return true;
    if (!FDvk->dvk_entry_sethint(entry, hint.c_str())) {
      ReportDvkError();
      text = UiFromDocBytes(data->Hint);
      return false;
    }
    data->Hint = hint;
    return true;
  }
  TMyString name(DocBytesFromUi(text).c_str());
  MyTools::MakeValidFileName(name, "_");
  const std::string oldPath = GetNodePath(item);
  if (FDvk->dvk_entry_setname(entry, name.c_str()) == 0) {
    ReportDvkError();
    text = UiFromDocBytes(data->Name);
    return false;
  }
  data->Name = name.c_str();
  text = UiFromDocBytes(data->Name);
  // A new entry name moves the item and its branch to another path; item
  // links into it follow, as they follow a move.
  RelocateLinks(oldPath, GetNodePath(item));
  return true;
}

bool TMainForm::DeleteBranch(TTreeNode* item, bool ask) {
  if (FLinkMode) EndLinkMode();
  CheckReadOnly();
  if (!item) return false;
  if (ask) {
    TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
    const std::string text =
        ConfigOptions.GetLangText("Prompt.BeforeDeleteBranch", "Do you really want to delete current branch?");
    if (ShowAppMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return false;
  }
  // The last edit of the item's note goes into the recycle bin with it; an
  // edit that could not be stored is lost only when the user says so.
  if (IsInBranch(item, SelectedNode()) && !CommitNotes()) {
    if (KeepsUnstoredNote("Prompt.DeleteUnstoredNote",
                          "The text in the editor was not stored. Delete the branch and lose your changes?"))
      return false;
    MyRichEdit1->SetModified(false);
  }
  const std::string path = GetNodePath(item);
  TFolderEntry* folder = FDvk->dvk_get_folder(Document(), path.c_str(), false);
  if (!folder || FDvk->dvk_mark_removed(Document(), path.c_str()) == 0) {
    ReportDvkError();
    return false;
  }
  // Only now that the branch is in the recycle bin do its links go.
  FFolderLinks.RemoveLinksUnder(path);
  TNodeData* data = GetNodeData(item);
  if (ConfigOptions.DataSafe.DisplayRemoved) {
    auto* entry = reinterpret_cast<_TEntryBase*>(folder);
    data->Name = Copy(FDvk->dvk_entry_getname(entry));
    data->Attributes = FDvk->dvk_entry_getattr(entry);
    if (ConfigOptions.TreeView.ShowDvkPath) item->setText(0, NodeText(*data));
    // The views of the item now show a path that no longer exists.
    if (TTreeNode* selected = SelectedNode(); IsInBranch(item, selected)) {
      SelectNode(nullptr);
      SelectNode(selected);
    }
  } else {
    TTreeNode* next = nullptr;
    if (IsInBranch(item, SelectedNode())) {
      TTreeNode* parent = item->parent();
      const int at = parent ? parent->indexOfChild(item) : MyTreeView1->indexOfTopLevelItem(item);
      const int count = parent ? parent->childCount() : MyTreeView1->topLevelItemCount();
      auto sibling = [&](int i) { return parent ? parent->child(i) : MyTreeView1->topLevelItem(i); };
      next = at + 1 < count ? sibling(at + 1) : at > 0 ? sibling(at - 1) : parent;
      // The note was stored above; leaving the item must not store it again
      // under the path that is gone.
      MyRichEdit1->SetModified(false);
      SelectNode(nullptr);
    }
    TTreeNode* parent = item->parent();
    {
      TAutoTempState<bool> structural(&FUnloading, true);
      delete item;
    }
    SetTreeItemIcons(this, {parent});
    if (next) SelectNode(next);
  }
  if (!GetFirstNode() || !SelectedNode()) ClearItemViews();
  return true;
}

// ---- handlers ----

void TMainForm::Menu_SiblingAboveClick(QObject* sender) {
  TTreeNode* selected = SelectedNode();
  CheckReadOnly();
  if (!selected)
    NewChildItem(nullptr);
  else
    NewSiblingItem(selected, false);
}

void TMainForm::Menu_SiblingBelowClick(QObject* sender) {
  TTreeNode* selected = SelectedNode();
  CheckReadOnly();
  if (!selected)
    NewChildItem(nullptr);
  else
    NewSiblingItem(selected, true);
}

void TMainForm::Menu_NewSubClick(QObject* sender) {
  CheckReadOnly();
  NewChildItem(SelectedNode());
}

void TMainForm::Menu_RenameNodeClick(QObject* sender) {
  TTreeNode* selected = SelectedNode();
  if (!selected) return;
  CheckReadOnly();
  MyTreeView1->editItem(selected, 0);
}

void TMainForm::MyTreeView1Edited(TTreeNode* item, QString& text) {
  CheckReadOnly();
  // The row shows what a load of the outline would show: an empty title as
  // the new-item hint.
  if (RenameItem(item, text, !ConfigOptions.TreeView.ShowDvkPath))
    if (const TNodeData* data = GetNodeData(item)) text = NodeText(*data);
}

void TMainForm::Menu_DeleteNodeClick(QObject* sender) {
  CheckReadOnly();
  if (TTreeNode* selected = SelectedNode()) DeleteBranch(selected, true);
}

void TMainForm::Menu_UndeleteNodeClick(QObject* sender) {
  TTreeNode* selected = SelectedNode();
  TNodeData* data = GetNodeData(selected);
  if (!data) return;
  CheckReadOnly();
  TFolderEntry* folder = FDvk->dvk_get_folder(Document(), GetNodePath(selected).c_str(), false);
  auto* entry = reinterpret_cast<_TEntryBase*>(folder);
  if (!folder || !FDvk->dvk_entry_unremove(entry)) {
    ReportDvkError();
    return;
  }
  data->Name = Copy(FDvk->dvk_entry_getname(entry));
  data->Attributes = FDvk->dvk_entry_getattr(entry);
  if (ConfigOptions.TreeView.ShowDvkPath) selected->setText(0, NodeText(*data));
  // The views follow the item's path back to its old name.
  SelectNode(nullptr);
  SelectNode(selected);
}

void TMainForm::Menu_ExpandCollapseClick(QObject* sender) {
  TTreeNode* selected = SelectedNode();
  if (!selected) return;
  TBeginUpdate_TreeNodes update(this);
  if (selected->isExpanded()) {
    std::vector<TTreeNode*> work{selected};
    while (!work.empty()) {
      TTreeNode* n = work.back();
      work.pop_back();
      n->setExpanded(false);
      for (int i = 0; i < n->childCount(); ++i) work.push_back(n->child(i));
    }
  } else {
    MyTreeView1->expandRecursively(MyTreeView1->indexFromItem(selected));
  }
}

void TMainForm::Menu_ReloadChildrenClick(QObject* sender) {
  TTreeNode* selected = SelectedNode();
  if (!selected) return;
  const bool expanded = selected->isExpanded();
  ReloadChildren(selected);
  if (expanded) selected->setExpanded(true);
  SelectNode(nullptr);
  SelectNode(selected);
}
