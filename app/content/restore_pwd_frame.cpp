/*
 * Shows a small password panel in the lower right corner of its parent and unlocks the main window
 * when the right password is entered. The button and the Enter key both lead to Btn_EnterClick,
 * run inside the main form's Guarded. The frame watches its parent's resize events to keep its
 * place in the corner.
 */
#include "content/restore_pwd_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "content/password_dialogs.h"
#include "foundation/config_options.h"
#include "foundation/window_password.h"
#include "mainform/main_form.h"
#include "platform/message_box.h"

namespace {
constexpr int kEdgeGap = 10;
}

TFrame_RestorePwd::TFrame_RestorePwd(QWidget* owner) : QFrame(owner) {
  setObjectName(QStringLiteral("Frame_RestorePwd"));
  // A child widget lets its parent show through unless it fills its own background.
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(Panel1);
  Bevel1 = new QFrame(Panel1);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameShape(QFrame::Box);
  Bevel1->setFrameShadow(QFrame::Sunken);
  auto* panelLayout = new QVBoxLayout(Panel1);
  panelLayout->setContentsMargins(4, 4, 4, 4);
  panelLayout->addWidget(Bevel1);
  // Both keys are spelt as the language files have them.
  Label1 = new QLabel(
      ConfigOptions.GetLangQText("RestorePwd.Lablel.Catpion", QStringLiteral("Please enter your password to restore:")),
      Bevel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Edit1 = new QLineEdit(Bevel1);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setEchoMode(QLineEdit::Password);
  NameFieldByLabel(Edit1, Label1);
  Btn_Enter = new QPushButton(ConfigOptions.GetLangQText("RestorePwd.Enter.Catpion", QStringLiteral("Enter")), Bevel1);
  Btn_Enter->setObjectName(QStringLiteral("Btn_Enter"));
  auto* row = new QHBoxLayout;
  row->addWidget(Edit1, 1);
  row->addWidget(Btn_Enter);
  auto* inner = new QVBoxLayout(Bevel1);
  inner->addWidget(Label1);
  inner->addLayout(row);
  ConfigOptions.ApplyFormFont(this);
  connect(Btn_Enter, &QPushButton::clicked, this, [this] {
    if (MainForm) MainForm->Guarded([&] { Btn_EnterClick(); });
  });
  connect(Edit1, &QLineEdit::returnPressed, this, [this] {
    if (MainForm) MainForm->Guarded([&] { Btn_EnterClick(); });
  });
  adjustSize();
  // At least 280 pixels wide and as high as the layout asks: a hint of 240 by 90 gives 280 by 90.
  // Computed after the form font is applied, since the font changes the hint.
  setFixedSize(sizeHint().expandedTo(QSize(280, 0)));
  if (owner) owner->installEventFilter(this);
}

TFrame_RestorePwd::~TFrame_RestorePwd() { WipePasswordEdit(Edit1); }

void TFrame_RestorePwd::ClearPassword() { WipePasswordEdit(Edit1); }

void TFrame_RestorePwd::FocusPassword() { Edit1->setFocus(); }

void TFrame_RestorePwd::Btn_EnterClick() {
  QString text = Edit1->text();
  // An empty entry is ignored without a message.
  if (text.isEmpty()) return;
  std::string bytes = text.toStdString();
  text.fill(QChar(0));
  // Compares the UTF-8 bytes, the same form in which the window password is set.
  const bool right = CheckWindowPassword(ConfigOptions, bytes);
  std::fill(bytes.begin(), bytes.end(), '\0');
  if (right) {
    // The edit is emptied before the window is unlocked, so the password does not wait there for
    // the next lock.
    ClearPassword();
    if (MainForm) MainForm->UnlockWindow();
    return;
  }
  ShowAppMessageBox(ConfigOptions.GetLangQText("RestorePwd.Prompt.WrongPwd",
                                               QStringLiteral("The password you entered is incorrect!")),
                    MB_OK | MB_ICONSTOP);
  // The wrong text stays selected, so the next typing replaces it.
  Edit1->selectAll();
  // The frame may have been hidden while the message box was open.
  if (isVisible()) Edit1->setFocus();
}

void TFrame_RestorePwd::PlaceInParent() {
  QWidget* parent = parentWidget();
  if (!parent) return;
  const QRect area = parent->contentsRect();
  // QRect::right() is the last pixel inside, hence the + 1. In a parent 800 wide with its contents
  // starting at 0, a frame 280 wide goes to x = 799 + 1 - 280 - 10 = 510.
  move(area.right() + 1 - width() - kEdgeGap, area.bottom() + 1 - height() - kEdgeGap);
}

bool TFrame_RestorePwd::eventFilter(QObject* watched, QEvent* event) {
  // The event is passed on afterwards and not consumed, so the parent still handles its own
  // resize.
  if (watched == parentWidget() && event->type() == QEvent::Resize) PlaceInParent();
  return QFrame::eventFilter(watched, event);
}
