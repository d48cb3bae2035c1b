/*
 * Builds and runs the two modal password dialogs and hands the typed text back to the caller.
 * InputPassword and ExecuteSetPwd2 each create a dialog on the stack, run it through the prompt
 * service and copy the password out before the dialog's destructor wipes its edits. Constructors
 * create the widgets with English texts first, then replace these by the language texts, and set
 * the caller's caption last. The set-password dialog closes with OK after the caller's verify
 * function has accepted the old password and both new entries match.
 */
#include "content/password_dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "foundation/config_options.h"
#include "mainform/main_form_state.h"
#include "platform/exception.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"

namespace {

// The text already on the widget is passed along as the default for a key without a translation.
QString Lang(const char* key, const QString& current) { return ConfigOptions.GetLangQText(key, current); }

QLineEdit* NewPasswordEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setEchoMode(QLineEdit::Password);
  return edit;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  // Qt makes push buttons in a dialog auto-default, so the one with the focus would become the
  // default button; with this off, OK keeps that role.
  button->setAutoDefault(false);
  return button;
}

// Null when no window of the program is active; the dialog then has no parent.
QWidget* DialogOwner() { return QApplication::activeWindow(); }

}  // namespace

void NameFieldByLabel(QLineEdit* edit, QLabel* label) {
  if (!edit || !label) return;
  label->setBuddy(edit);
  // Trailing colons and the blanks around them are cut: "Please enter your password :" becomes
  // "Please enter your password".
  QString name = label->text().trimmed();
  while (name.endsWith(':')) name = name.chopped(1).trimmed();
  edit->setAccessibleName(name);
}

void WipePasswordEdit(QLineEdit* edit) {
  if (!edit) return;
  // Eight typed characters become eight asterisks before the edit is emptied; setText also drops
  // the undo history, from which the text could be brought back.
  edit->setText(QString(edit->text().size(), QChar('*')));
  edit->clear();
}

// ---------------------------------------------------------------------------
// TDlgBox_Get_Pwd

TDlgBox_Get_Pwd::TDlgBox_Get_Pwd(QWidget* owner, const QString& objectName, const QString& prompt, const char* caption)
    : QDialog(owner) {
  setObjectName(QStringLiteral("DlgBox_Get_Pwd"));
  setWindowTitle(QStringLiteral("Enter Your Password"));
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  Image1->setAlignment(Qt::AlignTop);
  Label_ObjectName = new QLabel(objectName, this);
  Label_ObjectName->setObjectName(QStringLiteral("Label_ObjectName"));
  // The name comes from outside the dialog, so any markup in it has to appear as typed and not be
  // rendered as rich text.
  Label_ObjectName->setTextFormat(Qt::PlainText);
  Label_ObjectName->setWordWrap(true);
  Label_EnterPwd = new QLabel(QStringLiteral("Please enter your password :"), this);
  Label_EnterPwd->setObjectName(QStringLiteral("Label_EnterPwd"));
  Edit_Password = NewPasswordEdit(this, "Edit_Password");
  Label_Prompt = new QLabel(QStringLiteral("The object is password-protected :"), this);
  Label_Prompt->setObjectName(QStringLiteral("Label_Prompt"));
  Label_Prompt->setText(prompt);
  Label_Prompt->hide();
  OKBtn = NewButton(this, "OKBtn", QStringLiteral("OK"));
  OKBtn->setDefault(true);
  CancelBtn = NewButton(this, "CancelBtn", QStringLiteral("Cancel"));
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  auto* texts = new QVBoxLayout;
  texts->addWidget(Label_ObjectName);
  texts->addWidget(Label_EnterPwd);
  texts->addWidget(Edit_Password);
  auto* top = new QHBoxLayout;
  top->addWidget(Image1);
  top->addLayout(texts, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Label_Prompt);
  layout->addLayout(buttons);
  setMinimumWidth(340);
  ConfigOptions.ApplyFormFont(this);
  ApplyLanguageTexts();
  // Set after ApplyLanguageTexts, which would otherwise replace the caller's caption by the form's
  // own.
  if (caption) setWindowTitle(QString::fromUtf8(caption));
  Edit_Password->setFocus();
}

