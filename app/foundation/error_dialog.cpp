/*
 * Builds the modal window that reports a library failure and runs it through the prompt service.
 * Both ShowErrorDialog overloads create the form on the stack. Its constructor calls Build for the
 * widgets, then fills in the texts and sets the details state from the caller's flag. Clicking the
 * details button writes that flag back, so the choice outlives the form. The support action is one
 * process-wide function, which Build reads when it enables the button.
 */
#include "foundation/error_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include "foundation/config_options.h"
#include "platform/ansi_code_page.h"
#include "platform/app_title.h"
#include "platform/prompt_service.h"
#include "platform/text_kinds.h"

namespace {

// The function-local static is made on first use, so the action can be set or read at any point of
// start-up. Returning a reference lets the setter and the readers share one object.
std::function<void()>& SupportAction() {
  static std::function<void()> action;
  return action;
}

constexpr int kWidth = 423;
constexpr int kHeightHidden = 140;
constexpr int kHeightShown = 240;

QString Text(const std::string& bytes) { return UiFromDocBytes(bytes); }

}  // namespace

// Set this before a dialog opens: Build reads the action once to enable the button, so a form
// already built keeps its state.
void SetErrorDialogSupportAction(std::function<void()> action) { SupportAction() = std::move(action); }

// Identifier "E1", where "Open" and message "Disk full", with the rest empty, give "MsgID = E1",
// "Where = Open", two blank lines, the "Messages" heading, a blank line and "Disk full". The first
// two lines are written even when their values are empty.
std::string BuildErrorDetails(const std::string& identifier, const std::string& message, const std::string& where,
                              const std::string& parameters, const std::string& comments) {
  std::string out = "MsgID = " + identifier + "\nWhere = " + where;
  const std::pair<const char*, const std::string*> sections[] = {
      {"Messages ---------", &message}, {"Parameters ---------", &parameters}, {"Notes ---------", &comments}};
  for (const auto& [heading, text] : sections)
    if (!text->empty()) out += std::string("\n\n\n") + heading + "\n\n" + *text;
  return out;
}

// pShowDetails stays null here, so the details button does nothing on such a form.
TDlgBox_ErrMsgForm::TDlgBox_ErrMsgForm(QWidget* owner) : QDialog(owner) {
  Build();
  ShowDetails(false);
}

// showDetails is borrowed and must outlive the form. It may be null: the details then start hidden
// and stay so.
TDlgBox_ErrMsgForm::TDlgBox_ErrMsgForm(QWidget* owner, bool* showDetails, const std::string& identifier,
                                       const std::string& message, const std::string& where,
                                       const std::string& parameters, const std::string& comments)
    : QDialog(owner), pShowDetails(showDetails) {
  // Has to come first, because the widget pointers used below are null until Build has run.
  Build();
  ConfigOptions.ApplyFormFont(this);
  CancelBtn->setText(ConfigOptions.GetLangQText("OKBtn", "OK"));
  Btn_TechSupport->setText(
      ConfigOptions.GetLangQText("DlgBox_ErrMsgForm.Btn_TechSupport.Caption", QStringLiteral("&Support...")));
  setWindowTitle(ApplicationTitle());
  // A translation stored under the identifier, else the library's message.
  Label_Msg->setText(ConfigOptions.GetLangQText(identifier.c_str(), Text(message)));
  Memo1->clear();
  ShowDetails(pShowDetails && *pShowDetails);
  // Filled even while hidden, so the toggle only has to change visibility. It carries the
  // library's own message, also when the label shows a translation.
  Memo1->setPlainText(Text(BuildErrorDetails(identifier, message, where, parameters, comments)));
}

void TDlgBox_ErrMsgForm::Build() {
  setWindowTitle(QStringLiteral("Errors"));
  setSizeGripEnabled(false);
  CancelBtn = new QPushButton(this);
  CancelBtn->setGeometry(336, 14, 75, 22);
  // Closing through reject is what Escape does too, so both ways out give the same dialog result.
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  Label_Msg = new QLabel(this);
  Label_Msg->setGeometry(64, 16, 265, 57);
  Label_Msg->setWordWrap(true);
  Label_Msg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label_Msg->setTextFormat(Qt::PlainText);  // a message is never markup
  Label_Msg->setTextInteractionFlags(Qt::TextSelectableByMouse);

  Btn_Details = new QPushButton(this);
  Btn_Details->setGeometry(336, 40, 75, 22);
  connect(Btn_Details, &QPushButton::clicked, this, &TDlgBox_ErrMsgForm::Btn_DetailsClick);

  Image1 = new QLabel(this);
  Image1->setGeometry(16, 16, 32, 32);
  Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));

  Memo1 = new QPlainTextEdit(this);
  Memo1->setGeometry(56, 80, 273, 121);
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVisible(false);

  Btn_TechSupport = new QPushButton(QStringLiteral("&Support..."), this);
  Btn_TechSupport->setGeometry(336, 72, 75, 22);
  Btn_TechSupport->setEnabled(bool(SupportAction()));
  connect(Btn_TechSupport, &QPushButton::clicked, this, &TDlgBox_ErrMsgForm::Btn_TechSupportClick);

  // Default caption for the form without texts; the other constructor replaces it with the
  // language text.
  CancelBtn->setText(QStringLiteral("OK"));
  setTabOrder(CancelBtn, Btn_Details);
  setTabOrder(Btn_Details, Btn_TechSupport);
  CancelBtn->setFocus();
}

// The memo reaches from y 80 to 201, so the hidden height of 140 would cut through it; that is why
// size and visibility change together.
void TDlgBox_ErrMsgForm::ShowDetails(bool show) {
  setFixedSize(kWidth, show ? kHeightShown : kHeightHidden);
  Btn_Details->setText(show ? ConfigOptions.GetLangQText("DlgBox_ErrMsgForm.Btn_Details.Caption1", "&Less <<")
                            : ConfigOptions.GetLangQText("DlgBox_ErrMsgForm.Btn_Details.Caption2", "&More >>"));
  Memo1->setVisible(show);
}

void TDlgBox_ErrMsgForm::Btn_DetailsClick() {
  if (!pShowDetails) return;
  *pShowDetails = !*pShowDetails;
  ShowDetails(*pShowDetails);
}

// Tested again before the call, since calling an empty std::function throws.
void TDlgBox_ErrMsgForm::Btn_TechSupportClick() {
  if (SupportAction()) SupportAction()();
}

// Blocks until the dialog closes; by then *showDetails holds the state the user left. With no
// active window the dialog simply has no parent.
void ShowErrorDialog(const std::string& identifier, const std::string& message, const std::string& where,
                     const std::string& parameters, const std::string& comments, bool* showDetails) {
  TDlgBox_ErrMsgForm dialog(QApplication::activeWindow(), showDetails, identifier, message, where, parameters,
                            comments);
  Prompts().ExecDialog(dialog, QStringLiteral("error"));
}

void ShowErrorDialog(const std::string& headline, const std::string& identifier, const std::string& message,
                     const std::string& where, const std::string& parameters, const std::string& comments,
                     bool* showDetails) {
  TDlgBox_ErrMsgForm dialog(QApplication::activeWindow(), showDetails, identifier, message, where, parameters,
                            comments);
  // Set after construction, so it overrides the label the constructor chose. The headline is UTF-8
  // and therefore does not go through Text, which is for the library's bytes.
  dialog.Label_Msg->setText(QString::fromStdString(headline));
  Prompts().ExecDialog(dialog, QStringLiteral("error"));
}
