// Rich text as LibreOffice, AbiWord and pandoc write it, made from our own
// small source documents by tools/make_rtf_writers_corpus.sh: every file
// shows the facts of its source (text, bold words, link addresses, list
// labels, backgrounds, footnotes), keeps them when saved and read again, and
// saving twice gives the same bytes.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_reader.h"
#include "controls/rtf/rtf_writer.h"
#include "rtf_list_labels.h"

using namespace richtext;

namespace {

// Checks how the rich text reader and writer treat files made by other programs, against a table
// of expected facts. A table row and a writer name give a file name; the file is loaded,
// FactsMissing lists the facts that do not hold, then the document is saved, loaded into a second
// one and put through the same list. Character formats are tested through WordsAre and FormatAt,
// list numbers through Labels. A file that cannot be opened or loaded ends the whole test, while a
// missing fact is reported and the run goes on.
QString WritersDir() { return QStringLiteral(ORLUNE_SOURCE_DIR "/tests/app/controls/rtf/writers"); }

// One source document and what must be found in it. A row sets only the fields it needs: empty
// lists, null labels and counts of -1 are not checked. lostBy can excuse bold, italic, labels,
// backgrounds and pictures; texts, notText, links and footnotes are checked whatever it holds.
struct Facts {
  const char* source = nullptr;
  std::vector<const char*> texts = {};  // paragraphs or parts of them, in order
  std::vector<const char*> bold = {}, italic = {};
  std::vector<std::pair<const char*, const char*>> links = {};  // link text, address (none: not a link)
  const char* labels = nullptr;                                 // the list labels, in order
  std::vector<std::pair<const char*, QRgb>> backgrounds = {};
  // -1 skips the count, while 0 would demand that there are none; pictures works the same way.
  int footnotes = -1;
  std::vector<const char*> notText = {};  // what must not show (footnote text)
  // What a writer itself loses from the source ("pandoc:backgrounds").
  std::set<std::string> lostBy = {};
  int pictures = -1;
};

// Built once, on the first call. The rows point at string literals, which live as long as the
// program, so they can be held by reference. A new row needs a file from each of the three
// writers, or the test stops at the first one it cannot open.
const std::vector<Facts>& Corpus() {
  static const std::vector<Facts> facts = {
      {.source = "links",
       .texts = {"Visit the example site for details.", "Read bold words and italic words in a link here.",
                 "Plain address https://plain.example.net stays text."},
       .bold = {"bold words"},
       .italic = {"italic words"},
       .links = {{"the example site", "https://example.org/"},
                 {"bold words and italic words in a link", "https://example.com/docs?page=2&lang=en"},
                 {"https://plain.example.net", nullptr}}},
      {.source = "nested_numbers",
       .texts = {"Steps:", "One", "Two", "Two A", "Two B", "Three", "Done."},
       .labels = "1. 2. a. b. 3."},
      {.source = "nested_bullets",
       .texts = {"Shopping:", "Fruit", "Apples", "Green apples", "Red apples", "Pears", "Bread", "End of list."},
       .labels = "\u2022 \u2022 \u2022 \u2022 \u2022 \u2022"},
      {.source = "three_levels",
       .texts = {"Outline:", "Alpha", "Alpha one", "Deep first", "Deep second", "Alpha two", "Beta", "After."},
       .labels = "1. a. i. ii. b. 2."},
      {.source = "interrupted",
       .texts = {"Counting from five:", "Five", "Six", "A remark between the items.", "Seven", "Eight",
                 "Roman:", "First", "Second"},
       .labels = "5. 6. 7. 8. I. II."},
      {.source = "highlights",
       .texts = {"Plain yellow background plain.", "Also green background and red text."},
       .backgrounds = {{"yellow background", qRgb(255, 255, 0)}, {"green background", qRgb(0, 255, 0)}},
       .lostBy = {"pandoc:backgrounds"}},
      {.source = "east_asian",
       .texts = {"\u666e\u901a\u6587\u5b57 \u7c97\u4f53\u4e2d\u6587 \u548c \u659c\u4f53\u4e2d\u6587 \u7ed3\u675f",
                 "\u65e5\u672c\u8a9e\u306e \u592a\u5b57 \u30c6\u30ad\u30b9\u30c8", "Latin bold too."},
       .bold = {"\u7c97\u4f53\u4e2d\u6587", "\u592a\u5b57", "bold"},
       .italic = {"\u659c\u4f53\u4e2d\u6587"},
       .lostBy = {"abiword:bold", "abiword:italic"}},  // AbiWord drops them from East Asian text
      {.source = "table",
       .texts = {"Prices:", "Name", "Qty", "Price", "Apple", "3", "1.20", "After the table."},
       .bold = {"1.20"}},
      {.source = "picture",
       .texts = {"A picture: ", " in a line.", "Text after the picture."},
       .lostBy = {"abiword:pictures"},  // the picture does not reach AbiWord through the Word document
       .pictures = 1},
      {.source = "formatting",
       .texts = {"Bold, italic, underlined, struck and large words.", "Serif text and mono text.", "A heading",
                 "Subscript and superscript."},
       .bold = {"Bold", "A heading"},
       .italic = {"italic"}},
      {.source = "mixed_note",
       .texts = {"Meeting notes", "See the minutes and act.", "Call Anna", "Write report", "Budget", "Plan",
                 "Next meeting on Friday."},
       .bold = {"act", "Meeting notes"},
       .italic = {"report"},
       .links = {{"the minutes", "https://example.org/minutes"}, {"Anna", "mailto:anna@example.org"}},
       .labels = "\u2022 \u2022 1. 2.",
       .backgrounds = {{"Friday", qRgb(0, 255, 255)}},
       .lostBy = {"pandoc:backgrounds"}},
      {.source = "footnotes",
       .texts = {"A sentence with a footnote.\ufffc And another one.\ufffc", "After the notes."},
       .footnotes = 2,
       .notText = {"first footnote text"}},
  };
  return facts;
}

// A cursor reports the format of the character before it, so the cursor goes one past the position
// asked for. The const_cast is there because QTextCursor takes a mutable document; nothing is
// changed through it.
QTextCharFormat FormatAt(const QTextDocument& doc, int position) {
  QTextCursor c(const_cast<QTextDocument*>(&doc));
  c.setPosition(position + 1);
  return c.charFormat();
}

// Every character of the first place where the words stand satisfies the
// test; the place is looked for from the first paragraph on.
template <typename Test>
bool WordsAre(const QTextDocument& doc, const QString& words, Test test) {
  // The raw text has one QChar for each document position, so an index found here can be passed to
  // FormatAt as it is.
  const QString text = doc.toRawText();
  // A place that fails does not end the search. The next try starts one character further on, so
  // overlapping places count too: "aa" in "aaa" is tried at 0 and at 1.
  for (qsizetype at = text.indexOf(words); at >= 0; at = text.indexOf(words, at + 1)) {
    bool all = true;
    // Spaces are not tested, because a writer may leave the space between two formatted words
    // outside the format. The loop stops at the first character that fails.
    for (qsizetype i = 0; i < words.size() && all; ++i)
      if (!words[i].isSpace()) all = test(FormatAt(doc, int(at + i)));
    if (all) return true;
  }
  // Reached both when the words are not in the text and when no place passes the test.
  return false;
}

// Labels a reader sees: a list paragraph's number, or the number a writer
// put into the text before a tab (pandoc writes lists so).
QString Labels(const QTextDocument& doc) {
  // The tab is what tells a label from a short word: "Done." fits the part with up to four letters
  // and a period, but no tab follows it, so it is no label. Four letters leave room for roman
  // numbers such as "iii." and "viii.".
  static const QRegularExpression textLabel(
      QStringLiteral("^\\s*([0-9]+[.)]|[a-zA-Z]{1,4}[.)]|[\u2022\u2013\u25e6\u25aa-])\t"));
  QStringList labels;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    // A real list paragraph gives its label here and its text is not searched, so it adds one
    // label at most.
    if (b.textList()) {
      labels << rtf_test::LabelOf(b);
      continue;
    }
    const QRegularExpressionMatch m = textLabel.match(b.text());
    if (m.hasMatch()) {
      QString label = m.captured(1);
      // A lone mark such as a dash or a small square counts as a bullet, so the table needs only
      // one bullet sign. "1." has two characters and stays as it is.
      if (label.size() == 1 && !label[0].isLetterOrNumber()) label = QStringLiteral("\u2022");
      labels << label;
    }
  }
  return labels.join(QLatin1Char(' '));
}

