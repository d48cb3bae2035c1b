// The web view's pages with pictures: text at once, each picture when it has
// been decoded, nothing of an old page in a new one.
#include "platform/web_view.h"

#include <QAbstractEventDispatcher>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>

#include "common/my_file_stream.h"
#include "support/scratch_dir.h"
#include "support/widget_shots.h"

namespace {

const QColor kStandIn(236, 236, 236);

void WriteText(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(text);
}

// A picture of one colour; each kind encoded once per run.
void WritePicture(const QString& path, QSize size, QColor color) {
  static QHash<QString, QByteArray> encoded;
  const QString key = QString("%1x%2 %3").arg(size.width()).arg(size.height()).arg(color.name());
  if (!encoded.contains(key)) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(color);
    QBuffer buffer(&encoded[key]);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
  }
  WriteText(path, encoded[key]);
}

// A folder with a page showing count pictures of one colour and size.
QString MakePage(const TScratchDir& dir, const QString& folder, int count, QColor color, QSize size = {60, 40}) {
  const QString path = QString::fromStdString(dir / folder.toStdString());
  QDir().mkpath(path);
  QByteArray page = "<html><body><p>Trip report</p>";
  for (int i = 0; i < count; ++i) {
    const QString name = QString("p%1.png").arg(i);
    WritePicture(path + "/" + name, size, color);
    page += "<img src=\"" + name.toUtf8() + "\"> ";
  }
  WriteText(path + "/index.htm", page + "</body></html>");
  return path + "/index.htm";
}

int PixelsOf(const QImage& shot, QColor color) {
  int found = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) found += shot.pixelColor(x, y) == color;
  return found;
}

class WebViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view_ = std::make_unique<TWebView>(nullptr);
    view_->resize(420, 300);
    view_->show();
  }
  QImage Shot() {
    view_->viewport()->repaint();
    return view_->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  void WaitForPictures() { QTRY_COMPARE_WITH_TIMEOUT(view_->PendingPictures(), 0, 10000); }
  TScratchDir dir_;
  std::unique_ptr<TWebView> view_;
};

TEST_F(WebViewTest, APageShowsItsTextAtOnceAndItsPicturesAfterTheEventLoop) {
  ASSERT_TRUE(view_->Navigate(MakePage(dir_, "a", 6, Qt::red)));
  // Painted at once, every picture in its place at its own size, blank.
  // (A few pixels of the text's smoothing may share the blank's grey.)
  const QImage before = Shot();
  EXPECT_EQ(view_->PendingPictures(), 6);
  EXPECT_TRUE(view_->toPlainText().contains("Trip report"));
  EXPECT_EQ(PixelsOf(before, Qt::red), 0);
  EXPECT_GE(PixelsOf(before, kStandIn), 6 * 60 * 40);

  WaitForPictures();
  const QImage after = Shot();
  EXPECT_TRUE(after.save(ScreenshotPath("web_view_pictures.png")));
  EXPECT_EQ(PixelsOf(after, Qt::red), 6 * 60 * 40);
  EXPECT_LT(PixelsOf(after, kStandIn), 60 * 40);
}

TEST_F(WebViewTest, ANewPageDropsThePicturesTheOldOneWaitedFor) {
  // The new page has the old one's address and names, as a view folder made
  // again would: only the old page's order tells its pictures apart. Pages
  // are left at every stage of their decoding; the old page's pictures are
  // large, so that some of them are still being decoded when the new page's
  // small ones are done.
  for (int events = 0; events < 6; ++events) {
    const QString red = MakePage(dir_, "page", 8, Qt::red, {1600, 1200});
    ASSERT_TRUE(view_->Navigate(red));
    Shot();
    for (int i = 0; i < events; ++i) QApplication::processEvents();
    const QString blue = MakePage(dir_, "page", 3, Qt::blue);
    ASSERT_EQ(blue, red);
    ASSERT_TRUE(view_->Navigate(blue));
    Shot();
    EXPECT_EQ(view_->PendingPictures(), 3);
    WaitForPictures();
    // Every picture of the red page decoded, and delivered: none lands later.
    view_->WaitForDecoding();
    QCoreApplication::sendPostedEvents();
    const QImage shot = Shot();
    EXPECT_EQ(PixelsOf(shot, Qt::red), 0) << events;
    EXPECT_EQ(PixelsOf(shot, Qt::blue), 3 * 60 * 40) << events;
  }
  // The same page again, also after a blank one, shows its pictures again.
  const QString page = MakePage(dir_, "page", 3, Qt::blue);
  for (const QString& next : {page, QString("about:blank"), page}) {
    ASSERT_TRUE(view_->Navigate(next));
    Shot();
    WaitForPictures();
  }
  EXPECT_EQ(PixelsOf(Shot(), Qt::blue), 3 * 60 * 40);
}

