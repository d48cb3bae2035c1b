#pragma once
// The document's default compression for newly stored files: on or off,
// the pack method and the level. The dialog neither reads nor writes the
// document; after OK the caller reads PackMethod and PackLevel.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TDVK_DllWrapper;

class TDlgBox_PackDocOptions : public QDialog {
  Q_OBJECT

 public:
  TDlgBox_PackDocOptions(QWidget* owner, TDVK_DllWrapper* library, int level, int method, bool enabled);

  // Reads the choice into PackMethod and PackLevel and closes with OK.
  void OKBtnClick();
  void CheckBox_PackDocEnabledClick();

  TDVK_DllWrapper* Library = nullptr;  // not owned
  int PackMethod = -1;
  int PackLevel = 6;

  QCheckBox* CheckBox_PackDocEnabled = nullptr;
  QGroupBox* GroupBox_PackDoc = nullptr;
  QLabel *Label_PackDocMethod = nullptr, *Label_PackDocLevel = nullptr;
  QComboBox *ComboBox_PackDocMethod = nullptr, *ComboBox_PackDocLevel = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

 private:
  void ApplyLanguageTexts();
};

// The leading decimal number of text as the C library reads it (leading
// blanks skipped, an optional sign, digits), clamped to 0..9; 0 when none.
int PackLevelOfText(const QString& text);
