// What the writer writes for readers that keep formats otherwise than ours:
// the direction named again where a list item starts.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "support/rich_edit_fixture.h"
#include "support/rtf_corpus.h"

namespace {

// Right-to-left list items that follow each other without \pard: after
// each item's number, the direction is named before bold, italic or size.
TEST(RtfWriteForOtherReaders, EachListItemNamesItsDirectionBeforeItsFormats) {
  EditorFixture edit;
  LoadNote(*edit, RtfCorpusFixture("right_to_left_list_items_as_stored.rtf"));
  const QByteArray stored = StoreNote(*edit);
  static const QRegularExpression kNumber(QStringLiteral("\\{\\\\pntext[^}]*\\}"));
  static const QRegularExpression kDirection(QStringLiteral("\\\\(rtl|ltr)ch"));
  static const QRegularExpression kFormat(QStringLiteral("\\\\(b|ab|i|ai|fs|afs)-?[0-9]*(?![a-z])"));
  const QString text = QString::fromLatin1(stored);
  int items = 0;
  for (auto m = kNumber.globalMatch(text); m.hasNext();) {
    const qsizetype after = m.next().capturedEnd();
    const QString item = text.mid(after, text.indexOf(QLatin1String("\\par"), after) - after);
    SCOPED_TRACE(item.toStdString());
    const qsizetype format = item.indexOf(kFormat);
    ASSERT_NE(format, -1);
    const qsizetype direction = item.indexOf(kDirection);
    EXPECT_NE(direction, -1);
    EXPECT_LT(direction, format);
    ++items;
  }
  EXPECT_EQ(items, 3) << stored.toStdString();
}

}  // namespace
