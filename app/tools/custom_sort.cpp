// Sorting the sub-items of the selected outline item: the dialog and the
// command. The library reorders the item's sub-folders (never its files),
// with recursive on those of every folder below too; the outline then
// loads the item's sub-items again.
#include "tools/custom_sort.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/auto_temp_state.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "mainform/tree_update_guard.h"

namespace {
// The items of a radio group from a language text: the text is cut at
// every ","; each non-empty piece replaces the item of its position.
void ApplyItemTexts(QButtonGroup* group, const char* key) {
  // Without a language text the pieces hold nothing to set and the built-in captions stay. A text
  // such as "Title,,Modified" renames items 0 and 2 and keeps item 1. Pieces beyond the last
  // button are ignored, because the group returns null for an id it does not have.
  const QString text = ConfigOptions.GetLangQText(key, QString());
  const QStringList pieces = text.split(',');
  for (int i = 0; i < pieces.size(); ++i)
    if (QAbstractButton* b = group->button(i); b && !pieces[i].isEmpty()) b->setText(pieces[i]);
}

// The box owns the button group, the layout and the radio buttons, so they go with it. The group
// is handed back through the reference, as the caller reads and sets the choice by id.
QGroupBox* RadioGroup(QWidget* owner, const char* name, const QString& caption, const QStringList& items,
                      QButtonGroup*& group) {
  auto* box = new QGroupBox(caption, owner);
  box->setObjectName(name);
  group = new QButtonGroup(box);
  auto* layout = new QVBoxLayout(box);
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], box);
    // The id is the item's position. Sort key, sort order and the pieces of the language texts all
    // rely on this numbering from 0.
    group->addButton(b, i);
    layout->addWidget(b);
  }
  return box;
}
}  // namespace

// One static object serves every dialog of the running program. It is returned by reference so
// that OKBtnClick can write to it.
TDlgBox_CustomSort::TChoices& TDlgBox_CustomSort::Remembered() {
  static TChoices choices;
  return choices;
}

