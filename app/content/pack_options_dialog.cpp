/*
 * Lets the user switch compression on or off and pick a method and a level. The constructor fills
 * the controls from the caller's values, the check box enables or disables both combo boxes, and
 * OK turns the controls back into PackMethod and PackLevel before closing. Cancel closes without
 * touching those two members, so they still hold what the constructor was given.
 */
#include "content/pack_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"

namespace {

// Each item's position must equal the number it begins with: the constructor selects a level by
// index, while OK reads it back from the text.
constexpr const char* kLevelItems[] = {
    "0 (no compress)", "1", "2", "3", "4", "5", "6 (default)", "7", "8", "9 (max compress but low speed)"};

QString Lang(const char* key, const QString& current) { return ConfigOptions.GetLangQText(key, current); }

}  // namespace

// The words after the number are ignored: "6 (default)" gives 6. "12" is clamped to 9 and "-3" to
// 0.
int PackLevelOfText(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  const long value = std::strtol(bytes.constData(), nullptr, 10);
  return int(std::clamp<long>(value, 0, 9));
}

TDlgBox_PackDocOptions::TDlgBox_PackDocOptions(QWidget* owner, TDVK_DllWrapper* library, int level, int method,
                                               bool enabled)
    : QDialog(owner), Library(library), PackMethod(method), PackLevel(level) {
  setObjectName(QStringLiteral("DlgBox_PackDocOptions"));
  setWindowTitle(QStringLiteral("Compression Options"));
  CheckBox_PackDocEnabled = new QCheckBox(QStringLiteral("Enable data compression"), this);
  CheckBox_PackDocEnabled->setObjectName(QStringLiteral("CheckBox_PackDocEnabled"));
  GroupBox_PackDoc = new QGroupBox(QStringLiteral(" Options "), this);
  GroupBox_PackDoc->setObjectName(QStringLiteral("GroupBox_PackDoc"));
  Label_PackDocMethod = new QLabel(QStringLiteral("Method"), GroupBox_PackDoc);
  Label_PackDocMethod->setObjectName(QStringLiteral("Label_PackDocMethod"));
  ComboBox_PackDocMethod = new QComboBox(GroupBox_PackDoc);
  ComboBox_PackDocMethod->setObjectName(QStringLiteral("ComboBox_PackDocMethod"));
  ComboBox_PackDocMethod->setEnabled(false);
  Label_PackDocLevel = new QLabel(QStringLiteral("Level"), GroupBox_PackDoc);
  Label_PackDocLevel->setObjectName(QStringLiteral("Label_PackDocLevel"));
  ComboBox_PackDocLevel = new QComboBox(GroupBox_PackDoc);
  ComboBox_PackDocLevel->setObjectName(QStringLiteral("ComboBox_PackDocLevel"));
  ComboBox_PackDocLevel->setEnabled(false);
  for (const char* item : kLevelItems) ComboBox_PackDocLevel->addItem(QString::fromLatin1(item));
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(CheckBox_PackDocEnabled, &QCheckBox::toggled, this, [this] { CheckBox_PackDocEnabledClick(); });

  auto* grid = new QGridLayout(GroupBox_PackDoc);
  grid->addWidget(Label_PackDocMethod, 0, 0);
  grid->addWidget(ComboBox_PackDocMethod, 0, 1);
  grid->addWidget(Label_PackDocLevel, 1, 0);
  grid->addWidget(ComboBox_PackDocLevel, 1, 1);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(CheckBox_PackDocEnabled);
  layout->addWidget(GroupBox_PackDoc);
  layout->addLayout(buttons);
  setMinimumWidth(340);

  ConfigOptions.ApplyFormFont(this);
  // Runs after the controls have their English captions, because each current caption is passed
  // along with its language key.
  ApplyLanguageTexts();
  CheckBox_PackDocEnabled->setChecked(enabled);
  // A new check box is unchecked, so setChecked(false) emits no toggled signal; the direct call
  // sets the combo boxes in either case.
  CheckBox_PackDocEnabledClick();
  ComboBox_PackDocMethod->clear();
  // Only method 0 is offered. Without a library, or when it gives no name, the item is called
  // ZLIB.
  const char* name = Library ? Library->_get_packname(0) : nullptr;
  ComboBox_PackDocMethod->addItem(QString::fromLatin1(name ? name : "ZLIB"), 0);
  // With compression off, method 0 is preselected so that ticking the box leaves a usable choice.
  // An enabled method other than 0 is not found, and the box then has no selection.
  ComboBox_PackDocMethod->setCurrentIndex(ComboBox_PackDocMethod->findData(enabled ? method : 0));
  // A level outside the list, such as 12, selects nothing; its text is then empty, which OK reads
  // as level 0.
  ComboBox_PackDocLevel->setCurrentIndex(level >= 0 && level < ComboBox_PackDocLevel->count() ? level : -1);
}

void TDlgBox_PackDocOptions::ApplyLanguageTexts() {
  setWindowTitle(Lang("DlgBox_PackDocOptions.Caption", windowTitle()));
  CheckBox_PackDocEnabled->setText(
      Lang("DlgBox_PackDocOptions.CheckBox_PackDocEnabled.Caption", CheckBox_PackDocEnabled->text()));
  GroupBox_PackDoc->setTitle(Lang("DlgBox_PackDocOptions.GroupBox_PackDoc.Caption", GroupBox_PackDoc->title()));
  Label_PackDocMethod->setText(Lang("DlgBox_PackDocOptions.Label_PackDocMethod.Caption", Label_PackDocMethod->text()));
  Label_PackDocLevel->setText(Lang("DlgBox_PackDocOptions.Label_PackDocLevel.Caption", Label_PackDocLevel->text()));
  OKBtn->setText(Lang("OKBtn", OKBtn->text()));
  CancelBtn->setText(Lang("CancelBtn", CancelBtn->text()));
}

void TDlgBox_PackDocOptions::CheckBox_PackDocEnabledClick() {
  const bool on = CheckBox_PackDocEnabled->isChecked();
  ComboBox_PackDocMethod->setEnabled(on);
  ComboBox_PackDocLevel->setEnabled(on);
}

// When compression is off PackLevel keeps its earlier value, and only PackMethod tells the caller
// about the choice.
void TDlgBox_PackDocOptions::OKBtnClick() {
  if (!CheckBox_PackDocEnabled->isChecked()) {
    PackMethod = -1;  // new files are stored uncompressed
  } else {
    // The method comes from the item's data, not its position or caption; no selection gives -1,
    // the same value as compression off.
    PackMethod = ComboBox_PackDocMethod->currentIndex() < 0 ? -1 : ComboBox_PackDocMethod->currentData().toInt();
    PackLevel = PackLevelOfText(ComboBox_PackDocLevel->currentText());
  }
  accept();
}
