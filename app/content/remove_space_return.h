#pragma once
// "Remove space ...": blanks and line breaks taken out of the editor's
// selected text by the options of a small dialog.

#include <QDialog>
#include <QString>

class QCheckBox;

struct TRemoveSpaceReturnOptions {
  bool allSpaces = false;
  bool leadingSpaces = true;
  bool tailingSpaces = false;
  bool extraSpaces = false;
  bool allReturns = false;
  bool extraReturns = true;
  bool operator==(const TRemoveSpaceReturnOptions&) const = default;
};

// The text with the chosen removals applied in their fixed order: all
// blanks, blanks and control characters at line starts, at line ends, runs
// of blanks, all line breaks, runs of line breaks. A line break is one
// carriage return.
QString RemoveSpaceReturn(const QString& text, const TRemoveSpaceReturnOptions& options);

// The options chosen last with OK; the defaults until then. Kept until the
// program ends.
TRemoveSpaceReturnOptions& RememberedRemoveSpaceReturnOptions();

class TDlgBox_RemoveSpaceReturn : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgBox_RemoveSpaceReturn(QWidget* owner);
  // The options as the check boxes show them.
  TRemoveSpaceReturnOptions Options() const;
  void OKBtnClick();

  QCheckBox *CheckBox_AllSpaces, *CheckBox_LeadingSpaces, *CheckBox_TailingSpaces, *CheckBox_ExtraSpaces,
      *CheckBox_AllReturns, *CheckBox_ExtraReturns;
};
