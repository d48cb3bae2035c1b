// The text of a rich-text stream read without building a document is the
// text the loaded document holds, character for character, for every
// fixture of both corpora and for streams made to reach each kind of run.
#include <QDir>
#include <QFile>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "controls/rtf/rtf_reader.h"

namespace {

// Uses toRawText() because toPlainText() would turn paragraph separators and no-break spaces into
// plain newlines and spaces, hiding differences. A failed load is only recorded, since ASSERT_TRUE
// cannot be used in a function that returns a value.
QString DocumentText(const QByteArray& rtf) {
  QTextDocument doc;
  EXPECT_TRUE(rtf::LoadDocument(&doc, rtf));
  return doc.toRawText();
}

void ExpectSameText(const QByteArray& rtf) {
  // The starting value exposes a call that returns true without writing its result, even for an
  // empty note.
  QString text = QStringLiteral("untouched");
  ASSERT_TRUE(rtf::LoadRawText(rtf, text));
  EXPECT_EQ(text.toStdU16String(), DocumentText(rtf).toStdU16String());
}

TEST(RtfRawText, EveryFixtureGivesTheDocumentsText) {
  int fixtures = 0;
  for (const char* folder : {"corpus", "writers"}) {
    const QDir dir(QStringLiteral(ORLUNE_SOURCE_DIR "/tests/app/controls/rtf/") + folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name)) {
      // The inner brackets make a QString first; two plain C strings cannot be joined with +.
      SCOPED_TRACE((folder + ("/" + name)).toStdString());
      QFile f(dir.filePath(name));
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      ExpectSameText(f.readAll());
      ++fixtures;
    }
  }
  // A wrong folder gives an empty list, and the loops above would then pass without comparing
  // anything.
  EXPECT_GT(fixtures, 0);
}

TEST(RtfRawText, EveryKindOfRunGivesTheDocumentsText) {
  // No expected texts are listed, as the loaded document supplies them, so a mistake shared by
  // both readers goes unnoticed here. The last case ends with two groups still open.
  const char* const cases[] = {
      "{\\rtf1}",
      "{\\rtf1\\par}",
      "{\\rtf1 one\\par}",
      "{\\rtf1 one\\par\\par}",
      "{\\rtf1 one\\par two}",
      "{\\rtf1 a\\line b\\tab c\\~d\\_e\\-f}",
      "{\\rtf1 control \\'0d\\'0a\\'0b\\'07 bytes}",
      "{\\rtf1 \\u8233?\\u8232?\\u65279?\\u65532?\\u64976? marks}",
      "{\\rtf1{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec}\\pard\\fi-360\\li720 item\\par next\\par}",
      "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://a.example\"}{\\fldrslt link}} after\\par}",
      "{\\rtf1 {\\field{\\*\\fldinst PAGE}{\\fldrslt 7}} page}",
      "{\\rtf1 hidden {\\v secret} shown}",
      "{\\rtf1 a{\\pict\\pngblip 89504e47}b\\par}",
      "{\\rtf1 a{\\object\\objemb{\\*\\objdata 0102}}b}",
      "{\\rtf1 text\\footnote{\\pard note} on}",
      "{\\rtf1\\trowd\\cellx1000\\cellx2000 a\\cell b\\cell\\row after\\par}",
      "{\\rtf1\\ansi caf\\'e9 \\u20320?\\u22909?}",
      "{\\rtf1 unbalanced {\\b bold",
  };
  for (const char* rtf : cases) {
    SCOPED_TRACE(rtf);
    ExpectSameText(rtf);
  }
}

TEST(RtfRawText, OtherBytesAreNoRichText) {
  QString text = QStringLiteral("untouched");
  EXPECT_FALSE(rtf::LoadRawText(QByteArray("plain text"), text));
  EXPECT_FALSE(rtf::LoadRawText(QByteArray(" {\\rtf1 leading blank}"), text));
  // Both refused calls were given this same string, so one check covers both.
  EXPECT_EQ(text, QStringLiteral("untouched"));
}

}  // namespace
