// The notes of a branch as one HTML page: escaping, the one-pass fill,
// paragraph marks, the names offered, a missing template, Esc, and the page
// shown in a text browser.
#include "tools/html_export.h"

#include <QCryptographicHash>
#include <QTextBrowser>
#include <QTextDocument>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include "common/my_file_stream.h"

#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/escape_poller_double.h"
#include "support/own_temp_folder.h"
#include "support/rich_edit_fixture.h"
#include "support/small_disk.h"
#include "support/widget_shots.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Binary mode keeps "\r\n" as it was written, which the checks of paragraph ends depend on. A file
// that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The names in a folder, but for the filler of a small disk.
std::set<std::string> DiskTree(const fs::path& folder) {
  // The folder is listed without its subfolders, which is enough to find a temporary file left
  // beside the page.
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename() != "filler") names.insert(e.path().filename().string());
  return names;
}

// The paragraphs go in as raw RTF: callers write control words such as \par themselves, and braces
// or backslashes meant as text would need escaping.
std::string PlainNote(const std::string& paragraphs) {
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 " + paragraphs + "}";
}

TEST(FillTemplate, OnePassNeverExpandsAValue) {
  // The value of %A% is itself "%B%" and comes out unchanged, while the real %B% becomes "b". "%C"
  // and "50%" match no key and stay as they are.
  EXPECT_EQ(FillTemplate("<%A%|%B%|%A%|%C|50%>", {{"%A%", "%B%"}, {"%B%", "b"}}), "<%B%|b|%B%|%C|50%>");
  EXPECT_EQ(FillTemplate("", {{"%A%", "x"}}), "");
  // The first "%" starts no key, so the scan moves on by one character and finds %A% there. One
  // "%" is left on either side of the value.
  EXPECT_EQ(FillTemplate("%%A%%", {{"%A%", "x"}}), "%x%");
  // A paragraph end is written for each "\r", so the text after the last one gets none: "a\rb\rc"
  // has two marks, not three.
  EXPECT_EQ(NotesToHtml("a\rb\rc"), "a</p>\r\nb</p>\r\nc");
  EXPECT_EQ(NotesToHtml("<b>&\"\r"), "&lt;b&gt;&amp;&quot;</p>\r\n");
  // The character 0x0B is a line break within a paragraph and becomes <br>, also at the very end
  // of the text.
  EXPECT_EQ(NotesToHtml(QString("a") + QChar(0x0B) + "b\rc" + QChar(0x0B)), "a<br>b</p>\r\nc<br>");
}

// A placeholder's display text is text of the note, and exported as such.
TEST(NoteDocumentToHtml, APlaceholdersTextIsExported) {
  QFile file(QStringLiteral(ORLUNE_SOURCE_DIR "/tests/app/controls/rtf/corpus/fields_without_result.rtf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EditorFixture edit;
  LoadNote(*edit, file.readAll());
  EXPECT_EQ(NoteDocumentToHtml(*edit), "Dear [Click and type a name], it is .");
}

class HtmlExportTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    // The templates are copied into the test's own folder, so a test can delete or overwrite them
    // without touching the source tree.
    for (const char* name : {kHtmlPageTemplate, kHtmlNoteTemplate})
      fs::copy_file(std::string(ORLUNE_SOURCE_DIR "/data/") + name, folder_ + name);
  }

  // The keys form a tree: "0\1\2" lies below "0\1", and "9" is a second top-level branch. An
  // export of branch 0 must leave out the item without notes and all of branch 9. The inner block
  // ends the builder before the program opens the file.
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

  // The answer is queued first because the file dialog is asked for while the command runs. Each
  // call writes the same page.html, and the returned text is a copy that outlasts the next export.
  std::string Export(TMainForm& form) {
    const std::string out = folder_ + "page.html";
    prompts_.AnswerSaveFile(QString::fromStdString(out));
    EXPECT_TRUE(form.TriggerCommand(form.Menu_ExportToHTML));
    return ReadFile(out);
  }
};

