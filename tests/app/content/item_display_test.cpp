// Showing an item: the web view with a stored page and its pictures, the
// album page, the load-failure page, the display decision and the view
// commands, against real documents.
#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTcpServer>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTest>
#include <QToolButton>

#include "content/web_pages.h"
#include "controls/my_rich_edit.h"
#include "forms/panel.h"
#include "platform/escape_poller.h"
#include "platform/scripted_launcher.h"
#include "platform/web_view.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/widget_shots.h"

namespace {

// Both spellings of the placeholder are replaced, so matching ignores case, and each gets the same
// escaped path: a space becomes &nbsp; and the markup characters become entities. The last check
// relies on the built-in text placing the placeholder directly after "folder:" and directly before
// a tag.
TEST(WebPagesTest, FailurePageEscapesThePathAndFillsEveryPlaceholder) {
  const QString page = LoadFailurePage("a %FILELINK% b %filelink% c", "/tmp/no such/<x&\"y>.htm");
  const QString path = "/tmp/no&nbsp;such/&lt;x&amp;&quot;y&gt;.htm";
  EXPECT_EQ(page, "a " + path + " b " + path + " c");
  EXPECT_TRUE(LoadFailurePage(kLoadFailureText, "/a b").contains("folder:/a&nbsp;b<"));
}

// The values in braces are the picture's path, title, hint and a date. Filling is a single pass:
// the hint's own %PICTURETITLE% comes out as written instead of being replaced by the title.
TEST(WebPagesTest, AlbumPlaceholdersAreEscapedAndFallBack) {
  const QString tpl = "%PICTURETITLE%|%PICTUREHINT%|%PICTUREFILENAME%|%PICTUREFILEPATH%";
  EXPECT_EQ(AlbumPage(tpl, {"/v/p.png", "<b>x</b>", "nice & %PICTURETITLE%", "1/2/26"}),
            "&lt;b&gt;x&lt;/b&gt;|nice &amp; %PICTURETITLE%  [1/2/26]|p.png|/v/p.png");
  // An empty title falls back to the file name. With an empty hint the two spaces before the
  // bracket go too, leaving "[]" for an empty date.
  EXPECT_EQ(AlbumPage(tpl, {"/v/p.png", "", "", ""}), "p.png|[]|p.png|/v/p.png");
  // Control characters from a document or a disk name never reach the page.
  EXPECT_EQ(AlbumPage(tpl, {"/v/p\x01.png", "T\x1b[31m", "a\tb\x7f", ""}),
            QString::fromUtf8("T\uFFFD[31m|a\tb\uFFFD  []|p\uFFFD.png|/v/p\uFFFD.png"));
  // Line breaks pass through unchanged, as the tab did above; only the bell character is replaced
  // by U+FFFD.
  EXPECT_EQ(LoadFailurePage("%FILELINK%", "/x\x07\r\n"), QString::fromUtf8("/x\uFFFD\r\n"));
  EXPECT_TRUE(IsAlbumPicture("A.JPG") && IsAlbumPicture("b.gif") && IsAlbumPicture("c.png"));
  EXPECT_FALSE(IsAlbumPicture("d.jpeg"));
}

// Fixture for the tests that show items in a real window. Documents are built in the test's folder
// and opened with their first item selected, while requests to open something outside the program
// are recorded by a scripted launcher.
class ItemDisplayTest : public DocumentsTest {
 protected:
  // The file patterns are set after the base set-up, so nothing done there can replace them. Tests
  // that need other patterns change them before opening their document.
  void SetUp() override {
    DocumentsTest::SetUp();
    ConfigOptions.BrowseInplace.DefWebFileMatches.Split("*.htm;*.jpg;*.png", ";");
  }
  // A failed open is reported by EXPECT, since ASSERT cannot be used in a function that returns a
  // value. A caller therefore goes on after a failure and has to assert what it depends on.
  TMainForm& Open(const std::string& path) {
    TMainForm& form = Start();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    form.SelectNode(form.MyTreeView1->topLevelItem(0));
    return form;
  }
  // The name may contain a subfolder, but that folder must exist already. The file is closed, and
  // so written out, when f goes out of scope. A failed ASSERT leaves only this helper, not the
  // calling test.
  void WriteProgramFile(const std::string& name, const QByteArray& text) {
    QFile f(QString::fromStdString(folder_ + name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  // Empty while the window has no web view yet, so comparisons fail plainly instead of
  // dereferencing null.
  static QString Shown(TMainForm& form) { return form.WebBrowser() ? form.WebBrowser()->ShownPath() : QString(); }
  TScriptedLauncher launcher_;
  // Declared after launcher_, which it refers to: members are destroyed in reverse order, so the
  // scripted launcher outlives its registration.
  TScopedLauncher scopedLauncher_{launcher_};
};

TEST_F(ItemDisplayTest, AnItemWithoutNoteShowsItsPageWithItsPictures) {
  const std::string path = folder_ + "web.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    // photo.jpg comes first and matches the patterns as well, yet index.htm is expected: a page is
    // preferred to a picture whatever their order. The picture contents are mere placeholder
    // bytes, because this test looks at files on disk and not at pixels.
    doc.Item("0")
        .Title("Site")
        .Attach("photo.jpg", "jpg")
        .Attach("index.htm", "<html><body><img src=\"pic.png\"><p>A page with a picture</p></body></html>")
        .Attach("pic.png", "png");
    doc.Save();
  }
  TMainForm& form = Open(path);
  ASSERT_TRUE(form.IsWebBrowserShown());
  EXPECT_TRUE(Shown(form).endsWith("/index.htm")) << Shown(form).toStdString();
  const QFileInfo page(Shown(form));
  // The page names its picture by a relative address, which resolves only if the picture is copied
  // into the same folder.
  EXPECT_TRUE(QFileInfo::exists(page.absolutePath() + "/pic.png"));
  // The masked bits must all be clear: the copy is not executable by its owner and not readable by
  // group or others.
  EXPECT_EQ(page.permissions() & (QFile::ExeOwner | QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
  EXPECT_TRUE(form.Btn_ShowWebBrowser->isChecked());
  // F9 brings the editor back; the next item's view removes the copies.
  form.Menu_ShowRTFEditorClick(nullptr);
  EXPECT_FALSE(form.IsWebBrowserShown());
  EXPECT_TRUE(form.Btn_ShowRTFEditor->isChecked());
  form.Menu_ShowWebBrowserClick(nullptr);
  // Showing the item again makes a new copy at another path: page still names the first one, which
  // must be gone, while the view shows a file of the same name. The static exists() asks the disk
  // each time and not the cached file information.
  EXPECT_FALSE(QFileInfo::exists(page.absoluteFilePath()));
  EXPECT_TRUE(Shown(form).endsWith("/index.htm"));
  // Destroying the window must remove the folder of copies as well. The form reference is dangling
  // from here on, so only page is used.
  form_.reset();
  EXPECT_FALSE(QFileInfo::exists(page.absolutePath()));
}

// A picture of one colour, encoded as a PNG file's bytes.
std::string PngOf(QSize size, QColor color) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes.toStdString();
}

// Counts exact matches only, so a pixel blended by scaling or smoothing is not counted. The totals
// hold only for pictures drawn at their natural size.
int PixelsOf(const QImage& shot, QColor color) {
  int found = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) found += shot.pixelColor(x, y) == color;
  return found;
}

TEST_F(ItemDisplayTest, AnotherItemChosenWhilePicturesAreDecodingShowsOnlyItsOwn) {
  // Both pages name the same pictures; the first item's are large, so that
  // they are still being decoded when the second item is chosen.
  const std::string path = folder_ + "pictures.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    std::string page = "<html><body><p>Pictures</p>";
    for (int i = 0; i < 4; ++i) page += "<img src=\"p" + std::to_string(i) + ".png\"> ";
    page += "</body></html>";
    TDocBuilder::TItem red = doc.Item("0").Title("Red").Attach("index.htm", page);
    TDocBuilder::TItem blue = doc.Item("1").Title("Blue").Attach("index.htm", page);
    for (int i = 0; i < 4; ++i) {
      red.Attach("p" + std::to_string(i) + ".png", PngOf({1400, 1000}, Qt::red), DVK_PACK_STORED);
      blue.Attach("p" + std::to_string(i) + ".png", PngOf({50, 40}, Qt::blue), DVK_PACK_STORED);
    }
    doc.Save();
  }
  TMainForm& form = Open(path);
  form.resize(900, 600);
  form.show();
  ASSERT_TRUE(form.WebBrowser());
  // repaint() paints at once instead of queuing a paint event, so the first page is really drawn
  // before the second item is chosen.
  form.WebBrowser()->viewport()->repaint();
  QApplication::processEvents();  // the red pictures are being decoded
  form.SelectNode(form.MyTreeView1->topLevelItem(1));
  ASSERT_TRUE(form.IsWebBrowserShown());
  QTRY_COMPARE_WITH_TIMEOUT(form.WebBrowser()->PendingPictures(), 0, 10000);
  // Every red picture decoded and delivered: none lands later.
  form.WebBrowser()->WaitForDecoding();
  // Results that the decoding left in the event queue are delivered now, so a late red picture
  // would show in the grab below.
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(form.grab().save(ScreenshotPath("item_display_pictures.png")));
  const QImage shot = form.WebBrowser()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(PixelsOf(shot, Qt::red), 0);
  // Four pictures of 50 by 40 pixels give 8,000 blue pixels; one missing would leave 6,000. The
  // window was made large enough to show them all.
  EXPECT_EQ(PixelsOf(shot, Qt::blue), 4 * 50 * 40);
}

// Goes through the three outcomes for one picture item by turning off one option after another:
// the framed album page, the bare picture, then the editor.
TEST_F(ItemDisplayTest, APictureShowsInItsAlbumPageOrBareOrTheEditorShows) {
  WriteProgramFile("photoframe.html", "<html><h1>%PICTURETITLE%</h1><img src=\"%PICTUREFILEPATH%\"></html>");
  const std::string path = folder_ + "pic.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    // The attachment named albumpage.html is there to clash with the generated page's name. The
    // generated page goes into an album subfolder, and the title found in its text shows that it
    // came from photoframe.html and not from the attachment's "mine".
    doc.Item("0").Title("<b>x</b>").Attach("albumpage.html", "mine").Attach("p.png", "png", DVK_PACK_ZLIB, "c");
    doc.Save();
  }
  TMainForm& form = Open(path);
  ASSERT_TRUE(form.IsWebBrowserShown());
  EXPECT_TRUE(Shown(form).endsWith("/album/albumpage.html"));
  EXPECT_TRUE(form.WebBrowser()->toPlainText().contains("<b>x</b>"));
  form.resize(900, 600);
  form.show();
  EXPECT_TRUE(form.grab().save(ScreenshotPath("item_display_album_page.png")));