TEST_F(WebViewTest, AShownPagesPicturesAreFreedOnceTheWindowWaitsAndNeverShowOnTheNext) {
  // The next page has the old one's address and picture names.
  const QString red = MakePage(dir_, "page", 3, Qt::red);
  ASSERT_TRUE(view_->Navigate(red));
  Shot();
  WaitForPictures();
  ASSERT_EQ(PixelsOf(Shot(), Qt::red), 3 * 60 * 40);
  const QUrl first = QUrl::fromLocalFile(QFileInfo(red).absolutePath() + "/p0.png");
  QPixmap shown = qvariant_cast<QPixmap>(view_->document()->resource(QTextDocument::ImageResource, first));
  ASSERT_FALSE(shown.isNull());
  ASSERT_FALSE(shown.isDetached()) << "the page holds its picture";

  ASSERT_EQ(MakePage(dir_, "page", 3, Qt::blue), red);
  ASSERT_TRUE(view_->Navigate(red));
  EXPECT_EQ(PixelsOf(Shot(), Qt::red), 0) << "the new page is painted before the old pictures are freed";
  // The window's loop runs until it has nothing to do and waits.
  QEventLoop idle;
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &idle,
                   &QEventLoop::quit);
  idle.exec();
  EXPECT_TRUE(shown.isDetached()) << "nothing but this test holds the old page's picture";
  WaitForPictures();
  const QImage shot = Shot();
  EXPECT_EQ(PixelsOf(shot, Qt::red), 0);
  EXPECT_EQ(PixelsOf(shot, Qt::blue), 3 * 60 * 40);
}

TEST_F(WebViewTest, AViewClosedWhileDecodingLeavesNothingBehind) {
  ASSERT_TRUE(view_->Navigate(MakePage(dir_, "a", 12, Qt::red)));
  QApplication::processEvents();  // decoding has started
  view_.reset();                  // waits for the pictures being decoded
  // What they sent the view that is gone is dropped, not delivered.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  SUCCEED();
}

TEST_F(WebViewTest, APictureThatCannotBeDecodedLooksLikeOneThatCannotBeRead) {
  // Three pictures of one size: one whole, one cut after its header (its
  // size is known, its picture is not), one that is no picture at all; and
  // one written into the page itself.
  const QString folder = QString::fromStdString(dir_.Path());
  WritePicture(folder + "/whole.png", {120, 90}, Qt::red);
  QFile whole(folder + "/whole.png");
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  WriteText(folder + "/cut.png", bytes.left(bytes.indexOf("IDAT") + 16));
  WriteText(folder + "/none.png", "not a picture");
  QByteArray inline_;
  {
    QImage dot(7, 5, QImage::Format_RGB32);
    dot.fill(Qt::blue);
    QBuffer buffer(&inline_);
    buffer.open(QIODevice::WriteOnly);
    dot.save(&buffer, "PNG");
  }
  WriteText(folder + "/index.htm",
            "<html><body><img src=\"whole.png\"><img src=\"cut.png\"><img src=\"none.png\">"
            "<img src=\"data:image/png;base64," +
                inline_.toBase64() + "\"></body></html>");
  ASSERT_TRUE(view_->Navigate(folder + "/index.htm"));
  Shot();
  EXPECT_EQ(view_->PendingPictures(), 2) << "the whole picture and the cut one";
  WaitForPictures();
  const QImage shot = Shot();
  auto shown = [&](const QString& name) {
    return view_->document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QPixmap>().toImage();
  };
  const QImage broken = shown("none.png");
  ASSERT_FALSE(broken.isNull());
  EXPECT_LT(broken.width(), 120);
  EXPECT_EQ(shown("cut.png"), broken);
  EXPECT_EQ(PixelsOf(shot, Qt::red), 120 * 90);
  EXPECT_EQ(PixelsOf(shot, Qt::blue), 7 * 5);
  // The cut picture's place shrank to the broken look: no blank is left.
  EXPECT_LT(PixelsOf(shot, kStandIn), 120 * 90 / 10);
}

// A picture is read as every shown file is, once, through the one reader: a
// read that fails after a good open shows the broken look, as a file that
// does not open does, and nothing on a kernel file system is read at all.
TEST_F(WebViewTest, APictureWhoseReadFailsLooksBrokenAndAKernelFileIsNotRead) {
  const QString folder = QString::fromStdString(dir_.Path());
  WritePicture(folder + "/fails.png", {120, 90}, Qt::red);
  WritePicture(folder + "/reads.png", {60, 40}, Qt::green);
  WriteText(folder + "/index.htm",
            "<html><body><img src=\"fails.png\"><img src=\"reads.png\"><img src=\"/proc/self/status\"></body></html>");
  const std::string failing = (folder + "/fails.png").toStdString();
  FileFaults::TScope fault(1, FileFaults::kRead, false, failing.c_str());
  ASSERT_TRUE(view_->Navigate(folder + "/index.htm"));
  Shot();
  WaitForPictures();
  const QImage shot = Shot();
  EXPECT_TRUE(FileFaults::Fired());
  EXPECT_EQ(PixelsOf(shot, Qt::red), 0) << "a picture whose read failed was shown";
  EXPECT_EQ(PixelsOf(shot, Qt::green), 60 * 40);
  auto shown = [&](const QString& name) {
    return view_->document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QPixmap>().toImage();
  };
  const QImage broken = shown("fails.png");
  ASSERT_FALSE(broken.isNull());
  EXPECT_LT(broken.width(), 120);
  EXPECT_EQ(shown("/proc/self/status"), broken);
}