// The checks that fail, one line each.
std::vector<std::string> FactsMissing(const QTextDocument& doc, const Facts& f, const std::string& writer) {
  std::vector<std::string> missing;
  // The key is writer, colon, fact: for "pandoc" and "backgrounds" it is "pandoc:backgrounds",
  // which must stand in lostBy in just that form.
  auto lost = [&](const char* what) { return f.lostBy.count(writer + ":" + what) > 0; };
  const QString text = doc.toRawText();
  // Each text is looked for from where the one before it was found, which checks the order. The
  // start is not moved past the match, so neighbouring texts may overlap, and a text that is
  // missing leaves it alone so that the later ones still get a fair search.
  qsizetype from = 0;
  for (const char* t : f.texts) {
    const qsizetype at = text.indexOf(QString::fromUtf8(t), from);
    if (at < 0)
      missing.push_back(std::string("text: ") + t);
    else
      from = at;
  }
  for (const char* t : f.notText)
    if (text.contains(QString::fromUtf8(t))) missing.push_back(std::string("shows: ") + t);
  if (!lost("bold"))
    for (const char* w : f.bold)
      if (!WordsAre(doc, QString::fromUtf8(w),
                    [](const QTextCharFormat& c) { return c.fontWeight() >= QFont::DemiBold; }))
        missing.push_back(std::string("bold: ") + w);
  if (!lost("italic"))
    for (const char* w : f.italic)
      if (!WordsAre(doc, QString::fromUtf8(w), [](const QTextCharFormat& c) { return c.fontItalic(); }))
        missing.push_back(std::string("italic: ") + w);
  // A null address turns the test round: the words must stand somewhere without being a link.
  // Otherwise the whole address has to match, query part included.
  for (const auto& link : f.links) {
    const char* words = link.first;
    const char* address = link.second;
    const QString href = address ? QString::fromUtf8(address) : QString();
    if (!WordsAre(doc, QString::fromUtf8(words), [&](const QTextCharFormat& c) {
          return address ? c.isAnchor() && c.anchorHref() == href : !c.isAnchor();
        }))
      missing.push_back(std::string("link: ") + words + " -> " + (address ? address : "none"));
  }
  // The labels are compared as one string, so a wrong number, a wrong order and an extra label all
  // fail, and the message shows both strings.
  if (f.labels && !lost("labels") && Labels(doc) != QString::fromUtf8(f.labels))
    missing.push_back("labels: " + Labels(doc).toStdString() + " instead of " + f.labels);
  if (!lost("backgrounds"))
    for (const auto& [words, rgb] : f.backgrounds)
      if (!WordsAre(doc, QString::fromUtf8(words), [&, rgb = rgb](const QTextCharFormat& c) {
            // The style is tested first because a brush that was never set still has a colour,
            // black. Both sides of the comparison are opaque values, so the colour must match
            // exactly.
            return c.background().style() != Qt::NoBrush && c.background().color().rgb() == rgb;
          }))
        missing.push_back(std::string("background: ") + words);
  if (f.pictures >= 0 && !lost("pictures")) {
    int pictures = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat c = it.fragment().charFormat();
        // Neighbouring characters of the same format share one fragment, so the length is added:
        // two equal pictures side by side are one fragment but count as 2.
        if (c.isImageFormat() || c.intProperty(kObjectKind) == kObjectPicture) pictures += it.fragment().length();
      }
    if (pictures != f.pictures) missing.push_back("pictures: " + std::to_string(pictures));
  }
  // No writer is excused here. The footnote's place in the text is counted by its object kind, and
  // its words must not show, which notText checks.
  if (f.footnotes >= 0) {
    int footnotes = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().intProperty(kObjectKind) == kObjectFootnote) footnotes += it.fragment().length();
    if (footnotes != f.footnotes) missing.push_back("footnotes: " + std::to_string(footnotes));
  }
  return missing;
}