TDlgBox_CustomSort::TDlgBox_CustomSort(QWidget* owner) : QDialog(owner) {
  setObjectName("DlgBox_CustomSort");
  setWindowTitle(ConfigOptions.GetLangQText("DlgBox_CustomSort.Caption", "Custom sort"));
  ConfigOptions.ApplyFormFont(this);
  RadioGroup_By =
      RadioGroup(this, "RadioGroup_By", ConfigOptions.GetLangQText("DlgBox_CustomSort.RadioGroup_By.Caption", " Sort "),
                 {"By item titles", "By create time", "By modify time"}, by_);
  RadioGroup_Order = RadioGroup(this, "RadioGroup_Order",
                                ConfigOptions.GetLangQText("DlgBox_CustomSort.RadioGroup_Order.Caption", " Order "),
                                {"Ascend", "Descend"}, order_);
  ApplyItemTexts(by_, "DlgBox_CustomSort.RadioGroup_By.Items");
  ApplyItemTexts(order_, "DlgBox_CustomSort.RadioGroup_Order.Items");
  CheckBox_Case =
      new QCheckBox(ConfigOptions.GetLangQText("DlgBox_CustomSort.CheckBox_Case.Caption", "Case sensitive"), this);
  CheckBox_Case->setObjectName("CheckBox_Case");
  CheckBox_Recurse =
      new QCheckBox(ConfigOptions.GetLangQText("DlgBox_CustomSort.CheckBox_Recurse.Caption", "Recursive"), this);
  CheckBox_Recurse->setObjectName("CheckBox_Recurse");
  OKBtn = new QPushButton(ConfigOptions.GetLangQText("OKBtn", "OK"), this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(ConfigOptions.GetLangQText("CancelBtn", "Cancel"), this);
  CancelBtn->setObjectName("CancelBtn");

  auto* groups = new QHBoxLayout;
  groups->addWidget(RadioGroup_By);
  groups->addWidget(RadioGroup_Order);
  auto* checks = new QHBoxLayout;
  checks->addWidget(CheckBox_Case);
  checks->addWidget(CheckBox_Recurse);
  checks->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addLayout(checks);
  layout->addLayout(buttons);

  connect(OKBtn, &QPushButton::clicked, this, &TDlgBox_CustomSort::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // idClicked comes only from a click by the user, not from setChecked, which is why SetSortKey
  // calls RadioGroup_ByClick itself.
  connect(by_, &QButtonGroup::idClicked, this, [this] { RadioGroup_ByClick(); });

  // The choices are restored last, because SetSortKey already needs the filled radio group and
  // CheckBox_Case.
  const TChoices& r = Remembered();
  SetSortKey(r.key);
  SetSortOrder(r.order);
  CheckBox_Case->setChecked(r.caseSensitive);
  CheckBox_Recurse->setChecked(r.recursive);
}

// checkedId gives -1 while nothing is checked; the constructor checks an item in both groups from
// the remembered choices.
int TDlgBox_CustomSort::SortKey() const { return by_->checkedId(); }
int TDlgBox_CustomSort::SortOrder() const { return order_->checkedId(); }
bool TDlgBox_CustomSort::CaseSensitive() const { return CheckBox_Case->isChecked(); }
bool TDlgBox_CustomSort::Recursive() const { return CheckBox_Recurse->isChecked(); }

// A key without a button leaves the present choice as it is. The case box is then brought in line
// with whatever is checked.
void TDlgBox_CustomSort::SetSortKey(int key) {
  if (QAbstractButton* b = by_->button(key)) b->setChecked(true);
  RadioGroup_ByClick();
}

void TDlgBox_CustomSort::SetSortOrder(int order) {
  if (QAbstractButton* b = order_->button(order)) b->setChecked(true);
}

// The box is only hidden, not cleared, so its state survives a switch to a time key and back, and
// CaseSensitive still reports it meanwhile.
void TDlgBox_CustomSort::RadioGroup_ByClick() { CheckBox_Case->setVisible(SortKey() == 0); }

void TDlgBox_CustomSort::OKBtnClick() {
  // All four choices are stored together before the dialog closes. Cancel is wired straight to
  // reject and so leaves them untouched.
  Remembered() = {SortKey(), SortOrder(), CaseSensitive(), Recursive()};
  accept();
}

void TMainForm::Menu_SortOutlineClick(QObject*) {
  CheckReadOnly();
  TTreeNode* item = SelectedNode();
  if (!item || !NodeHasChildren(item)) return;
  // Read before the sort, because the reload at the end replaces the sub-items and the item may
  // not stay open through it.
  const bool expanded = item->isExpanded();
  TFolderEntry* folder = FDvk->dvk_get_folder(Document(), GetNodePath(item).c_str(), false);
  if (!folder) return;
  int key, order;
  bool caseSensitive, recursive;
  {
    // The choices are copied out of this block, so the dialog is gone and the clipboard monitor is
    // back to its earlier state before the sorting begins.
    TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
    TDlgBox_CustomSort dialog(this);
    if (Prompts().ExecDialog(dialog, QStringLiteral("CustomSort")) != QDialog::Accepted) return;
    key = dialog.SortKey();
    order = dialog.SortOrder();
    caseSensitive = dialog.CaseSensitive();
    recursive = dialog.Recursive();
  }
  TAutoHintLine hint(QStringLiteral("Sorting ..."), true, false);
  // The dialog's order 0 means ascending, so 1 becomes false here.
  const bool ascending = order == 0;
  int32_t result;
  // Keys 1 and 2 pick the time sorts and anything else sorts by title. Only the title sort takes
  // caseSensitive, so a tick left in the hidden box has no effect on a time sort.
  if (key == 1)
    result = FDvk->dvk_folder_sortbycreatetime(folder, ascending, recursive);
  else if (key == 2)
    result = FDvk->dvk_folder_sortbymodifytime(folder, ascending, recursive);
  else
    result = FDvk->dvk_folder_sortbyhint(folder, ascending, caseSensitive, recursive);
  if (result < 0) ReportDvkError();
  // The outline shows whatever order the document has now, also after a
  // failure.
  TBeginUpdate_TreeNodes update(this);
  // Only the sub-items are loaded again; the item itself stays, so its pointer can still be used
  // to expand it.
  ReloadChildren(item);
  if (expanded) item->setExpanded(true);
}
