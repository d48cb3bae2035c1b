// Looking at attachments inside the window: the double click's choice by
// kind, the web view with a page and its pictures, an album page or an
// unpacked archive, the editor on an attachment (and the stores that then go
// into it), the question for other kinds, shortcuts, and the copies of each
// view.
#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

#include "content/attachment_kinds.h"
#include "content/attachment_rows.h"
#include "forms/list_view.h"
#include "platform/scripted_launcher.h"
#include "platform/web_view.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/outside_tool.h"
#include "support/small_disk.h"
#include "support/wait_for.h"
#include "support/widget_shots.h"

namespace {

// Checks how an attachment is looked at, from the choice by file extension to what the window then
// shows. The fixture builds a document with one item holding pages, pictures, texts, archives and
// shortcuts; a test picks a row, calls a menu handler or the double click, and reads the browser's
// path, the editor's text or the recorded launches and questions. Answers to message boxes are
// queued before the call that asks. Other tests follow the files that a view copies out of the
// document, and the stores that go back into it.
TEST(AttachmentKindsTest, TheExtensionPicksTheView) {
  struct Case {
    const char* name;
    bool web, picture, text, editor;
  };
  using V = TAttachmentView;
  // Only the part after the last dot counts, without regard to case, so archive.txt.gz is no text.
  // A dot in a folder name is not an extension, with either kind of separator, and a bare "htm"
  // has none. The list is exact: .jpg is a picture, .jpeg is not.
  const Case cases[] = {
      {"report.htm", true, false, true, true},
      {"INDEX.HTML", true, false, true, true},
      {"report.MHT", true, false, false, false},
      {"p.png", false, true, false, false},
      {"p.Jpg", false, true, false, false},
      {"p.gif", false, true, false, false},
      {"p.jpeg", false, false, false, false},
      {"notes.txt", false, false, true, true},
      {"setup.INI", false, false, true, true},
      {"a.rtf", false, false, true, true},
      {"main.cpp", false, false, false, true},
      {"site.php3", false, false, false, true},
      {"file_id.diz", false, false, false, true},
      {"report.doc", false, false, false, false},
      {"data.zip", false, false, false, false},
      {"archive.txt.gz", false, false, false, false},
      {"/home/me/a.b/README", false, false, false, false},
      {"C:\\dir.txt\\file", false, false, false, false},
      {"htm", false, false, false, false},
      {"", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsWebPageFile(c.name), c.web);
    EXPECT_EQ(IsPictureFile(c.name), c.picture);
    EXPECT_EQ(IsTextFile(c.name), c.text);
    EXPECT_EQ(IsEditorTextFile(c.name), c.editor);
    // Web pages and pictures win over text, so report.htm goes to the web view although the editor
    // accepts it too. Being acceptable to the editor is not enough for a double click: main.cpp
    // still goes to its default program.
    EXPECT_EQ(AttachmentViewOf(c.name), c.web || c.picture ? V::WebView : c.text ? V::Editor : V::DefaultProgram);
  }
}

// A real picture, so that a screenshot shows what a user sees.
std::string PngBytes(const QColor& color, const QString& label) {
  QImage image(220, 150, QImage::Format_RGB32);
  image.fill(color);
  QPainter painter(&image);
  painter.setPen(Qt::white);
  painter.drawEllipse(QRect(20, 20, 110, 110));
  painter.drawText(QRect(0, 0, 220, 150), Qt::AlignCenter, label);
  // The painter must let go of the image before it is saved.
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// The text stops after the headers of the picture part; OpenItem() appends the picture in base64
// and the closing boundary. The page names its picture relatively, and the two Content-Location
// lines share a folder, so the name leads to the second part.
const char kArchive[] =
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/related; boundary=\"b1\"; type=\"text/html\"\r\n\r\n"
    "--b1\r\nContent-Type: text/html; charset=\"utf-8\"\r\nContent-Location: http://example.com/r.html\r\n\r\n"
    "<html><body><p>Archived report</p><img src=\"logo.png\"></body></html>\r\n"
    "--b1\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
    "Content-Location: http://example.com/logo.png\r\n\r\n";

// Fixture for the tests that need a window. It adds helpers that build and open the document, pick
// a row and read back what was stored or shown, and it puts a scripted launcher in place of real
// programs.
class AttachmentViewsTest : public DocumentsTest {
 protected:
  // A failed ASSERT here keeps the test body from running. QFile::copy() does not overwrite, so
  // the folder must not hold a template yet.
  void SetUp() override {
    DocumentsTest::SetUp();
    ConfigOptions.BrowseInplace.AutoSelect = false;
    // The album template the program ships.
    ASSERT_TRUE(
        QFile::copy(ORLUNE_PROGRAM_DIR "/photoframe.html", QString::fromStdString(folder_ + "photoframe.html")));
  }
  // Writes into the fixture's folder, replacing a file of the same name. A failed ASSERT leaves
  // only this helper, and the calling test goes on.
  void WriteProgramFile(const std::string& name, const std::string& text) {
    QFile f(QString::fromStdString(folder_ + name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), qint64(text.size()));
  }
  // Returns the started window with the item selected and its attachment pane visible. Failures
  // are reported with EXPECT, because ASSERT needs a function that returns nothing.
  TMainForm& OpenItem() {
    const std::string path = folder_ + "views.ozt";
    {
      const std::string logo = PngBytes(QColor(200, 80, 40), "logo");
      TDocBuilder doc(Dvk(), path);
      auto item = doc.Item("0");
      // The comment of beach.png holds & and < on purpose, to show up a page that inserts it
      // unescaped. Of the two shortcut targets only the first is written below, so gone.txt starts
      // out missing.
      item.Title("Holiday 2026")
          .Notes(FormattedNote("the note"))
          .Attach("report.htm",
                  "<html><body><h2>Trip report</h2><p>Two pictures, copied beside the page:</p>"
                  "<img src=\"beach.png\"> <img src=\"hills.png\"></body></html>")
          .Attach("beach.png", PngBytes(QColor(30, 110, 190), "beach"), DVK_PACK_ZLIB, "Sand & <sea>")
          .Attach("hills.png", PngBytes(QColor(40, 150, 60), "hills"))
          .Attach("notes.txt", "plain words")
          .Attach("data.zip", "PK zip")
          .Attach("report.doc", "binary")
          .Attach("report.mht", kArchive + QByteArray::fromStdString(logo).toBase64().toStdString() + "\r\n--b1--\r\n")
          .Attach("broken.mht", "no archive at all")
          .Shortcut("outside.htm", folder_ + "outside page.htm")
          .Shortcut("gone.txt", folder_ + "gone.txt");
      doc.Save();
    }
    WriteProgramFile("outside page.htm", "<p>Outside</p>");
    TMainForm& form = Start();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    form.SelectNode(form.MyTreeView1->topLevelItem(0));
    if (!form.IsAttachmentPaneVisible()) form.ShowAttachmentPane(true);
    return form;
  }
  // Leaves exactly one row selected and current. If the name is not listed, the failure is
  // recorded and null returned.
  static QTreeWidgetItem* Pick(TMainForm& form, const QString& name) {
    form.ListView1->clearSelection();
    for (int i = 0; i < form.ListView1->RowCount(); ++i) {
      QTreeWidgetItem* row = form.ListView1->topLevelItem(i);
      if (row->text(0) != name) continue;
      row->setSelected(true);
      // NoUpdate moves the current row without touching the selection made just above.
      form.ListView1->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
      return row;
    }
    ADD_FAILURE() << "no row " << name.toStdString();
    return nullptr;
  }
  std::string Stored(TMainForm& form, const std::string& name) {
    const std::string scratch = folder_ + "scratch.out";
    QFile::remove(QString::fromStdString(scratch));
    const std::string entry = form.GetNodePath(form.SelectedNode()) + name;
    if (form.Dvk()->dvk_export_file(form.Document(), entry.c_str(), scratch.c_str()) < 0) return "<none>";
    QFile f(QString::fromStdString(scratch));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<missing>";
  }
  // Empty as long as the window has no browser.
  static QString Shown(TMainForm& form) { return form.WebBrowser() ? form.WebBrowser()->ShownPath() : QString(); }
  // Declared before the object that refers to it, so it is built first and destroyed last.
  TScriptedLauncher launcher_;
  TScopedLauncher scopedLauncher_{launcher_};
};

TEST_F(AttachmentViewsTest, ADoubleClickPicksTheViewByKind) {
  TMainForm& form = OpenItem();
  // Makes sure that the browser seen below was brought up by the double click.
  ASSERT_FALSE(form.IsWebBrowserShown());

  Pick(form, "report.htm");
  form.ListView1DblClick(form.ListView1);
  ASSERT_TRUE(form.IsWebBrowserShown());
  EXPECT_TRUE(Shown(form).endsWith("/report.htm")) << Shown(form).toStdString();
  const QString pageFolder = QFileInfo(Shown(form)).absolutePath();
  // The page names its pictures without a folder, so they have to lie beside it.
  EXPECT_TRUE(QFileInfo::exists(pageFolder + "/beach.png") && QFileInfo::exists(pageFolder + "/hills.png"));
  EXPECT_TRUE(form.WebBrowser()->toPlainText().contains("Trip report"));

  Pick(form, "beach.png");
  form.ListView1DblClick(form.ListView1);
  EXPECT_TRUE(Shown(form).endsWith("/album/albumpage.html")) << Shown(form).toStdString();
  // The special characters come back as plain text only if the album page escaped them.
  EXPECT_TRUE(form.WebBrowser()->toPlainText().contains("Sand & <sea>"));
  // Without the frame the same row, still selected, shows the picture file itself.
  ConfigOptions.BrowseInplace.PhotoFrame = false;
  form.ListView1DblClick(form.ListView1);
  EXPECT_TRUE(Shown(form).endsWith("/beach.png"));
  ConfigOptions.BrowseInplace.PhotoFrame = true;

  Pick(form, "report.mht");
  form.ListView1DblClick(form.ListView1);
  EXPECT_TRUE(Shown(form).endsWith("/archive/index.html")) << Shown(form).toStdString();
  EXPECT_TRUE(form.WebBrowser()->toPlainText().contains("Archived report"));
  EXPECT_TRUE(QFileInfo::exists(QFileInfo(Shown(form)).absolutePath() + "/logo.png"));
  Pick(form, "broken.mht");
  form.ListView1DblClick(form.ListView1);
  // An archive that cannot be unpacked leaves the browser with a message page that names the file.
  EXPECT_TRUE(form.WebBrowser()->toPlainText().contains("Can't find the following file or folder:"));
  EXPECT_TRUE(form.WebBrowser()->toPlainText().contains("broken.mht"));

  // A text file goes into the editor, and a later store goes into it, not
  // into the note.
  Pick(form, "notes.txt");
  form.ListView1DblClick(form.ListView1);
  EXPECT_FALSE(form.IsWebBrowserShown());
  EXPECT_EQ(form.EditorFileName(), "notes.txt");
  EXPECT_EQ(form.MyRichEdit1->toPlainText(), "plain words");
  form.MyRichEdit1->WideSetText("changed words");
  // Marks the new text as changed, so that CommitNotes() has something to store.
  form.MyRichEdit1->SetModified(true);
  EXPECT_TRUE(form.CommitNotes());
  EXPECT_EQ(QString::fromStdString(Stored(form, "notes.txt")).trimmed(), "changed words");
  // The item's note is an entry of its own and must still hold its old text.
  EXPECT_NE(Stored(form, "_~_~_notes.rtf").find("the note"), std::string::npos);

  // Any other kind opens in its default program, which is waited for; neither
  // view changes.
  launcher_.onStart = [](const TScriptedLauncher::Request&, TScriptedProcess& process) {
    // The zero timer puts the end off until an event loop runs, so the process is not finished
    // while it is still being started.
    QTimer::singleShot(0, [&process] { process.Finish(); });  // taken by the wait's own loop
  };
  Pick(form, "data.zip");
  form.ListView1DblClick(form.ListView1);
  // The launcher counts from the start of the test, so a single request also shows that none of
  // the earlier double clicks started a program.
  ASSERT_EQ(launcher_.requests.size(), 1u);
  EXPECT_EQ(launcher_.requests[0].kind, TScriptedLauncher::Request::Document);
  // Only the file name is compared, as the folder is the program's choice.
  EXPECT_EQ(QFileInfo(launcher_.requests[0].target).fileName(), "data.zip");
  EXPECT_EQ(form.EditorFileName(), "notes.txt");
  EXPECT_FALSE(form.IsWebBrowserShown());
}

// Waits until the shown page's pictures are decoded and in their places.
void PicturesIn(TMainForm& form) {
  ASSERT_TRUE(form.WebBrowser());
  EXPECT_TRUE(WaitFor([&] { return form.WebBrowser()->PendingPictures() == 0; }));
  // No picture pending does not yet mean that all are decoded. The decoding is waited for next,
  // and then the posted events are delivered, so that a grab does not show empty places.
  form.WebBrowser()->WaitForDecoding();
  QCoreApplication::sendPostedEvents();
}

TEST_F(AttachmentViewsTest, TheMouseAndEnterReachTheDoubleClick) {
  TMainForm& form = OpenItem();
  form.resize(1000, 700);
  form.show();
  // The row's position is asked for below, which needs a window that is laid out and on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTreeWidgetItem* row = Pick(form, "notes.txt");
  // The position comes from the list itself, so the list must be the widget shown and not the icon
  // view.
  ASSERT_EQ(form.ListView1->ShownView(), form.ListView1) << form.ListView1->ViewStyle();
  // visualItemRect() answers in viewport coordinates, so the mouse events go to the viewport. The
  // offset moves the point from the row's corner into the row.
  const QPoint at = form.ListView1->visualItemRect(row).topLeft() + QPoint(30, 4);
  // A double click is a click and a second press within the interval.
  QTest::mouseClick(form.ListView1->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(form.ListView1->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(form.EditorFileName(), "notes.txt");

  Pick(form, "report.htm");
  form.ListView1->setFocus();
  // Return must take the same way as the double click, for the page here and for the picture
  // below.
  QTest::keyClick(form.ListView1, Qt::Key_Return);
  EXPECT_TRUE(form.IsWebBrowserShown());
  EXPECT_TRUE(Shown(form).endsWith("/report.htm"));
  PicturesIn(form);
  EXPECT_TRUE(form.grab().save(ScreenshotPath("attachment_views_web_page.png")));

  Pick(form, "beach.png");
  QTest::keyClick(form.ListView1, Qt::Key_Return);
  PicturesIn(form);
  EXPECT_TRUE(form.grab().save(ScreenshotPath("attachment_views_album_page.png")));
}

TEST_F(AttachmentViewsTest, OnlyTheLastViewsCopiesRemainAndNoneAfterTheWindow) {
  TMainForm& form = OpenItem();
  Pick(form, "report.htm");
  form.Menu_BrowseWebPageInplaceClick(nullptr);
  const QString first = Shown(form);
  ASSERT_TRUE(QFileInfo::exists(first));

  Pick(form, "hills.png");
  // This adds to the selection and leaves hills.png the current row.
  form.ListView1->topLevelItem(0)->setSelected(true);  // a second selected row is copied too
  form.Menu_BrowseWebPageInplaceClick(nullptr);
  // The second view must remove the first one's copies together with their folder.
  EXPECT_FALSE(QFileInfo::exists(first));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(first).absolutePath()));
  const QString album = Shown(form);
  ASSERT_TRUE(album.endsWith("/album/albumpage.html"));
  // The album page lies in a subfolder of the view's folder, so two steps up lead to the copies.
  // QDir::Files then leaves the subfolder out of the list.
  const QDir view = QFileInfo(QFileInfo(album).absolutePath()).absolutePath();
  QStringList copies = view.entryList(QDir::Files);
  copies.sort();
  const QString firstRow = form.ListView1->topLevelItem(0)->text(0);
  QStringList expected = {"hills.png", firstRow};
  // The list's order is not assumed: if hills.png is itself the first row, only one copy is
  // expected.
  expected.removeDuplicates();
  expected.sort();
  EXPECT_EQ(copies, expected);
  for (const QString& name : copies) {
    struct stat st {};
    ASSERT_EQ(::stat(view.filePath(name).toUtf8().constData(), &st), 0);
    // The copies may be read and written by their owner only. The mask drops the file type bits
    // from st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name.toStdString();
  }
  // Destroys the window, so the reference form must not be used after this; view holds only a
  // path.
  form_.reset();
  EXPECT_FALSE(view.exists());
}

TEST_F(AttachmentViewsTest, NamesThatWouldLeaveTheViewFolderAreNeverCopied) {
  TMainForm& form = OpenItem();
  // Rows stand for entries by their name bytes; these stand for what a
  // crafted document lists.
  const char* const hostile[] = {"..", "../evil.png", "a/b.png"};
  for (const char* name : hostile) {
    // Passing the list as parent appends the row to it. The name is set twice, as the text that is
    // searched for and as the bytes that stand for the entry.
    auto* row = new QTreeWidgetItem(form.ListView1, QStringList{QString::fromLatin1(name)});
    row->setData(0, kAttachmentNameRole, QByteArray(name));
  }
  // Pick() clears the selection, so it must come before the loop that adds the other rows.
  Pick(form, "beach.png");
  for (const char* name : hostile)
    for (int i = 0; i < form.ListView1->RowCount(); ++i)
      if (form.ListView1->topLevelItem(i)->text(0) == name) form.ListView1->topLevelItem(i)->setSelected(true);
  form.Menu_BrowseWebPageInplaceClick(nullptr);
  ASSERT_TRUE(Shown(form).endsWith("/album/albumpage.html"));
  const QDir view = QFileInfo(QFileInfo(Shown(form)).absolutePath()).absolutePath();
  EXPECT_EQ(view.entryList(QDir::Files), QStringList{"beach.png"});
  // This path would lie beside the view's folder, one level up.
  EXPECT_FALSE(QFileInfo::exists(view.filePath("../evil.png")));

  // Goes back to the editor first, so that the last check can tell whether the browser came up
  // again. With only such a name selected there is nothing to show, and the editor stays.
  form.Menu_ShowRTFEditorClick(nullptr);
  Pick(form, "../evil.png");
  form.Menu_BrowseWebPageInplaceClick(nullptr);
  EXPECT_FALSE(form.IsWebBrowserShown());
}

TEST_F(AttachmentViewsTest, TheEditorAsksBeforeOtherKindsAndNoAndCancelKeepTheNote) {
  TMainForm& form = OpenItem();
  Pick(form, "report.doc");
  for (int answer : {IDNO, IDCANCEL}) {
    // Forgets the earlier questions, so that the count below covers this round only.
    prompts_.asked.clear();
    prompts_.AnswerMessageBox(answer);
    form.Menu_OpenWithEditorClick(nullptr);
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_TRUE(prompts_.asked[0].text.contains("Are you sure the file 'report.doc' is textual?"));
    EXPECT_EQ(prompts_.asked[0].flags, MB_YESNOCANCEL | MB_ICONQUESTION);
    // This is the entry name of the item's note, which the editor keeps after No as well as after
    // Cancel.
    EXPECT_EQ(form.EditorFileName(), "_~_~_notes.rtf");
    EXPECT_TRUE(form.MyRichEdit1->toPlainText().contains("the note"));
  }
  prompts_.AnswerMessageBox(IDYES);
  form.Menu_OpenWithEditorClick(nullptr);
  EXPECT_EQ(form.EditorFileName(), "report.doc");
  EXPECT_EQ(form.MyRichEdit1->toPlainText(), "binary");

  // A text file asks nothing.
  prompts_.asked.clear();
  Pick(form, "notes.txt");
  form.Menu_OpenWithEditorClick(nullptr);
  EXPECT_TRUE(prompts_.asked.empty());
  EXPECT_EQ(form.EditorFileName(), "notes.txt");

  // A text that cannot be stored stays in the editor, still to be stored.
  form.MyRichEdit1->WideSetText("unsaved words");
  form.MyRichEdit1->SetModified(true);
  // Keeps a copy of the library's table of functions while one of them is replaced by a stub that
  // reports failure.
  const TDvkExports saved = *form.Dvk();
  form.Dvk()->dvk_updatefile_bytime = [](TStructStorageDocument*, const char*, const char*) { return int32_t(-1); };
  Pick(form, "report.doc");
  prompts_.asked.clear();
  prompts_.AnswerMessageBox(IDYES);  // the file is textual
  form.Menu_OpenWithEditorClick(nullptr);
  // Put back before the checks, because a failing ASSERT leaves the test at once and would leave
  // the stub in place. The cast assigns only the TDvkExports part of the object.
  static_cast<TDvkExports&>(*form.Dvk()) = saved;
  // Only the question about report.doc was asked. The store of notes.txt then failed, so the
  // editor did not move on even though the answer was yes.
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_TRUE(prompts_.asked[0].text.contains("report.doc"));
  EXPECT_EQ(form.EditorFileName(), "notes.txt");
  EXPECT_EQ(form.MyRichEdit1->toPlainText(), "unsaved words");
  // The text still counts as changed, so a later store can try again.
  EXPECT_TRUE(form.MyRichEdit1->Modified());
}

TEST_F(AttachmentViewsTest, ShortcutsShowTheirTargetOrSayItIsMissing) {
  TMainForm& form = OpenItem();
  Pick(form, "outside.htm");
  form.Menu_BrowseWebPageInplaceClick(nullptr);
  ASSERT_TRUE(form.IsWebBrowserShown());
  // The browser shows the target at its own path, not a copy in the view's folder.
  EXPECT_EQ(Shown(form).toStdString(), folder_ + "outside page.htm");

  form.Menu_ShowRTFEditorClick(nullptr);
  Pick(form, "gone.txt");
  prompts_.asked.clear();
  prompts_.AnswerMessageBox(IDOK);
  form.Menu_OpenWithEditorClick(nullptr);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text.toStdString(), "The source file '" + folder_ + "gone.txt' does not exist!");
  EXPECT_EQ(form.EditorFileName(), "_~_~_notes.rtf");

  // Once the target is there, the editor shows it and stores go to it.
  WriteProgramFile("gone.txt", "outside text");
  // The row is still selected from the first try; only the target's existence has changed.
  form.Menu_OpenWithEditorClick(nullptr);
  EXPECT_EQ(form.EditorFileName(), "gone.txt");
  EXPECT_EQ(form.MyRichEdit1->toPlainText(), "outside text");
  form.MyRichEdit1->WideSetText("edited outside");
  form.MyRichEdit1->SetModified(true);
  prompts_.AnswerMessageBox(IDYES);  // the first write into an outside file asks
  EXPECT_TRUE(form.CommitNotes());
  // Read straight from the disk, since the store must reach the outside file and not just the
  // document.
  QFile target(QString::fromStdString(folder_ + "gone.txt"));
  ASSERT_TRUE(target.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(target.readAll()).trimmed(), "edited outside");
}


// A private folder that takes the archive's copy but not its unpacked page
// (a small disk mounted as the private folder, filled but for a little more
// than the copy): the page is not shown, and the message names it.
TEST_F(AttachmentViewsTest, AnArchivePageThePrivateFolderCannotTakeIsNotShownAndTheUserIsTold) {
  const std::string run = folder_ + "run";
  ASSERT_EQ(::mkdir(run.c_str(), 0700), 0);
  const QByteArray savedRun = qgetenv("XDG_RUNTIME_DIR");
  // Set before the window starts, so that its private folder falls on the small disk mounted
  // below.
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(run));
  // Puts the old value back however the test ends, also after a failed ASSERT or a skip. It is
  // declared before the disk and therefore destroyed after it.
  struct TRestore {
    QByteArray value;
    ~TRestore() { qputenv("XDG_RUNTIME_DIR", value); }
  } restore{savedRun};
  TSmallDisk disk(run + "/orlune", "1m");
  if (!disk.mounted()) {
    // Where outside tools are required, a missing mount is a failure; elsewhere the test is only
    // skipped.
    if (OutsideToolsRequired()) FAIL() << "no small disk could be mounted as the private folder";
    GTEST_SKIP() << "no small disk could be mounted as the private folder (not root, or mounting is forbidden)";
  }
  // The document lies outside the small disk, so filling that disk does not get in the way of
  // reading it.
  const std::string path = folder_ + "archive.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("Web").Attach(
        "big.mht",
        "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b1\"; type=\"text/html\"\r\n\r\n"
        "--b1\r\nContent-Type: text/html; charset=\"utf-8\"\r\n\r\n<html><body><p>" +
            std::string(20000, 'w') + "</p></body></html>\r\n--b1--\r\n",
        DVK_PACK_STORED);
    doc.Save();
  }
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  form.SelectNode(form.MyTreeView1->topLevelItem(0));
  if (!form.IsAttachmentPaneVisible()) form.ShowAttachmentPane(true);
  ASSERT_NE(Pick(form, "big.mht"), nullptr);
  prompts_.asked.clear();
  // Leaves 28672 bytes. The archive's copy takes a little over 20000 of them, so fewer than 8700
  // remain for an unpacked page that also needs more than 20000. Filling only now lets the window
  // start and open the document with room to spare.
  disk.FillLeaving(28 * 1024);
  form.Menu_BrowseWebPageInplaceClick(nullptr);
  // The space is given back before the checks, so a failing one does not leave the disk full.
  disk.Free();
  ASSERT_EQ(prompts_.asked.size(), 1u);
  const QString text = prompts_.asked.front().text;
  // The message must name the unpacked page, not the archive, and give the full disk as the
  // reason.
  EXPECT_TRUE(text.contains("/archive/index.html") && text.contains("full")) << text.toStdString();
  EXPECT_FALSE(Shown(form).endsWith("/archive/index.html")) << Shown(form).toStdString();
}

}  // namespace
