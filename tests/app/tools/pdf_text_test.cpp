// The text layer of a printed PDF is the note's text: what poppler's
// pdftotext reads back from a print job is what the note says, for scripts
// whose glyphs the font shares between characters (CJK ideographs and
// their radicals), draws in shaped forms (Arabic) or joins (Latin "fi").
// And the rewrite of the text maps keeps the file whole.
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <climits>

#include "common/my_file_stream.h"
#include "platform/exception.h"
#include "support/outside_tool.h"
#include "support/print_fixture.h"
#include "tools/pdf_glyph_text.h"
#include "tools/pdf_to_unicode.h"
#include "tools/print_compose.h"

namespace {

// The text as RTF, every character outside ASCII as a Unicode escape.
std::string RtfNote(const QString& text, const std::string& font) {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 " + font + ";}}\\f0\\fs24 ";
  for (QChar c : text) {
    if (c.unicode() < 0x80)
      rtf += char(c.unicode());
    else
      rtf += "\\u" + std::to_string(int(int16_t(c.unicode()))) + "?";
  }
  return rtf + "\\par }";
}

// What pdftotext gives, without blanks, line breaks and the marks it puts
// around right-to-left runs.
QString Comparable(QString text) {
  text.remove(QRegularExpression(QStringLiteral("[\\s\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
  return text;
}

// Every cross-reference entry names the offset of its own object, and the
// table's own offset is where "xref" starts.
void ExpectWholeFile(const QByteArray& pdf) {
  const qsizetype mark = pdf.lastIndexOf("startxref");
  ASSERT_GE(mark, 0);
  const qsizetype table = pdf.mid(mark + 9, 24).trimmed().split('\n').value(0).toLongLong();
  ASSERT_TRUE(pdf.mid(table).startsWith("xref\n0 ")) << table;
  const qsizetype entries = pdf.indexOf('\n', table + 5) + 1;
  const int count = pdf.mid(table + 7, entries - table - 7).trimmed().toInt();
  ASSERT_GT(count, 1);
  for (int n = 1; n < count; ++n) {
    const QByteArray entry = pdf.mid(entries + qsizetype(n) * 20, 20);
    if (entry[17] != 'n') continue;
    EXPECT_TRUE(pdf.mid(entry.left(10).toLongLong()).startsWith(QByteArray::number(n) + " 0 obj")) << n;
  }
}

struct TScriptRow {
  const char* name;
  QFontDatabase::WritingSystem script;
  const char* font;  // the note's; the system's fallback draws what it lacks
  const char* text;  // UTF-8
};

const TScriptRow kRows[] = {
    {"Latin", QFontDatabase::Latin, "Noto Sans", "Office files find flour"},
    {"Japanese", QFontDatabase::Japanese, "Arial", "日本語の文書を目で読む"},
    {"Chinese", QFontDatabase::SimplifiedChinese, "Arial", "中文文本的日期和目录"},
    {"Arabic", QFontDatabase::Arabic, "Arial", "مرحبا بالعالم لا إله"},
    {"ArabicNaskh", QFontDatabase::Arabic, "Noto Naskh Arabic", "مرحبا بالعالم لا إله"},
};

void PrintTo(const TScriptRow& row, std::ostream* out) { *out << row.name; }

class PdfTextTest : public PrintTest, public ::testing::WithParamInterface<TScriptRow> {};

TEST_P(PdfTextTest, PrintedTextReadsAsTheNote) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) SKIP_WITHOUT_OUTSIDE_TOOL("pdftotext (poppler-utils)");
  const TScriptRow& row = GetParam();
  if (QFontDatabase::families(row.script).isEmpty()) {
    const std::string what = std::string("a font for ") + row.name + " text";
    SKIP_WITHOUT_OUTSIDE_TOOL(what);
  }
  const QString text = QString::fromUtf8(row.text);
  const std::string path = folder_ + "script.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("00").Title(row.text).Notes(RtfNote(text, row.font));
    doc.Save();
  }
  OpenWith(path);
  ConfigOptions.print.PrintSel = kPrintBranch;
  // The header prints the item's title, which is the note's text too.
  ConfigOptions.print.header = {};
  ConfigOptions.print.header.left = "&node";
  ConfigOptions.print.header.font = "Verdana,8,0x808080,Italic";
  ConfigOptions.print.footer = {};
  // The print job of the print dialog, and the command that prints the
  // editor's text.
  const QString job = QString::fromStdString(folder_ + "job.pdf");
  GlobalPrinter().setOutputFileName(job);
  ASSERT_TRUE(Dialog().RunPrintJob(1, INT_MAX));
  const QString editor = QString::fromStdString(folder_ + "editor.pdf");
  GlobalPrinter().setOutputFileName(editor);
  form_->Menu_PrintRTFClick(nullptr);

  // The job prints it in the header, as the title and as the note; the
  // text command prints the note.
  for (const auto& [pdf, times] : {std::pair{job, 3}, std::pair{editor, 1}}) {
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << pdf.toStdString();
    ExpectWholeFile(file.readAll());
    const QString printed = Run("pdftotext", {pdf, "-"});
    EXPECT_EQ(Comparable(printed).count(Comparable(text)), times)
        << pdf.toStdString() << "\nnote: " << text.toStdString() << "\npdf:  " << printed.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, PdfTextTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The mended text maps go through the writer of users' files: a full disk
// there fails the print with the message that names the file, and leaves
// no file of a print that did not end.
class PdfTextMendTest : public PrintTest {};

TEST_F(PdfTextMendTest, AFullDiskWhileTheTextIsMendedFailsThePrint) {
  const std::string path = folder_ + "script.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("00").Title("office").Notes(RtfNote("Office files find flour", "Noto Sans"));
    doc.Save();
  }
  OpenWith(path);
  ConfigOptions.print.PrintSel = kPrintBranch;
  const std::string pdf = folder_ + "full.pdf";
  GlobalPrinter().setOutputFileName(QString::fromStdString(pdf));
  FileFaults::TScope full(1, FileFaults::kWrite | FileFaults::kSetSize, true, pdf.c_str());
  try {
    Dialog().RunPrintJob(1, INT_MAX);
    ADD_FAILURE() << "the print succeeded";
  } catch (const EFileError& e) {
    EXPECT_NE(std::string(e.what()).find(pdf), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("full"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(FileFaults::Fired());
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(pdf)));
}

// A footnote's text, which the print lists after the note on its own copy,
// reads as written too.
TEST_F(PdfTextMendTest, FootnoteTextsReadAsWritten) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) SKIP_WITHOUT_OUTSIDE_TOOL("pdftotext (poppler-utils)");
  const std::string path = folder_ + "footnote.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("00")
        .Title("footnote")
        .Notes(
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Noto Sans;}}\\f0\\fs24 Text{\\super\\chftn}"
            "{\\footnote\\pard\\plain\\f0\\fs24{\\super\\chftn} Noted in the office files.}\\par }");
    doc.Save();
  }
  OpenWith(path);
  const QString pdf = QString::fromStdString(folder_ + "footnote.pdf");
  GlobalPrinter().setOutputFileName(pdf);
  form_->Menu_PrintRTFClick(nullptr);
  const QString printed = Run("pdftotext", {pdf, "-"});
  EXPECT_TRUE(Comparable(printed).contains("Notedintheofficefiles.")) << printed.toStdString();
}

