// What arrives in the notes editor from other programs: HTML pasted from a
// browser, files dropped from a file manager, and the HTML that copying puts
// on the clipboard. What the note shows right after is compared with what
// it shows, and stores, after leaving the item and coming back.
#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include "controls/rich_text_properties.h"
#include "support/drop_events.h"
#include "support/note_paste_fixture.h"
#include "support/widget_shots.h"

namespace {

class NotePasteDropTest : public NotePasteFixture {};

std::vector<int> Numbers(const std::string& rtf, const char* keyword) {
  std::vector<int> values;
  const QRegularExpression re(QStringLiteral("\\\\%1(-?\\d+)").arg(keyword));
  for (auto it = re.globalMatch(QString::fromStdString(rtf)); it.hasNext();)
    values.push_back(it.next().captured(1).toInt());
  return values;
}

// A local page as a browser copies it: headings, nested lists, a table, a
// picture beside the page and one on the web.
constexpr const char* kPage =
    "<html><body>"
    "<h1>Big title</h1><h3>Small title</h3><p>Body text</p>"
    "<ul><li>first</li><li>second<ul><li>inner</li></ul></li></ul>"
    "<ol><li>numbered</li></ol>"
    "<table border=\"1\"><tr><td>a1</td><td>b1 <b>bold</b></td></tr><tr><td>a2</td><td>b2</td></tr></table>"
    "<p>local <img src=\"pic.png\" width=\"12\" height=\"8\"> web <img src=\"http://example.invalid/x.png\"> end</p>"
    "</body></html>";

TEST_F(NotePasteDropTest, PastedHtmlComesBackAsItWasShown) {
  // Pasted into the empty paragraph at the end.
  TMainForm& form = OpenNotes("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 start\\par\\par}");
  WritePicture("pic.png");
  auto* data = new QMimeData;
  data->setHtml(QString::fromUtf8(kPage));
  data->setData("chromium/x-source-url",
                QUrl::fromLocalFile(QString::fromStdString(folder_ + "page.html")).toEncoded());
  QGuiApplication::clipboard()->setMimeData(data);
  Edit().SetSelection(Edit().GetTextLen(), Edit().GetTextLen(), false);
  form.Menu_EditorPasteClick(nullptr);
  ASSERT_TRUE(Edit().Modified());
  const QImage pasted = Render();
  const QString text = Edit().WideGetText();

  LeaveAndComeBack();
  EXPECT_FALSE(Edit().Modified());
  EXPECT_EQ(Edit().WideGetText(), text);
  const QImage reloaded = Render();
  pasted.save(ScreenshotPath("html_paste_shown.png"));
  reloaded.save(ScreenshotPath("html_paste_reloaded.png"));
  EXPECT_EQ(pasted, reloaded) << "the note is drawn otherwise after it was stored";

  // What is drawn: the heading at its size, list items indented by level,
  // a row of cells a paragraph, the local picture in and the web one out.
  const QTextDocument& doc = *Edit().document();
  const qreal body = doc.defaultFont().pointSizeF();
  auto blockOf = [&](const QString& start) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
      if (b.text().startsWith(start)) return b;
    return QTextBlock();
  };
  ASSERT_TRUE(blockOf("Big title").isValid());
  EXPECT_DOUBLE_EQ(blockOf("Big title").begin().fragment().charFormat().fontPointSize(), 2 * body);
  EXPECT_GT(blockOf("Small title").begin().fragment().charFormat().fontPointSize(), body);
  for (const char* item : {"first", "inner", "numbered"}) {
    ASSERT_TRUE(blockOf(item).isValid()) << item;
    EXPECT_NE(blockOf(item).textList(), nullptr) << item;
  }
  EXPECT_GT(blockOf("first").blockFormat().leftMargin(), 0);
  EXPECT_GT(blockOf("inner").blockFormat().leftMargin(), blockOf("first").blockFormat().leftMargin());
  EXPECT_TRUE(blockOf("a1\tb1 bold").isValid()) << text.toStdString();
  EXPECT_TRUE(blockOf("a2\tb2").isValid()) << text.toStdString();
  EXPECT_EQ(text.count(QChar::ObjectReplacementCharacter), 1) << text.toStdString();
  EXPECT_TRUE(text.contains("web http://example.invalid/x.png end")) << text.toStdString();

