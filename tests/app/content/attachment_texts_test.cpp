// The attachment list's cell texts, its comparison and sort, and the scan of
// web pages for linked files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QHash>
#include <random>

#include "content/attachment_texts.h"
#include "forms/digit_text_width.h"

namespace {

// Checks the functions behind the attachment list without opening a window or a document. Sizes
// and times go in and cell texts come out; sort keys made of such cells are compared column by
// column, and the comparison is then handed to the merge sort that orders row indexes. A last test
// feeds short pieces of HTML to the scanner that collects the names of files a page refers to.
// Most tests walk a table of cases and print the failing case's label or numbers.
TEST(AttachmentTextsTest, RatioAndTimeTexts) {
  // The text is the share saved by packing: 400 left of 1000 gives 60 %, and growth to 1020 gives
  // -2 %. 995 saves half a percent, which reads as 1 %, and an empty entry reads 100 %, as its
  // size cannot be divided by.
  struct Case {
    int64_t size, packed;
    const char* text;
  } cases[] = {{1000, 400, "60 %"}, {1000, 1020, "-2 %"}, {1000, 995, "1 %"}, {0, 0, "100 %"}, {1000, 1000, "0 %"}};
  for (const Case& c : cases) EXPECT_EQ(AttachmentRatioText(c.size, c.packed), c.text) << c.size << "/" << c.packed;

  EXPECT_EQ(AttachmentTimeText(TEntryTime{2024, 2, 30, 0, 10, 0, 0, 0}), "errors.");
  EXPECT_EQ(AttachmentTimeText(TEntryTime{2024, 2, 3, 0, 25, 0, 0, 0}), "errors.");
  // The last field holds milliseconds, which the text drops. No other field here contains the
  // digits 600, so finding them could only mean that the milliseconds were printed.
  const QString good = AttachmentTimeText(TEntryTime{2024, 2, 3, 0, 13, 4, 5, 600});
  EXPECT_TRUE(good.contains("13:04:05")) << good.toStdString();
  EXPECT_FALSE(good.contains("600")) << good.toStdString();
}

// The list measures one time of each shape for its time columns: every time
// of a shape must be as wide as the one measured, in this locale's formats,
// or a later row could be cut short.
TEST(AttachmentTextsTest, TimesOfOneShapeAreEquallyWide) {
  const QFont font = QApplication::font();
  QHash<uint32_t, std::pair<int, QString>> seen;
  int shapes = 0;
  // The first time of a shape sets the width for that shape, and each later one must match it. The
  // first text is kept so that a failure can name both times.
  auto check = [&](const TEntryTime& time) {
    const QString text = AttachmentTimeText(time);
    const int width = WidestDigitTextWidth(font, text);
    const uint32_t shape = AttachmentTimeShape(time);
    auto known = seen.constFind(shape);
    if (known == seen.constEnd()) {
      seen.insert(shape, {width, text});
      ++shapes;
      return;
    }
    EXPECT_EQ(width, known->first) << text.toStdString() << " vs " << known->second.toStdString();
  };
  // The years have 3, 4 and 5 digits and the days 1 or 2. No day is above 28, so each date exists
  // in each month, and all 24 hours are tried because a 12-hour locale adds a morning or afternoon
  // mark.
  for (int16_t year : {int16_t(999), int16_t(2009), int16_t(2026), int16_t(12345)})
    for (int16_t month = 1; month <= 12; ++month)
      for (int16_t day : {1, 5, 9, 10, 17, 28})
        for (int16_t hour = 0; hour < 24; ++hour)
          for (int16_t minute : {0, 9, 10, 59})
            for (int16_t second : {0, 7, 31}) check(TEntryTime{year, month, day, 0, hour, minute, second, 0});
  // Times that do not exist all read "errors.".
  for (const TEntryTime& bad : {TEntryTime{2024, 2, 30, 0, 10, 0, 0, 0}, TEntryTime{2024, 13, 1, 0, 1, 0, 0, 0},
                                TEntryTime{2024, 2, 3, 0, 25, 0, 0, 0}, TEntryTime{2024, 2, 3, 0, 1, 60, 0, 0}})
    check(bad);
  // A bad day and a bad hour share one shape because both show the same error text.
  EXPECT_EQ(AttachmentTimeShape(TEntryTime{2024, 2, 30, 0, 10, 0, 0, 0}),
            AttachmentTimeShape(TEntryTime{2024, 2, 3, 0, 25, 0, 0, 0}));
  // Digit counts tell shapes apart even where the locale pads them.
  EXPECT_NE(AttachmentTimeShape(TEntryTime{2026, 1, 5, 0, 1, 2, 3, 0}),
            AttachmentTimeShape(TEntryTime{2026, 1, 25, 0, 1, 2, 3, 0}));
  EXPECT_GT(shapes, 1);
}

TAttachmentSortKey Row(const QString& name, std::initializer_list<std::pair<int, QString>> cells = {}) {
  TAttachmentSortKey key;
  key.cells[kColName] = name;
  for (const auto& [column, text] : cells) key.cells[column] = text;
  // Prepare() runs after the last cell is set. Times are not needed by then: ComparisonRules
  // assigns them to finished keys and the comparison still sees them.
  key.Prepare();
  return key;
}

TEST(AttachmentTextsTest, ComparisonRules) {
  const TEntryTime early{2020, 1, 1, 3, 10, 0, 0, 0}, late{2021, 1, 1, 5, 10, 0, 0, 0};
  TAttachmentSortKey withEarly = Row("a"), withLate = Row("b"), noTime = Row("c");
  // Slot 0 is what kColModify compares; the create time stays unset in all three keys.
  withEarly.times[0] = early;
  withLate.times[0] = late;
  struct Case {
    const char* what;
    TAttachmentSortKey a, b;
    int column;
    // The sign expected in ascending order; descending must give its exact negation, so a 0 stays
    // 0. Comments compare without case and fall back to the name: "n" and "N" tie, then b.txt
    // follows a.txt, giving 1. Types compare with case, so "b" follows "B". Names compare by stem
    // first, so a.zip precedes b.txt, and only equal stems such as a.zip and A.txt go on to the
    // extension.
    int expected;
  } cases[] = {
      {"sizes as numbers", Row("x", {{kColSize, "9"}}), Row("y", {{kColSize, "10"}}), kColSize, -1},
      {"equal numbers never tie", Row("x", {{kColSize, "7"}}), Row("y", {{kColSize, "7"}}), kColSize, -1},
      {"ratio above a dash", Row("x", {{kColRatio, "35 %"}}), Row("y", {{kColRatio, "-"}}), kColRatio, 1},
      {"pack level", Row("x", {{kColPackLevel, "6"}}), Row("y", {{kColPackLevel, "-1"}}), kColPackLevel, 1},
      {"name before extension", Row("a.zip"), Row("b.txt"), kColName, -1},
      {"then the extension", Row("a.zip"), Row("A.txt"), kColName, 1},
      {"same name", Row("A.TXT"), Row("a.txt"), kColName, 0},
      {"type with case", Row("x", {{kColType, "b"}}), Row("y", {{kColType, "B"}}), kColType, 1},
      {"comment without case", Row("x", {{kColComment, "Note"}}), Row("y", {{kColComment, "note"}}), kColComment, -1},
      {"comment tie by name", Row("b.txt", {{kColComment, "n"}}), Row("a.txt", {{kColComment, "N"}}), kColComment, 1},
      {"link tie by name", Row("a", {{kColLinkTo, ""}}), Row("b", {{kColLinkTo, ""}}), kColLinkTo, -1},
      {"method", Row("a", {{kColPackMethod, "ZLIB"}}), Row("b", {{kColPackMethod, "NOT COMPRESSED"}}), kColPackMethod,
       1},
      {"times", withEarly, withLate, kColModify, -1},
      {"missing time", withLate, noTime, kColModify, 0},
      {"create time unset", withEarly, withLate, kColCreate, 0},
      {"unknown column", Row("a"), Row("b"), 11, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareAttachmentRows(c.a, c.b, c.column, false), c.expected) << c.what;
    EXPECT_EQ(CompareAttachmentRows(c.a, c.b, c.column, true), -c.expected) << c.what << " descending";
  }
}

// A missing time ties with any other, so an early and a late time can both equal a third row and
// still differ from each other. std::sort has undefined behaviour with such an order, so the sort
// used here must cope with it.
TEST(AttachmentTextsTest, MergeSortOrdersAndSurvivesAnyComparison) {
  const std::vector<QString> names = {"b.txt", "a.zip", "a.txt"};
  std::vector<TAttachmentSortKey> rows;
  for (const QString& n : names) rows.push_back(Row(n));
  std::vector<int> order =
      MergeSortIndexes(3, [&](int a, int b) { return CompareAttachmentRows(rows[a], rows[b], kColName, false); });
  // The result holds indexes into the input, not names: a.txt is number 2, a.zip number 1 and
  // b.txt number 0.
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));

  // A comparison that answers at random still yields every index once.
  std::mt19937 random(7);
  // Answers are -1, 0 or 1 with no relation to the indexes. The seed is fixed, so a failure can be
  // repeated.
  order = MergeSortIndexes(1000, [&](int, int) { return int(random() % 3) - 1; });
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(sorted[size_t(i)], i);

  // Each comparison count grows as n log n.
  long calls = 0;
  // 7919 is odd and 4096 a power of two, so a * 7919 % 4096 gives each index a different key in
  // scattered order. The largest product, 4095 * 7919, still fits an int. Merging takes 12 levels,
  // as 4096 is 2 to the 12th, with at most 4096 comparisons each.
  MergeSortIndexes(4096, [&](int a, int b) {
    ++calls;
    return a * 7919 % 4096 < b * 7919 % 4096 ? -1 : 1;
  });
  EXPECT_LE(calls, 4096L * 12);
}

