#include "platform/caption_width.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QWidget>

namespace {

// The window menu and three buttons, with the bar's margins: what the
// usual desktop themes take beside the caption.
constexpr int kTitleBarFurniture = 128;

class TCaptionWidthKeeper : public QObject {
 public:
  explicit TCaptionWidthKeeper(QWidget* window) : QObject(window), window_(window) { Apply(); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::FontChange))
      Apply();
    return false;
  }

 private:
  void Apply() {
    // A window whose layout asks for more keeps that.
    const int needed = CaptionWidth(*window_);
    if (window_->minimumWidth() < needed) window_->setMinimumWidth(needed);
    if (window_->width() < needed) window_->resize(needed, window_->height());
  }

  QWidget* window_;
};

}  // namespace

int CaptionWidth(const QWidget& window) {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(window.windowTitle().trimmed()) + kTitleBarFurniture;
}

void KeepCaptionWhole(QWidget* window) {
  if (!window) return;
  window->installEventFilter(new TCaptionWidthKeeper(window));
}