TEST_F(HtmlExportTest, PageHoldsEveryTitleAndParagraphInOrderEscaped) {
  // This comes before the program starts, so that the listing after the export covers a temporary
  // folder belonging to this test alone.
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
  // This title looks like a placeholder. It must stay as typed even though the document's real
  // name is filled in elsewhere on the page.
  EXPECT_NE(page.find("<h2>%FILENAME% caption</h2>"), std::string::npos);
  EXPECT_NE(page.find(form.DocFileName()), std::string::npos);
  EXPECT_EQ(page.find("elsewhere"), std::string::npos);
  EXPECT_EQ(page.find("No notes"), std::string::npos);

  // An HTML parser reads it: the text comes in walk order.
  QTextDocument parsed;
  parsed.setHtml(QString::fromUtf8(page.c_str()));
  const QString text = parsed.toPlainText();
  // Each part is searched for from where the one before it was found, so a part out of order gives
  // -1 and fails. A missing part leaves the position alone, and the later parts are still checked.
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
    // The title holds the control characters as raw bytes, the note as the RTF escapes \'01 and
    // \'1b. The \tab beside them is a control character too, but one that must survive.
    doc.Item("0").Title("Bell\x07 and \x1b[2J<").Notes(PlainNote("tab\\tab ok \\'01raw\\'1b"));
    doc.Save();
  }
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  const std::string page = Export(form);
  // An empty page would pass the loop below without a single check.
  ASSERT_FALSE(page.empty());
  // The cast matters where char is signed: the bytes of a UTF-8 character are 0x80 and above and
  // would otherwise count as negative, thus below 0x20.
  for (const char c : page)
    EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\r' || c == '\n') << int(c);
  // Each control character becomes U+FFFD, which is EF BF BD in UTF-8. The "[2J" after the escape
  // character is ordinary text and stays.
  EXPECT_NE(page.find("Bell\xEF\xBF\xBD and \xEF\xBF\xBD[2J&lt;"), std::string::npos);
  EXPECT_NE(page.find("tab\tok"), std::string::npos);
}

// Line breaks, footnotes and the note being edited reach the page as the
// editor shows them.
TEST_F(HtmlExportTest, BreaksFootnotesAndTheNoteBeingEditedAreExported) {
  const std::string path = folder_ + "notes.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    // \chftn stands for the automatic footnote number, once in the text and once at the start of
    // the footnote itself. The two footnotes must therefore come out as 1 and 2 in both places.
    doc.Item("0").Title("Notes").Notes(
        PlainNote("one\\line two{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} The foot &text.}"
                  "\\par after{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Second.}"));
    doc.Item("0\\1").Title("Edited").Notes(PlainNote("stored text"));
    doc.Save();
  }
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(0)->child(0)));
  form.MyRichEdit1->SelectAll();
  form.MyRichEdit1->WideSetSelText("edited text");
  // The edit is not saved by the test. If the editor did not count as modified here, the export
  // below would prove nothing about text still being edited.
  ASSERT_TRUE(form.MyRichEdit1->Modified());
  const std::string edited = Export(form);
  EXPECT_NE(edited.find("edited text"), std::string::npos) << edited;
  EXPECT_EQ(edited.find("stored text"), std::string::npos);

  // Selecting the parent takes the edited note out of the editor. The second export must still
  // find the new text, now as part of the larger branch.
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(0)));
  const std::string page = Export(form);
  // The line break becomes <br>, both numbers are superscripts, and the footnotes follow after the
  // last paragraph of the note in the order of their references.
  EXPECT_NE(page.find("one<br>two<sup>1</sup></p>\r\nafter<sup>2</sup></p>\r\n"
                      "<sup>1</sup> The foot &amp;text.</p>\r\n<sup>2</sup> Second.</p>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("edited text"), std::string::npos);
  EXPECT_EQ(page.find("\xEF\xBF\xBD"), std::string::npos) << "a replacement character";
  EXPECT_EQ(page.find("\xEF\xBF\xBC"), std::string::npos) << "an object character";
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
  // Eight characters are skipped, the length of "webpage_". Other tests in the same process may
  // have moved the counter already, so the first number is read and just the step of one is
  // checked.
  const int first = prompts_.asked[0].text.mid(8).toInt();
  EXPECT_EQ(prompts_.asked[1].text, QString("webpage_%1").arg(first + 1));
  // The path chosen in the last completed export is remembered in the configuration.
  EXPECT_EQ(std::string(ConfigOptions.PathHistory.TxtFile.c_str()), folder_ + "page.html");

  prompts_.asked.clear();
  fs::remove(folder_ + kHtmlNoteTemplate);
  // No file name is queued: with a template gone, the message must be the sole prompt, before any
  // question about where to save.
  prompts_.AnswerMessageBox(IDOK);
  form.TriggerCommand(form.Menu_ExportToHTML);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text, "The HTML template was missing!");
}

