#pragma once
// The main window's menu bar: a toolbar whose buttons carry the menu
// captions ("&File"). A caption's accelerator answers only with Alt held,
// so a plain letter typed anywhere in the window is never taken for it.

#include <QToolBar>

class QToolButton;

class TMyToolBar : public QToolBar {
  Q_OBJECT
 public:
  explicit TMyToolBar(QWidget* parent = nullptr);
  // A flat text button; "&" marks the accelerator (Alt + letter).
  QToolButton* AddMenuButton(const QString& caption);
};