  ConfigOptions.BrowseInplace.PhotoFrame = false;
  form.Menu_ShowWebBrowserClick(nullptr);
  EXPECT_TRUE(Shown(form).endsWith("/p.png"));

  ConfigOptions.BrowseInplace.AutoSelect = false;
  // The selection is dropped first, so that choosing the item again is a new selection, decided
  // under the changed option.
  form.SelectNode(nullptr);
  form.SelectNode(form.MyTreeView1->topLevelItem(0));
  EXPECT_FALSE(form.IsWebBrowserShown());
}

TEST_F(ItemDisplayTest, EachSelectionPaintsItsHintWhileTheItemIsBeingShown) {
  const std::string path = folder_ + "hint.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("One").Attach("index.htm", "<p>one</p>");
    doc.Item("1").Title("Two").Attach("index.htm", "<p>two</p>");
    doc.Save();
  }
  TMainForm& form = Open(path);
  form.resize(900, 600);
  form.show();
  QApplication::processEvents();
  // The captions the hint line is painted with, as the user sees them.
  struct TPaints : QObject {
    QStringList shown;
    // Returning false lets the panel go on to paint itself. The cast holds because the filter is
    // installed on the hint panel alone.
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint) shown << static_cast<TPanel*>(watched)->DisplayedCaption();
      return false;
    }
  } paints;
  form.Panel_HintLine->installEventFilter(&paints);
  // Quick selections, and selections after a pause, whose first step
  // polls for Esc and paints the hint with the rest of the window.
  const struct {
    // Item 0 is selected when the list starts and the entries alternate, so each one is a real
    // change of item.
    int item;
    bool pause;
  } selections[] = {{1, false}, {0, false}, {1, false}, {0, true}, {1, true}, {0, false}};
  for (const auto& [item, pause] : selections) {
    // Waiting a little longer than the poll interval makes a poll due at the next step. The record
    // is cleared after the wait, so paints during it do not count.
    if (pause) QTest::qWait(kPollIntervalMs + 20);
    paints.shown.clear();
    form.SelectNode(form.MyTreeView1->topLevelItem(item));
    ASSERT_TRUE(form.IsWebBrowserShown());
    EXPECT_TRUE(paints.shown.contains("  Selecting web files...")) << item << ": " << paints.shown.join('|').toStdString();
    QApplication::processEvents();
    EXPECT_EQ(form.Panel_HintLine->DisplayedCaption(), "") << "the operation is over";
  }
  form.Panel_HintLine->removeEventFilter(&paints);
}

