// The find dialog.
#include "tools/find_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/config_options.h"

namespace {
QString Lang(const QString& key, const QString& text) {
  return ConfigOptions.GetLangQText(key.toUtf8().constData(), text);
}
QString ControlText(const char* control, const QString& text) {
  return Lang(QStringLiteral("DlgBox_FindText.%1.Caption").arg(control), text);
}
}  // namespace

void TFindTextBox::showPopup() {
  // Refilling the list would empty the edit field: the text stays.
  const QString text = currentText();
  // Runs before the base class opens the popup, so the list is already refilled when it appears.
  // The function may be unset, and then the popup just opens.
  if (OnDropDown) OnDropDown();
  setEditText(text);
  QComboBox::showPopup();
}

// All edits go to working_, a copy of the caller's request, and reach the request only in
// Btn_FindClick; Cancel therefore drops them, history included. request is dereferenced here, so
// it must not be null.
TDlgBox_FindText::TDlgBox_FindText(QWidget* owner, __TFindOptions* request)
    : QDialog(owner), request_(request), working_(*request) {
  setObjectName("DlgBox_FindText");
  ConfigOptions.ApplyFormFont(this);
  setWindowTitle(Lang("DlgBox_FindText.Caption", "Find Text"));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  Label_FindTxt = new QLabel(ControlText("Label_FindTxt", "Text to find:"), this);
  CBL_FindStr = new TFindTextBox(this);
  CBL_FindStr->setObjectName("CBL_FindStr");
  CBL_FindStr->setEditable(true);
  // Stops Qt from adding the typed text on Enter; the list is filled from working_.History alone.
  CBL_FindStr->setInsertPolicy(QComboBox::NoInsert);
  CBL_FindStr->setMinimumWidth(240);
  Label_FindTxt->setBuddy(CBL_FindStr);
  top->addWidget(Label_FindTxt);
  top->addWidget(CBL_FindStr, 1);
  layout->addLayout(top);

  auto* middle = new QHBoxLayout;
  // Adds to the group's layout, so each group must be given its layout before the first call.
  auto box = [](QGroupBox* group, const char* name, const char* caption) {
    auto* c = new QCheckBox(ControlText(name, caption), group);
    c->setObjectName(name);
    group->layout()->addWidget(c);
    return c;
  };
  GroupBox_Scope = new QGroupBox(ControlText("GroupBox_Scope", " Scope "), this);
  GroupBox_Scope->setLayout(new QVBoxLayout);
  CB_Outline = box(GroupBox_Scope, "CB_Outline", "Search outline");
  CB_Editor = box(GroupBox_Scope, "CB_Editor", "Search editor");
  CB_Filename = box(GroupBox_Scope, "CB_Filename", "Search file name");
  CB_Filebody = box(GroupBox_Scope, "CB_Filebody", "Search file body");
  CB_LinkedFile = box(GroupBox_Scope, "CB_LinkedFile", "Search linked file");
  CB_SubNodes = box(GroupBox_Scope, "CB_SubNodes", "Search sub items only");
  middle->addWidget(GroupBox_Scope);

  auto* right = new QVBoxLayout;
  GroupBox_Options = new QGroupBox(ControlText("GroupBox_Options", " Options "), this);
  GroupBox_Options->setLayout(new QVBoxLayout);
  CB_Case = box(GroupBox_Options, "CB_Case", "Case sensitive");
  CB_Rewind = box(GroupBox_Options, "CB_Rewind", "Rewind");
  CB_FoundList = box(GroupBox_Options, "CB_FoundList", "Found list");
  right->addWidget(GroupBox_Options);
  RadioGroup_Dir = new QGroupBox(ControlText("RadioGroup_Dir", " Direction "), this);
  RadioGroup_Dir->setObjectName("RadioGroup_Dir");
  auto* dirLayout = new QVBoxLayout(RadioGroup_Dir);
  // "Search above,Search below": each non-empty piece replaces its item.
  QStringList items{"Search above", "Search below"};
  // An empty text splits into one empty piece, which keeps both built-in captions; ",Down" keeps
  // the first and replaces the second. Pieces past the second are ignored.
  const QStringList pieces = Lang("DlgBox_FindText.RadioGroup_Dir.Items", QString()).split(',');
  for (int i = 0; i < std::min<int>(2, int(pieces.size())); ++i)
    if (!pieces[i].isEmpty()) items[i] = pieces[i];
  Radio_Above = new QRadioButton(items[0], RadioGroup_Dir);
  Radio_Below = new QRadioButton(items[1], RadioGroup_Dir);
  dirLayout->addWidget(Radio_Above);
  dirLayout->addWidget(Radio_Below);
  right->addWidget(RadioGroup_Dir);
  middle->addLayout(right);
  layout->addLayout(middle);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  Btn_Find = new QPushButton(ControlText("Btn_Find", "&Find"), this);
  Btn_Find->setObjectName("Btn_Find");
  Btn_Find->setDefault(true);
  CancelBtn = new QPushButton(Lang("CancelBtn", "Cancel"), this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addWidget(Btn_Find);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);

  // Comes before the connections, so loading runs no handler through a signal; what has to reach
  // working_ is passed on by LoadControls itself.
  LoadControls();

  connect(CBL_FindStr, &QComboBox::editTextChanged, this, &TDlgBox_FindText::CBL_FindStrChange);
  CBL_FindStr->OnDropDown = [this] { CBL_FindStrDropDown(); };
  // Ties a check box to one bit of a field: with field 5 and mask 4, unchecking gives 1 and
  // checking gives 5 again. It listens to clicked, which a call of setChecked does not emit.
  auto bit = [this](QCheckBox* c, int32_t __TFindOptions::*field, int32_t mask) {
    connect(c, &QCheckBox::clicked, this, [this, c, field, mask] {
      working_.*field = c->isChecked() ? (working_.*field | mask) : (working_.*field & ~mask);
    });
  };
  bit(CB_Outline, &__TFindOptions::Scope, __TFindOptions::kInOutline);
  bit(CB_Editor, &__TFindOptions::Scope, __TFindOptions::kInEditor);
  bit(CB_Filename, &__TFindOptions::Scope, __TFindOptions::kInFileName);
  bit(CB_LinkedFile, &__TFindOptions::Scope, __TFindOptions::kInLinkedFile);
  bit(CB_Case, &__TFindOptions::Options, __TFindOptions::kCaseSens);
  bit(CB_Rewind, &__TFindOptions::Options, __TFindOptions::kRewind);
  bit(CB_FoundList, &__TFindOptions::Options, __TFindOptions::kFoundList);
  // These two have handlers of their own because they also enable or disable other controls.
  connect(CB_Filebody, &QCheckBox::clicked, this, &TDlgBox_FindText::CB_FilebodyClick);
  connect(CB_SubNodes, &QCheckBox::clicked, this, &TDlgBox_FindText::CB_SubNodesClick);
  connect(Radio_Above, &QRadioButton::clicked, this, &TDlgBox_FindText::RadioGroup_DirClick);
  connect(Radio_Below, &QRadioButton::clicked, this, &TDlgBox_FindText::RadioGroup_DirClick);
  connect(Btn_Find, &QPushButton::clicked, this, &TDlgBox_FindText::Btn_FindClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TDlgBox_FindText::LoadControls() {
  CBL_FindStr->setEditText(QString::fromUtf8(working_.FindText.c_str()));
  CB_Outline->setChecked(working_.InOutline());
  CB_Editor->setChecked(working_.InEditor());
  CB_Filename->setChecked(working_.InFileName());
  CB_Filebody->setChecked(working_.InFileBody());
  CB_LinkedFile->setChecked(working_.InLinkedFile());
  // Greyed out without the file-body search, though its check mark and its bit are kept.
  CB_LinkedFile->setEnabled(working_.InFileBody());
  CB_SubNodes->setChecked(working_.InSubNodes());
  CB_Case->setChecked(working_.CaseSens());
  CB_Rewind->setChecked(working_.Rewind());
  CB_FoundList->setChecked(working_.FoundList());
  (working_.Direction == __TFindOptions::kUp ? Radio_Above : Radio_Below)->setChecked(true);
  // The box shows the most recent text searched for; that is what Find finds.
  CBL_FindStr->setEditText(working_.History.Count() > 0 ? QString::fromUtf8(working_.History.Text(0)) : QString());
  // editTextChanged is not connected yet, so the text shown is copied back by hand; otherwise
  // FindText could differ from what the box shows.
  working_.FindText = CBL_FindStr->currentText().toUtf8().constData();
  // Called only when the option is on, since the handler also sets the direction to down and would
  // override a stored upward search.
  if (working_.InSubNodes()) CB_SubNodesClick();
}

void TDlgBox_FindText::CBL_FindStrChange(const QString& text) { working_.FindText = text.toUtf8().constData(); }

void TDlgBox_FindText::CBL_FindStrDropDown() {
  const QString text = CBL_FindStr->currentText();
  if (!text.isEmpty()) working_.AddHistory(text.toUtf8().constData(), true);
  // Clearing the box empties its edit field; unblocked, that would reach CBL_FindStrChange and
  // wipe working_.FindText.
  const QSignalBlocker quiet(CBL_FindStr);
  CBL_FindStr->clear();
  for (int i = 0; i < working_.History.Count(); ++i) CBL_FindStr->addItem(QString::fromUtf8(working_.History.Text(i)));
  CBL_FindStr->setEditText(text);
}

void TDlgBox_FindText::CB_FilebodyClick() {
  working_.SetScopeBit(__TFindOptions::kInFileBody, CB_Filebody->isChecked());
  CB_LinkedFile->setEnabled(CB_Filebody->isChecked());
}

// Sub-items are searched downward and without wrap-around, so both choices are disabled. The
// direction must really be down: FindFromSelection sends an upward request to FindPrev, which
// ignores the sub-item option. It is set directly because setChecked emits no clicked. Unchecking
// also leaves it at down.
void TDlgBox_FindText::CB_SubNodesClick() {
  const bool sub = CB_SubNodes->isChecked();
  working_.SetScopeBit(__TFindOptions::kInSubNodes, sub);
  CB_Rewind->setEnabled(!sub);
  RadioGroup_Dir->setEnabled(!sub);
  Radio_Below->setChecked(true);
  working_.Direction = __TFindOptions::kDown;
}

void TDlgBox_FindText::RadioGroup_DirClick() {
  working_.Direction = Radio_Above->isChecked() ? __TFindOptions::kUp : __TFindOptions::kDown;
}

void TDlgBox_FindText::Btn_FindClick() {
  const QString text = CBL_FindStr->currentText();
  working_.FindText = text.toUtf8().constData();
  // Must precede the copy into the request, so that the text is kept there and offered the next
  // time. An empty text is accepted but not recorded; the find step then opens this dialog again.
  if (!text.isEmpty()) working_.AddHistory(working_.FindText.c_str(), true);
  *request_ = working_;
  // Menu_FindClick uses the request as soon as the dialog returns, so it is written before the
  // dialog closes.
  accept();
}
