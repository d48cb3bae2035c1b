// The help menu and the about box.
// Commands not built yet do nothing.
#include "tools/help_commands.h"

#include "foundation/config_options.h"
#include "mainform/version_text.h"
#include "platform/message_box.h"
#include "mainform/main_form.h"

void TMainForm::Menu_BrowseUsersGuideClick(QObject* sender) {}
void TMainForm::Menu_EmailToSupportClick(QObject* sender) {}
void TMainForm::Menu_ProgramFeedbackClick(QObject* sender) {}
void TMainForm::Menu_RecommentToFriendsClick(QObject* sender) {}
void TMainForm::Menu_JoinMailingListClick(QObject* sender) {}
void TMainForm::Menu_VisitOurWebsiteClick(QObject* sender) {}
void TMainForm::Menu_CheckForNewVerClick(QObject* sender) {}
void TMainForm::Menu_AboutClick(QObject* sender) { ShowAboutBox(this, &ConfigOptions); }

void ShowAboutBox(QWidget* owner, TConfigOptions* options) {
  const std::string title = options ? options->application.title.c_str() : "Orlune";
  ShowAppMessageBox(title + " " + VersionText(), MB_OK | MB_ICONINFORMATION);
}
