// The user's guide as a user meets it: F1 in the real window shows the
// installed guide in its own window, or says which file is missing; the
// guide describes every main menu command, every dialog and every key row.
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>
#include <set>

#include "forms/main_form_menus.h"
#include "mainform/key_tables.h"
#include "platform/web_view.h"
#include "support/documents_fixture.h"
#include "support/widget_shots.h"
#include "tools/users_guide_window.h"

namespace {

// The tests of the guide's text read this copy directly, while the window tests look for the guide
// in their own folder_.
const QString kInstalledGuide = QStringLiteral(ORLUNE_PROGRAM_DIR "/ventrel.html");

// A file that cannot be opened gives an empty string, the same as an empty file, so callers check
// what they got before relying on it.
QString ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Going through QTextDocument drops the tags and decodes the entities, so captions and menu paths
// can be searched for as a reader sees them.
QString GuideText() {
  QTextDocument page;
  page.setHtml(ReadFile(kInstalledGuide));
  return page.toPlainText();
}

class UsersGuideWindowTest : public DocumentsTest {
 protected:
  // The key goes to the outline, so the window must be active first. A failed assertion here
  // leaves only this helper, and the calling test carries on.
  void PressF1(TMainForm& form) {
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.MyTreeView1->setFocus();
    form.UpdateUIState();
    QTest::keyClick(form.MyTreeView1, Qt::Key_F1);
    QApplication::processEvents();
  }
};

TEST_F(UsersGuideWindowTest, F1WithoutTheGuideNamesTheMissingFile) {
  TMainForm& form = Start();
  // The answer is queued before the key press because the message is shown, and answered, while
  // PressF1 runs.
  prompts_.AnswerMessageBox(IDOK);
  PressF1(form);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_TRUE(prompts_.asked[0].text.contains(QString::fromStdString(folder_ + "ventrel.html")))
      << prompts_.asked[0].text.toStdString();
  // With no guide to show, no guide window is made either.
  EXPECT_EQ(UsersGuideView(&form), nullptr);
}

TEST_F(UsersGuideWindowTest, F1ShowsTheInstalledGuideAndTheLanguagesOwnFirst) {
  // The guide and its picture, as the program folder holds them.
  for (const char* file : {"ventrel.html", "ventrel-window.png"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORLUNE_PROGRAM_DIR "/") + file, QString::fromStdString(folder_ + file)));
  TMainForm& form = Start();
  PressF1(form);
  TWebView* view = UsersGuideView(&form);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->window()->isVisible());
  EXPECT_EQ(view->ShownPath(), QString::fromStdString(folder_ + "ventrel.html"));
  EXPECT_EQ(view->window()->windowTitle(), "Orlune user's guide");
  EXPECT_TRUE(view->toPlainText().contains("What Orlune does not do on Linux"));
  // A link of the contents scrolls to its section.
  view->resize(860, 680);
  // The page is longer than the resized view, so a jump to a later section must raise this value.
  const int top = view->verticalScrollBar()->value();
  view->Navigate(view->ShownPath());
  // Emitting the signal stands in for a mouse click on the link. The shown path must stay the
  // plain file afterwards, without the section's name.
  Q_EMIT view->anchorClicked(QUrl("#keys"));
  QApplication::processEvents();
  EXPECT_GT(view->verticalScrollBar()->value(), top);
  EXPECT_EQ(view->ShownPath(), QString::fromStdString(folder_ + "ventrel.html"));
  EXPECT_TRUE(view->window()->grab().save(ScreenshotPath("users_guide_keys.png")));
  view->verticalScrollBar()->setValue(0);
  // The picture of the window beside the guide shows: it is asked for when
  // the page is first painted and decoded meanwhile.
  view->window()->grab();
  // The grab before this paints the page and so starts the loading. The wait runs the event loop
  // until no picture is pending, and the second grab then has the picture in it.
  EXPECT_TRUE(QTest::qWaitFor([view] { return view->PendingPictures() == 0; }));
  QApplication::processEvents();
  EXPECT_TRUE(view->window()->grab().save(ScreenshotPath("users_guide.png")));

  // A guide in the language's folder comes first; the same window shows it.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder_ + "DEU")));
  QFile german(QString::fromStdString(folder_ + "DEU/ventrel.html"));
  ASSERT_TRUE(german.open(QIODevice::WriteOnly));
  german.write("<html><head><title>Benutzerhandbuch</title></head><body>Hallo</body></html>");
  german.close();
  // The three letters name the folder below the program folder that is searched first, so they
  // must be set before F1 is pressed again.
  ConfigOptions.Language.abbr3 = "DEU";
  PressF1(form);
  // The same pointer as before shows that the open guide window was used again rather than a
  // second one made.
  EXPECT_EQ(UsersGuideView(&form), view);
  EXPECT_EQ(view->ShownPath(), QString::fromStdString(folder_ + "DEU/ventrel.html"));
  EXPECT_EQ(view->window()->windowTitle(), "Benutzerhandbuch");
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

// A caption as the guide writes it: no mnemonic, no trailing dots.
QString Plain(QString caption) {
  // A doubled ampersand stands for a real one, so it is parked as a control character while the
  // single ones are removed. For example, "Cut && &Paste..." ends up as "Cut & Paste".
  caption.replace("&&", "\x01").remove('&').replace('\x01', '&');
  while (caption.endsWith('.')) caption.chop(1);
  return caption.trimmed();
}

