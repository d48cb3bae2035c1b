// Page layout with header and footer bands: the margin and macro formulas as
// tables, the page loop and the band geometry on a device that records what
// is drawn on it.
#include "tools/print_pages.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "foundation/config_options.h"
#include "platform/clock.h"
#include "support/recording_paint_device.h"

namespace {

class PrintPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigOptions.SetDefaultOptions();
    ClearPrintLayoutCache();
  }
  void TearDown() override {
    ClearPrintLayoutCache();
    ConfigOptions.SetDefaultOptions();
  }

  // 300 dpi, 12 pixels per millimetre in both directions.
  TRecordingPaintDevice device{2400, 3300, 200, 275, 300};
  const TPageRect paper{0, 0, 2400, 3300};

  TPageRect TextRect() const { return MarginsToPageRect(device, paper, 25, 25, 25, 25, true); }

  // Counts the pages of text on the device without drawing.
  int Count(const QTextDocument& text) {
    return PrintRichTextPages(text, -1, -1, nullptr, TextRect(), nullptr, __TMacroValues());
  }

  static void Fill(QTextDocument& doc, int lines) {
    doc.clear();
    QTextCursor c(&doc);
    for (int i = 0; i < lines; ++i) c.insertText(QStringLiteral("line %1\n").arg(i));
  }

  // A text of exactly `pages` pages.
  void FillPages(QTextDocument& doc, int pages) {
    if (perPage_ == 0) {
      int n = 1;
      for (;; ++n) {
        Fill(doc, n);
        if (Count(doc) == 2) break;
      }
      perPage_ = n - 1;  // the last line that still fits one page, plus the final empty paragraph
    }
    Fill(doc, perPage_ * (pages - 1) + 1);
    ASSERT_EQ(Count(doc), pages);
  }

  std::vector<QString> Texts() const {
    std::vector<QString> out;
    for (const auto& t : device.Engine().texts) out.push_back(t.text);
    return out;
  }
  bool Drew(const QString& text) const {
    const auto t = Texts();
    return std::find(t.begin(), t.end(), text) != t.end();
  }

  int perPage_ = 0;
};

class TCountingSink : public TPageSink {
 public:
  void NewPage() override { ++count; }
  int count = 0;
};

TEST(PageRectTest, MarginsInPixelsAndTwips) {
  // 4 px/mm and 100 dpi; 96 dpi with 210 whole mm for 794 px; a screen that
  // reports no size: 254 dpi is 10 px/mm.
  TRecordingPaintDevice four(800, 1100, 200, 275, 100);
  QImage a4(794, 1123, QImage::Format_RGB32);
  a4.setDotsPerMeterX(3780);
  a4.setDotsPerMeterY(3780);
  TRecordingPaintDevice screen(1000, 1000, 0, 0, 254);
  struct Case {
    const QPaintDevice* device;
    TPageRect paper;
    int l, t, r, b;
    bool twips;
    TPageRect expected;
  } cases[] = {
      {&four, {0, 0, 800, 1100}, 25, 25, 25, 25, false, {100, 100, 700, 1000}},
      {&four, {0, 0, 800, 1100}, 25, 25, 25, 25, true, {1440, 1440, 10080, 14400}},
      // The paper's own origin is not added.
      {&four, {50, 60, 850, 1160}, 25, 25, 25, 25, false, {100, 100, 700, 1000}},
      {&four, {0, 0, 800, 1100}, 0, 10, 5, 0, false, {0, 40, 780, 1100}},
      // 794 / 210 = 3.7809... px/mm: 10 mm cut to 37 px, 37 px are 555 twips.
      {&a4, {0, 0, 794, 1123}, 10, 10, 10, 10, false, {37, 37, 757, 1086}},
      {&a4, {0, 0, 794, 1123}, 10, 10, 10, 10, true, {555, 555, 11355, 16290}},
      {&screen, {0, 0, 1000, 1000}, 3, 3, 3, 3, false, {30, 30, 970, 970}},
      // Margins wider than the paper leave a rectangle without room.
      {&four, {0, 0, 800, 1100}, 150, 0, 150, 0, false, {600, 0, 200, 1100}},
  };
  for (const Case& c : cases) {
    const TPageRect r = MarginsToPageRect(*c.device, c.paper, c.l, c.t, c.r, c.b, c.twips);
    EXPECT_EQ(r, c.expected) << c.l << " " << c.t << " " << c.twips << ": " << r.left << "," << r.top << "," << r.right
                             << "," << r.bottom;
  }
}

