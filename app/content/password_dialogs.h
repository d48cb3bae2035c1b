#pragma once
// The program's two password dialogs: the prompt for one password
// (TDlgBox_Get_Pwd, through InputPassword), used by every password prompt of
// the program, and the dialog that sets a new password after the old one is
// verified (TDlgBox_SetPwd2, through ExecuteSetPwd2). Both run through the
// prompt service; typed text is wiped from their edits when they close.

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TDlgBox_Get_Pwd : public QDialog {
  Q_OBJECT

 public:
  // A null caption keeps the form's caption "Enter Your Password".
  TDlgBox_Get_Pwd(QWidget* owner, const QString& objectName, const QString& prompt, const char* caption);
  ~TDlgBox_Get_Pwd() override;
  QString GetPassword() const;

  QLabel* Image1 = nullptr;
  QLabel* Label_ObjectName = nullptr;
  QLabel* Label_EnterPwd = nullptr;
  QLineEdit* Edit_Password = nullptr;
  QLabel* Label_Prompt = nullptr;  // receives the prompt, never shown
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 private:
  void ApplyLanguageTexts();
};

// Asks for one password; true on OK, with the typed text in password. The
// caller wipes password after use. After a wrong try, the prompt says so.
bool InputPassword(const char* caption, const QString& prompt, const QString& objectName, QString& password,
                   bool lastTryWasWrong = false);

// Whether the typed old password is right.
using TVerifyOldPasswordEvent = std::function<bool(const QString& oldPassword)>;

class TDlgBox_SetPwd2 : public QDialog {
  Q_OBJECT

 public:
  TDlgBox_SetPwd2(QWidget* owner, TVerifyOldPasswordEvent verify, const QString& caption);
  ~TDlgBox_SetPwd2() override;
  QString GetNewPassword() const;
  // Checks the old password and the confirmation; closes with OK when both
  // hold, else shows why and stays open.
  void OKBtnClick();

  QLabel *Label_OldPwd = nullptr, *Label_NewPwd = nullptr, *Label_ConfirmPwd = nullptr, *Label_Notes = nullptr;
  QLineEdit *Edit_Old = nullptr, *Edit_Pwd = nullptr, *Edit_PwdAgain = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 protected:
  // Enter walks old, new, confirm, then OK; Esc cancels.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ApplyLanguageTexts();
  TVerifyOldPasswordEvent verify_;
};

// Runs the set-password dialog; on OK the new password goes to newPassword
// and true is returned, else newPassword is left alone.
bool ExecuteSetPwd2(const QString& caption, TVerifyOldPasswordEvent verify, QString& newPassword);

// Overwrites the text of an edit before emptying it, so no copy of a typed
// password stays in the widget.
void WipePasswordEdit(QLineEdit* edit);

// A password field is called by the label above or beside it ("Old
// Password", without a closing colon), so a screen reader names it although
// it reads out no text of its own.
void NameFieldByLabel(QLineEdit* edit, QLabel* label);
