#pragma once
// "Paragraph Attributes": the indents, numbering, line spacing, spacing
// before and after, and alignment of the paragraphs an editor's selection
// touches. Values in points, line spacing as a factor or points by its rule.

#include <QDialog>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QToolButton;
class TMyRichEdit;

// An edit with up and down buttons that step a whole number in a range. The
// position is the edit's number; a text that is not one leaves the last
// position.
class TUpDownEdit : public QWidget {
  Q_OBJECT
 public:
  TUpDownEdit(QWidget* parent, int minimum, int maximum, bool tied = true);
  QLineEdit* Edit() const { return edit_; }
  int Position() const;
  void SetPosition(int value);
  // Called instead of stepping when the up-down is not tied to its edit:
  // +1 up, -1 down.
  std::function<void(int direction)> OnStep;

 private:
  void Step(int direction);
  QLineEdit* edit_;
  int minimum_, maximum_;
  bool tied_;
  mutable int position_ = 0;
};

class TDlgBox_Paragraph : public QDialog {
  Q_OBJECT
 public:
  TDlgBox_Paragraph(QWidget* owner, TMyRichEdit* editor);

  void LoadFromEditor();
  void OKBtnClick();
  void CBox_LineSpacingChange();
  void UpDown_LineSpacingChangingEx(int direction);
  void ShowPage(int index);

  // The page the dialog opens on; set by OK, kept until the program ends.
  static int& RememberedPage();

  QListWidget* ListView1;
  QGroupBox* GroupBox1;
  QStackedWidget* Notebook1;
  TUpDownEdit *UpDown_First, *UpDown_Left, *UpDown_Right, *UpDown_Fore, *UpDown_Rear, *UpDown_LineSpacing;
  QLineEdit *Edit_First, *Edit_Left, *Edit_Right, *Edit_Fore, *Edit_Rear, *Edit_LineSpacingValue;
  QComboBox *CBox_Numbering, *CBox_LineSpacing, *CBox_Alignment;
  QLabel *Label_FirstLineIndent, *Label_LeftIndent, *Label_RightIndent, *Label_LineSpaceValue, *Label_ParaBefore,
      *Label_ParaAfter;

 private:
  TMyRichEdit* editor_;
};

// The pieces of a comma-separated language text: empty pieces between
// commas are kept, an empty piece at the end is dropped.
QStringList SplitLanguageList(const QString& text);
