#include "controls/my_tool_bar.h"

#include <QToolButton>

TMyToolBar::TMyToolBar(QWidget* parent) : QToolBar(parent) {
  setMovable(false);
  setFloatable(false);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
}

QToolButton* TMyToolBar::AddMenuButton(const QString& caption) {
  auto* button = new QToolButton(this);
  button->setAutoRaise(true);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setFocusPolicy(Qt::NoFocus);
  // A button's mnemonic is an Alt+letter shortcut of the window, which is
  // exactly how the menu bar's accelerators behave.
  button->setText(caption);
  addWidget(button);
  return button;
}
