/*
 * Keeps a bar's buttons reachable when the bar is too narrow for them. Relayout() places the
 * button, and HiddenButtons() compares the content's buttons with that place. FillMenu() turns the
 * result into actions each time the menu opens, so they show the buttons' current state.
 */
#include "forms/overflow_button.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

TOverflowButton::TOverflowButton(QWidget* bar, QWidget* content, const QString& name)
    : QToolButton(bar), bar_(bar), content_(content), menu_(new QMenu(this)) {
  setObjectName(name);
  setText(QStringLiteral("\u00bb"));
  setToolTip(tr("More buttons"));
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setAutoRaise(true);
  // It covers the buttons it stands for.
  setAutoFillBackground(true);
  setPopupMode(QToolButton::InstantPopup);
  setMenu(menu_);
  connect(menu_, &QMenu::aboutToShow, this, &TOverflowButton::FillMenu);
  hide();
}

void TOverflowButton::Relayout() {
  const int inside = bar_->width() - 2;
  const bool cut = content_->minimumSizeHint().width() > inside;
  setVisible(cut);
  if (!cut) return;
  const int w = std::max(16, sizeHint().width());
  setGeometry(bar_->width() - 1 - w, 1, w, bar_->height() - 2);
  raise();
}

QList<QToolButton*> TOverflowButton::HiddenButtons() const {
  QList<QToolButton*> hidden;
  if (!isVisible()) return hidden;
  for (QToolButton* b : content_->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
    if (b->isHidden()) continue;
    // Brings the edge into the bar's coordinates, which x() uses too: with x() at 283, a button
    // ending at 283 is listed, one ending at 282 is not.
    const int right = content_->x() + b->geometry().right();
    if (right >= x()) hidden.append(b);
  }
  return hidden;
}

void TOverflowButton::FillMenu() {
  menu_->clear();
  for (QToolButton* b : HiddenButtons()) {
    const QString text = b->toolTip().isEmpty() ? b->text() : b->toolTip();
    QAction* a = menu_->addAction(b->icon(), text);
    a->setEnabled(b->isEnabled());
    a->setCheckable(b->isCheckable());
    a->setChecked(b->isChecked());
    // With b as the context, the connection ends if the button is destroyed before the action is
    // chosen.
    connect(a, &QAction::triggered, b, [b] { b->click(); });
  }
}
