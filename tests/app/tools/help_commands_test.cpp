// The help menu with the launcher double, and the about box.
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "foundation/config_options.h"
#include "platform/scripted_launcher.h"
#include "support/wait_for.h"
#include "support/widget_shots.h"
#include "tools/about_box.h"
#include "tools/help_commands.h"

namespace {

// The launcher double is declared before the object that installs it, so it is built first and
// destroyed last, and stays valid for as long as it is installed.
class HelpCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    options_.SetDefaultOptions();
    // The paths expected below are the folder and a name joined directly, so the folder must end
    // with a slash.
    options_.programFolder = dir_.path().toStdString() + "/";
  }
  void WriteFile(const QString& name, const QByteArray& content) {
    // A name may hold a subfolder, as in "DEU/ventrel.html". Opening a file for writing creates no
    // folders, so they are made first.
    QDir(dir_.path()).mkpath(QFileInfo(dir_.filePath(name)).path());
    QFile f(dir_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  // Full decoding turns escapes such as %26 back into characters, so a subject can be compared
  // with the plain title.
  QString Subject(const QUrl& url) { return QUrlQuery(url).queryItemValue("subject", QUrl::FullyDecoded); }

  QTemporaryDir dir_;
  TConfigOptions options_;
  TScriptedLauncher launcher_;
  TScopedLauncher scoped_{launcher_};
};

TEST_F(HelpCommandsTest, TheGuideOfTheLanguageFolderComesFirst) {
  options_.Language.abbr3 = "DEU";
  // No guide exists yet in either folder. The path in the program folder is the fallback and is
  // returned without the file having to be there.
  EXPECT_EQ(UsersGuidePath(options_), options_.programFolder + "ventrel.html");
  WriteFile("DEU/ventrel.html", "<html></html>");
  EXPECT_EQ(UsersGuidePath(options_), options_.programFolder + "DEU/ventrel.html");
  // A language name that is not a plain name never leads elsewhere.
  WriteFile("sub/ventrel.html", "<html></html>");
  options_.Language.abbr3 = "../sub";
  EXPECT_EQ(UsersGuidePath(options_), options_.programFolder + "ventrel.html");
}

TEST_F(HelpCommandsTest, MailAddressesAreBuiltAsUrls) {
  const QUrl support = SupportMailUrl("Notes");
  EXPECT_EQ(support.scheme(), "mailto");
  EXPECT_EQ(support.path(), kSupportEmail);
  EXPECT_EQ(Subject(support), "For Notes Tech Support");
  EXPECT_EQ(Subject(FeedbackMailUrl("Notes")), "Notes Feedback");
  // A title with the query's own characters adds no header and no body.
  for (const QString title : {"A&body=gotcha", "Q?cc=x@evil.example", "x#y+z", "50% off"}) {
    for (const QUrl& url : {SupportMailUrl(title), FeedbackMailUrl(title)}) {
      const QUrlQuery query(url);
      // An unescaped "&" in "A&body=gotcha" would start a second query item, and a "#" would cut
      // the subject short. One item that still contains the whole title rules out both.
      ASSERT_EQ(query.queryItems().size(), 1) << url.toString().toStdString();
      EXPECT_TRUE(Subject(url).contains(title)) << url.toString().toStdString();
    }
  }
  const QUrl recommend = RecommendMailUrl("Notes");
  EXPECT_EQ(recommend.path(), kRecommendRecipient);
  EXPECT_TRUE(Subject(recommend).startsWith("Notes")) << Subject(recommend).toStdString();
  EXPECT_TRUE(Subject(recommend).endsWith("[orlune.org]")) << Subject(recommend).toStdString();
  // The body is present but empty, so its presence and its value are checked separately: a missing
  // item would also read as an empty value.
  EXPECT_TRUE(QUrlQuery(recommend).hasQueryItem("body"));
  EXPECT_EQ(QUrlQuery(recommend).queryItemValue("body"), "");
}

TEST_F(HelpCommandsTest, TheLanguageMayNameOnlyAWebAddress) {
  EXPECT_EQ(WebSiteUrl(options_).toString(), kHomePageUrl);
  const struct {
    const char* value;
    const char* opened;
  } cases[] = {
      {"https://example.org/de/", "https://example.org/de/"},
      {"http://example.org/", "http://example.org/"},
      {"file:///bin/sh", kHomePageUrl},
      {"/usr/bin/xterm", kHomePageUrl},
      {"mailto:x@example.org", kHomePageUrl},
      {"https://", kHomePageUrl},
  };
  for (const auto& c : cases) {
    WriteFile("XYZ.lcf", QByteArray(".URL.WebSite\t\t=") + c.value + "\r\n");
    ASSERT_TRUE(options_.LoadLanguageFile((options_.programFolder + "XYZ.lcf").c_str()));
    EXPECT_EQ(WebSiteUrl(options_).toString(), c.opened) << c.value;
  }
}

TEST_F(HelpCommandsTest, AboutBoxShowsTheTitleAndItsLinksLightUpUnderTheMouse) {
  options_.application.title = "Notes";
  TDlgBox_About about(nullptr, &options_);
  EXPECT_EQ(about.windowTitle(), "About Notes");
  EXPECT_EQ(about.Label_ProductName->text(), "Notes");
  EXPECT_EQ(about.OKBtn->text(), "&Close");
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  // Maroon is the colour of a link under the mouse, navy that of a link at rest.
  const QColor maroon(0x80, 0, 0), navy(0, 0, 0x80);
  for (QLabel* link : {about.Label_Email, about.Label_WebSite}) {
    SCOPED_TRACE(link->objectName().toStdString());
    // The mouse's arrival and departure reach the label from the event loop.
    QCursor::setPos(link->mapToGlobal(link->rect().center()));
    EXPECT_TRUE(WaitFor([&] { return link->palette().color(QPalette::WindowText) == maroon; }));
    EXPECT_TRUE(link->font().underline());
    // The point lies above and to the left of the box, so the pointer leaves the label and the
    // dialog alike.
    QCursor::setPos(about.mapToGlobal(QPoint(-50, -50)));
    EXPECT_TRUE(WaitFor([&] { return link->palette().color(QPalette::WindowText) == navy; }));
    EXPECT_FALSE(link->font().underline());
  }
  // A click on a link opens it.
  QTest::mouseClick(about.Label_Email, Qt::LeftButton);
  QTest::mouseClick(about.Label_WebSite, Qt::LeftButton);
  // The requests stand in the order of the clicks. The assertion ends the test before a missing
  // one could be indexed.
  ASSERT_EQ(launcher_.requests.size(), 2u);
  EXPECT_EQ(Subject(QUrl(launcher_.requests[0].target)), "For Notes Tech Support");
  EXPECT_EQ(launcher_.requests[1].target, kHomePageUrl);
  EXPECT_TRUE(about.grab().save(ScreenshotPath("about_box.png")));
}

}  // namespace
