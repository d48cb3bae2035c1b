#pragma once
// The error dialog: a storage-library failure in the user's language, with
// the technical details (identifier, where, parameters, comments) behind a
// toggle. The toggle's state lives in the caller's option (the
// configuration's ErrMsgBox.details), so every dialog opens as the last one
// was left. The label is the language text stored under the error
// identifier, so a language file translates library messages by identifier.

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TDlgBox_ErrMsgForm : public QDialog {
  Q_OBJECT
 public:
  // A form without texts and without a details option.
  explicit TDlgBox_ErrMsgForm(QWidget* owner);
  TDlgBox_ErrMsgForm(QWidget* owner, bool* showDetails, const std::string& identifier, const std::string& message,
                     const std::string& where, const std::string& parameters, const std::string& comments);

  void Btn_DetailsClick();
  void Btn_TechSupportClick();

  // Shows or hides the details: height 240 or 140, the button's caption,
  // the memo's visibility.
  void ShowDetails(bool show);

  QPushButton* CancelBtn = nullptr;
  QLabel* Label_Msg = nullptr;
  QPushButton* Btn_Details = nullptr;
  QLabel* Image1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* Btn_TechSupport = nullptr;

 private:
  void Build();
  bool* pShowDetails = nullptr;
};

// What the support button does (open a mail to the support address); the
// main window sets it. Without one the button is disabled.
void SetErrorDialogSupportAction(std::function<void()> action);

// The details text: "MsgID = ", "Where = ", then a section for each of the
// message, the parameters and the comments that is not empty.
std::string BuildErrorDetails(const std::string& identifier, const std::string& message, const std::string& where,
                              const std::string& parameters, const std::string& comments);

// Shows the dialog modally (through the prompt service) over the active
// window. Texts are the library's bytes: UTF-8, or the legacy code page.
void ShowErrorDialog(const std::string& identifier, const std::string& message, const std::string& where,
                     const std::string& parameters, const std::string& comments, bool* showDetails);
// The same dialog saying the caller's headline (UTF-8) in place of the
// library's message, which stays in the details with the identifier.
void ShowErrorDialog(const std::string& headline, const std::string& identifier, const std::string& message,
                     const std::string& where, const std::string& parameters, const std::string& comments,
                     bool* showDetails);
