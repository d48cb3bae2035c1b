/*
 * Shows the paragraph attributes of an editor's selection on five pages and writes them back on
 * OK. The constructor builds the controls and connects them, then LoadFromEditor fills them from
 * the editor's Paragraph(); nothing is written to the editor until OKBtnClick. Combo boxes carry
 * numeric codes as item data, so captions can be translated without changing what is stored. The
 * list on the left and the stacked pages are kept in step by index through ShowPage, and the page
 * open at OK is remembered for the next dialog.
 */
#include "content/paragraph_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "controls/my_rich_edit.h"
#include "foundation/config_options.h"

namespace {

// A caption with the number that stands for it in the editor's attributes or, for line spacing, in
// the dialog's own choices.
struct TCodedItem {
  const char* caption;
  int code;
};
// Codes 0 to 2 are shortcuts for fixed factors: loading derives them from a multiple of 1, 1.5 or
// 2, and OK turns them back into one.
constexpr TCodedItem kLineSpacingItems[] = {{"Single", 0},   {"One and half", 1}, {"Double", 2},
                                            {"At least", 3}, {"Specified", 4},    {"Multiple", 5}};
constexpr TCodedItem kNumberingItems[] = {{"None", 0},
                                          {"Bullet", 1},
                                          {"Arabic number", 2},
                                          {"Lower case letter", 3},
                                          {"Upper case letter", 4},
                                          {"Lower case roman", 5},
                                          {"Upper case roman", 6}};
// Listed in display order, which differs from the codes: Center is the second item but has code 2.
// Use the item data, never the index.
constexpr TCodedItem kAlignmentItems[] = {{"Left Justify", 0}, {"Center", 2}, {"Right Justify", 1}, {"Justify", 3}};

QString Lang(const char* key, const QString& current) { return ConfigOptions.GetLangQText(key, current); }

// Adds every item with its built-in caption first, then lays the language pieces over them by
// position. A short list or an empty piece leaves the built-in caption, and the codes stay as they
// were.
template <size_t N>
void FillCoded(QComboBox* box, const TCodedItem (&items)[N], const char* key) {
  box->clear();
  QStringList defaults;
  for (const TCodedItem& item : items) {
    box->addItem(QString::fromLatin1(item.caption), item.code);
    defaults << QString::fromLatin1(item.caption);
  }
  const QStringList pieces = SplitLanguageList(Lang(key, defaults.join(',')));
  for (int i = 0; i < box->count() && i < pieces.size(); ++i)
    if (!pieces[i].isEmpty()) box->setItemText(i, pieces[i]);
}

// A code that is not in the box gives index -1 and clears the selection; SelectedCode then returns
// -1, which OK takes as "leave this attribute alone".
void SelectCode(QComboBox* box, int code) { box->setCurrentIndex(box->findData(code)); }

int SelectedCode(const QComboBox* box) { return box->currentIndex() < 0 ? -1 : box->currentData().toInt(); }

// Accepts whole numbers only, with blanks around them: " 12 " gives 12, while "1.5" or an empty
// text gives the fallback.
int IntOr(const QString& text, int fallback) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : fallback;
}

}  // namespace

// At most one empty piece is dropped: "a,,b," gives a, an empty piece and b, and "a,," gives a and
// an empty piece. Keeping the inner ones holds later captions at their positions.
QStringList SplitLanguageList(const QString& text) {
  QStringList pieces = text.split(QLatin1Char(','));
  if (!pieces.isEmpty() && pieces.last().isEmpty()) pieces.removeLast();
  return pieces;
}

TUpDownEdit::TUpDownEdit(QWidget* parent, int minimum, int maximum, bool tied)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), tied_(tied) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  edit_ = new QLineEdit(this);
  edit_->setMaximumWidth(70);
  layout->addWidget(edit_);
  auto* up = new QToolButton(this);
  up->setArrowType(Qt::UpArrow);
  auto* down = new QToolButton(this);
  down->setArrowType(Qt::DownArrow);
  layout->addWidget(up);
  layout->addWidget(down);
  layout->addStretch(1);
  connect(up, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
}

