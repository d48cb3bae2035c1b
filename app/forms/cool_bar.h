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
  // break before each band that asks for one.
  void Relayout();

 private:
  struct TBand {
    QToolBar* bar = nullptr;
    QWidget* control = nullptr;
    QAction* controlAction = nullptr;
    bool lineBreak = false;
  };
  QMainWindow* window_;
  std::vector<TBand> bands_;
  bool visible_ = true;
};
