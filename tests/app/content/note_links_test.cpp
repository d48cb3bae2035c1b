// Links in notes: the link menu by kind, opening through the launcher, copying,
// "Open as URL", and inserting links to files and folders.
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "content/editor_texts.h"
#include "controls/rtf/rtf_writer.h"
#include "platform/scripted_launcher.h"
#include "platform/web_view.h"
#include "support/documents_fixture.h"

namespace {

// Tests click links in a shown note or run the link commands, and check where a link ends up:
// handed to the launcher, shown in the web view, copied to the clipboard or written into the note.
// launcher_ records requests with their kind and target, and prompts_ plays back answers to menus,
// dialogs and messages. An answer has to be queued before the call that raises the prompt, since
// the prompt comes up inside that call. The link commands act on the link last clicked, so a click
// with its menu dismissed is enough to prepare them.
class NoteLinksTest : public DocumentsTest {
 protected:
  TMainForm& OpenNote(bool readOnly = false) {
    const std::string path = MakeDocument("links.ozt", {{"0\\", "First", "see here"}});
    TMainForm& form = Start();
    EXPECT_TRUE(form.OpenDocument(path, readOnly, false, false));
    EXPECT_TRUE(form.SelectNode(form.GetFirstNode()));
    return form;
  }
  // Clicks the character at pos of the note, as a user does.
  static void ClickChar(TMainForm& form, int pos) {
    // The rectangle is the caret's, at the left edge of the character and in viewport coordinates.
    // Three pixels to the right of it the click lands on this character and not on the one before.
    QTextCursor c(form.MyRichEdit1->document());
    c.setPosition(pos);
    const QRect r = form.MyRichEdit1->cursorRect(c);
    QTest::mouseClick(form.MyRichEdit1->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 3, r.center().y()));
  }
  // Declared before the object that refers to it: members are destroyed in reverse order, so the
  // launcher outlives that reference.
  TScriptedLauncher launcher_;
  TScopedLauncher scopedLauncher_{launcher_};
};

TEST_F(NoteLinksTest, TheLinkMenuFollowsTheKindAndItsCommandsOpenAndCopy) {
  TMainForm& form = OpenNote();
  struct Case {
    const char* url;
    bool inplaceVisible;
    const char* newWin;
    const char* copy;
    TScriptedLauncher::Request::Kind opens;
    const char* opened;  // what the launcher is given
    const char* copied;
  };
  // %20 becomes a blank, but %2x is no valid escape and stays. A file is opened by its bare path
  // yet copied with its scheme as written. A mail address is opened with the scheme in small
  // letters and copied without it.
  const Case cases[] = {
      {"FILE:///home/me/My%20Notes/a%2x.txt", true, "Open path in default program", "Copy path to clipboard",
       TScriptedLauncher::Request::Document, "/home/me/My Notes/a%2x.txt", "FILE:///home/me/My Notes/a%2x.txt"},
      {"MAILTO:me@example.org", false, "Write to ...", "Copy address to clipboard", TScriptedLauncher::Request::Url,
       "mailto:me@example.org", "me@example.org"},
      {"http://example.org/a%20b", true, "Open URL in default web browser", "Copy URL to clipboard",
       TScriptedLauncher::Request::Url, "http://example.org/a b", "http://example.org/a b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    prompts_.AnswerMenu("");  // the menu shown for the click, dismissed
    form.MyRichEdit1URLClick(nullptr, c.url);
    EXPECT_EQ(form.Menu_OpenURLInplace->isVisible(), c.inplaceVisible);
    EXPECT_EQ(form.Menu_OpenURLNewWin->text(), c.newWin);
    EXPECT_EQ(form.Menu_CopyURL->text(), c.copy);
    launcher_.requests.clear();
    // The menu is gone, but the form still knows the clicked link, and both this command and the
    // copy below use it.
    form.Menu_OpenURLNewWinClick(nullptr);
    ASSERT_EQ(launcher_.requests.size(), 1u);
    EXPECT_EQ(launcher_.requests[0].kind, c.opens);
    EXPECT_EQ(launcher_.requests[0].target.toStdString(), c.opened);
    form.Menu_CopyURLClick(nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.copied);
  }
}

TEST_F(NoteLinksTest, AClickOpensAtOnceWithoutTheMenuAndAskForTheMenuWithIt) {
  TMainForm& form = OpenNote();
  ConfigOptions.editor.URLClickMenu = false;
  form.MyRichEdit1URLClick(nullptr, "http://example.org/");
  ASSERT_EQ(launcher_.requests.size(), 1u);
  EXPECT_TRUE(prompts_.asked.empty());
  ConfigOptions.editor.URLClickMenu = true;
  prompts_.AnswerMenu("Copy URL to clipboard");
  form.MyRichEdit1URLClick(nullptr, "http://example.org/x");
  // Still the one request of the first click: choosing to copy opened nothing.
  EXPECT_EQ(launcher_.requests.size(), 1u);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "http://example.org/x");
}