TEST(RtfWritersCorpus, EveryFileShowsItsSourceAndKeepsItWhenSaved) {
  // These names are both the middle part of the file names and the first part of the lostBy keys,
  // so the spelling must agree in all three places.
  const char* writers[] = {"libreoffice", "abiword", "pandoc"};
  // Counted to be compared with the directory at the end: 12 sources by 3 writers make 36, so an
  // .rtf file there without a row in the table fails the test.
  int files = 0;
  for (const Facts& f : Corpus()) {
    for (const char* writer : writers) {
      const QString name = QString::fromLatin1(f.source) + QLatin1Char('.') + QLatin1String(writer) + ".rtf";
      SCOPED_TRACE(name.toStdString());
      QFile file(WritersDir() + QLatin1Char('/') + name);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      ++files;
      QTextDocument doc;
      ASSERT_TRUE(rtf::LoadDocument(&doc, file.readAll()));
      for (const std::string& m : FactsMissing(doc, f, writer)) ADD_FAILURE() << "read: " << m;
      // The first save is the reference for the byte comparison below. The file's own bytes are
      // not compared, since another program lays out the same content in its own way.
      const QByteArray saved = rtf::WriteDocument(doc);
      QTextDocument again;
      ASSERT_TRUE(rtf::LoadDocument(&again, saved));
      for (const std::string& m : FactsMissing(again, f, writer)) ADD_FAILURE() << "saved and read: " << m;
      EXPECT_EQ(rtf::WriteDocument(again).toStdString(), saved.toStdString());
    }
  }
  // Each writer converted each source; none was left out.
  EXPECT_EQ(files, int(QDir(WritersDir()).entryList({QStringLiteral("*.rtf")}, QDir::Files).size()));
}

}  // namespace