// When tied, the typed text is read afresh on each call and clamped, and the result is remembered
// for the next unreadable text. In a range of 0 to 500, "600" gives 500, and "abc" gives whatever
// was last read or set. The edit's text is not rewritten here.
int TUpDownEdit::Position() const {
  if (tied_) position_ = std::clamp(IntOr(edit_->text(), position_), minimum_, maximum_);
  return position_;
}

void TUpDownEdit::SetPosition(int value) {
  position_ = std::clamp(value, minimum_, maximum_);
  if (tied_) edit_->setText(QString::number(position_));
}

// Starts from what is typed now, so stepping up from a typed 20 gives 21; at either end of the
// range the clamp holds the number still. An untied control leaves edit and position alone and
// only calls OnStep.
void TUpDownEdit::Step(int direction) {
  if (!tied_) {
    if (OnStep) OnStep(direction);
    return;
  }
  SetPosition(Position() + direction);
}

int& TDlgBox_Paragraph::RememberedPage() {
  static int page = 0;
  return page;
}

TDlgBox_Paragraph::TDlgBox_Paragraph(QWidget* owner, TMyRichEdit* editor) : QDialog(owner), editor_(editor) {
  setObjectName("DlgBox_Paragraph");
  setWindowTitle(Lang("DlgBox_Paragraph.Caption", "Paragraph Attributes"));
  auto* outer = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  outer->addLayout(body);
  ListView1 = new QListWidget(this);
  ListView1->setObjectName("ListView1");
  ListView1->setMaximumWidth(140);
  body->addWidget(ListView1);
  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName("GroupBox1");
  auto* groupLayout = new QVBoxLayout(GroupBox1);
  Notebook1 = new QStackedWidget(GroupBox1);
  Notebook1->setObjectName("Notebook1");
  groupLayout->addWidget(Notebook1);
  body->addWidget(GroupBox1, 1);

  // Pages are numbered in the order of these calls, and the list row is used as the page index.
  // The order must therefore match the captions in "DlgBox_Paragraph.ListViewItems".
  auto page = [&](const char* name) {
    auto* w = new QWidget(Notebook1);
    w->setObjectName(name);
    auto* form = new QFormLayout(w);
    Notebook1->addWidget(w);
    return form;
  };
  auto label = [&](const char* name, const char* caption) {
    auto* l = new QLabel(Lang((std::string("DlgBox_Paragraph.") + name + ".Caption").c_str(), caption), this);
    l->setObjectName(name);
    return l;
  };
  // Also hands out the inner edit, so that the dialog can read the raw text past the up-down's own
  // position.
  auto upDown = [&](const char* edit, const char* name, QLineEdit*& editOut, bool tied = true) {
    auto* u = new TUpDownEdit(this, tied ? 0 : -32768, tied ? 500 : 32767, tied);
    u->setObjectName(name);
    u->Edit()->setObjectName(edit);
    editOut = u->Edit();
    return u;
  };
  QFormLayout* indent = page("Page_Indent");
  Label_FirstLineIndent = label("Label_FirstLineIndent", "First Line");
  UpDown_First = upDown("Edit_First", "UpDown_First", Edit_First);
  indent->addRow(Label_FirstLineIndent, UpDown_First);
  Label_LeftIndent = label("Label_LeftIndent", "Left");
  UpDown_Left = upDown("Edit_Left", "UpDown_Left", Edit_Left);
  indent->addRow(Label_LeftIndent, UpDown_Left);
  Label_RightIndent = label("Label_RightIndent", "Right");
  UpDown_Right = upDown("Edit_Right", "UpDown_Right", Edit_Right);
  indent->addRow(Label_RightIndent, UpDown_Right);
  QFormLayout* bullet = page("Page_Bullet");
  CBox_Numbering = new QComboBox(this);
  CBox_Numbering->setObjectName("CBox_Numbering");
  bullet->addRow(CBox_Numbering);
  QFormLayout* lineSpace = page("Page_LineSpace");
  CBox_LineSpacing = new QComboBox(this);
  CBox_LineSpacing->setObjectName("CBox_LineSpacing");
  lineSpace->addRow(CBox_LineSpacing);
  Label_LineSpaceValue = label("Label_LineSpaceValue", "Value");
  UpDown_LineSpacing = upDown("Edit_LineSpacingValue", "UpDown_LineSpacing", Edit_LineSpacingValue, false);
  // The value may be a factor such as 1.25, which a whole-number position cannot hold, so the
  // dialog steps this one itself.
  UpDown_LineSpacing->OnStep = [this](int direction) { UpDown_LineSpacingChangingEx(direction); };
  lineSpace->addRow(Label_LineSpaceValue, UpDown_LineSpacing);
  QFormLayout* paraSpace = page("Page_ParagraphSpace");
  Label_ParaBefore = label("Label_ParaBefore", "Before");
  UpDown_Fore = upDown("Edit_Fore", "UpDown_Fore", Edit_Fore);
  paraSpace->addRow(Label_ParaBefore, UpDown_Fore);
  Label_ParaAfter = label("Label_ParaAfter", "After");
  UpDown_Rear = upDown("Edit_Rear", "UpDown_Rear", Edit_Rear);
  paraSpace->addRow(Label_ParaAfter, UpDown_Rear);
  QFormLayout* alignment = page("Page_Alignment");
  CBox_Alignment = new QComboBox(this);
  CBox_Alignment->setObjectName("CBox_Alignment");
  alignment->addRow(CBox_Alignment);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setObjectName("OKBtn");
  ok->setText(Lang("OKBtn", "OK"));
  QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
  cancel->setObjectName("CancelBtn");
  cancel->setText(Lang("CancelBtn", "Cancel"));
  outer->addWidget(buttons);
  // OKBtnClick only applies the values; closing is done here, after them.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    OKBtnClick();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(CBox_LineSpacing, &QComboBox::currentIndexChanged, this, [this] { CBox_LineSpacingChange(); });
  connect(ListView1, &QListWidget::currentRowChanged, this, [this](int row) {
    // Clearing the list reports row -1, for which there is no item to take a title from.
    if (row < 0) return;
    ShowPage(row);
    GroupBox1->setTitle(" " + ListView1->item(row)->text() + " ");
  });
  LoadFromEditor();
}

