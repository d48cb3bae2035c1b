// Lists and tables pasted into a note from a browser (HTML) or a word
// processor (RTF), as a user pastes them into the window: every item keeps
// its place in the list and its marker in the colour of its text, a table
// row stays a row and the paragraph after it a paragraph; the note is
// stored as it was shown.
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <map>
#include <string>
#include <vector>

#include "controls/rich_text_properties.h"
#include "support/note_paste_fixture.h"
#include "support/widget_shots.h"

namespace {

class PastedListsTest : public NotePasteFixture {
 protected:
  // A note "start", an empty paragraph with the caret, "end".
  void OpenWithCaretBetween() {
    OpenNotes("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 start\\par\\par end\\par}");
    Edit().SetSelection(6, 6, false);
  }

  // Each paragraph as shown: its text, whether it is a table row, the list
  // it is in (numbered by first appearance) with its style, and its
  // indents.
  std::vector<std::string> Shape() {
    std::vector<std::string> lines;
    std::map<QTextList*, int> lists;
    const QTextDocument& doc = *Edit().document();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
      std::string line = "[" + b.text().toStdString() + "]";
      const QTextBlockFormat f = b.blockFormat();
      if (f.intProperty(richtext::kTableStyle) == richtext::kTableRow) line += " row";
      if (QTextList* list = b.textList()) {
        const int number = lists.emplace(list, int(lists.size()) + 1).first->second;
        line += " list" + std::to_string(number) + " style" + std::to_string(int(list->format().style()));
      }
      line += " li" + std::to_string(int(f.leftMargin())) + " fi" + std::to_string(int(f.textIndent()));
      lines.push_back(line);
    }
    return lines;
  }

