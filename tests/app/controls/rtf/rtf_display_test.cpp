// What the editor draws of a note is what it stores: the note is drawn,
// stored, read back into another editor and drawn again, and both drawings
// must agree with each other and with the stored formats.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <vector>

#include "controls/my_rich_edit.h"
#include "support/rich_edit_fixture.h"
#include "support/rtf_corpus.h"

namespace {

// Families of Latin text that this system draws as themselves.
QStringList InstalledFamilies(int count) {
  QStringList found;
  for (const QString& family : QFontDatabase::families(QFontDatabase::Latin)) {
    if (QFontDatabase::isPrivateFamily(family) || family.contains(QLatin1Char('['))) continue;
    if (QFontInfo(QFont(family)).family() != family) continue;
    if (QRawFont::fromFont(QFont(family)).familyName().isEmpty()) continue;
    found << family;
    if (found.size() == count) break;
  }
  return found;
}

// The font families the layout draws each run of text in, as "text:family".
QStringList DrawnFamilies(TMyRichEdit& edit) {
  (void)edit.viewport()->grab();  // lays the note out
  QStringList drawn;
  for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const QString text = f.text().trimmed();
      if (text.isEmpty()) continue;
      // Qt 6.4 finds no runs without an explicit range.
      for (const QGlyphRun& run : b.layout()->glyphRuns(f.position() - b.position(), f.length()))
        drawn << text + QLatin1Char(':') + run.rawFont().familyName();
    }
  return drawn;
}

QImage Shot(TMyRichEdit& edit) {
  edit.clearFocus();  // the caret blinks
  QApplication::processEvents();
  return edit.viewport()->grab().toImage();
}

// The leftmost and rightmost inked columns of a band of the picture; -1, -1
// when nothing is drawn there.
std::pair<int, int> InkedColumns(const QImage& shot, const QRectF& band, int from = 0, int to = -1) {
  if (to < 0) to = shot.width();
  int left = -1, right = -1;
  for (int y = std::max(0, int(band.top())); y < std::min(shot.height(), int(band.bottom())); ++y)
    for (int x = std::max(0, from); x < std::min(shot.width(), to); ++x)
      if (qGray(shot.pixel(x, y)) < 128) {
        if (left < 0 || x < left) left = x;
        if (x > right) right = x;
      }
  return {left, right};
}

TEST(RtfDisplay, EachRunIsDrawnInItsStoredFont) {
  const QStringList families = InstalledFamilies(2);
  if (families.size() < 2) GTEST_SKIP() << "fewer than two font families are installed";
  const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss " + families[0].toUtf8() + ";}{\\f2\\froman " +
                         families[1].toUtf8() + ";}}\\f0 sansA \\f2 serifB\\par}";
  EditorFixture first;
  LoadNote(*first, rtf);
  const QStringList drawn = DrawnFamilies(*first);
  const QStringList expected{QStringLiteral("sansA:") + QRawFont::fromFont(QFont(families[0])).familyName(),
                             QStringLiteral("serifB:") + QRawFont::fromFont(QFont(families[1])).familyName()};
  EXPECT_EQ(drawn, expected);

  EditorFixture again;
  LoadNote(*again, StoreNote(*first));
  EXPECT_EQ(DrawnFamilies(*again), drawn);
  EXPECT_EQ(Shot(*again), Shot(*first));
}

// Families that are not installed are drawn in the family the system gives
// for one of their kind, and stay so once stored.
TEST(RtfDisplay, RunsInFamiliesNotInstalledAreDrawnInOnesOfTheirKind) {
  auto substitute = [](const char* family, QFont::StyleHint kind) {
    QFont font(QString::fromLatin1(family));
    font.setStyleHint(kind);
    return QRawFont::fromFont(font).familyName();
  };
  const QString sans = substitute("Orlune Absent Sans", QFont::SansSerif);
  const QString serif = substitute("Orlune Absent Serif", QFont::Serif);
  if (sans == serif) GTEST_SKIP() << "the system gives one family for both kinds";
  EditorFixture first;
  LoadNote(*first,
           "{\\rtf1{\\fonttbl{\\f0\\fswiss Orlune Absent Sans;}{\\f2\\froman Orlune Absent Serif;}}"
           "\\f0 sansA \\f2 serifB}");
  const QStringList drawn = DrawnFamilies(*first);
  EXPECT_EQ(drawn, (QStringList{QStringLiteral("sansA:") + sans, QStringLiteral("serifB:") + serif}));
  EditorFixture again;
  LoadNote(*again, StoreNote(*first));
  EXPECT_EQ(DrawnFamilies(*again), drawn);
}