// Can be called again to reload: the combo boxes and the list are emptied before they are filled.
void TDlgBox_Paragraph::LoadFromEditor() {
  FillCoded(CBox_LineSpacing, kLineSpacingItems, "DlgBox_Paragraph.LineSpacingItems");
  FillCoded(CBox_Numbering, kNumberingItems, "DlgBox_Paragraph.BulletItems");
  FillCoded(CBox_Alignment, kAlignmentItems, "DlgBox_Paragraph.AlignmentItems");
  TMyParaAttributes& p = editor_->Paragraph();
  UpDown_First->SetPosition(int(std::trunc(p.FirstIndent())));
  // The left edit shows left plus first-line indent, and OK subtracts it again: a stored left of
  // 10 with a first line of 20 shows 30, and 30 - 20 gives 10 back.
  UpDown_Left->SetPosition(int(std::trunc(p.LeftIndent() + p.FirstIndent())));
  UpDown_Right->SetPosition(int(std::trunc(p.RightIndent())));
  SelectCode(CBox_Numbering, p.Numbering());
  SelectCode(CBox_Alignment, p.Alignment());
  int rule = p.LineSpacingRule();
  const double value = p.LineSpacing();
  // A multiple within 0.0001 of 2, 1.5 or 1 is shown under its own name; any other factor keeps
  // the rule it has. The tolerance allows for rounding in the stored factor.
  if (rule == lsMultiple) {
    if (std::fabs(value - 2.0) <= 0.0001)
      rule = 2;
    else if (std::fabs(value - 1.5) <= 0.0001)
      rule = 1;
    else if (std::fabs(value - 1.0) <= 0.0001)
      rule = 0;
  }
  SelectCode(CBox_LineSpacing, rule);
  // This format drops trailing zeros, so 12.0 appears as "12", which the up and down buttons can
  // read as a whole number.
  Edit_LineSpacingValue->setText(QString::number(value, 'g'));
  // Called directly because the combo box signals only when its index changes, and the selection
  // above may match the current one.
  CBox_LineSpacingChange();
  UpDown_Fore->SetPosition(int(std::trunc(p.SpaceBefore())));
  UpDown_Rear->SetPosition(int(std::trunc(p.SpaceAfter())));
  ListView1->clear();
  const QStringList pages = SplitLanguageList(
      Lang("DlgBox_Paragraph.ListViewItems", "Indent,Bullet Style,Line Spacing,Paragraph Space,Alignment"));
  for (const QString& caption : pages) ListView1->addItem(caption);
  // Must follow the filling of the list. No row is current yet, so selecting one fires the row
  // handler, which also sets the group title.
  ShowPage(RememberedPage());
}