  QTextBlock BlockOf(const QString& text) {
    for (QTextBlock b = Edit().document()->begin(); b.isValid(); b = b.next())
      if (b.text() == text) return b;
    return {};
  }
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// A bulleted list as LibreOffice and word processors put it on the
// clipboard: the list table, each item with its list and its text black.
constexpr const char* kRtfList =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
    "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext\\'01\\u8226 ?;}"
    "{\\levelnumbers;}\\fi-360\\li720}\\listid1}}"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
    "\\pard\\ls1\\fi-360\\li720\\cf1 one\\par two\\par three\\par}";

// A numbered list whose text is in the automatic colour, drawn as window
// text whatever the note's default colour.
constexpr const char* kRtfNumbersAutomatic =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
    "{\\*\\listtable{\\list\\listtemplateid2{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
    "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid2}}"
    "{\\*\\listoverridetable{\\listoverride\\listid2\\listoverridecount0\\ls1}}"
    "\\pard\\ls1\\fi-360\\li720 one\\par two\\par three\\par}";

// The note's text is green by default; the pasted items are black, as a
// browser writes them.
TEST_F(PastedListsTest, EveryItemStaysInTheListWithItsMarkerInItsColour) {
  const struct {
    const char* name;
    const char* format;
    const char* data;
    std::vector<QString> after;  // the paragraphs after the last item
  } cases[] = {
      {"html bullets",
       "text/html",
       "<ul><li><span style=\"color:#000000\">one</span></li><li><span style=\"color:#000000\">two</span></li>"
       "<li><span style=\"color:#000000\">three</span></li></ul>",
       {"end"}},
      {"html numbers",
       "text/html",
       "<ol><li><span style=\"color:#000000\">one</span></li><li><span style=\"color:#000000\">two</span></li>"
       "<li><span style=\"color:#000000\">three</span></li></ol>",
       {"end"}},
      {"rtf bullets", "text/rtf", kRtfList, {"", "end"}},
      {"rtf numbers in the automatic colour", "text/rtf", kRtfNumbersAutomatic, {"", "end"}},
  };
  for (const auto& c : cases) {
    OpenWithCaretBetween();
    auto* data = new QMimeData;
    data->setData(c.format, c.data);
    Paste(data);
    const std::vector<std::string> pasted = Shape();
    QTextList* list = BlockOf("one").textList();
    ASSERT_NE(list, nullptr) << c.name << "\n" << Joined(pasted);
    EXPECT_EQ(list->count(), 3) << c.name << "\n" << Joined(pasted);
    for (const char* item : {"two", "three"}) EXPECT_EQ(BlockOf(item).textList(), list) << c.name << " " << item;
    EXPECT_EQ(BlockOf("start").textList(), nullptr) << c.name;
    QTextBlock next = BlockOf("three").next();
    for (const QString& text : c.after) {
      ASSERT_TRUE(next.isValid()) << c.name;
      EXPECT_EQ(next.text(), text) << c.name;
      EXPECT_EQ(next.textList(), nullptr) << c.name << "\n" << Joined(pasted);
      next = next.next();
    }

    // A marker is drawn in the colour of its item's text, as the window
    // shows it.
    const QImage shown = Render();
    const QImage window = Edit().viewport()->grab().toImage();
    for (const char* item : {"one", "two", "three"}) {
      const QTextBlock b = BlockOf(item);
      const QColor text = b.begin().fragment().charFormat().foreground().color();
      EXPECT_EQ(text, QColor(Qt::black)) << c.name << " " << item;
      EXPECT_EQ(b.charFormat().foreground().color(), text) << c.name << " " << item;
      // What is drawn before the item's text: dark marker pixels, no green.
      const QRectF box = Edit().document()->documentLayout()->blockBoundingRect(b);
      const QTextLine line = b.layout()->lineAt(0);
      const int textLeft = int(box.left() + line.naturalTextRect().left());
      int dark = 0, green = 0;
      for (int y = int(box.top() + line.y()); y < int(box.top() + line.y() + line.height()); ++y)
        for (int x = 0; x < textLeft - 1; ++x) {
          const QRgb p = window.pixel(x, y);
          if (qGreen(p) > 90 && qRed(p) < 70 && qBlue(p) < 70) ++green;
          if (qGray(p) < 100) ++dark;
        }
      EXPECT_GT(dark, 0) << c.name << " " << item << ": no marker drawn";
      EXPECT_EQ(green, 0) << c.name << " " << item;
    }

    LeaveAndComeBack();
    EXPECT_EQ(Joined(Shape()), Joined(pasted)) << c.name << ": the list is stored otherwise than shown";
    const QImage reloaded = Render();
    const QString shot = QStringLiteral("pasted_list_%1").arg(int(&c - cases));
    shown.save(ScreenshotPath(shot + "_shown.png"));
    window.save(ScreenshotPath(shot + "_window.png"));
    reloaded.save(ScreenshotPath(shot + "_reloaded.png"));
    EXPECT_EQ(reloaded, shown) << c.name;
    form_.reset();
  }
}

// A table is kept as one paragraph per row, its cells parted by tabs; an
// empty cell at a row's end is a tab at its end, and the paragraph after
// the table stays one of its own.
TEST_F(PastedListsTest, TheParagraphAfterATableStaysItsOwn) {
  const struct {
    const char* html;
    std::vector<QString> rows;
  } cases[] = {
      {"<p>before</p><table border=\"1\"><tr><td>a</td><td></td></tr></table><p>after</p>", {"a\t"}},
      {"<p>before</p><table border=\"1\"><tr><td>a</td><td>b</td></tr></table><p>after</p>", {"a\tb"}},
      {"<table border=\"1\"><tr><td></td><td>b</td></tr><tr><td>c</td><td></td></tr></table><p>after</p>",
       {"\tb", "c\t"}},
  };
  for (const auto& c : cases) {
    OpenWithCaretBetween();
    auto* data = new QMimeData;
    data->setHtml(QString::fromUtf8(c.html));
    Paste(data);
    const std::vector<std::string> pasted = Shape();
    QTextBlock b = BlockOf(c.rows.front());
    ASSERT_TRUE(b.isValid()) << c.html << "\n" << Joined(pasted);
    if (QString(c.html).startsWith("<p>")) {
      EXPECT_EQ(b.previous().text(), "before") << c.html;
    }
    for (const QString& row : c.rows) {
      EXPECT_EQ(b.text(), row) << c.html << "\n" << Joined(pasted);
      EXPECT_EQ(b.blockFormat().intProperty(richtext::kTableStyle), richtext::kTableRow) << c.html;
      b = b.next();
    }
    EXPECT_EQ(b.text(), "after") << c.html << "\n" << Joined(pasted);
    EXPECT_NE(b.blockFormat().intProperty(richtext::kTableStyle), richtext::kTableRow) << c.html;
    EXPECT_EQ(b.next().text(), "end") << c.html;

    LeaveAndComeBack();
    EXPECT_EQ(Joined(Shape()), Joined(pasted)) << c.html;
    const std::string rtf = StoredNote();
    EXPECT_GT(rtf.find("after"), rtf.rfind("\\row")) << rtf;
    form_.reset();
  }
}

}  // namespace
