#pragma once
// Counts the paints a widget receives while the counter lives, to check that
// a command repaints it once.

#include <QEvent>
#include <QObject>
#include <QWidget>

class TPaintCounter : public QObject {
 public:
  explicit TPaintCounter(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
  ~TPaintCounter() override { widget_->removeEventFilter(this); }
  TPaintCounter(const TPaintCounter&) = delete;
  TPaintCounter& operator=(const TPaintCounter&) = delete;

  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }

 private:
  QWidget* widget_;
};