// Right-to-left paragraphs run right to left and stand against the side
// they name (a left-aligned one too); a right-to-left list has its numbers
// on the right; bold is written for other readers of right-to-left text.
TEST(RtfDisplay, RightToLeftParagraphsKeepTheirDirectionSideAndNumbers) {
  EditorFixture first;
  LoadNote(*first, RtfCorpusFixture("right_to_left.rtf"));
  const QImage shot = Shot(*first);
  ASSERT_TRUE(shot.save(QStringLiteral(ORLUNE_PROGRAM_DIR "/rtf_right_to_left.png")));
  QTextDocument* doc = first->document();
  ASSERT_EQ(doc->blockCount(), 6);
  const struct {
    Qt::LayoutDirection direction;
    bool right;  // stands against the right side
  } expected[] = {{Qt::RightToLeft, true}, {Qt::RightToLeft, false}, {Qt::LeftToRight, false},
                  {Qt::RightToLeft, true}, {Qt::RightToLeft, true},  {Qt::RightToLeft, true}};
  const int middle = shot.width() / 2;
  std::vector<QRectF> bands;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const QTextBlock block = doc->findBlockByNumber(i);
    EXPECT_EQ(block.textDirection(), expected[i].direction);
    bands.push_back(doc->documentLayout()->blockBoundingRect(block));
    const auto [left, right] = InkedColumns(shot, bands.back());
    ASSERT_GE(left, 0);
    if (expected[i].right)
      EXPECT_GT(left, middle);
    else
      EXPECT_LT(right, middle);
  }
  // The items' text ends short of the right edge by the list's indent (the
  // paragraph's own, or its list level's); the numbers are drawn in that room.
  const int edge = InkedColumns(shot, bands[0]).second;
  for (int i : {3, 4, 5}) {
    SCOPED_TRACE(i);
    const int indent = int(doc->findBlockByNumber(i).blockFormat().rightMargin());
    ASSERT_GT(indent, 12);
    EXPECT_GE(InkedColumns(shot, bands[size_t(i)], edge - indent + 6, edge + 3).first, 0);
  }

  const QByteArray stored = StoreNote(*first);
  EXPECT_NE(stored.indexOf("\\rtlpar"), -1);
  EXPECT_NE(stored.indexOf("\\b\\ab"), -1) << stored.toStdString();
  EditorFixture again;
  LoadNote(*again, stored);
  const QImage back = Shot(*again);
  EXPECT_TRUE(back == shot) << stored.toStdString();
  if (back != shot) back.save(QStringLiteral(ORLUNE_PROGRAM_DIR "/rtf_right_to_left_stored.png"));
  EXPECT_EQ(StoreNote(*again).toStdString(), stored.toStdString());
}

// A right-to-left paragraph that names no alignment starts at the right, as
// other readers show it; one that names the left stands at the left. Stored
// and read again, each stays on its side.
TEST(RtfDisplay, RightToLeftParagraphWithoutAlignmentStartsAtTheRight) {
  const struct {
    const char* paragraph;
    bool right;  // stands against the right side
  } cases[] = {
      {"\\rtlpar", true},
      {"\\rtlpar\\ql", false},
      {"\\rtlpar\\qr", true},
      {"\\ltrpar", false},
  };
  QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 ";
  for (const auto& c : cases) rtf += QByteArray("\\pard") + c.paragraph + " \\u1513?\\u1500?\\u1493?\\u1501? ab\\par ";
  rtf += "}";
  EditorFixture first;
  LoadNote(*first, rtf);
  const QImage shot = Shot(*first);
  const int middle = shot.width() / 2;
  const QTextDocument* doc = first->document();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].paragraph);
    const auto [left, right] = InkedColumns(shot, doc->documentLayout()->blockBoundingRect(doc->findBlockByNumber(int(i))));
    ASSERT_GE(left, 0);
    if (cases[i].right)
      EXPECT_GT(left, middle);
    else
      EXPECT_LT(right, middle);
  }
  const QByteArray stored = StoreNote(*first);
  EditorFixture again;
  LoadNote(*again, stored);
  EXPECT_TRUE(Shot(*again) == shot) << stored.toStdString();
  EXPECT_EQ(StoreNote(*again).toStdString(), stored.toStdString());
}

// Right-to-left text typed into a note names no direction: Qt draws it in
// the direction of its text, and the note stores it so.
TEST(RtfDisplay, TypedRightToLeftTextIsStoredAsItIsDrawn) {
  EditorFixture typed;
  typed->WideSetText(U("\u05e9\u05dc\u05d5\u05dd abc"));
  const QImage shot = Shot(*typed);
  ASSERT_GT(InkedColumns(shot, QRectF(0, 0, shot.width(), 30)).first, shot.width() / 2);
  const QByteArray stored = StoreNote(*typed);
  EXPECT_NE(stored.indexOf("\\rtlpar\\qr"), -1) << stored.toStdString();
  EditorFixture again;
  LoadNote(*again, stored);
  EXPECT_TRUE(Shot(*again) == shot);
}

}  // namespace