// Selecting a row calls back into this method; the comparison with currentRow ends that loop. Page
// and row are bounded separately, so a language list with fewer captions than pages still lets the
// page open.
void TDlgBox_Paragraph::ShowPage(int index) {
  if (index < 0) return;
  if (index < Notebook1->count()) Notebook1->setCurrentIndex(index);
  if (index < ListView1->count() && ListView1->currentRow() != index) ListView1->setCurrentRow(index);
}

// Only "Specified" and "Multiple" take a number from the user; the other rules fix theirs, and no
// selection disables the edit too.
void TDlgBox_Paragraph::CBox_LineSpacingChange() {
  const int code = SelectedCode(CBox_LineSpacing);
  UpDown_LineSpacing->setEnabled(code == 4 || code == 5);
}

void TDlgBox_Paragraph::UpDown_LineSpacingChangingEx(int direction) {
  const int code = SelectedCode(CBox_LineSpacing);
  if (code < 0 || code == 3) return;
  if (code <= 2) {
    UpDown_LineSpacing->setEnabled(false);
    return;
  }
  // Text that is not a whole number, or is negative, counts as 0, and the result never falls below
  // 1: 7 up gives 8, and 1 down stays 1.
  const int current = std::max(0, IntOr(Edit_LineSpacingValue->text(), -1));
  Edit_LineSpacingValue->setText(QString::number(std::max(1, current + direction)));
}

// Apart from line spacing, an attribute is set only when it differs from the editor's current one,
// so untouched whole values cause no change.
void TDlgBox_Paragraph::OKBtnClick() {
  TMyParaAttributes& p = editor_->Paragraph();
  const int first = std::max(0, UpDown_First->Position());
  if (first != p.FirstIndent()) p.SetFirstIndent(first);
  // May be negative: a left edit of 10 with a first line of 20 gives -10, placing later lines left
  // of the first.
  const int left = UpDown_Left->Position() - UpDown_First->Position();
  if (left != p.LeftIndent()) p.SetLeftIndent(left);
  const int right = std::max(0, UpDown_Right->Position());
  if (right != p.RightIndent()) p.SetRightIndent(right);
  const int numbering = SelectedCode(CBox_Numbering);
  // The start number is reset only along with a new style, so pressing OK on an already numbered
  // list does not restart it.
  if (numbering >= 0 && numbering != p.Numbering()) {
    p.SetNumbering(TMyNumbering(numbering));
    p.SetNumberingStart(1);
  }
  const int alignment = SelectedCode(CBox_Alignment);
  if (alignment >= 0 && alignment != p.Alignment()) p.SetAlignment(TParaAlignment(alignment));
  const int rule = SelectedCode(CBox_LineSpacing);
  // Unlike the others, a selected rule is written without comparing. "At least" is written with
  // the value 0, whatever the edit shows.
  if (rule >= 0) {
    bool ok = false;
    double value = Edit_LineSpacingValue->text().trimmed().toDouble(&ok);
    if (!ok) value = -1;
    switch (rule) {
      case 0: p.SetLineSpacing(lsMultiple, 1.0); break;
      case 1: p.SetLineSpacing(lsMultiple, 1.5); break;
      case 2: p.SetLineSpacing(lsMultiple, 2.0); break;
      case 3: p.SetLineSpacing(lsSpecifiedOrMore, 0); break;
      case 4: p.SetLineSpacing(lsSpecified, value); break;
      default: p.SetLineSpacing(lsMultiple, value); break;
    }
  }
  // An entry that is not a whole number becomes -1 and leaves the spacing as it was; the same
  // holds for the space after.
  const int before = IntOr(Edit_Fore->text(), -1);
  if (before >= 0 && before != p.SpaceBefore()) p.SetSpaceBefore(before);
  const int after = IntOr(Edit_Rear->text(), -1);
  if (after >= 0 && after != p.SpaceAfter()) p.SetSpaceAfter(after);
  RememberedPage() = Notebook1->currentIndex();
}
