// The notes of a branch as one HTML page: escaping, the one-pass fill,
// paragraph marks, the names offered, a missing template, Esc, and the page
// shown in a text browser.
#include "tools/html_export.h"

#include <QTextBrowser>
#include <QTextDocument>
#include <filesystem>
#include <fstream>

#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/escape_poller_double.h"
#include "support/own_temp_folder.h"
#include "support/widget_shots.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string PlainNote(const std::string& paragraphs) {
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 " + paragraphs + "}";
}

TEST(FillTemplate, OnePassNeverExpandsAValue) {
  EXPECT_EQ(FillTemplate("<%A%|%B%|%A%|%C|50%>", {{"%A%", "%B%"}, {"%B%", "b"}}), "<%B%|b|%B%|%C|50%>");
  EXPECT_EQ(FillTemplate("", {{"%A%", "x"}}), "");
  EXPECT_EQ(FillTemplate("%%A%%", {{"%A%", "x"}}), "%x%");
  EXPECT_EQ(NotesToHtml("a\rb\rc"), "a</p>\r\nb</p>\r\nc");
  EXPECT_EQ(NotesToHtml("<b>&\"\r"), "&lt;b&gt;&amp;&quot;</p>\r\n");
}

class HtmlExportTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    for (const char* name : {kHtmlPageTemplate, kHtmlNoteTemplate})
      fs::copy_file(std::string(ORLUNE_SOURCE_DIR "/data/") + name, folder_ + name);
  }

  TMainForm& OpenBranch() {
    const std::string path = folder_ + "doc.ozt";
    {
      TDocBuilder doc(Dvk(), path);
      doc.Item("0").Title("Top").Notes(PlainNote("a\\par b\\par c"));
      doc.Item("0\\1").Title("<script>alert(1)</script>").Notes(PlainNote("x < y & z\\par <b>not bold</b>"));
      doc.Item("0\\1\\2").Title("%FILENAME% caption").Notes(PlainNote("deep"));
      doc.Item("0\\3").Title("No notes");
      doc.Item("0\\4").Title("Last").Notes(PlainNote("last words"));
      doc.Item("9").Title("Other branch").Notes(PlainNote("elsewhere"));
      doc.Save();
    }
    TMainForm& form = Start();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    return form;
  }

  std::string Export(TMainForm& form) {
    const std::string out = folder_ + "page.html";
    prompts_.AnswerSaveFile(QString::fromStdString(out));
    EXPECT_TRUE(form.TriggerCommand(form.Menu_ExportToHTML));
    return ReadFile(out);
  }
};

TEST_F(HtmlExportTest, PageHoldsEveryTitleAndParagraphInOrderEscaped) {
  OwnTempFolder temp;
  TMainForm& form = OpenBranch();
  // With nothing selected the first top-level branch is exported.
  const std::string page = Export(form);
  EXPECT_TRUE(prompts_.failures.empty());
  EXPECT_TRUE(TempFolderListing().isEmpty()) << "the notes passed through the private folder are gone";
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("a</p>\r\nb</p>\r\nc"), std::string::npos);
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page.find("x &lt; y &amp; z</p>\r\n&lt;b&gt;not bold&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(page.find("<h2>%FILENAME% caption</h2>"), std::string::npos);
  EXPECT_NE(page.find(form.DocFileName()), std::string::npos);
  EXPECT_EQ(page.find("elsewhere"), std::string::npos);
  EXPECT_EQ(page.find("No notes"), std::string::npos);

  // An HTML parser reads it: the text comes in walk order.
  QTextDocument parsed;
  parsed.setHtml(QString::fromUtf8(page.c_str()));
  const QString text = parsed.toPlainText();
  qsizetype at = 0;
  for (const char* part : {"Top", "a", "b", "c", "<script>alert(1)</script>", "x < y & z", "<b>not bold</b>",
                           "%FILENAME% caption", "deep", "Last", "last words"}) {
    const qsizetype found = text.indexOf(QString::fromUtf8(part), at);
    EXPECT_GE(found, at) << part;
    if (found >= 0) at = found;
  }

  // The page in a text browser, as the program's web view shows it.
  QTextBrowser view;
  view.resize(640, 480);
  view.setSource(QUrl::fromLocalFile(QString::fromStdString(folder_ + "page.html")));
  view.show();
  QApplication::processEvents();
  EXPECT_TRUE(view.toPlainText().contains("<script>alert(1)</script>"));
  view.grab().save(ScreenshotPath("html_export_page.png"));
}

TEST_F(HtmlExportTest, ControlCharactersOfTitlesAndNotesNeverReachThePage) {
  const std::string path = folder_ + "ctl.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("Bell\x07 and \x1b[2J<").Notes(PlainNote("tab\\tab ok \\'01raw\\'1b"));
    doc.Save();
  }
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  const std::string page = Export(form);
  ASSERT_FALSE(page.empty());
  for (const char c : page)
    EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\r' || c == '\n') << int(c);
  EXPECT_NE(page.find("Bell\xEF\xBF\xBD and \xEF\xBF\xBD[2J&lt;"), std::string::npos);
  EXPECT_NE(page.find("tab\tok"), std::string::npos);
}

TEST_F(HtmlExportTest, NamesCountUpAcrossCancelAndAMissingTemplateIsReported) {
  TMainForm& form = OpenBranch();
  prompts_.AnswerSaveFile("");  // cancelled
  form.TriggerCommand(form.Menu_ExportToHTML);
  Export(form);
  ASSERT_EQ(prompts_.asked.size(), 2u);
  // The counter lives for the whole run: it starts at webpage_0 and counts
  // on after a cancelled dialog.
  ASSERT_TRUE(prompts_.asked[0].text.startsWith("webpage_"));
  const int first = prompts_.asked[0].text.mid(8).toInt();
  EXPECT_EQ(prompts_.asked[1].text, QString("webpage_%1").arg(first + 1));
  EXPECT_EQ(std::string(ConfigOptions.PathHistory.TxtFile.c_str()), folder_ + "page.html");

  prompts_.asked.clear();
  fs::remove(folder_ + kHtmlNoteTemplate);
  prompts_.AnswerMessageBox(IDOK);
  form.TriggerCommand(form.Menu_ExportToHTML);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text, "The HTML template was missing!");
}

TEST_F(HtmlExportTest, EscHalfwayWritesThePageGatheredSoFar) {
  TMainForm& form = OpenBranch();
  form.SelectNode(form.MyTreeView1->topLevelItem(0));
  TEscapeAfterPolls esc(3);
  TScopedEscapePoller scoped(esc);
  const std::string page = Export(form);
  EXPECT_NE(page.find("a</p>\r\nb</p>\r\nc"), std::string::npos);
  EXPECT_NE(page.find("not bold"), std::string::npos);
  EXPECT_EQ(page.find("deep"), std::string::npos);
  EXPECT_EQ(page.find("last words"), std::string::npos);
  EXPECT_NE(page.find("</html>"), std::string::npos);
}

}  // namespace
