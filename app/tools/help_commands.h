#pragma once
// The help menu and the about box: the user's guide, the support mails, the
// home page. The product's own addresses are kept here, in one place.

#include <QString>
#include <QUrl>
#include <string>

class QWidget;
class TConfigOptions;

// The product's home page; a language file may replace it ("URL.WebSite")
// with another web address.
inline constexpr char kHomePageUrl[] = "https://orlune.org/";
inline constexpr char kSupportEmail[] = "support@orlune.org";
inline constexpr char kRecommendRecipient[] = "friend@example.com";
inline constexpr char kProductDescription[] = "a desktop outliner for notes and files";
inline constexpr char kLegalNotice[] = "Copyright (C) the Orlune project. All rights reserved.";
// The user's guide, an HTML page shown in the program's own web view.
inline constexpr char kUsersGuideFile[] = "ventrel.html";

// The guide in the folder of the language (a plain language name only)
// below the program folder when it is there, else the program folder's.
std::string UsersGuidePath(const TConfigOptions& options);
// "mailto:" addresses; the title is a query value, so no character of it can
// add a header or a body.
QUrl SupportMailUrl(const QString& title);
QUrl FeedbackMailUrl(const QString& title);
QUrl RecommendMailUrl(const QString& title);
// The home page as the language file names it: a web address (http or
// https with a host) only, else the built-in one.
QUrl WebSiteUrl(const TConfigOptions& options);
// The application title of the settings.
QString ApplicationTitle(const TConfigOptions& options);

// Shows the about box modally; the owner may be null.
void ShowAboutBox(QWidget* owner, TConfigOptions* options);
