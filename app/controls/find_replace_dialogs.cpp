/*
 * Builds a modeless search dialog, with or without a replacement field, and carries its state
 * between members and controls. The setters store a value and call UpdateControls, which writes
 * the members out. A search or replace button goes the other way: ReadControls fills the members,
 * a flag naming the button is added, and the event is raised with the dialog as sender, so a
 * handler reads fresh values. Cancel, Escape and the window's close button meet in CloseDialog,
 * which only hides the dialog, so Execute can show it again.
 */
#include "controls/find_replace_dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFindDialog::TFindDialog(QWidget* parent) : TFindDialog(parent, false) {}

TFindDialog::TFindDialog(QWidget* parent, bool replace) : QDialog(parent), replace_(replace) {
  setModal(false);
  setWindowTitle(replace ? "Replace" : "Find");
  auto* grid = new QGridLayout;
  findEdit_ = new QLineEdit;
  auto* findLabel = new QLabel("Fi&nd what:");
  findLabel->setBuddy(findEdit_);
  grid->addWidget(findLabel, 0, 0);
  grid->addWidget(findEdit_, 0, 1);
  if (replace) {
    replaceEdit_ = new QLineEdit;
    auto* replaceLabel = new QLabel("Re&place with:");
    replaceLabel->setBuddy(replaceEdit_);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(replaceEdit_, 1, 1);
  }
  wholeWord_ = new QCheckBox("Match &whole word only");
  matchCase_ = new QCheckBox("Match &case");
  auto* checks = new QVBoxLayout;
  checks->addWidget(wholeWord_);
  checks->addWidget(matchCase_);
  auto* lower = new QHBoxLayout;
  lower->addLayout(checks);
  // up_ and down_ stay null in a replace dialog, as replaceEdit_ does in a find dialog;
  // UpdateControls and ReadControls test the pointers for that.
  if (!replace) {
    auto* direction = new QGroupBox("Direction");
    up_ = new QRadioButton("&Up");
    down_ = new QRadioButton("&Down");
    auto* dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(up_);
    dirLayout->addWidget(down_);
    lower->addWidget(direction);
  }
  auto* left = new QVBoxLayout;
  left->addLayout(grid);
  left->addLayout(lower);
  left->addStretch();

  auto* buttons = new QVBoxLayout;
  findNext_ = new QPushButton("&Find Next");
  findNext_->setDefault(true);
  buttons->addWidget(findNext_);
  connect(findNext_, &QPushButton::clicked, this, [this] { ClickFindNext(); });
  if (replace) {
    auto* one = new QPushButton("&Replace");
    auto* all = new QPushButton("Replace &All");
    buttons->addWidget(one);
    buttons->addWidget(all);
    // The cast holds because only TReplaceDialog passes true for replace, and the lambda runs on a
    // click, when the derived object is complete.
    connect(one, &QPushButton::clicked, this, [this] { static_cast<TReplaceDialog*>(this)->ClickReplace(); });
    connect(all, &QPushButton::clicked, this, [this] { static_cast<TReplaceDialog*>(this)->ClickReplaceAll(); });
  }
  auto* cancel = new QPushButton("Cancel");
  buttons->addWidget(cancel);
  buttons->addStretch();
  connect(cancel, &QPushButton::clicked, this, [this] { CloseDialog(); });
  connect(findEdit_, &QLineEdit::textChanged, this, [this] { findNext_->setEnabled(!findEdit_->text().isEmpty()); });

  // The widgets were made without a parent; adding their layouts to one installed on the dialog
  // makes it their owner.
  auto* top = new QHBoxLayout(this);
  top->addLayout(left, 1);
  top->addLayout(buttons);
  UpdateControls();
}

void TFindDialog::SetFindText(const std::string& text) {
  findText_ = QString::fromStdString(text);
  UpdateControls();
}

void TFindDialog::SetOptions(TFindOptions options) {
  options_ = options;
  UpdateControls();
}

void TFindDialog::UpdateControls() {
  findEdit_->setText(findText_);
  // Setting the text a field already has emits no textChanged, so a new dialog with an empty
  // search text needs this line to disable the button.
  findNext_->setEnabled(!findText_.isEmpty());
  if (replaceEdit_) replaceEdit_->setText(replaceText_);
  wholeWord_->setChecked(options_.Contains(frWholeWord));
  matchCase_->setChecked(options_.Contains(frMatchCase));
  wholeWord_->setVisible(!options_.Contains(frHideWholeWord));
  matchCase_->setVisible(!options_.Contains(frHideMatchCase));
  wholeWord_->setEnabled(!options_.Contains(frDisableWholeWord));
  matchCase_->setEnabled(!options_.Contains(frDisableMatchCase));
  if (up_) {
    // The two buttons exclude each other, and Qt ignores unchecking the checked one. Going from up
    // to down, the first call does nothing and the second, checking down_, clears up_; the other
    // way round the first call does it all.
    up_->setChecked(!options_.Contains(frDown));
    down_->setChecked(options_.Contains(frDown));
    up_->parentWidget()->setVisible(!options_.Contains(frHideUpDown));
    up_->parentWidget()->setEnabled(!options_.Contains(frDisableUpDown));
  }
}

void TFindDialog::ReadControls() {
  findText_ = findEdit_->text();
  if (replaceEdit_) replaceText_ = replaceEdit_->text();
  // Clears what the last press left, so a handler sees one button flag at a time; the hide and
  // disable flags stay as set.
  options_ >> frWholeWord >> frMatchCase >> frFindNext >> frReplace >> frReplaceAll;
  if (wholeWord_->isChecked()) options_ << frWholeWord;
  if (matchCase_->isChecked()) options_ << frMatchCase;
  if (replace_) {
    options_ << frDown;
  } else if (down_) {
    if (down_->isChecked())
      options_ << frDown;
    else
      options_ >> frDown;
  }
}

bool TFindDialog::Execute() {
  show();
  raise();
  activateWindow();
  findEdit_->setFocus();
  findEdit_->selectAll();
  return true;
}

void TFindDialog::CloseDialog() {
  if (isVisible()) hide();
  if (OnClose) OnClose(this);
}

void TFindDialog::closeEvent(QCloseEvent* e) {
  // The ignored event keeps Qt from closing the window itself.
  e->ignore();
  CloseDialog();
}

// QDialog's own reject is not called, so its finished and rejected signals are not emitted;
// OnClose takes their place.
void TFindDialog::reject() { CloseDialog(); }

void TFindDialog::ClickFindNext() {
  ReadControls();
  options_ << frFindNext;
  if (OnFind) OnFind(this);
}

TReplaceDialog::TReplaceDialog(QWidget* parent) : TFindDialog(parent, true) {}

void TReplaceDialog::SetReplaceText(const std::string& text) {
  replaceText_ = QString::fromStdString(text);
  UpdateControls();
}

void TReplaceDialog::ClickReplace() {
  ReadControls();
  options_ << frReplace;
  if (OnReplace) OnReplace(this);
}

void TReplaceDialog::ClickReplaceAll() {
  ReadControls();
  // ClickReplace raises the same event, so this flag is how a handler tells the two apart.
  options_ << frReplaceAll;
  if (OnReplace) OnReplace(this);
}
