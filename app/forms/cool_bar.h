#pragma once
// TCoolBar: the bar area at the top of the main window, a row of bands. Each
// band is a tool bar of the window that holds one control (the menu bar, the
// main toolbar, the path bar); a band may start a new line. Bands keep their
// order; placing a control into a band moves it there.

#include <QObject>
#include <vector>

class QAction;
class QMainWindow;
class QToolBar;
class QWidget;

class TCoolBar : public QObject {
  Q_OBJECT

 public:
  TCoolBar(QMainWindow* window, int bandCount, const QString& name);

  int BandCount() const { return int(bands_.size()); }
  QToolBar* Band(int index) const;
  QWidget* BandControl(int index) const;
  // Puts control into the band at index. A control that already has a band
  // keeps it and the two bands change places, so the order of the bands is
  // what changes.
  void SetBandControl(int index, QWidget* control);
  int BandOf(const QWidget* control) const;
  bool BandBreak(int index) const;
  void SetBandBreak(int index, bool on);
  void SetBandWidth(int index, int width);
  // Shows or hides a control inside its band.
  void SetControlVisible(QWidget* control, bool visible);
  bool IsControlVisible(const QWidget* control) const;

  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible);
  // Puts the bands into the window's top area in band order, with a line
  // break before each band that asks for one, and moves each band that is
  // not the first of its line to its stored left position.
  void Relayout();
  // Where a band starts on its line, in window pixels; -1 (or a position
  // left of where the bands before it end) packs it behind them.
  void SetBandLeft(int index, int left);
  int BandLeft(int index) const;
  // Takes over the order, lines and positions the user gave the bands by
  // dragging them in the window: afterwards band i is the i-th shown band
  // from the top left, it breaks the line when it starts a new one, and
  // its left is where it stands. Hidden bands keep their places.
  void SyncFromWindow();

 private:
  struct TBand {
    QToolBar* bar = nullptr;
    QWidget* control = nullptr;
    QAction* controlAction = nullptr;
    bool lineBreak = false;
    int left = -1;
  };
  void ApplyLefts();
  void MoveByHandle(QToolBar* bar, int dx);
  bool BandShown(const TBand& b) const;
  QMainWindow* window_;
  std::vector<TBand> bands_;
  bool visible_ = true;
  std::vector<int> widths_;  // by band, the width asked for by SetBandWidth
};