TEST_F(NoteLinksTest, OpenInPlaceShowsLocalLinksInTheWebViewAndHandsWebAddressesOn) {
  TMainForm& form = OpenNote();
  const QString page = QString::fromStdString(folder_) + "my page.htm";
  QFile f(page);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<html><body><p>Linked page</p></body></html>");
  f.close();

  // A web address goes to the user's browser and the note stays in view.
  prompts_.AnswerMenu("");
  form.MyRichEdit1URLClick(nullptr, "http://example.org/a%20b");
  form.Menu_OpenURLInplaceClick(nullptr);
  ASSERT_EQ(launcher_.requests.size(), 1u);
  EXPECT_EQ(launcher_.requests[0].kind, TScriptedLauncher::Request::Url);
  EXPECT_EQ(launcher_.requests[0].target, "http://example.org/a b");
  EXPECT_FALSE(form.IsWebBrowserShown());

  prompts_.AnswerMenu("");
  // The link text has %20 for the blank in "my page.htm", while ShownPath gives the path decoded
  // again.
  form.MyRichEdit1URLClick(nullptr, MakeFileLinkText(page).toStdString());
  form.Menu_OpenURLInplaceClick(nullptr);
  ASSERT_TRUE(form.IsWebBrowserShown());
  EXPECT_EQ(form.WebBrowser()->ShownPath(), page);
  EXPECT_EQ(form.WebBrowser()->toPlainText(), "Linked page");
  // The count stays at one: the local page was not handed to the launcher as well.
  EXPECT_EQ(launcher_.requests.size(), 1u);

  // A link to nothing shows the load-failure page.
  prompts_.AnswerMenu("");
  form.MyRichEdit1URLClick(nullptr, "file:///no%20such/x.htm");
  form.Menu_OpenURLInplaceClick(nullptr);
  EXPECT_TRUE(form.WebBrowser()->toPlainText().contains("/no such/x.htm"));
}

TEST_F(NoteLinksTest, OpenAsUrlNeedsTwoCharacters) {
  TMainForm& form = OpenNote();
  form.MyRichEdit1->WideSetText("x www.example.org");
  form.MyRichEdit1->SetSelection(0, 1, false);
  form.Menu_OpenAsURLClick(nullptr);
  EXPECT_TRUE(launcher_.requests.empty());
  // The address is 15 characters long and starts at position 2, so the selection ends at 17. The x
  // selected before was one character, too short to open.
  form.MyRichEdit1->SetSelection(2, 17, false);
  form.Menu_OpenAsURLClick(nullptr);
  ASSERT_EQ(launcher_.requests.size(), 1u);
  EXPECT_TRUE(launcher_.requests[0].target.contains("www.example.org"));
}