// The destructor body runs before Qt deletes the child widgets, so the edit still exists here. The
// wipe therefore happens on OK and on cancel alike.
TDlgBox_Get_Pwd::~TDlgBox_Get_Pwd() { WipePasswordEdit(Edit_Password); }

void TDlgBox_Get_Pwd::ApplyLanguageTexts() {
  setWindowTitle(Lang("DlgBox_Get_Pwd.Caption", windowTitle()));
  Label_EnterPwd->setText(Lang("DlgBox_Get_Pwd.Label_EnterPwd.Caption", Label_EnterPwd->text()));
  OKBtn->setText(Lang("OKBtn", OKBtn->text()));
  CancelBtn->setText(Lang("CancelBtn", CancelBtn->text()));
  // Done after the label has its final language, because the accessible name is copied from the
  // label's text at this moment.
  NameFieldByLabel(Edit_Password, Label_EnterPwd);
}

QString TDlgBox_Get_Pwd::GetPassword() const { return Edit_Password->text(); }

bool InputPassword(const char* caption, const QString& prompt, const QString& objectName, QString& password,
                   bool lastTryWasWrong) {
  TDlgBox_Get_Pwd dialog(DialogOwner(), objectName, prompt, caption);
  // Has to follow the constructor, which puts the normal text on the same label. The longer
  // message needs word wrap.
  if (lastTryWasWrong) {
    dialog.Label_EnterPwd->setWordWrap(true);
    dialog.Label_EnterPwd->setText(ConfigOptions.GetLangQText(
        "Prompt.PasswordWasWrong", "The password you typed was wrong. Please enter your password again :"));
  }
  if (Prompts().ExecDialog(dialog, QStringLiteral("password")) != QDialog::Accepted) return false;
  // Read while the dialog still lives, as its destructor empties the edit. On cancel, password is
  // left unchanged.
  password = dialog.GetPassword();
  return true;
}

// ---------------------------------------------------------------------------
// TDlgBox_SetPwd2

TDlgBox_SetPwd2::TDlgBox_SetPwd2(QWidget* owner, TVerifyOldPasswordEvent verify, const QString& caption)
    : QDialog(owner), verify_(std::move(verify)) {
  setObjectName(QStringLiteral("DlgBox_SetPwd2"));
  // The object name given here also forms part of the language key in ApplyLanguageTexts, so
  // renaming a label loses its translation.
  auto label = [this](const char* name, const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text), this);
    l->setObjectName(QString::fromLatin1(name));
    return l;
  };
  Label_OldPwd = label("Label_OldPwd", "Old Password");
  Edit_Old = NewPasswordEdit(this, "Edit_Old");
  Label_NewPwd = label("Label_NewPwd", "New Password");
  Edit_Pwd = NewPasswordEdit(this, "Edit_Pwd");
  Label_ConfirmPwd = label("Label_ConfirmPwd", "Confirm Password");
  Edit_PwdAgain = NewPasswordEdit(this, "Edit_PwdAgain");
  Label_Notes = label("Label_Notes",
                      "The old password is required to change password. If no old password, please leave the old "
                      "password box empty.");
  Label_Notes->setWordWrap(true);
  OKBtn = NewButton(this, "OKBtn", QStringLiteral("OK"));
  OKBtn->setDefault(true);
  CancelBtn = NewButton(this, "CancelBtn", QStringLiteral("Cancel"));
  // OK is not connected to accept(), so that a failed check can keep the dialog open.
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout;
  grid->addWidget(Label_OldPwd, 0, 0);
  grid->addWidget(Edit_Old, 0, 1);
  grid->addWidget(Label_NewPwd, 1, 0);
  grid->addWidget(Edit_Pwd, 1, 1);
  grid->addWidget(Label_ConfirmPwd, 2, 0);
  grid->addWidget(Edit_PwdAgain, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(Label_Notes);
  layout->addLayout(buttons);
  setMinimumWidth(360);
  // Follows the order in which keyPressEvent moves the focus on Enter.
  setTabOrder(Edit_Old, Edit_Pwd);
  setTabOrder(Edit_Pwd, Edit_PwdAgain);
  setTabOrder(Edit_PwdAgain, OKBtn);
  setTabOrder(OKBtn, CancelBtn);
  ConfigOptions.ApplyFormFont(this);
  ApplyLanguageTexts();
  setWindowTitle(caption);
  Edit_Old->setFocus();
}

