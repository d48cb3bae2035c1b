#pragma once
// The font dialog of the notes editor: face, size, the four styles and one
// of the 16 standard colours, as one character format.

#include <QDialog>

#include "platform/font.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;

class TFontDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TFontDialog(QWidget* owner);

  void SetFont(const TFont& font);
  TFont Font() const;

  QFontComboBox* ComboBox_Name;
  QComboBox* ComboBox_Size;
  QCheckBox *CheckBox_Bold, *CheckBox_Italic, *CheckBox_Underline, *CheckBox_StrikeOut;
  QComboBox* ComboBox_Color;
  QLabel* Label_Sample;

 private:
  void UpdateSample();
};
