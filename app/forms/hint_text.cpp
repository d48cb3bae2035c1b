/*
 * Splits a hint at its first bar and sets the two parts on a widget or an action; a null target is
 * ignored.
 */
#include "forms/hint_text.h"

#include <QAction>
#include <QWidget>

THintParts SplitHint(const QString& hint) {
  const qsizetype bar = hint.indexOf('|');
  if (bar < 0) return {hint, hint};
  // Later bars stay in the long part: "a|b|c" gives "a" and "b|c".
  return {hint.left(bar), hint.mid(bar + 1)};
}

void SetHint(QWidget* widget, const QString& hint) {
  if (!widget) return;
  const THintParts parts = SplitHint(hint);
  widget->setToolTip(parts.shortHint);
  widget->setStatusTip(parts.longHint);
}

void SetHint(QAction* action, const QString& hint) {
  if (!action) return;
  const THintParts parts = SplitHint(hint);
  action->setToolTip(parts.shortHint);
  action->setStatusTip(parts.longHint);
}
