#pragma once
// The frame that stands in the work area of a locked window and asks for
// the window password.

#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;

class TFrame_RestorePwd : public QFrame {
  Q_OBJECT

 public:
  explicit TFrame_RestorePwd(QWidget* owner);
  ~TFrame_RestorePwd() override;

  void ClearPassword();
  void FocusPassword();
  // The right password unlocks the main window; a wrong one says so and
  // selects the text; an empty one does nothing.
  void Btn_EnterClick();
  // Places the frame at the bottom right of its parent, 10 pixels from the
  // right and bottom edges.
  void PlaceInParent();

  QWidget* Panel1 = nullptr;
  QFrame* Bevel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* Btn_Enter = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
