// The tray icon: shown while the option is on; a left click shows or hides
// the window, a right click opens the tray menu.
#include <QApplication>
#include <QCursor>
#include <QMenu>

#include "foundation/config_options.h"
#include "mainform/main_form.h"
#include "platform/app_title.h"
#include "platform/tray_icon.h"

namespace {
__TTrayIcon TrayOf(TMainForm* form) { return {form, WM_TRAYICON}; }
}  // namespace

void TMainForm::ApplyTrayIcon() {
  FTrayIcon = TrayOf(this);
  setWindowIcon(ProgramIcon());
  if (ConfigOptions.trayicon.enabled)
    TrayIconAdd(FTrayIcon, ProgramIcon(), ApplicationTitle());
  else
    TrayIconDelete();
}

void TMainForm::TrayIconDelete() {
  FTrayIcon = TrayOf(this);
  ::TrayIconDelete(FTrayIcon);
}

void TMainForm::WMTrayIcon(TMessage& message) {
  if (message.LParam == WM_LBUTTONDOWN) {
    ToggleMainWindow();
  } else if (message.LParam == WM_RBUTTONUP && PopMenu_SysTray) {
    // The chosen item runs its command as it is triggered.
    Prompts().PopupMenu(*PopMenu_SysTray, QCursor::pos());
  }
}

bool TMainForm::ToggleMainWindow() {
  if (isVisible() && !isMinimized()) {
    showMinimized();  // the minimise event locks and hides as set
  } else {
    if (isMinimized())
      showNormal();  // the restore event brings back the lock frame
    else
      show();
    raise();
    activateWindow();
  }
  return true;
}

void TMainForm::Menu_TrayIconShowHideClick(QObject* sender) { ToggleMainWindow(); }