TEST_F(ItemDisplayTest, AWebPageArchiveShowsItsUnpackedPage) {
  ConfigOptions.BrowseInplace.DefWebFileMatches.Split("*.mht", ";");
  const std::string path = folder_ + "archive.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    // A minimal archive with a single HTML part that carries no file name; the unpacked page is
    // expected as index.html in an archive subfolder.
    doc.Item("0").Title("Saved").Attach(
        "saved.mht",
        "Content-Type: multipart/related; boundary=b\r\n\r\n--b\r\nContent-Type: text/html\r\n\r\n"
        "<p>From the archive</p>\r\n--b--\r\n");
    doc.Save();
  }
  TMainForm& form = Open(path);
  ASSERT_TRUE(form.IsWebBrowserShown());
  EXPECT_TRUE(Shown(form).endsWith("/archive/index.html")) << Shown(form).toStdString();
  EXPECT_EQ(form.WebBrowser()->toPlainText(), "From the archive");
}

TEST_F(ItemDisplayTest, MissingFilesWebAddressesAndAFailingView) {
  TMainForm& form = Start();
  // A template in the program folder is used for the failure page, and its placeholder is in yet
  // another mix of cases.
  WriteProgramFile("loadfialure.html", "gone: %FileLink%");
  ASSERT_TRUE(form.NavigateWebBrowser("file:///no such/<a&b>.htm"));
  EXPECT_EQ(form.WebBrowser()->toPlainText(), "gone: /no such/<a&b>.htm");
  // The view's text shows the path as a reader sees it, with entities decoded and a plain space.
  // The file behind it is read as well, to prove that the escaping was really written.
  QFile page(Shown(form));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  EXPECT_EQ(page.readAll(), "gone: /no&nbsp;such/&lt;a&amp;b&gt;.htm");

  // A web address goes to the user's browser; a page's web picture is never fetched.
  EXPECT_TRUE(form.NavigateWebBrowser("https://example.org/x"));
  ASSERT_EQ(launcher_.requests.size(), 1u);
  EXPECT_EQ(launcher_.requests[0].kind, TScriptedLauncher::Request::Url);
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  // The page is written after listen(), because the system picks the port and the picture's
  // address needs it.
  WriteProgramFile("remote.html",
                   QString("<html><img src=\"http://127.0.0.1:%1/x.png\"></html>").arg(server.serverPort()).toUtf8());
  EXPECT_TRUE(form.NavigateWebBrowser(folder_ + "remote.html"));
  // The page is laid out and its pictures are in: a fetch would have begun.
  form.WebBrowser()->WaitForDecoding();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_FALSE(server.waitForNewConnection(0));
  EXPECT_FALSE(server.hasPendingConnections());
}

