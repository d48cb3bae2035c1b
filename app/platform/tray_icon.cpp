/*
 * Keeps at most one icon in the desktop's notification area and turns Qt's activation signals into
 * posted window messages. The free functions look up the backend at each call, so a newly
 * installed one takes over from the next call on, while an icon added through the earlier one
 * stays with that one. Tips are cut to length before any backend gets them.
 */
#include "platform/tray_icon.h"

#include <QMetaObject>
#include <utility>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <memory>

#include "platform/window_messages.h"

namespace {

constexpr int kTipUnits = 63;

class TQtTrayBackend : public TTrayBackend {
 public:
  bool Available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
  bool Visible() const override { return icon_ && icon_->isVisible(); }
  bool Add(const __TTrayIcon& tray, const QIcon& icon, const QString& tip) override {
    if (!Available()) return false;
    if (icon_) return false;  // one icon; a second add is refused
    icon_ = std::make_unique<QSystemTrayIcon>(icon);
    icon_->setToolTip(tip);
    QPointer<QObject> window = tray.window;
    const unsigned message = tray.message;
    // The lambda holds its own copies, since tray need not live until a click. The guarded pointer
    // turns null when the window is destroyed, and later clicks are dropped.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [window, message](QSystemTrayIcon::ActivationReason r) {
      if (!window) return;
      if (r == QSystemTrayIcon::Trigger) PostMessage(window, message, 0, WM_LBUTTONDOWN);
      if (r == QSystemTrayIcon::Context) PostMessage(window, message, 0, WM_RBUTTONUP);
    });
    icon_->show();
    return true;
  }
  bool SetTip(const __TTrayIcon&, const QString& tip) override {
    if (!icon_) return false;
    icon_->setToolTip(tip);
    return true;
  }
  bool Delete(const __TTrayIcon&) override {
    const bool had = icon_ != nullptr;
    icon_.reset();
    return had;
  }

 private:
  std::unique_ptr<QSystemTrayIcon> icon_;
};

TTrayBackend*& Installed() {
  static TTrayBackend* backend = nullptr;
  return backend;
}

}  // namespace

TTrayBackend& TrayBackend() {
  static TQtTrayBackend qt;
  TTrayBackend* installed = Installed();
  return installed ? *installed : qt;
}

TTrayBackend* SetTrayBackend(TTrayBackend* backend) { return std::exchange(Installed(), backend); }

QString TrayTipText(const QString& tip) {
  if (tip.size() <= kTipUnits) return tip;
  qsizetype length = kTipUnits;
  // If units 63 and 64 of a longer tip form a surrogate pair, index 62 holds its first half, so 62
  // units are kept.
  if (tip.at(length - 1).isHighSurrogate()) --length;
  return tip.left(length);
}

bool TrayIconAdd(const __TTrayIcon& tray, const QIcon& icon, const QString& tip) {
  return TrayBackend().Add(tray, icon, TrayTipText(tip));
}

bool TrayIconSetTip(const __TTrayIcon& tray, const QString& tip) {
  return TrayBackend().SetTip(tray, TrayTipText(tip));
}

bool TrayIconDelete(const __TTrayIcon& tray) { return TrayBackend().Delete(tray); }

bool ShowAppIcon(QWidget* window, bool show) {
  if (!window) return true;
  if (show) {
    window->setWindowIcon(ProgramIcon());
    return true;
  }
  if (!TrayBackend().Visible()) return true;
  // The window may have been restored before the queued call runs, so whether it is minimized is
  // asked then, not now.
  QPointer<QWidget> target = window;
  QMetaObject::invokeMethod(
      window,
      [target] {
        if (target && target->isMinimized()) target->hide();
      },
      Qt::QueuedConnection);
  return true;
}

// Q_INIT_RESOURCE has to be used outside any namespace, so this function is static instead of
// sitting in the unnamed one.
static void LoadIconResource() { Q_INIT_RESOURCE(main_icon); }

QIcon ProgramIcon() {
  static const bool loaded = (LoadIconResource(), true);
  (void)loaded;
  QIcon icon(QStringLiteral(":/orlune/mainicon.png"));
  for (int size : {16, 24, 48, 64, 128, 256}) icon.addFile(QStringLiteral(":/orlune/mainicon-%1.png").arg(size));
  return icon;
}