TEST(PageMacrosTest, ExpandsInFixedOrderIgnoringCase) {
  __TMacroValues v;
  v.docPath = "C:\\Docs\\plan.ozt";
  v.itemTitle = "Cost &page list";
  v.topic = "&node";
  v.totalPages = 9;
  v.page = 4;
  struct Case {
    std::string path, text, expected;
  } cases[] = {
      {"", "&PAGE of &Total", "4 of 9"},
      {"", "&Page/&TOTAL &pages", "4/9 4s"},
      {"", "&path|&file", "C:\\Docs\\|plan.ozt"},
      {"/home/me/notes/plan.ozt", "&path|&FILE", "/home/me/notes/|plan.ozt"},
      {"D:plan.ozt", "&path|&file", "D:|plan.ozt"},
      {"plan.ozt", "[&path]&file", "[]plan.ozt"},
      // A title that holds "&page" shows the page; a topic that holds "&node"
      // is inserted after "&node" was replaced and stays.
      {"", "&node", "Cost 4 list"},
      {"", "&topic", "&node"},
      {"", "no macros & such", "no macros & such"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    __TMacroValues values = v;
    if (!c.path.empty()) values.docPath = c.path;
    EXPECT_EQ(ExpandPageMacros(c.text, values), c.expected) << c.text;
  }
  TScopedClock clock([] { return QDateTime(QDate(2026, 12, 18), QTime(10, 42, 7)); });
  const std::string stamp = ExpandPageMacros("&DATE &time", v);
  EXPECT_NE(stamp.find("10:42:07"), std::string::npos) << stamp;
  EXPECT_NE(stamp.find("18"), std::string::npos) << stamp;
  EXPECT_EQ(stamp.find('&'), std::string::npos) << stamp;
}

TEST(PageMacrosTest, EmptyBandsHaveNoTexts) {
  __TPageHeadFoot band;
  EXPECT_TRUE(IsHeadFootEmpty(band));
  band.font = "Verdana,8,0x808080";
  band.distance = 5;
  EXPECT_TRUE(IsHeadFootEmpty(band));
  band.right = "x";
  EXPECT_FALSE(IsHeadFootEmpty(band));
}

TEST_F(PrintPagesTest, CountingDrawsNothing) {
  QTextDocument doc;
  FillPages(doc, 3);
  QPainter painter(&device);
  device.Clear();
  EXPECT_EQ(PrintRichTextPages(doc, -1, -1, &painter, TextRect(), nullptr, __TMacroValues()), 3);
  EXPECT_TRUE(device.Engine().texts.empty());
  EXPECT_TRUE(device.Engine().lines.empty());
}

TEST_F(PrintPagesTest, EmptyTextIsOnePageWithItsBands) {
  QTextDocument doc;
  EXPECT_EQ(Count(doc), 1);
  __TMacroValues values;
  values.totalPages = 1;
  TCountingSink sink;
  QPainter painter(&device);
  EXPECT_EQ(PrintRichTextPages(doc, 1, 1, &painter, TextRect(), &sink, values), 1);
  EXPECT_TRUE(Drew("1 / 1"));
  EXPECT_EQ(device.Engine().lines.size(), 2u);  // header and footer separators
  EXPECT_EQ(sink.count, 0);
}

TEST_F(PrintPagesTest, RangeDrawsItsPagesWithOneNewPageBetween) {
  QTextDocument doc;
  FillPages(doc, 5);
  __TMacroValues values;
  values.totalPages = 5;
  TCountingSink sink;
  QPainter painter(&device);
  device.Clear();
  EXPECT_EQ(PrintRichTextPages(doc, 2, 3, &painter, TextRect(), &sink, values), 3);
  EXPECT_FALSE(Drew("1 / 5"));
  EXPECT_TRUE(Drew("2 / 5"));
  EXPECT_TRUE(Drew("3 / 5"));
  EXPECT_FALSE(Drew("4 / 5"));
  EXPECT_EQ(sink.count, 1);
  // The last page alone, and a range past the end, ask for no new page.
  sink.count = 0;
  EXPECT_EQ(PrintRichTextPages(doc, 5, 9, &painter, TextRect(), &sink, values), 5);
  EXPECT_EQ(sink.count, 0);
  // A range 3..2 lays out up to its last page and draws nothing.
  device.Clear();
  EXPECT_EQ(PrintRichTextPages(doc, 3, 2, &painter, TextRect(), &sink, values), 2);
  EXPECT_TRUE(device.Engine().texts.empty());
}

TEST_F(PrintPagesTest, EmptyHeaderDrawsNeitherTextNorLine) {
  ConfigOptions.print.header.left = "";
  ConfigOptions.print.header.center = "";
  ConfigOptions.print.header.right = "";
  QTextDocument doc;
  QPainter painter(&device);
  const TPageRect rc = TextRect();
  PrintRichTextPages(doc, 1, 1, &painter, rc, nullptr, __TMacroValues());
  const int textTop = rc.top * 300 / 1440;
  for (const auto& t : device.Engine().texts) EXPECT_GT(t.at.y(), textTop) << t.text.toStdString();
  ASSERT_EQ(device.Engine().lines.size(), 1u);
  EXPECT_GT(device.Engine().lines[0].line.y1(), textTop);
}

TEST_F(PrintPagesTest, MarginsWithoutRoomGiveNoPageAndEnd) {
  QTextDocument doc;
  FillPages(doc, 2);
  QPainter painter(&device);
  device.Clear();
  for (const TPageRect& rc : {MarginsToPageRect(device, paper, 100, 25, 100, 25, true),
                              MarginsToPageRect(device, paper, 25, 140, 25, 140, true), TPageRect{}}) {
    EXPECT_EQ(PrintRichTextPages(doc, 1, 100, &painter, rc, nullptr, __TMacroValues()), 0);
    EXPECT_EQ(PrintRichTextPages(doc, -1, -1, nullptr, rc, nullptr, __TMacroValues()), 0);
  }
  EXPECT_TRUE(device.Engine().texts.empty());
  EXPECT_TRUE(device.Engine().lines.empty());
}

TEST_F(PrintPagesTest, BandGeometryFollowsTheFormulasAt300Dpi) {
  auto& header = ConfigOptions.print.header;
  auto& footer = ConfigOptions.print.footer;
  header.left = "HL";
  header.center = "HC";
  header.right = "HR";
  footer.left = "FL";
  footer.center = "";
  footer.right = "";
  QPainter painter(&device);
  const TPageRect rc = TextRect();  // 25 mm at 12 px/mm: 300 px, 1440 twips
  ASSERT_EQ(rc, (TPageRect{1440, 1440, 10080, 14400}));
  DrawPageHeadFoot(&painter, rc, 1, __TMacroValues());

  // Header: its line at (300 - 1) - 5 mm = 239, from 300 to 2100 without the
  // end point; its texts end one millimetre above it, at 227.
  const auto& lines = device.Engine().lines;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].line, QLineF(300, 239, 2099, 239));
  // Footer: its line at (3000 + 1) + 5 mm = 3061; its texts start at 3073.
  EXPECT_EQ(lines[1].line, QLineF(300, 3061, 2099, 3061));
  for (const auto& l : lines) EXPECT_EQ(l.color, QColor(0x80, 0x80, 0x80));

  auto find = [&](const QString& text) {
    for (const auto& t : device.Engine().texts)
      if (t.text == text) return t;
    ADD_FAILURE() << "not drawn: " << text.toStdString();
    return TRecordedText{};
  };
  const TRecordedText hl = find("HL"), hc = find("HC"), hr = find("HR"), fl = find("FL");
  // Where the texts stand follows from the metrics of the face the system
  // gave for the configured one, at the device's resolution: whatever fonts
  // are installed.
  const QFontMetricsF metrics(hl.font, &device);
  SCOPED_TRACE(QFontInfo(hl.font).family().toStdString());
  EXPECT_NEAR(hl.at.x(), 300, 2);
  EXPECT_NEAR(hl.at.y(), 227 - metrics.descent(), 2);
  EXPECT_EQ(hc.at.y(), hl.at.y());
  EXPECT_EQ(hr.at.y(), hl.at.y());
  EXPECT_NEAR(hc.at.x(), (300 + 2100 - metrics.horizontalAdvance("HC")) / 2, 2);
  EXPECT_NEAR(hr.at.x(), 2100 - metrics.horizontalAdvance("HR"), 2);
  EXPECT_NEAR(fl.at.y(), 3073 + metrics.ascent(), 2);
  EXPECT_EQ(hl.color, QColor(0x80, 0x80, 0x80));
}

TEST_F(PrintPagesTest, DraftModeDrawsTheBandsBlack) {
  ConfigOptions.preview.UseMemoryDC = true;
  ConfigOptions.print.header.font = "Verdana,8,0x808080,Italic";
  ConfigOptions.print.header.left = "grey";
  QTextDocument doc;
  QPainter painter(&device);
  PrintRichTextPages(doc, 1, 1, &painter, TextRect(), nullptr, __TMacroValues());
  ASSERT_FALSE(device.Engine().texts.empty());
  for (const auto& t : device.Engine().texts) {
    if (t.text == "grey") {
      EXPECT_EQ(t.color, QColor(Qt::black));
    }
  }
  ASSERT_EQ(device.Engine().lines.size(), 2u);
  for (const auto& l : device.Engine().lines) EXPECT_EQ(l.color, QColor(Qt::black));
}

}  // namespace