TEST_F(HtmlExportTest, EscHalfwayWritesThePageGatheredSoFar) {
  TMainForm& form = OpenBranch();
  form.SelectNode(form.MyTreeView1->topLevelItem(0));
  // Esc is reported after three polls. By then the notes of "0" and "0\1" have been gathered, but
  // "deep" and what follows have not. The page is still filled into its template, so it ends with
  // </html>.
  TEscapeAfterPolls esc(3);
  TScopedEscapePoller scoped(esc);
  const std::string page = Export(form);
  EXPECT_NE(page.find("a</p>\r\nb</p>\r\nc"), std::string::npos);
  EXPECT_NE(page.find("not bold"), std::string::npos);
  EXPECT_EQ(page.find("deep"), std::string::npos);
  EXPECT_EQ(page.find("last words"), std::string::npos);
  EXPECT_NE(page.find("</html>"), std::string::npos);
}

// A page that does not fit on the disk leaves the page it was to replace
// whole, and the message names the file and says that the disk is full, also
// when the failure comes during the walk, which otherwise ends silently. The
// disk is a small tmpfs where the test may mount one, else the write fails
// with ENOSPC by an injected fault. A device is no page: it is refused.
TEST_F(HtmlExportTest, AFullDiskKeepsTheOldPageAndSaysSo) {
  const std::string path = folder_ + "big.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    std::string note;
    // 2000 paragraphs of 100 characters make over 200,000 bytes, far more than the 64k of the
    // disk.
    for (int i = 0; i < 2000; ++i) note += std::string(100, 'x') + "\\par ";
    doc.Item("0").Title("Big").Notes(PlainNote(note));
    doc.Item("0\\1").Title("After").Notes(PlainNote("after"));
    doc.Save();
  }
  TSmallDisk disk(folder_ + "disk", "64k");
  const std::string page = folder_ + "disk/page.html";
  { std::ofstream(page, std::ios::binary) << "<html>old page</html>"; }
  // The fault is set after the old page has been written, since it applies to writes to that same
  // path. The pointer keeps it active until the test ends and stays empty when the small disk is
  // mounted.
  std::unique_ptr<FileFaults::TScope> full;
  if (!disk.mounted()) full = std::make_unique<FileFaults::TScope>(1, FileFaults::kWrite, true, page.c_str());
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  prompts_.AnswerSaveFile(QString::fromStdString(page));
  prompts_.AnswerMessageBox(IDOK);
  form.TriggerCommand(form.Menu_ExportToHTML);
  // The first prompt is the file dialog, the second the message.
  ASSERT_EQ(prompts_.asked.size(), 2u);
  EXPECT_TRUE(prompts_.asked[1].text.startsWith("The disk is full: ' " + QString::fromStdString(page) + " '"))
      << prompts_.asked[1].text.toStdString();
  EXPECT_EQ(ReadFile(page), "<html>old page</html>");
  // No partly written file may remain beside the old page.
  EXPECT_EQ(DiskTree(fs::path(page).parent_path()), (std::set<std::string>{"page.html"}));

  prompts_.asked.clear();
  // Writing to /dev/full fails with ENOSPC as well, so the expected text shows that the device is
  // refused for what it is and not reported as a full disk.
  prompts_.AnswerSaveFile("/dev/full");
  prompts_.AnswerMessageBox(IDOK);
  form.TriggerCommand(form.Menu_ExportToHTML);
  ASSERT_EQ(prompts_.asked.size(), 2u);
  EXPECT_EQ(prompts_.asked[1].text, "' /dev/full ' is not a regular file: nothing was written.");
}

