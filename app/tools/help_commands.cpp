// The help menu and the about box.
#include "tools/help_commands.h"

#include <QFileInfo>

#include "common/auto_temp_state.h"
#include "common/my_tools.h"
#include "foundation/config_options.h"
#include "mainform/main_form.h"
#include "platform/launcher.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "tools/about_box.h"
#include "tools/users_guide_window.h"

namespace {

// Builds a mail address link with the subject filled in; withBody adds an empty body field.
QUrl MailUrl(const char* recipient, const QString& subject, bool withBody) {
  QUrl url;
  url.setScheme("mailto");
  url.setPath(QString::fromLatin1(recipient));
  // Every character of the subject outside the unreserved set is encoded:
  // "&", "=", "?" and "#" in a title stay part of it.
  QByteArray query = "subject=" + QUrl::toPercentEncoding(subject);
  // This "&" is a real separator, so it is added after the subject has been encoded. The subject
  // "A & B" with a body gives "subject=A%20%26%20B&body=".
  if (withBody) query += "&body=";
  url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
  return url;
}

}  // namespace

QString ApplicationTitle(const TConfigOptions& options) {
  const QString title = QString::fromUtf8(options.application.title.c_str());
  return title.isEmpty() ? QStringLiteral("Orlune") : title;
}

std::string UsersGuidePath(const TConfigOptions& options) {
  const std::string folder = options.programFolder;
  const char* abbr = options.Language.abbr3.c_str();
  // The abbreviation becomes a folder name in a disk path, so it is used only when it is not empty
  // and passes as a plain language name.
  if (*abbr && TConfigOptions::IsPlainLanguageName(abbr)) {
    const std::string file = MyTools::CombinePath(MyTools::CombinePath(folder, abbr), kUsersGuideFile);
    if (QFileInfo(QString::fromStdString(file)).isFile()) return file;
  }
  // Also the answer when the language's folder has no guide. This path is not checked here, so the
  // caller must test that the file exists.
  return MyTools::CombinePath(folder, kUsersGuideFile);
}

QUrl SupportMailUrl(const QString& title) { return MailUrl(kSupportEmail, "For " + title + " Tech Support", false); }

QUrl FeedbackMailUrl(const QString& title) { return MailUrl(kSupportEmail, title + " Feedback", false); }

QUrl RecommendMailUrl(const QString& title) {
  // The subject names just the host of the home page, without scheme or path.
  const QString host = QUrl(QString::fromLatin1(kHomePageUrl)).host();
  return MailUrl(kRecommendRecipient, title + " - " + kProductDescription + " [" + host + "]", true);
}

QUrl WebSiteUrl(const TConfigOptions& options) {
  const QUrl url(options.GetLangQText("URL.WebSite", QString::fromLatin1(kHomePageUrl)), QUrl::StrictMode);
  // The address comes from the language texts, so it is used only as a valid http or https URL
  // with a host. Text without a scheme, or with another one such as ftp, gives the built-in home
  // page.
  const bool web = url.isValid() && (url.scheme() == "http" || url.scheme() == "https") && !url.host().isEmpty();
  return web ? url : QUrl(QString::fromLatin1(kHomePageUrl));
}

void ShowAboutBox(QWidget* owner, TConfigOptions* options) {
  // A null options pointer stands for the global ConfigOptions. The dialog lives on the stack, so
  // ExecDialog must be done with it before this function returns.
  TDlgBox_About about(owner, options ? options : &ConfigOptions);
  Prompts().ExecDialog(about, "about");
}

void TMainForm::Menu_AboutClick(QObject* sender) {
  // Clipboard monitoring is off for as long as the box is open, since the object lasts until the
  // handler returns.
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  ShowAboutBox(this, &ConfigOptions);
}

void TMainForm::Menu_BrowseUsersGuideClick(QObject* sender) {
  const QString path = QString::fromStdString(UsersGuidePath(ConfigOptions));
  // A guide that is not there is said so, naming where it was looked for.
  if (!QFileInfo(path).isFile() || !ShowUsersGuideWindow(this, path)) {
    // Reached when the file is missing or when the window could not show it; the window is not
    // tried for a missing file. Monitoring is off just for the message, not while the guide is
    // shown.
    TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
    ShowAppMessageBox(ConfigOptions
                          .GetLangQText("Prompt.UsersGuideMissing",
                                        "The user's guide ' %s ' cannot be shown: the file is missing or unreadable. "
                                        "It is installed with the program.")
                          .replace("%s", path),
                      MB_OK | MB_ICONERROR);
  }
}

void TMainForm::Menu_EmailToSupportClick(QObject* sender) {
  Launcher().OpenUrl(SupportMailUrl(ApplicationTitle(ConfigOptions)));
}

void TMainForm::Menu_ProgramFeedbackClick(QObject* sender) {
  Launcher().OpenUrl(FeedbackMailUrl(ApplicationTitle(ConfigOptions)));
}

void TMainForm::Menu_RecommentToFriendsClick(QObject* sender) {
  Launcher().OpenUrl(RecommendMailUrl(ApplicationTitle(ConfigOptions)));
}

void TMainForm::Menu_JoinMailingListClick(QObject* sender) {
  // Opens the built-in home page directly; the URL.WebSite language text has no effect on this
  // command, unlike on Menu_VisitOurWebsiteClick.
  Launcher().OpenUrl(QUrl(QString::fromLatin1(kHomePageUrl)));
}

void TMainForm::Menu_VisitOurWebsiteClick(QObject* sender) { Launcher().OpenUrl(WebSiteUrl(ConfigOptions)); }

void TMainForm::Menu_CheckForNewVerClick(QObject* sender) {
  Launcher().OpenUrl(QUrl(QString::fromLatin1(kHomePageUrl)));
}
