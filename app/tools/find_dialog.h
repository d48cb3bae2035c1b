#pragma once
// The find dialog: the text to find (its drop-down lists the texts searched
// before), where to look, how to match and which way to go. It edits a
// working copy of the caller's request and copies it back only when Find is
// pressed; Cancel leaves the request, its history included, as it was.

#include <QComboBox>
#include <QDialog>
#include <functional>

#include "foundation/find_options.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The text box: the history is put into the list just before it drops down,
// and the typed text stays in the edit field meanwhile.
class TFindTextBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> OnDropDown;
  void showPopup() override;
};

class TDlgBox_FindText : public QDialog {
 public:
  TDlgBox_FindText(QWidget* owner, __TFindOptions* request);

  // The working copy, as the controls have set it.
  const __TFindOptions& WorkingCopy() const { return working_; }

  QLabel* Label_FindTxt;
  TFindTextBox* CBL_FindStr;
  QPushButton *Btn_Find, *CancelBtn;
  QGroupBox *GroupBox_Scope, *GroupBox_Options, *RadioGroup_Dir;
  QCheckBox *CB_Outline, *CB_Editor, *CB_Filename, *CB_Filebody, *CB_LinkedFile, *CB_SubNodes;
  QCheckBox *CB_Case, *CB_Rewind, *CB_FoundList;
  QRadioButton *Radio_Above, *Radio_Below;

  void CBL_FindStrChange(const QString& text);
  void CBL_FindStrDropDown();
  void CB_FilebodyClick();
  void CB_SubNodesClick();
  void RadioGroup_DirClick();
  void Btn_FindClick();

 private:
  void LoadControls();
  __TFindOptions* request_;
  __TFindOptions working_;
};
