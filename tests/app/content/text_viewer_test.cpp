// The text viewer: a file shown read-only, a missing one named, links opened,
// and a long text printed with every line exactly once.
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "content/text_viewer.h"
#include "controls/my_rich_edit.h"
#include "foundation/config_options.h"
#include "platform/scripted_launcher.h"
#include "support/outside_tool.h"

namespace {

// Drives the text viewer on files in a temporary directory: loading and showing them, passing
// links on, and printing. Each test has its own directory, and the fixture writes a file there and
// returns the full path to load. The link test puts a scripted launcher in place of the real one
// and reads back its requests, while the print test reads the finished PDF with outside tools.
class TextViewerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Write(const char* name, const QByteArray& content) {
    QFile f(dir_.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    // The file closes when f goes out of scope, so its bytes are written out before the caller
    // loads it.
    return f.fileName();
  }
  QTemporaryDir dir_;
  // dir_.setAutoRemove(false) while looking at a print
};

TEST_F(TextViewerTest, ShowsAFileReadOnlyInTheEditorFontOrNamesAMissingOne) {
  TDlgBox_TextViewer viewer(nullptr);
  EXPECT_TRUE(viewer.LoadFile(Write("a.txt", "first line\nsecond").toStdString()));
  EXPECT_EQ(viewer.MyRichEdit1->WideGetText(), "first line\rsecond");
  EXPECT_TRUE(viewer.MyRichEdit1->ReadOnly());
  EXPECT_EQ(viewer.MyRichEdit1->DefAttributes().Name(), ConfigOptions.editor.DefFontName.c_str());
  EXPECT_EQ(viewer.windowTitle(), "Text Viewer");
  TDlgBox_TextViewer missing(nullptr);
  missing.LoadFile("/no/such/file.txt");
  EXPECT_EQ(missing.MyRichEdit1->WideGetText(), "\r\rFile missing '/no/such/file.txt' !");
}

TEST_F(TextViewerTest, LinksOpenWithBlanksThroughTheLauncher) {
  TScriptedLauncher launcher;
  TScopedLauncher scoped(launcher);
  TDlgBox_TextViewer viewer(nullptr);
  viewer.MyRichEdit1URLClick("file:///home/me/My%20File.txt");
  viewer.MyRichEdit1URLClick("http://example.org/");
  // An assert, not an expect: the lines below index the requests and need both to exist.
  ASSERT_EQ(launcher.requests.size(), 2u);
  EXPECT_EQ(launcher.requests[0].target, "/home/me/My File.txt");
  EXPECT_EQ(launcher.requests[1].kind, TScriptedLauncher::Request::Url);
}

TEST_F(TextViewerTest, PrintsEveryLineOfALongFileOnceAndInOrder) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdfinfo").isEmpty())
    SKIP_WITHOUT_OUTSIDE_TOOL("poppler-utils (pdfinfo, pdftotext)");
  QByteArray text;
  const int lines = 300;
  for (int i = 1; i <= lines; ++i) text += "Line number " + QByteArray::number(i) + " of the printed text\n";
  TDlgBox_TextViewer viewer(nullptr);
  viewer.resize(500, 400);
  ASSERT_TRUE(viewer.LoadFile(Write("long.txt", text).toStdString()));
  // With KEEP_PDF set the print survives the test, as dir_ deletes its contents with the fixture.
  const QString pdf = qEnvironmentVariableIsSet("KEEP_PDF") ? "/tmp/wt19_print.pdf" : dir_.filePath("out.pdf");
  int pages = 0;
  {
    // The block ends the printer's life before pdfinfo opens the PDF, so no output is still
    // pending in it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    pages = viewer.PrintTo(printer);
  }
  EXPECT_GE(pages, 3);
  QProcess info;
  info.start("pdfinfo", {pdf});
  ASSERT_TRUE(info.waitForFinished());
  EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                  .contains(QRegularExpression("Pages:\\s+" + QString::number(pages))));
  QProcess toText;
  toText.start("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(toText.waitForFinished());
  const QString printed = QString::fromUtf8(toText.readAllStandardOutput());
  qsizetype from = 0;
  for (int i = 1; i <= lines; ++i) {
    // The words after the number keep matches apart: "Line number 1 of" is not found inside "Line
    // number 10 of".
    const QString line = "Line number " + QString::number(i) + " of the printed text";
    // The search starts where the previous line ended, so a line printed too early is not found
    // and gives -1.
    const qsizetype at = printed.indexOf(line, from);
    ASSERT_GE(at, 0) << "line " << i << " missing or out of order";
    EXPECT_EQ(printed.indexOf(line, at + 1), -1) << "line " << i << " printed twice";
    from = at + line.size();
  }
}

}  // namespace