TEST_F(WebViewTest, ABlankStandInIsHeldByNobodyOnceItsPictureIsShown) {
  ASSERT_TRUE(view_->Navigate(MakePage(dir_, "a", 3, Qt::red, {100, 75})));
  Shot();
  ASSERT_EQ(view_->PendingPictures(), 3);
  QPixmap standIn = view_->document()->resource(QTextDocument::ImageResource, QUrl("p0.png")).value<QPixmap>();
  ASSERT_EQ(standIn.size(), QSize(100, 75));
  EXPECT_FALSE(standIn.isDetached()) << "shared while the pictures are being decoded";
  WaitForPictures();
  EXPECT_TRUE(standIn.isDetached()) << "nothing but this test holds the blank";
  EXPECT_EQ(PixelsOf(Shot(), Qt::red), 3 * 100 * 75);
}

TEST_F(WebViewTest, PicturesShownSmallerAreDecodedAtTheSizeShown) {
  const QString folder = QString::fromStdString(dir_.Path());
  WritePicture(folder + "/big.png", {400, 300}, Qt::darkGreen);
  WritePicture(folder + "/twice.png", {400, 300}, Qt::darkGreen);
  WriteText(folder + "/index.htm",
            "<html><body><img src=\"big.png\" width=\"40\" height=\"30\">"
            "<img src=\"twice.png\" width=\"40\"><img src=\"twice.png\"></body></html>");
  ASSERT_TRUE(view_->Navigate(folder + "/index.htm"));
  Shot();  // pictures with a size given are asked for when painted
  WaitForPictures();
  auto decoded = [&](const QString& name) {
    return view_->document()
        ->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(folder + "/" + name))
        .value<QPixmap>()
        .size();
  };
  const qreal ratio = view_->viewport()->devicePixelRatioF();
  EXPECT_EQ(decoded("big.png"), QSize(qRound(40 * ratio), qRound(30 * ratio)));
  EXPECT_EQ(decoded("twice.png"), QSize(400, 300));  // also shown at its own size
  const QImage shot = Shot();
  EXPECT_GT(PixelsOf(shot, QColor(Qt::darkGreen)), 2 * 40 * 30);
  EXPECT_LT(PixelsOf(shot, kStandIn), 60 * 40);
}

// Files reached through a link of a page: only HTML is read as HTML; text
// keeps its lines and shows its angle brackets.
TEST_F(WebViewTest, LinkedFilesShowAsWhatTheirNamesSay) {
  const QString folder = QString::fromStdString(dir_.Path());
  const QByteArray text = "first line\nsecond <b>line</b>\n\nlast";
  const struct {
    const char* name;
    QString shown;
  } cases[] = {
      {"notes.txt", "first line\nsecond <b>line</b>\n\nlast"},
      {"notes", "first line\nsecond <b>line</b>\n\nlast"},
      {"notes.log", "first line\nsecond <b>line</b>\n\nlast"},
      {"notes.html", "first line second line last"},
      {"notes.md", "first line second line\nlast"},
  };
  WriteText(folder + "/index.htm", "<html><body><a href=\"x\">x</a></body></html>");
  for (const auto& c : cases) {
    WriteText(folder + "/" + c.name, text);
    ASSERT_TRUE(view_->Navigate(folder + "/index.htm"));
    Q_EMIT view_->anchorClicked(QUrl(c.name));
    EXPECT_EQ(view_->toPlainText(), c.shown) << c.name;
  }
}

// A text file taller than Qt's layout places without a page height (some
// 8.4 million pixels: lines of a 400-point font here) shows to its end.
TEST_F(WebViewTest, ATextFileMillionsOfPixelsTallShowsToItsEnd) {
  const QString file = QString::fromStdString(dir_.Path()) + "/tall.txt";
  QByteArray text;
  for (int i = 0; i < 15000; ++i) text += "line\n";
  WriteText(file, text + "end");
  view_->document()->setDefaultFont(QFont(view_->font().family(), 400));
  ASSERT_TRUE(view_->Navigate(file));
  QApplication::processEvents();
  const QAbstractTextDocumentLayout* layout = view_->document()->documentLayout();
  EXPECT_GT(layout->documentSize().height(), 9e6);
  EXPECT_GT(layout->blockBoundingRect(view_->document()->lastBlock()).top(), 9e6);
  EXPECT_EQ(view_->document()->lastBlock().text(), "end");
}

}  // namespace