// Glyph by glyph: a glyph that two characters share reads as the one drawn
// (the file names the first the font maps to it), a ligature as its
// letters, a shaped form as its letter.
TEST(PdfGlyphTextTest, EachGlyphGivesTheCharactersItWasDrawnFor) {
  struct Case {
    const char* font;
    const char* text;
    const char* mapped;  // what the PDF writer's own map gives the glyph
    const char* drawn;
  } cases[] = {
      {"Noto Sans", "a b", "\t", " "},
      {"Noto Sans", "office", "\uFB03", "ffi"},
      {"Noto Sans", "office", "o", "o"},
      {"Noto Naskh Arabic", "مرحبا", "\uFEE3", "م"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QFont font(c.font);
    if (QFontInfo(font).family() != c.font) {
      if (OutsideToolsRequired()) ADD_FAILURE() << c.font << " is not installed";
      continue;
    }
    TPdfGlyphText drawn;
    drawn.AddText(QString::fromUtf8(c.text), font);
    const QByteArray name = PostScriptName(QRawFont::fromFont(font));
    EXPECT_EQ(drawn.TextOf(name, QString::fromUtf8(c.mapped)).value_or("(none)"), QString::fromUtf8(c.drawn));
  }
}

TEST(PdfToUnicodeTest, MapsTakeTheDrawnTextAndTheFileStaysWhole) {
  const QString file =
      QDir::temp().filePath(QStringLiteral("orlune-pdf-text-%1.pdf").arg(QCoreApplication::applicationPid()));
  {
    QPdfWriter writer(file);
    QPainter painter(&writer);
    painter.setFont(QFont("DejaVu Sans", 12));
    painter.drawText(QPointF(100, 200), QStringLiteral("ab ab"));
    // A second page, so that objects follow the rewritten maps.
    writer.newPage();
    painter.drawText(QPointF(100, 200), QStringLiteral("b"));
  }
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray original = in.readAll();
  in.close();
  QFile::remove(file);

  // "a" was drawn for two ideographs.
  struct TDrawn : TGlyphTextSource {
    mutable QList<QByteArray> fonts;
    bool mends = true;
    std::optional<QString> TextOf(const QByteArray& font, const QString& mapped) const override {
      fonts << font;
      if (mends && mapped == "a") return QStringLiteral("\u65E5\u672C");
      return std::nullopt;
    }
    QStringList UnmappedTexts(const QByteArray&, const QList<int>&) const override { return {}; }
  } drawn;
  QByteArray pdf = original;
  ASSERT_TRUE(RewriteToUnicodeMaps(pdf, drawn));
  const QList<QByteArray>& fonts = drawn.fonts;
  EXPECT_TRUE(fonts.contains("DejaVuSans")) << fonts.join(' ').toStdString();
  EXPECT_TRUE(pdf.contains("<65E5672C>"));
  EXPECT_TRUE(pdf.contains("<0062>"));  // "b" stays
  ExpectWholeFile(pdf);

  // Nothing to mend, or a file not laid out as expected: left as it is.
  for (QByteArray other : {original, original.left(original.size() / 2), QByteArray("%PDF-1.4\n")}) {
    const QByteArray before = other;
    drawn.mends = false;
    EXPECT_FALSE(RewriteToUnicodeMaps(other, drawn));
    EXPECT_EQ(other, before);
  }
}

}  // namespace
