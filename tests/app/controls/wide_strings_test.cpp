// The editor's lines: paragraphs as lines, and loading and saving through
// them as rich text and as plain text in a code page.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "controls/my_rich_edit.h"
#include "controls/wide_strings.h"
#include "platform/exception.h"
#include "support/rich_edit_fixture.h"

namespace {

// Tests the editor's text as a list of lines and its way to and from files. The editor separates
// paragraphs with a single carriage return, while the lines' text and plain text files use
// carriage return and line feed, so many checks compare the two forms. Files are written and read
// by small helpers, and a file that cannot be opened reads as empty bytes. The last tests register
// converters by file extension; a registration is not tied to one editor, and an editor holds on
// to the converter it has used.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The assertion leaves only this helper, not the test that called it, and it needs the void return
// type. The file is closed when f goes out of scope, so the bytes can be read back right after the
// call.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// What the lines write to a stream, as a file would hold them.
QByteArray Saved(TWideStrings& lines) {
  // The bytes depend on the editor's stream format and code page at this moment, so callers set
  // them first.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  lines.SaveToStream(buffer);
  return buffer.data();
}

// A carriage return, a line feed or the pair ends a line, and a break at the very end starts no
// new one. In "a\n\r\nb" the line feed ends "a", the pair ends an empty line and "b" is the third.
// Reading back ends each line with the pair, even the last.
TEST(Lines, SetTextAndGetTextTable) {
  const struct {
    const char* text;
    int count;
    const char* back;
  } cases[] = {
      {"", 0, ""},
      {"a", 1, "a\r\n"},
      {"a\r\nb", 2, "a\r\nb\r\n"},
      {"a\r\nb\r\n", 2, "a\r\nb\r\n"},
      {"a\rb", 2, "a\r\nb\r\n"},
      {"a\nb", 2, "a\r\nb\r\n"},
      {"a\r\rb", 3, "a\r\n\r\nb\r\n"},
      {"a\n\r\nb", 3, "a\r\n\r\nb\r\n"},
      {"x\r\n\r\n", 2, "x\r\n\r\n"},
  };
  for (const auto& c : cases) {
    // PrintToString escapes the line breaks, so the failing row can be told from the others.
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EditorFixture f;
    f->Lines().SetText(c.text);
    EXPECT_EQ(f->Lines().GetCount(), c.count);
    EXPECT_EQ(f->Lines().GetText(), c.back);
  }
}

TEST(Lines, CountInsertPutDeleteMove) {
  EditorFixture f;
  EXPECT_EQ(f->Lines().GetCount(), 0);
  f->WideSetText("a\r");
  EXPECT_EQ(f->Lines().GetCount(), 1);

  f->WideSetText("a");  // no paragraph end after the last line
  // Index 1 equals the count, which appends. The break has to go before the new line here, as "a"
  // has none after it.
  f->Lines().WideInsert(1, "b");
  EXPECT_EQ(f->WideGetText(), "a\rb");
  // The count is 2 now, so index 3 is past the end and the call changes nothing.
  f->Lines().WideInsert(3, "never");
  EXPECT_EQ(f->WideGetText(), "a\rb");
  f->Lines().WideInsert(0, "first");
  EXPECT_EQ(f->WideGetText(), "first\ra\rb");
  EXPECT_EQ(f->Lines().WideAdd("c"), 3);
  EXPECT_EQ(f->Lines().GetCount(), 4);

  f->Lines().WidePut(1, "A");
  f->Lines().Delete(0);
  EXPECT_EQ(f->WideGetText(), "A\rb\rc");
  // Out of range, so it is ignored; the move then brings "c" to the front.
  f->Lines().Delete(9);
  f->Lines().Move(2, 0);
  EXPECT_EQ(f->Lines().WideGetText(), "c\r\nA\r\nb\r\n");
  EXPECT_EQ(f->Lines().WideIndexOf("b"), 2);

  // A long line comes back whole, and Exchange loses nothing of it.
  const QString longLine(5000, QChar('z'));
  f->Lines().WidePut(0, longLine);
  EXPECT_EQ(f->Lines().WideGet(0), longLine);
  // The lines are the long one, "A" and "b"; the first and the last change places.
  f->Lines().Exchange(0, 2);
  EXPECT_EQ(f->Lines().WideGet(2), longLine);
  EXPECT_EQ(f->Lines().WideGet(0), "b");
}

TEST(Lines, PlainTextInACodePage) {
  QTemporaryDir dir;
  EditorFixture f;
  f->SetCodePage(1252);
  f->WideSetText(U("caf\xc3\xa9 \xe4\xb8\xad\rline two"));
  const QString path = dir.filePath("note.txt");
  f->SetStreamFormat(sfPlainText);
  WriteFile(path, Saved(f->Lines()));
  // The accented letter is the single byte E9 in code page 1252. The Chinese character has no
  // place there and becomes a question mark, and no break follows the last line.
  EXPECT_EQ(ReadFile(path), QByteArray("caf\xe9 ?\r\nline two"));

  // Bytes that are not UTF-8 are read in the code page; UTF-8 as UTF-8.
  EditorFixture g;
  g->SetCodePage(1252);
  g->Lines().LoadFromFile(path.toStdString());
  EXPECT_EQ(g->WideGetText(), U("caf\xc3\xa9 ?\rline two"));
  // Three kinds of line end in one file, and an accented letter in UTF-8 form, which must win over
  // the code page set above.
  WriteFile(path, "na\xc3\xafve\nsecond\r\nthird\rfourth\0ignored");
  g->Lines().LoadFromFile(path.toStdString());
  EXPECT_EQ(g->WideGetText(), U("na\xc3\xafve\rsecond\rthird\rfourth"));
  // Loading a file is not an edit: it leaves nothing to undo and the text unmodified.
  EXPECT_FALSE(g->GetCanUndo());
  EXPECT_FALSE(g->Modified());

  // UTF-16 on request.
  g->SetStreamFormat(sfPlainText);
  g->SetStreamMode({smUnicode});
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  g->Lines().SaveToStream(buffer);
  // The first seven characters, the line break's two included, take 14 bytes with the low byte
  // first, and "s" makes 16; no byte order mark stands before them. The length is given because
  // the literal contains nulls. The rest is taken from the buffer itself, so this line checks only
  // the start, and the reading below compares the whole text.
  EXPECT_EQ(buffer.data(), QByteArray("n\0a\0\xef\0v\0e\0\r\0\n\0", 14) + QByteArray("s\0", 2) + buffer.data().mid(16));
  buffer.close();
  // Opening the buffer again puts its position back to the start; without that the reader would
  // begin at the end of what was written.
  buffer.open(QIODevice::ReadOnly);
  EditorFixture h;
  h->SetStreamFormat(sfPlainText);
  h->SetStreamMode({smUnicode});
  h->Lines().LoadFromStream(buffer);
  EXPECT_EQ(h->WideGetText(), g->WideGetText());
}

TEST(Lines, RichTextRoundTripAndFormatByExtension) {
  QTemporaryDir dir;
  EditorFixture f;
  f->WideSetText("Bold and plain\rSecond");
  f->SetSelection(0, 4, false);
  f->SelAttributes().SetStyle(fsBold);
  f->SelAttributes().SetColor(clRed);

  const QString rtfPath = dir.filePath("note.rtf");
  const QString otherPath = dir.filePath("note.dat");
  f->SetStreamFormat(sfRichText);
  WriteFile(rtfPath, Saved(f->Lines()));
  EXPECT_TRUE(ReadFile(rtfPath).startsWith("{\\rtf1"));
  f->SetStreamFormat(sfPlainText);
  WriteFile(otherPath, Saved(f->Lines()));
  EXPECT_EQ(ReadFile(otherPath), "Bold and plain\r\nSecond");

  EditorFixture g;
  g->SetStreamFormat(sfPlainText);  // the name's extension says rich text
  g->Lines().LoadFromFile(rtfPath.toStdString());
  EXPECT_EQ(g->WideGetText(), "Bold and plain\rSecond");
  EXPECT_EQ(g->StreamFormat(), sfPlainText);  // restored after the file
  g->SetSelection(0, 4, false);
  EXPECT_EQ(g->SelAttributes().Style(), TFontStyles(fsBold));
  EXPECT_EQ(g->SelAttributes().Color(), clRed);
  // Covers "and", which must not have picked up the format of the first word.
  g->SetSelection(5, 8, false);
  EXPECT_EQ(g->SelAttributes().Style(), TFontStyles(0));
  EXPECT_FALSE(g->GetCanUndo());

  // Plain text asked to load as rich text falls back to plain text.
  g->SetStreamFormat(sfRichText);
  // This name does not point to a format, so the rich text set on the editor is what gets tried.
  g->Lines().LoadFromFile(otherPath.toStdString());
  EXPECT_EQ(g->WideGetText(), "Bold and plain\rSecond");
}

TEST(Lines, RichTextOfTheSelection) {
  EditorFixture f;
  f->WideSetText("one two three");
  f->SetSelection(4, 7, false);
  f->SelAttributes().SetStyle(fsItalic);
  const std::string rtf = f->GetRTFSelText();
  // A search backwards from position 0 can only match at the start, so this tests the prefix.
  EXPECT_EQ(rtf.rfind("{\\rtf", 0), 0u);

  EditorFixture g;
  g->WideSetText("[]");
  g->SetSelection(1, 1, false);
  // The selection between the brackets is empty, so the text goes in without replacing anything,
  // and no paragraph break may come along with it.
  g->SetRTFSelText(rtf);
  EXPECT_EQ(g->WideGetText(), "[two]");
  g->SetSelection(1, 4, false);
  EXPECT_EQ(g->SelAttributes().Style(), TFontStyles(fsItalic));
  // Text that is not rich text goes in as plain text.
  g->SetSelection(0, 1, false);
  // Replaces the opening bracket, and the line break of the plain text becomes a paragraph.
  g->SetRTFSelText("plain\r\nnext");
  EXPECT_EQ(g->WideGetText(), "plain\rnexttwo]");
  // Unlike loading a file, this is an edit that can be undone.
  EXPECT_TRUE(g->GetCanUndo());
}

// Leaves a visible mark on what it reads, so the test can tell which converter ran.
class UpperConversion : public TConversion {
 public:
  QByteArray ConvertReadStream(QIODevice& stream, int maxBytes) override {
    return TConversion::ConvertReadStream(stream, maxBytes).toUpper();
  }
};

// Turns round the bytes of one call, so a text comes out fully reversed only if a single call
// delivers it, as the three bytes of the test file are meant to.
class ReverseConversion : public TConversion {
 public:
  QByteArray ConvertReadStream(QIODevice& stream, int maxBytes) override {
    QByteArray b = TConversion::ConvertReadStream(stream, maxBytes);
    std::reverse(b.begin(), b.end());
    return b;
  }
};

TEST(Conversion, LaterRegistrationWinsUnlessAConverterIsKept) {
  QTemporaryDir dir;
  const QString path = dir.filePath("note.upx");
  WriteFile(path, "abc");
  RegisterConversionFormat<UpperConversion>("upx", true);
  EditorFixture f;
  f->Lines().LoadFromFile(path.toStdString());
  EXPECT_EQ(f->WideGetText(), "ABC");
  // The same extension as before: neither the leading dot nor the capitals make it another one.
  RegisterConversionFormat<ReverseConversion>(".UPX", true);
  f->Lines().LoadFromFile(path.toStdString());
  EXPECT_EQ(f->WideGetText(), "ABC");  // this editor keeps its converter
  EditorFixture g;
  g->Lines().LoadFromFile(path.toStdString());
  // A new editor has no converter yet and gets the one registered last.
  EXPECT_EQ(g->WideGetText(), "cba");
}

TEST(Conversion, OemCodePageOnTheStream) {
  QTemporaryDir dir;
  const QString path = dir.filePath("dos.oem");
  WriteFile(path, "caf\x82\r\n");  // 0x82 is e-acute in code page 437
  RegisterConversionFormat<TOEMConversion>("oem", true);
  EditorFixture f;
  f->Lines().LoadFromFile(path.toStdString());
  EXPECT_EQ(f->WideGetText(), U("caf\xc3\xa9\r"));
  f->SetStreamFormat(sfPlainText);  // as the file's name chose it for the load
  // Saving goes through the OEM converter as well, so the letter returns to the byte it was read
  // from.
  EXPECT_EQ(Saved(f->Lines()), QByteArray("caf\x82\r\n"));
}

TEST(Lines, MissingFileRaises) {
  EditorFixture f;
  f->WideSetText("kept");
  EXPECT_THROW(f->Lines().LoadFromFile("/nonexistent/dir/x.rtf"), EFileError);
  // The error comes before the old text is touched.
  EXPECT_EQ(f->WideGetText(), "kept");
}

}  // namespace