  // What is stored says the same.
  const std::string rtf = StoredNote();
  const std::vector<int> sizes = Numbers(rtf, "fs");
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), int(4 * body)), sizes.end()) << rtf;
  const std::vector<int> indents = Numbers(rtf, "li");
  EXPECT_NE(std::find(indents.begin(), indents.end(), 600), indents.end()) << rtf;
  EXPECT_NE(std::find(indents.begin(), indents.end(), 1200), indents.end()) << rtf;
  EXPECT_NE(rtf.find("\\pntext"), std::string::npos);
  EXPECT_NE(rtf.find("\\outlinelevel0"), std::string::npos) << "the first heading is a heading";
  size_t rows = 0;
  for (size_t at = 0; (at = rtf.find("\\trowd", at)) != std::string::npos; ++at) ++rows;
  EXPECT_EQ(rows, 2u) << rtf;
  EXPECT_NE(rtf.find("\\pngblip"), std::string::npos);
}

TEST_F(NotePasteDropTest, CopiedListItemsHaveOneStyleEach) {
  OpenNotes("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 one\\par two\\par}");
  Edit().SelectAll();
  Edit().Paragraph().SetNumbering(nsBullet);
  Edit().SelectAll();
  Edit().CopyToClipboard();
  const QString html = QGuiApplication::clipboard()->mimeData()->html();
  const QRegularExpression item(QStringLiteral("<li\\b[^>]*>"));
  int items = 0;
  for (auto it = item.globalMatch(html); it.hasNext(); ++items) {
    const QString tag = it.next().captured(0);
    EXPECT_EQ(tag.count("style="), 1) << tag.toStdString();
    EXPECT_TRUE(tag.contains("margin-left")) << tag.toStdString();
  }
  EXPECT_EQ(items, 2) << html.toStdString();
}

// Files dropped from a file manager land at the drop point, set off by
// blanks: a link to each file, or a picture where the note holds pictures.
TEST_F(NotePasteDropTest, DroppedFilesLandAsLinksOrPictures) {
  const std::string picture = WritePicture("red pic.png");
  const std::string file = folder_ + "my note.rtf";
  {
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1 x}");
  }
  const QString link = "file://" + QString::fromStdString(file).replace(" ", "%20");
  const QString pictureLink = "file://" + QString::fromStdString(picture).replace(" ", "%20");
  const struct {
    const char* name;
    std::vector<std::string> files;
    bool pictures;
    int at;  // drop point in "list.end"
    QString expected;
  } cases[] = {
      {"file after a word", {file}, true, 5, "list. " + link + " end"},
      {"file before a blank", {file}, true, 0, link + " list.end"},
      {"picture", {picture}, true, 5, QString("list. ") + QChar(0xFFFC) + " end"},
      {"picture where pictures are not held", {picture}, false, 5, "list. " + pictureLink + " end"},
      {"two files", {file, picture}, true, 8, "list.end " + link + " " + QChar(0xFFFC)},
  };
  OpenNotes("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 list.end}");
  for (const auto& c : cases) {
    Edit().WideSetText("list.end");
    Edit().SetAllowObjects(c.pictures);
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& f : c.files) urls << QUrl::fromLocalFile(QString::fromStdString(f));
    data.setUrls(urls);
    data.setText(urls.first().toString());  // file managers offer the address as text too
    DeliverDrop(Edit().viewport(), PointAt(c.at), data, Qt::MoveAction);
    EXPECT_EQ(Edit().WideGetText(), c.expected) << c.name;
    const qsizetype linkAt = Edit().WideGetText().indexOf("file://");
    if (linkAt >= 0) {
      QTextCursor k(Edit().document());
      k.setPosition(int(linkAt) + 1);
      EXPECT_TRUE(k.charFormat().boolProperty(richtext::kLink)) << c.name;
    }
    EXPECT_TRUE(QFile::exists(QString::fromStdString(c.files.front()))) << c.name;
    Edit().Undo();
    EXPECT_EQ(Edit().WideGetText(), "list.end") << c.name << ": one step undoes the drop";
  }
  Edit().SetAllowObjects(true);
  // A dropped picture is stored with the note and comes back.
  Edit().WideSetText("list.end");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(picture))});
  DeliverDrop(Edit().viewport(), PointAt(5), data, Qt::CopyAction);
  EXPECT_TRUE(Edit().Modified());
  const QImage dropped = Render();
  LeaveAndComeBack();
  EXPECT_EQ(Edit().WideGetText(), QString("list. ") + QChar(0xFFFC) + " end");
  const QImage reloaded = Render();
  dropped.save(ScreenshotPath("file_drop_shown.png"));
  reloaded.save(ScreenshotPath("file_drop_reloaded.png"));
  EXPECT_EQ(reloaded, dropped);
  EXPECT_NE(StoredNote().find("\\pngblip"), std::string::npos);
}

}  // namespace
