// A table copied from a web page and pasted into a note: every row arrives
// as a row of cells, in the editor and in the stored note, wherever in the
// note it is pasted, and the note's own paragraphs around it stay as they
// were.
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

#include "controls/rich_text_properties.h"
#include "support/note_paste_fixture.h"

namespace {

class PastedTablesTest : public NotePasteFixture {
 protected:
  // A window of its own for each note, on a document of its own.
  void OpenNote(const std::string& name, const std::string& note) {
    form_.reset();
    const std::string path = MakeDocument(name + ".ozt", {{"0\\", "First", note}, {"1\\", "Second", "other note"}});
    StartOnFirstItem(path);
  }
};

// What a browser puts on the clipboard for a copied table with a header row.
constexpr const char* kPriceTable =
    "<html><body><!--StartFragment--><table>"
    "<tr><th>Item</th><th>Price</th></tr>"
    "<tr><td>milk</td><td>1.20</td></tr>"
    "<tr><td>bread</td><td>2.50</td></tr>"
    "</table><!--EndFragment--></body></html>";

// The note's paragraphs, a row's text marked "row:".
std::vector<std::string> Paragraphs(const QTextDocument& doc) {
  std::vector<std::string> paragraphs;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const bool row = b.blockFormat().intProperty(richtext::kTableStyle) == richtext::kTableRow;
    paragraphs.push_back((row ? "row:" : "") + b.text().toStdString());
  }
  return paragraphs;
}

// The stored note's rows, each its cells' text parted by "|".
std::vector<std::string> StoredRows(const std::string& rtf) {
  std::vector<std::string> rows;
  static const QRegularExpression row(QStringLiteral("\\\\trowd.*?\\\\row\\b"),
                                      QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression controls(QStringLiteral("\\\\[a-z]+-?[0-9]* ?|[{}\\r\\n]"));
  for (auto it = row.globalMatch(QString::fromStdString(rtf)); it.hasNext();) {
    QString text = it.next().captured(0);
    text.replace(QRegularExpression(QStringLiteral("\\\\cell(?![a-z]) ?")), QStringLiteral("|"));
    text.remove(controls);
    if (text.endsWith(QLatin1Char('|'))) text.chop(1);
    rows.push_back(text.trimmed().toStdString());
  }
  return rows;
}

TEST_F(PastedTablesTest, EveryRowArrivesAsARowAndTheParagraphAfterStaysItsOwn) {
  using Lines = std::vector<std::string>;
  const Lines table = {"row:Item\tPrice", "row:milk\t1.20", "row:bread\t2.50"};
  auto with = [&](Lines before, const Lines& after) {
    before.insert(before.end(), table.begin(), table.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
  };
  const struct {
    const char* name;
    const char* note;
    int at;  // where it is pasted
    Lines expected;
  } cases[] = {
      {"at the start of the note", "First line\\par Second line", 0, with({}, {"First line", "Second line"})},
      {"in the empty paragraph at the end", "First line\\par\\par ", 11, with({"First line"}, {""})},
      {"at the end of the last line", "First line", 10, with({"First line"}, {""})},
      {"at the start of a paragraph", "First line\\par Second line", 11, with({"First line"}, {"Second line"})},
      {"into a paragraph", "First line", 5, with({"First"}, {" line"})},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenNote("note" + std::to_string(++n),
             std::string("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 ") + c.note + "}");
    Edit().SetSelection(c.at, c.at, false);
    auto* data = new QMimeData;
    data->setHtml(QString::fromUtf8(kPriceTable));
    Paste(data);
    ASSERT_TRUE(Edit().Modified());
    EXPECT_EQ(Paragraphs(*Edit().document()), c.expected);

    LeaveAndComeBack();
    EXPECT_EQ(Paragraphs(*Edit().document()), c.expected) << "after it was stored";
    const std::string rtf = StoredNote();
    EXPECT_EQ(StoredRows(rtf), (Lines{"Item|Price", "milk|1.20", "bread|2.50"})) << rtf;
  }
}

}  // namespace
