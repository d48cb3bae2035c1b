#include "forms/cool_bar.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QToolBar>
#include <algorithm>
#include <utility>

TCoolBar::TCoolBar(QMainWindow* window, int bandCount, const QString& name) : QObject(window), window_(window) {
  setObjectName(name);
  for (int i = 0; i < bandCount; ++i) {
    TBand b;
    b.bar = new QToolBar(window);
    b.bar->setObjectName(name + ".Band" + QString::number(i));
    b.bar->setFloatable(false);
    b.bar->setAllowedAreas(Qt::TopToolBarArea);
    b.bar->setContextMenuPolicy(Qt::PreventContextMenu);
    b.bar->toggleViewAction()->setVisible(false);
    bands_.push_back(b);
  }
  widths_.assign(size_t(bandCount), 0);
  Relayout();
}

QToolBar* TCoolBar::Band(int index) const {
  return index >= 0 && index < BandCount() ? bands_[size_t(index)].bar : nullptr;
}

QWidget* TCoolBar::BandControl(int index) const {
  return index >= 0 && index < BandCount() ? bands_[size_t(index)].control : nullptr;
}

int TCoolBar::BandOf(const QWidget* control) const {
  for (int i = 0; i < BandCount(); ++i)
    if (control && bands_[size_t(i)].control == control) return i;
  return -1;
}

void TCoolBar::SetBandControl(int index, QWidget* control) {
  if (index < 0 || index >= BandCount() || !control) return;
  const int old = BandOf(control);
  if (old == index) return;
  if (old >= 0) {
    // A control stays in its own tool bar for good (the bar owns it); the
    // two bands change places instead.
    std::swap(bands_[size_t(old)], bands_[size_t(index)]);
    return;
  }
  TBand& b = bands_[size_t(index)];
  if (b.control) {
    // An empty band is needed for a control that has none yet.
    for (size_t i = 0; i < bands_.size(); ++i) {
      if (!bands_[i].control) {
        std::swap(bands_[i], b);
        break;
      }
    }
    if (b.control) return;
  }
  const bool visible = !control->isHidden();
  b.control = control;
  b.controlAction = b.bar->addWidget(control);
  b.controlAction->setVisible(visible);
}

bool TCoolBar::BandBreak(int index) const {
  return index >= 0 && index < BandCount() && bands_[size_t(index)].lineBreak;
}

void TCoolBar::SetBandBreak(int index, bool on) {
  if (index < 0 || index >= BandCount()) return;
  bands_[size_t(index)].lineBreak = on;
}

void TCoolBar::SetBandWidth(int index, int width) {
  if (QToolBar* bar = Band(index)) {
    widths_[size_t(index)] = std::max(width, 0);
    bar->setMinimumWidth(widths_[size_t(index)]);
  }
}

void TCoolBar::SetBandLeft(int index, int left) {
  if (index >= 0 && index < BandCount()) bands_[size_t(index)].left = left;
}

int TCoolBar::BandLeft(int index) const {
  const QToolBar* bar = Band(index);
  return bar ? bar->x() : -1;
}

void TCoolBar::SyncFromWindow() {
  // The shown bands as the window has them: line by line from the top,
  // left to right on each line.
  std::vector<size_t> shown;
  for (size_t i = 0; i < bands_.size(); ++i)
    if (!bands_[i].bar->isHidden()) shown.push_back(i);
  std::vector<TBand> placed;
  for (size_t i : shown) placed.push_back(bands_[i]);
  std::stable_sort(placed.begin(), placed.end(), [](const TBand& a, const TBand& b) {
    const QPoint pa = a.bar->pos(), pb = b.bar->pos();
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
  });
  for (size_t k = 0; k < shown.size(); ++k) {
    TBand b = placed[k];
    b.lineBreak = k > 0 && b.bar->y() != placed[k - 1].bar->y();
    b.left = b.bar->x();
    bands_[shown[k]] = b;
  }
}

bool TCoolBar::BandShown(const TBand& b) const {
  // A band whose control is hidden takes no room.
  return visible_ && b.control && b.controlAction->isVisible();
}

void TCoolBar::SetVisible(bool visible) {
  visible_ = visible;
  for (const TBand& b : bands_) b.bar->setVisible(BandShown(b));
}

void TCoolBar::Relayout() {
  for (const TBand& b : bands_) {
    window_->removeToolBarBreak(b.bar);
    window_->removeToolBar(b.bar);
  }
  for (size_t i = 0; i < bands_.size(); ++i) {
    const TBand& b = bands_[i];
    if (i > 0 && b.lineBreak) window_->addToolBarBreak(Qt::TopToolBarArea);
    window_->addToolBar(Qt::TopToolBarArea, b.bar);
    b.bar->setVisible(BandShown(b));
  }
  ApplyLefts();
}

void TCoolBar::ApplyLefts() {
  for (size_t i = 0; i < bands_.size(); ++i) bands_[i].bar->setMinimumWidth(widths_[i]);
  if (!visible_ || !window_->layout()) return;
  window_->layout()->activate();
  // Each band that is not the first of its line goes back to where the
  // user put it, moved by its handle as the user moves it, so that the
  // user can move it again either way.
  bool first = true;
  for (size_t i = 0; i < bands_.size(); ++i) {
    const TBand& b = bands_[i];
    if (b.bar->isHidden()) continue;
    if (b.lineBreak) first = true;
    if (!first && b.left > b.bar->x()) MoveByHandle(b.bar, b.left - b.bar->x());
    first = false;
  }
}

void TCoolBar::MoveByHandle(QToolBar* bar, int dx) {
  QStyleOptionToolBar option;
  option.initFrom(bar);
  option.features = QStyleOptionToolBar::Movable;
  option.state |= QStyle::State_Horizontal;
  const QPoint grip = bar->style()->subElementRect(QStyle::SE_ToolBarHandle, &option, bar).center();
  auto send = [bar](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(bar->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(bar, &event);
  };
  // The first step passes the drag distance; the bar then follows the
  // pointer along its line.
  const int start = std::min(dx, QApplication::startDragDistance() + 1);
  send(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, grip + QPoint(start, 0), Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseMove, grip + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, grip + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
  window_->layout()->activate();
}

void TCoolBar::SetControlVisible(QWidget* control, bool visible) {
  const int i = BandOf(control);
  if (i < 0) return;
  bands_[size_t(i)].controlAction->setVisible(visible);
}

bool TCoolBar::IsControlVisible(const QWidget* control) const {
  const int i = BandOf(control);
  return i >= 0 && bands_[size_t(i)].controlAction->isVisible();
}
