// The help menu and the about box.
#include "tools/help_commands.h"

#include "foundation/config_options.h"
#include "mainform/version_text.h"
#include "platform/message_box.h"
#include "mainform/main_form.h"

void TMainForm::Menu_AboutClick(QObject* sender) { ShowAboutBox(this, &ConfigOptions); }

void ShowAboutBox(QWidget* owner, TConfigOptions* options) {
  const std::string title = options ? options->application.title.c_str() : "Orlune";
  ShowAppMessageBox(title + " " + VersionText(), MB_OK | MB_ICONINFORMATION);
}