// The pages written for a table of documents and templates, compared byte
// for byte with the pages recorded in tests/app/tools/html_pages/ (a large
// page by its size and SHA-256). The document's folder differs from run to
// run and stands there as "@FOLDER@/". ORLUNE_RECORD_PAGES=1 writes the
// recorded pages anew from what the program writes now.
struct TPageCase {
  // It names both the recorded file and the test case, so it must be unique and consist of
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  std::function<void(TDocBuilder&)> build;
  std::string pageTemplate;  // empty: the installed template
  std::string noteTemplate;  // empty: the installed template
  int escAfterPolls = 0;     // 0: no Esc
  bool large = false;        // recorded by size and hash
};

void BuildBranch(TDocBuilder& doc) {
  doc.Item("0").Title("Top").Notes(PlainNote("a\\par b\\par c"));
  doc.Item("0\\1").Title("<script>alert(1)</script>").Notes(PlainNote("x < y & z\\par <b>not bold</b>"));
  doc.Item("0\\1\\2").Title("%FILENAME% caption").Notes(PlainNote("deep"));
  // The attachment gives this item a file that is not its notes, so an export that took any file
  // for notes would show it.
  doc.Item("0\\3").Title("No notes").Attach("other.txt", "not a note");
  doc.Item("0\\4").Title("Last").Notes(PlainNote("last words"));
  doc.Item("9").Title("Other branch").Notes(PlainNote("elsewhere"));
}

void BuildTextKinds(TDocBuilder& doc) {
  doc.Item("0").Title("Kinds \"quoted\" & 'single'").Notes(PlainNote("ends with a mark\\par "));
  doc.Item("0\\1").Title("Bell\x07 and \x1b[2J<").Notes(PlainNote("tab\\tab ok \\'01raw\\'1b"));
  doc.Item("0\\2")
      .Title(
          "Gr\xC3\xBC\xC3\x9F"
          "e")
      .Notes(PlainNote("\\u252?ber \\u8364? \\u-10179?\\u-8704? \\'e9t\\'e9"));
  // A lone E9 byte is not valid UTF-8. Title and note here are text in an older single-byte
  // encoding, and the note is not RTF either.
  doc.Item("0\\3").Title("caf\xE9 legacy").Notes("plain text note\r\nsecond line\r\n\r\nafter a gap");
  doc.Item("0\\4").Title("Legacy note").Notes("caf\xE9 cr\xE8me");
  // An empty title and a note of nothing but paragraph marks, next to a notes file of zero length:
  // two different ways of having no text.
  doc.Item("0\\5").Title("").Notes(PlainNote("\\par \\par "));
  doc.Item("0\\6").Title("Empty notes file").Notes("");
  doc.Item("0\\7").Title("Breaks").Notes(
      PlainNote("line\\line break\\page next page\\par \\b bold\\b0  and \\i italic\\i0"));
  doc.Item("0\\7\\8").Title("Table").Notes(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 before\\par "
      "\\trowd\\cellx2000\\cellx4000 one\\cell two\\cell\\row after}");
  // This plain note starts with a UTF-8 byte order mark. Its literal is split because the "b" of
  // "bom" would be read as part of the hex escape.
  doc.Item("0\\9")
      .Title("UTF-8 plain")
      .Notes(
          "\xEF\xBB\xBF"
          "bom \xE2\x82\xAC text");
}

void BuildLarge(TDocBuilder& doc) {
  // One paragraph of 1,048,576 characters tests length, and the 400 notes of 20 paragraphs below
  // test number.
  doc.Item("0").Title("Large").Notes(PlainNote(std::string(1 << 20, 'x') + "\\par end"));
  for (int i = 0; i < 400; ++i) {
    std::string note;
    for (int p = 0; p < 20; ++p)
      note += "Paragraph " + std::to_string(p) + " of note " + std::to_string(i) + " <&>\\par ";
    // Adding 1000 keeps the keys at four digits, 1000 to 1399, so that they sort alike as text and
    // as numbers.
    doc.Item("0\\" + std::to_string(1000 + i)).Title("Note " + std::to_string(i)).Notes(PlainNote(note));
  }
}