TEST_F(NoteLinksTest, FileLinksAreInsertedWithAndWithoutFileInformation) {
  QStringList files;
  for (const char* name : {"a.txt", "b c.txt", "d.txt"}) {
    const QString path = QString::fromStdString(folder_) + name;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("12345");
    // QFile buffers what is written. Bytes that only went out at close would move the modification
    // time set next.
    f.flush();
    ASSERT_TRUE(
        f.setFileTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC), QFileDevice::FileModificationTime));
    f.close();
    files << path;
  }
  const QString dir = QString::fromStdString(folder_);
  EXPECT_EQ(FileLinkLines(files, false).toStdString(),
            ("file://" + dir + "a.txt\nfile://" + dir + "b%20c.txt\nfile://" + dir + "d.txt\n").toStdString());
  // A missing file still gets its link, with "errors." and "-" for its time and size. The date
  // follows the system locale, so the expected text is built from that locale too.
  const QString info = FileLinkLines({files[0], dir + "missing.txt"}, true);
  EXPECT_EQ(info.toStdString(), QString("file://" + dir + "a.txt\nModify Time : " +
                                        QLocale::system().toString(QDate(2026, 1, 2), QLocale::LongFormat) +
                                        " 03:04:05\tFile Size : 5\n\n" + "file://" + dir +
                                        "missing.txt\nModify Time : errors.\tFile Size : -\n\n")
                                    .toStdString());

  TMainForm& form = OpenNote();
  form.MyRichEdit1->SetSelection(0, 0, false);
  prompts_.AnswerFiles(files).AnswerMessageBox(IDNO);
  form.Menu_EditorInsFileLinksClick(nullptr);
  EXPECT_TRUE(form.MyRichEdit1->WideGetText().startsWith("file://" + dir + "a.txt\r"));
  // Each line is a link to its file.
  for (const char* name : {"a.txt", "b%20c.txt"}) {
    const QString link = "file://" + dir + name;
    QTextCursor c(form.MyRichEdit1->document());
    // charFormat describes the character before the cursor, so one past the start gives the format
    // of the link's first letter. An index in the text serves as a position in the document
    // because a paragraph end is one character in both.
    c.setPosition(int(form.MyRichEdit1->WideGetText().indexOf(link)) + 1);
    EXPECT_EQ(c.charFormat().anchorHref(), link);
  }
  EXPECT_EQ(ConfigOptions.PathHistory.FileLink.c_str(), files[0].toStdString());
  // This folder is not created here; the link is written all the same, with %20 for its blank.
  prompts_.AnswerFolder(dir + "sub dir");
  form.Menu_EditorInsFolderLinkClick(nullptr);
  EXPECT_TRUE(form.MyRichEdit1->WideGetText().contains("file://" + dir + "sub%20dir\r"));
}

TEST_F(NoteLinksTest, TheFileLinkDialogSaysLinkAndKeepsTheFilterLeftOn) {
  const QString file = QString::fromStdString(folder_ + "a.txt");
  QFile(file).open(QIODevice::WriteOnly);
  TMainForm& form = OpenNote();
  for (int run = 0; run < 2; ++run) {
    prompts_.AnswerFiles({file}, run == 0 ? 3 : 0).AnswerMessageBox(IDNO);
    form.Menu_EditorInsFileLinksClick(nullptr);
  }
  // The record holds the message boxes of both runs too, so the file dialogs are picked out first.
  std::vector<TPromptRecord> dialogs;
  for (const TPromptRecord& r : prompts_.asked)
    if (r.kind == TPromptKind::OpenFiles) dialogs.push_back(r);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].acceptLabel, "Link");
  EXPECT_EQ(dialogs[1].filterIndex, 3) << "opened on the filter it was left on";
}

