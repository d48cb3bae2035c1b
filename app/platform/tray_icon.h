#pragma once
// The notification-area ("tray") icon: add it, change its tip, remove it,
// and hide or show the program's taskbar entry. The desktop's tray sits
// behind a replaceable backend (the Qt one in the program, a fake in
// tests). Clicks on the icon reach the window as WM_TRAYICON messages whose
// LParam is the mouse message: WM_LBUTTONDOWN for Qt's activation (on
// release), WM_RBUTTONUP for the context request.

#include <QIcon>
#include <QString>

class QObject;
class QWidget;

constexpr int WM_LBUTTONDOWN = 0x0201;
constexpr int WM_RBUTTONUP = 0x0205;

// Where the icon's clicks go.
struct __TTrayIcon {
  QObject* window = nullptr;
  unsigned message = 0;
};

class TTrayBackend {
 public:
  virtual ~TTrayBackend() = default;
  // The desktop has a tray.
  virtual bool Available() const = 0;
  // The icon is shown.
  virtual bool Visible() const = 0;
  // Each returns whether the desktop took the request.
  virtual bool Add(const __TTrayIcon& tray, const QIcon& icon, const QString& tip) = 0;
  virtual bool SetTip(const __TTrayIcon& tray, const QString& tip) = 0;
  virtual bool Delete(const __TTrayIcon& tray) = 0;
};

// The backend in use: the one installed last, else the Qt one.
TTrayBackend& TrayBackend();
// Installs a backend (not owned); null goes back to the Qt one. Returns the
// one installed before.
TTrayBackend* SetTrayBackend(TTrayBackend* backend);

class TScopedTrayBackend {
 public:
  explicit TScopedTrayBackend(TTrayBackend& backend) : previous_(SetTrayBackend(&backend)) {}
  ~TScopedTrayBackend() { SetTrayBackend(previous_); }
  TScopedTrayBackend(const TScopedTrayBackend&) = delete;
  TScopedTrayBackend& operator=(const TScopedTrayBackend&) = delete;

 private:
  TTrayBackend* previous_;
};

// The tip as the tray takes it: at most 63 UTF-16 units, never half of a
// surrogate pair; a null text is empty.
QString TrayTipText(const QString& tip);

bool TrayIconAdd(const __TTrayIcon& tray, const QIcon& icon, const QString& tip);
bool TrayIconSetTip(const __TTrayIcon& tray, const QString& tip);
bool TrayIconDelete(const __TTrayIcon& tray);
// Hides the window (after the current event, dropping its taskbar entry) or
// gives it the program's icon again. The window is hidden only while the
// tray shows the icon, so there is always a way back.
bool ShowAppIcon(QWidget* window, bool show);

// The program's own icon (a resource).
QIcon ProgramIcon();