TEST_F(ItemDisplayTest, AViewThatCannotBeMadeIsToldOncePerRun) {
  TMainForm& form = Start();
  // The factory is replaced after the window is started, which works because the view is made only
  // when first shown.
  const TWebViewFactory previous = SetWebViewFactory([](QWidget*) -> TWebView* { return nullptr; });
  prompts_.AnswerMessageBox(IDOK);
  // A second answer is prepared although one question is expected, so that a repeated message
  // would be answered and counted.
  prompts_.AnswerMessageBox(IDOK);
  form.Menu_ShowWebBrowserClick(nullptr);
  form.Menu_ShowWebBrowserClick(nullptr);
  // Put back before the checks, since the factory is shared by the whole process and later tests
  // need working views.
  SetWebViewFactory(previous);
  EXPECT_EQ(prompts_.asked.size(), 1u);
  EXPECT_FALSE(form.IsWebBrowserShown());
}

TEST_F(ItemDisplayTest, TheDefaultPageIsFoundInTheLanguageFolderFirst) {
  // Neither file written below lies in a "pages" folder: the lookup goes by the file name alone.
  // Both candidates exist, and their texts tell which one was taken.
  ConfigOptions.BrowseInplace.DefWebPage = "pages\\start.html";
  ConfigOptions.Language.abbr3 = "deu";
  QDir().mkpath(QString::fromStdString(folder_ + "deu"));
  WriteProgramFile("deu/start.html", "<p>lang</p>");
  WriteProgramFile("start.html", "<p>main</p>");
  TMainForm& form = Start();
  form.Menu_ShowWebBrowserClick(nullptr);
  ASSERT_TRUE(form.IsWebBrowserShown());
  EXPECT_EQ(form.WebBrowser()->toPlainText(), "lang");
}

