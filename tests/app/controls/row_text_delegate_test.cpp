// Row texts are cut to what a row can show, never inside a character.
#include <gtest/gtest.h>

#include "controls/row_text_delegate.h"

namespace {

TEST(RowText, CutsOnlyTextLongerThanARowAndNeverASurrogatePair) {
  constexpr qsizetype kMax = TRowTextDelegate::kMaxRowChars;
  const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
  const QString ellipsis(QChar(0x2026));
  const struct {
    const char* name;
    QString text;
    QString shown;
  } cases[] = {
      {"short", "title", "title"},
      {"exactly a row", QString(kMax, 'x'), QString(kMax, 'x')},
      {"one more", QString(kMax + 1, 'x'), QString(kMax, 'x') + ellipsis},
      {"pair across the cut", QString(kMax - 1, 'x') + pair + "y", QString(kMax - 1, 'x') + ellipsis},
      {"pair before the cut", QString(kMax - 2, 'x') + pair + "y", QString(kMax - 2, 'x') + pair + ellipsis},
  };
  for (const auto& c : cases) EXPECT_EQ(TRowTextDelegate::RowText(c.text), c.shown) << c.name;
}

}  // namespace