// The s suffix keeps zero bytes inside a string. "\0"s has length one, so it is not taken for "use
// the installed template" but written out as a template that ends at its first byte. Without the
// suffix the literal would be empty.
const TPageCase kPageCases[] = {
    {"branch", BuildBranch, "", ""},
    {"text_kinds", BuildTextKinds, "", ""},
    // Several and no placeholders of each kind, unknown ones, a "%" alone,
    // and a zero byte that ends the template.
    {"templates_repeated", BuildBranch,
     "<%TITLE%|%TEXT_CONTENTS%|%FILENAME%|%TEXT_CONTENTS%|%TEXT%|%CAPTION%|100%|%%TITLE%%>\0after zero"s,
     "[%CAPTION%:%TEXT%:%TEXT%:%TITLE%:%TEXT_CONTENTS%]\n"},
    {"captions_only", BuildBranch, "%TEXT_CONTENTS%", "<h2>%CAPTION%</h2>\n"},
    {"no_contents", BuildBranch, "<title>%TITLE%</title>", ""},
    {"empty_templates", BuildBranch, "\0"s, "\0"s},
    {"esc_halfway", BuildBranch, "%TEXT_CONTENTS%<hr>%TEXT_CONTENTS%", "", 3},
    {"large", BuildLarge, "%TEXT_CONTENTS%<hr>%TEXT_CONTENTS%", "", 0, true},
};

// The folder lies in the source tree, so newly recorded pages replace the ones that later runs
// compare with.
std::string PagesFolder() { return ORLUNE_SOURCE_DIR "/tests/app/tools/html_pages/"; }

// The size comes first, so a mismatch shows at once whether the length changed or just the
// content.
std::string LargePageSummary(const std::string& page) {
  const QByteArray hash =
      QCryptographicHash::hash(QByteArrayView(page.data(), qsizetype(page.size())), QCryptographicHash::Sha256);
  return std::to_string(page.size()) + " " + hash.toHex().toStdString() + "\n";
}

// The parameter interface adds GetParam to the export fixture, whose folder, templates and Export
// are used as they are.
class HtmlExportPagesTest : public HtmlExportTest, public ::testing::WithParamInterface<TPageCase> {};

TEST_P(HtmlExportPagesTest, PageIsTheRecordedOne) {
  const TPageCase& c = GetParam();
  const std::string path = folder_ + "doc.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    c.build(doc);
    doc.Save();
  }
  // These overwrite the copies made by SetUp. Each stream is a temporary that closes at the end of
  // its statement, so the template is complete before the program starts.
  if (!c.pageTemplate.empty()) std::ofstream(folder_ + kHtmlPageTemplate, std::ios::binary) << c.pageTemplate;
  if (!c.noteTemplate.empty()) std::ofstream(folder_ + kHtmlNoteTemplate, std::ios::binary) << c.noteTemplate;
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  TEscapeAfterPolls esc(c.escAfterPolls);
  TScopedEscapePoller scoped(esc);
  std::string page = Export(form);
  EXPECT_TRUE(prompts_.failures.empty());
  // The folder is replaced before the summary of a large page is made, since its length and text
  // would change both size and hash. The search resumes at the replacement, which does not contain
  // the folder, so the loop ends.
  for (size_t at = 0; (at = page.find(folder_, at)) != std::string::npos;)
    page.replace(at, folder_.size(), "@FOLDER@/");
  const std::string recorded = PagesFolder() + c.name + (c.large ? ".sha256" : ".html");
  const std::string actual = c.large ? LargePageSummary(page) : page;
  // A recording run then compares the page with what it has just written, so it says nothing about
  // changes in the output.
  if (std::getenv("ORLUNE_RECORD_PAGES")) {
    fs::create_directories(PagesFolder());
    std::ofstream(recorded, std::ios::binary) << actual;
  }
  ASSERT_TRUE(fs::exists(recorded)) << recorded;
  EXPECT_EQ(actual, ReadFile(recorded));
}

// The generator puts the case's name in place of a bare index, so a failing page can be told from
// the test's name.
INSTANTIATE_TEST_SUITE_P(Documents, HtmlExportPagesTest, ::testing::ValuesIn(kPageCases),
                         [](const ::testing::TestParamInfo<TPageCase>& info) { return std::string(info.param.name); });

}  // namespace
