#pragma once
// The dialog of "Sort sub items ...": by titles, create time or modify time,
// ascending or descending, case sensitive (titles only), recursive. Its
// choices are remembered while the program runs; only OK stores them.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;

class TDlgBox_CustomSort : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgBox_CustomSort(QWidget* owner);

  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QGroupBox* RadioGroup_By = nullptr;
  QGroupBox* RadioGroup_Order = nullptr;
  QCheckBox* CheckBox_Case = nullptr;
  QCheckBox* CheckBox_Recurse = nullptr;

  // 0 titles, 1 create time, 2 modify time.
  int SortKey() const;
  // 0 ascending, 1 descending.
  int SortOrder() const;
  bool CaseSensitive() const;
  bool Recursive() const;
  // Checks the radio item of a group (what a click on it does).
  void SetSortKey(int key);
  void SetSortOrder(int order);

  void OKBtnClick();
  void RadioGroup_ByClick();

  // The remembered choices, as the next dialog starts with them.
  struct TChoices {
    int key = 0;
    int order = 0;
    bool caseSensitive = false;
    bool recursive = false;
  };
  static TChoices& Remembered();

 private:
  QButtonGroup* by_ = nullptr;
  QButtonGroup* order_ = nullptr;
};
