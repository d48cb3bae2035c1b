#pragma once
// The overflow button of a bar whose content may be wider than the bar: it
// shows at the bar's right end while the content is cut off, and its menu
// offers the content's buttons that are out of sight.

#include <QToolButton>

class QMenu;

class TOverflowButton : public QToolButton {
  Q_OBJECT
 public:
  // A child of bar; content is the bar's child that holds the buttons.
  TOverflowButton(QWidget* bar, QWidget* content, const QString& name);

  // Shows the button at the bar's right end when the content does not fit,
  // hides it otherwise. The bar calls it whenever it is resized.
  void Relayout();
  // The content's buttons that the button covers or that lie beyond it.
  QList<QToolButton*> HiddenButtons() const;

 private:
  void FillMenu();
  QWidget* bar_;
  QWidget* content_;
  QMenu* menu_;
};