TEST(AttachmentTextsTest, HtmlLinkScanner) {
  // A match needs at least 24 characters after the attribute name, so the blanks keep that limit
  // out of the cases that test something else. In "X src=p.png" the 6 characters "=p.png" count,
  // so 18 blanks are just enough and 17 are too few.
  const std::string tail(30, ' ');
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> expected;
  } cases[] = {
      {"quoted", "<img src=\"pic.png\">" + tail, {"pic.png"}},
      {"unquoted to >", "<img src=pic.png>" + tail, {"pic.png"}},
      {"unquoted to blank", "<img src=pic.png alt=x>" + tail, {"pic.png"}},
      {"blanks around =", "<img SRC  =  \"pic.png\">" + tail, {"pic.png"}},
      {"any case", "<IMG Src=a.gif><img sRc=b.gif>" + tail, {"a.gif", "b.gif"}},
      {"slash", "<img src=\"img/a.png\">" + tail, {}},
      {"backslash", "<img src=\"img\\a.png\">" + tail, {}},
      {"colon", "<img src=\"http:x\">" + tail, {}},
      {"duplicate", "<img src=a.png><img src=\"a.png\">" + tail, {"a.png"}},
      {"at the start", "src=a.png" + tail, {}},
      {"no equals", "x the src of it <img src=a.png>" + tail, {"a.png"}},
      {"24 characters after", "X src=p.png" + std::string(18, ' '), {"p.png"}},
      {"23 characters after", "X src=p.png" + std::string(17, ' '), {}},
      {"value of 259", "X src=\"" + std::string(259, 'a') + "\"" + tail, {std::string(259, 'a')}},
      {"value of 260", "X src=\"" + std::string(260, 'a') + "\"" + tail, {}},
      {"long value skipped, scan goes on", "X src=\"" + std::string(300, 'a') + "\" src=b.png" + tail, {"b.png"}},
      {"dot names", "X src=\"..\" src=\".\"" + tail, {}},
  };
  // The returned count must agree with the list, so a name found twice in a page counts once.
  // Values with a slash, backslash or colon yield nothing, which leaves plain names beside the
  // page.
  for (const Case& c : cases) {
    std::vector<std::string> names;
    EXPECT_EQ(CollectHtmlLinks(c.text, "src", names), int(c.expected.size())) << c.what;
    EXPECT_EQ(names, c.expected) << c.what;
  }
  // A name in the list before the call does not suppress a match: the second call still counts
  // kept.png.
  std::vector<std::string> names = {"kept.png"};
  EXPECT_EQ(CollectHtmlLinks("", "src", names), 0);
  EXPECT_EQ(CollectHtmlLinks("x src=kept.png" + tail, "src", names), 1);
}

}  // namespace