TEST(UsersGuide, DescribesEveryCommandOfTheMainMenusAndEveryDialog) {
  const QString text = GuideText();
  // Stops here when the guide cannot be read, since otherwise every check below would fail for
  // that one reason.
  ASSERT_FALSE(text.isEmpty()) << "no guide at " << kInstalledGuide.toStdString();
  for (const char* menu : {"File", "Outline", "Text", "Attachment", "Tools", "Help"})
    EXPECT_TRUE(text.contains(QString("%1 >").arg(menu))) << menu;
  // Only the first six names returned are kept, so rows belonging to later menus are not required
  // in the guide.
  const std::set<std::string> mainMenus(MainFormMenuNames().begin(), MainFormMenuNames().begin() + 6);
  for (const TMenuItemRow& row : MainFormMenuRows()) {
    // Hidden rows and separators, whose caption is a single dash, have nothing to describe.
    if (!mainMenus.contains(row.menu) || row.hidden || std::string_view(row.caption) == "-") continue;
    // The caption may stand anywhere in the text; the check does not tie it to its own menu's
    // section.
    EXPECT_TRUE(text.contains(Plain(row.caption))) << row.name << " \"" << row.caption << "\"";
  }
  for (const char* dialog :
       {"Find Text", "Find, Replace", "Font", "Paragraph Attributes", "Paste Special", "Remove special", "Text Viewer",
        "Listening / Editing", "Enter Your Password", "Change password", "Window password frame", "Compression Options",
        "Print, Preview, Printer setup", "Custom sort", "Directory Import Wizard", "Replace shortcuts source path",
        "Options", "About", "Errors"})
    EXPECT_TRUE(text.contains(dialog)) << dialog;
}

// A key row as the guide's key table writes it.
std::pair<std::string, std::string> GuideRow(TKeyScope scope, const TKeyRow& row) {
  // A scope missing from this map makes at() throw, so a new scope needs its name added here and
  // in the guide's table.
  static const std::map<TKeyScope, std::string> kWhere = {
      {TKeyScope::Window, "Anywhere"},      {TKeyScope::Outline, "Outline"},
      {TKeyScope::Editor, "Note editor"},   {TKeyScope::Attachments, "Attachment list"},
      {TKeyScope::FontBoxes, "Font boxes"}, {TKeyScope::WindowItself, "Window"}};
  std::string keys;
  // A row that accepts any modifiers is written as the bare key. Otherwise the prefixes come in
  // the fixed order Ctrl, Alt, Shift, which the guide must follow: Ctrl and Shift with F gives
  // "Ctrl+Shift+F".
  if (row.modifiers != kAnyModifiers) {
    if (row.modifiers & kCtrl) keys += "Ctrl+";
    if (row.modifiers & kAlt) keys += "Alt+";
    if (row.modifiers & kShift) keys += "Shift+";
  }
  // Qt would write Key_Return as "Return", where the guide says "Enter". Portable text keeps the
  // other names independent of the system's language.
  keys += row.key == Qt::Key_Return ? std::string("Enter")
                                    : QKeySequence(row.key).toString(QKeySequence::PortableText).toStdString();
  return {kWhere.at(scope), keys};
}

TEST(UsersGuide, TheKeyTableIsTheWindowsKeyTables) {
  const QString html = ReadFile(kInstalledGuide);
  const qsizetype start = html.indexOf("<table border=\"1\" id=\"keys\">");
  ASSERT_GE(start, 0);
  // Cuts out the key table alone, so that rows of other tables in the guide are not matched.
  const QString table = html.mid(start, html.indexOf("</table>", start) - start);
  // Multisets keep repeated rows, so a key listed twice on one side and once on the other still
  // shows up as a difference. They are also sorted, which set_difference needs.
  std::multiset<std::pair<std::string, std::string>> guide, tables;
  // Matches a row of three cells: the place, the keys in bold, and a description that must not be
  // empty or contain tags.
  const QRegularExpression row(R"(<tr><td>([^<]*)</td><td><b>([^<]*)</b></td><td>[^<]+</td></tr>)");
  for (const QRegularExpressionMatch& m : row.globalMatch(table))
    guide.insert({m.captured(1).toStdString(), m.captured(2).toStdString()});
  for (TKeyScope scope : {TKeyScope::Window, TKeyScope::Outline, TKeyScope::Editor, TKeyScope::Attachments,
                          TKeyScope::FontBoxes, TKeyScope::WindowItself})
    for (const TKeyRow& r : KeyRows(scope)) tables.insert(GuideRow(scope, r));
  std::vector<std::pair<std::string, std::string>> missing, extra;
  // The difference is taken both ways: first the window's keys that the guide leaves out, then the
  // guide's rows that match no key of the window.
  std::set_difference(tables.begin(), tables.end(), guide.begin(), guide.end(), std::back_inserter(missing));
  std::set_difference(guide.begin(), guide.end(), tables.begin(), tables.end(), std::back_inserter(extra));
  for (const auto& [where, keys] : missing) ADD_FAILURE() << "the guide lacks " << where << " " << keys;
  for (const auto& [where, keys] : extra) ADD_FAILURE() << "the guide has no such key: " << where << " " << keys;
  // A row written in another form, such as one with a link in its description, would be passed
  // over by the expression. Counting the row starts in the raw table reveals it.
  EXPECT_EQ(guide.size(), table.count("<tr><td>")) << "a row the test cannot read";
}

}  // namespace