TEST_F(NoteLinksTest, LinkInsertionsAreRefusedInAReadOnlyDocument) {
  TMainForm& form = OpenNote(true);
  const QString before = form.MyRichEdit1->WideGetText();
  // No answer is queued: the refusal has to come before a dialog is raised.
  form.Menu_EditorInsFileLinksClick(nullptr);
  form.Menu_EditorInsFolderLinkClick(nullptr);
  EXPECT_TRUE(prompts_.asked.empty());
  EXPECT_EQ(form.MyRichEdit1->WideGetText(), before);
}

// A link read from another program's note: a click and every command of
// the link menu use its address, not the text it shows.
TEST_F(NoteLinksTest, LinksOfNotesFromOtherProgramsOpenAndCopyTheirAddresses) {
  // One window takes the three documents in turn, so each is closed at the end of its round.
  TMainForm& form = Start();
  for (const char* writer : {"libreoffice", "abiword", "pandoc"}) {
    SCOPED_TRACE(writer);
    QFile file(QStringLiteral(ORLUNE_SOURCE_DIR "/tests/app/controls/rtf/writers/links.%1.rtf").arg(writer));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string path =
        MakeDocument(std::string("links-") + writer + ".ozt", {{"0\\", "First", file.readAll().toStdString()}});
    ASSERT_TRUE(form.OpenDocument(path, false, false, false));
    ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
    const int at = int(form.MyRichEdit1->WideGetText().indexOf("example site"));
    ASSERT_GE(at, 0);
    prompts_.AnswerMenu("Copy URL to clipboard");
    ClickChar(form, at);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "https://example.org/");
    // Drops the two requests of the previous writer, so the counts below are 1 and then 2.
    launcher_.requests.clear();
    prompts_.AnswerMenu("Open URL in default web browser");
    ClickChar(form, at);
    ASSERT_EQ(launcher_.requests.size(), 1u);
    EXPECT_EQ(launcher_.requests[0].target, "https://example.org/");
    // This item carries the program's own title. A web address chosen here is still handed to the
    // launcher, hence the second request.
    prompts_.AnswerMenu("Open URL in " + QString::fromUtf8(ConfigOptions.application.title.c_str()));
    ClickChar(form, at);
    ASSERT_EQ(launcher_.requests.size(), 2u);
    EXPECT_EQ(launcher_.requests[1].target, "https://example.org/");
    ASSERT_TRUE(form.CloseDocument());
  }
}

// An inserted folder link is a link, though its path holds no dot, and it
// is saved as a hyperlink field that other programs open.
TEST_F(NoteLinksTest, AnInsertedFolderLinkIsALinkThatOpensTheFolder) {
  TMainForm& form = OpenNote();
  const QString dir = QString::fromStdString(folder_) + "sub dir";
  ASSERT_TRUE(QDir().mkpath(dir));
  form.MyRichEdit1->SetSelection(0, 0, false);
  prompts_.AnswerFolder(dir);
  form.Menu_EditorInsFolderLinkClick(nullptr);
  const QString link = MakeFileLinkText(dir);
  // Typing goes on after the link, not in it.
  QTest::keyClicks(form.MyRichEdit1, "x");
  prompts_.AnswerMenu("Open path in default program");
  ClickChar(form, 10);
  ASSERT_EQ(launcher_.requests.size(), 1u);
  EXPECT_EQ(launcher_.requests[0].kind, TScriptedLauncher::Request::Document);
  EXPECT_EQ(launcher_.requests[0].target, dir);
  const QByteArray saved = rtf::WriteDocument(*form.MyRichEdit1->document());
  // The field holds the encoded address, %20 included. The count of one below shows that the link
  // is saved as a single field.
  EXPECT_NE(saved.indexOf("HYPERLINK \"" + link.toUtf8() + "\""), -1) << saved.toStdString();
  EXPECT_EQ(saved.count("HYPERLINK"), 1) << saved.toStdString();
  // The link ends its own paragraph, so the x typed after it starts the next one, in front of the
  // old text.
  EXPECT_EQ(form.MyRichEdit1->WideGetText(), link + "\rxsee here");
}

}  // namespace
