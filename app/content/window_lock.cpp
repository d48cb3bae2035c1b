// The window lock: with a window password and an open document, a
// minimised window comes back showing only the password frame.
#include <QLineEdit>
#include <QPalette>

#include "content/restore_pwd_frame.h"
#include "forms/list_view.h"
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

// The work area is not the only place that shows the document: the found
// list (titles and the search word), the path bar and the status fields
// (counts, times, the hint line) go dark with it and come back with it.
void TMainForm::ShowDocumentTextOutsideWorkArea(bool show) {
  ListView2->setVisible(show);
  Panel_FoundListTool->setVisible(show);
  Edit_NodePath->setVisible(show);
  if (!show) Panel_HintLine->SetCaption(QString());
  Panel_StatusBarResize(Panel_StatusBar);
}

void TMainForm::AppMinimize(QObject* sender) {
  if (LockApplies(*this)) {
    Panel_TrueWorkArea->hide();
    FWindowLocked = true;
    ShowDocumentTextOutsideWorkArea(false);
    ShowWindowLockOnCommands();
  }
  if (ConfigOptions.trayicon.enabled) ShowAppIcon(this, false);
}

void TMainForm::AppRestore(QObject* sender) {
  if (ConfigOptions.trayicon.enabled) ShowAppIcon(this, true);
  if (!FWindowLocked && !LockApplies(*this)) return;
  FWindowLocked = true;
  ShowDocumentTextOutsideWorkArea(false);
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
  ShowDocumentTextOutsideWorkArea(true);
  ShowWindowLockOnCommands();
  Panel_TrueWorkArea->show();
}

bool TMainForm::CommandRefusedByLock(std::string_view handler) {
  if (!FWindowLocked || RunsWhileWindowLocked(handler)) return false;
  AppHint(ConfigOptions.GetLangQText("RestorePwd.Prompt.Locked", QStringLiteral("The window is locked.")));
  return true;
}
