#pragma once
// Modeless find and replace dialogs with the surface of the class library's
// ones: a search text, a replacement, option flags and the OnFind, OnReplace
// and OnClose events. The replace dialog searches downwards only.

#include <QDialog>
#include <functional>
#include <string>

#include "controls/my_rich_edit_types.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

enum TFindOption : uint8_t {
  frDown,
  frFindNext,
  frHideMatchCase,
  frHideWholeWord,
  frHideUpDown,
  frMatchCase,
  frDisableMatchCase,
  frDisableUpDown,
  frDisableWholeWord,
  frReplace,
  frReplaceAll,
  frWholeWord,
  frShowHelp
};
using TFindOptions = TEnumSet<TFindOption>;

class TFindDialog : public QDialog {
 public:
  using TDialogEvent = std::function<void(TFindDialog* sender)>;

  explicit TFindDialog(QWidget* parent = nullptr);

  // The search text as the program's ANSI text (UTF-8), and as UTF-16.
  std::string FindText() const { return findText_.toStdString(); }
  void SetFindText(const std::string& text);
  QString WideFindText() const { return findText_; }
  TFindOptions Options() const { return options_; }
  void SetOptions(TFindOptions options);
  bool IsReplaceDialog() const { return replace_; }

  // Shows the dialog without blocking and brings it to the front.
  bool Execute();
  // Hides the dialog and raises OnClose.
  void CloseDialog();
  QPoint Position() const { return pos(); }
  void SetPosition(const QPoint& p) { move(p); }

  TDialogEvent OnFind;
  TDialogEvent OnClose;
  TDialogEvent OnReplace;

  // What a button press does, for the buttons and for tests.
  void ClickFindNext();

 protected:
  explicit TFindDialog(QWidget* parent, bool replace);
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  void ReadControls();
  void UpdateControls();

  bool replace_ = false;
  QString findText_;
  QString replaceText_;
  TFindOptions options_{frDown};
  QLineEdit* findEdit_ = nullptr;
  QLineEdit* replaceEdit_ = nullptr;
  QCheckBox* wholeWord_ = nullptr;
  QCheckBox* matchCase_ = nullptr;
  QRadioButton* up_ = nullptr;
  QRadioButton* down_ = nullptr;
  QPushButton* findNext_ = nullptr;
};

class TReplaceDialog : public TFindDialog {
 public:
  explicit TReplaceDialog(QWidget* parent = nullptr);

  std::string ReplaceText() const { return replaceText_.toStdString(); }
  void SetReplaceText(const std::string& text);
  QString WideReplaceText() const { return replaceText_; }

  void ClickReplace();
  void ClickReplaceAll();
};