TDlgBox_SetPwd2::~TDlgBox_SetPwd2() {
  for (QLineEdit* edit : {Edit_Old, Edit_Pwd, Edit_PwdAgain}) WipePasswordEdit(edit);
}

void TDlgBox_SetPwd2::ApplyLanguageTexts() {
  for (QLabel* l : {Label_OldPwd, Label_NewPwd, Label_ConfirmPwd, Label_Notes}) {
    // For Label_OldPwd this gives the key "DlgBox_SetPwd2.Label_OldPwd.Caption".
    const QByteArray key = "DlgBox_SetPwd2." + l->objectName().toLatin1() + ".Caption";
    l->setText(Lang(key.constData(), l->text()));
  }
  OKBtn->setText(Lang("OKBtn", OKBtn->text()));
  CancelBtn->setText(Lang("CancelBtn", CancelBtn->text()));
  NameFieldByLabel(Edit_Old, Label_OldPwd);
  NameFieldByLabel(Edit_Pwd, Label_NewPwd);
  NameFieldByLabel(Edit_PwdAgain, Label_ConfirmPwd);
}

QString TDlgBox_SetPwd2::GetNewPassword() const { return Edit_Pwd->text(); }

void TDlgBox_SetPwd2::OKBtnClick() {
  // Without a verify function nothing could check the old password, so the dialog refuses to go on
  // and leaves with an exception.
  if (!verify_) throw Exception("Internal Failure!");
  bool ok = false;
  {
    // The inner block ends the wait cursor before a message box can open.
    TWaitCursor wait;
    ok = verify_(Edit_Old->text());
  }
  if (!ok) {
    ShowAppMessageBox("The old password you entered is incorrect!", MB_OK | MB_ICONSTOP);
    Edit_Old->setFocus();
    return;
  }
  // Two empty entries match, so an empty new password passes; the callers for documents and
  // branches treat it as a removal.
  if (Edit_Pwd->text() != Edit_PwdAgain->text()) {
    ShowAppMessageBox("The new password and confirm password you entered are different. Please retry!",
                      MB_OK | MB_ICONSTOP);
    // Both new entries are emptied, as either may hold the typing error. The old password has been
    // accepted and stays.
    WipePasswordEdit(Edit_Pwd);
    WipePasswordEdit(Edit_PwdAgain);
    Edit_Pwd->setFocus();
    return;
  }
  accept();
}

void TDlgBox_SetPwd2::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Escape) {
    reject();
    return;
  }
  // Handled before QDialog sees the key, since QDialog would click the default button and skip the
  // remaining fields.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    QWidget* at = focusWidget();
    if (at == Edit_Old) {
      Edit_Pwd->setFocus();
      return;
    }
    if (at == Edit_Pwd) {
      Edit_PwdAgain->setFocus();
      return;
    }
    if (at == Edit_PwdAgain || at == OKBtn) {
      OKBtnClick();
      return;
    }
    // Enter with the focus elsewhere, as on Cancel, neither confirms nor closes the dialog.
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool ExecuteSetPwd2(const QString& caption, TVerifyOldPasswordEvent verify, QString& newPassword) {
  TDlgBox_SetPwd2 dialog(DialogOwner(), std::move(verify), caption);
  if (Prompts().ExecDialog(dialog, QStringLiteral("setpassword")) != QDialog::Accepted) return false;
  // The one place where newPassword is written, so a cancelled dialog leaves the caller's text as
  // it was.
  newPassword = dialog.GetNewPassword();
  return true;
}
