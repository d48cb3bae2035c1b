#include "forms/cool_bar.h"

#include <QAction>
#include <QLayout>
#include <QMainWindow>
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
  // Each band that is not the first of its line starts where it was put:
  // the shown band before it on the line reaches up to there.
  const TBand* before = nullptr;
  for (size_t i = 0; i < bands_.size(); ++i) {
    const TBand& b = bands_[i];
    if (b.bar->isHidden()) continue;
    if (i > 0 && b.lineBreak) before = nullptr;
    if (before && b.left > before->bar->x() + before->bar->width()) {
      before->bar->setMinimumWidth(std::max(before->bar->minimumWidth(), b.left - before->bar->x()));
      window_->layout()->activate();
    }
    before = &b;
  }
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
