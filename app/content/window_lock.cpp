// The window lock: with a window password and an open document, a
// minimised window comes back showing only the password frame.
#include <QPalette>

#include "content/restore_pwd_frame.h"
#include "forms/panel.h"
#include "foundation/config_options.h"
#include "foundation/window_password.h"
#include "mainform/locked_commands.h"
#include "mainform/main_form.h"
#include "platform/tray_icon.h"

namespace {

bool LockApplies(const TMainForm& form) { return HasWindowPassword(ConfigOptions) && form.Document() != nullptr; }

void SetWorkAreaColor(TPanel* panel, QPalette::ColorRole role) {
  panel->setBackgroundRole(role);
  panel->setAutoFillBackground(true);
}

}  // namespace

void TMainForm::AppMinimize(QObject* sender) {
  if (LockApplies(*this)) {
    Panel_TrueWorkArea->hide();
    FWindowLocked = true;
    ShowWindowLockOnCommands();
  }
  if (ConfigOptions.trayicon.enabled) ShowAppIcon(this, false);
}

void TMainForm::AppRestore(QObject* sender) {
  if (ConfigOptions.trayicon.enabled) ShowAppIcon(this, true);
  if (!FWindowLocked && !LockApplies(*this)) return;
  FWindowLocked = true;
  ShowWindowLockOnCommands();
  if (!Panel_TrueWorkArea->isHidden()) Panel_TrueWorkArea->hide();
  if (FRestorePwdFrame) {
    FRestorePwdFrame->ClearPassword();
    if (FRestorePwdFrame->parentWidget() != Panel_WorkArea) FRestorePwdFrame->setParent(Panel_WorkArea);
  } else {
    FRestorePwdFrame = new TFrame_RestorePwd(Panel_WorkArea);
  }
  FRestorePwdFrame->PlaceInParent();
  FRestorePwdFrame->show();
  FRestorePwdFrame->raise();
  SetWorkAreaColor(Panel_WorkArea, QPalette::Dark);
  FRestorePwdFrame->FocusPassword();
}

void TMainForm::UnlockWindow() {
  if (FRestorePwdFrame) {
    FRestorePwdFrame->ClearPassword();
    FRestorePwdFrame->hide();
  }
  SetWorkAreaColor(Panel_WorkArea, QPalette::Window);
  FWindowLocked = false;
  ShowWindowLockOnCommands();
  Panel_TrueWorkArea->show();
}

bool TMainForm::CommandRefusedByLock(std::string_view handler) {
  if (!FWindowLocked || RunsWhileWindowLocked(handler)) return false;
  AppHint(ConfigOptions.GetLangQText("RestorePwd.Prompt.Locked", QStringLiteral("The window is locked.")));
  return true;
}