// Items without a note leave the editor blank and skip clearing it again;
// a blank editor that still carries a format, or a default font that
// changed meanwhile, is set anew.
TEST_F(ItemDisplayTest, ItemsWithoutNoteLeaveAFreshEditor) {
  // With no patterns no attachment counts as a web file, so each selection is left to the editor.
  ConfigOptions.BrowseInplace.DefWebFileMatches.Clear();
  const std::string path = folder_ + "notes.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("With note").Notes(FormattedNote("hello"));
    doc.Item("1").Title("Bare one");
    doc.Item("2").Title("Bare two");
    doc.Save();
  }
  TMainForm& form = Open(path);
  EXPECT_TRUE(form.MyRichEdit1->toPlainText().endsWith("hello"));
  form.SelectNode(form.MyTreeView1->topLevelItem(1));
  EXPECT_TRUE(form.MyRichEdit1->document()->isEmpty());
  // A caret format chosen in the blank editor goes with the next item.
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  form.MyRichEdit1->setCurrentCharFormat(bold);
  ConfigOptions.editor.DefFontSize = 17;
  form.SelectNode(form.MyTreeView1->topLevelItem(2));
  EXPECT_TRUE(form.MyRichEdit1->document()->isEmpty());
  EXPECT_NE(form.MyRichEdit1->textCursor().charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(form.MyRichEdit1->DefAttributes().Size(), 17);
  // Setting the format and font anew is not an edit, so the document must not count as modified.
  EXPECT_FALSE(form.MyRichEdit1->document()->isModified());
  // Going back to the first item proves that the shortcut for blank items does not keep a real
  // note from loading.
  form.SelectNode(form.MyTreeView1->topLevelItem(0));
  EXPECT_TRUE(form.MyRichEdit1->toPlainText().endsWith("hello"));
}

}  // namespace
