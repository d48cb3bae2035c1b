// Another program reads what our editor stored from a note of text boxes
// or of styled text: LibreOffice converts the stored notes to HTML, and
// shows the boxes' text, each word bold, italic and at the size the
// original gave it. Skipped where LibreOffice is not installed, failed
// there in CI.
#include <QDir>
#include <algorithm>
#include <map>
#include <vector>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "support/outside_tool.h"
#include "support/rich_edit_fixture.h"
#include "support/rtf_corpus.h"
#include "support/libreoffice_convert.h"
#include "support/peer_folders.h"

namespace {

::testing::AssertionResult ConvertToHtml(const QString& soffice, const QString& profile, const QStringList& files,
                                         const QString& outDir) {
  return ConvertWithLibreOffice(soffice, profile, files, outDir, QStringLiteral("html"), QStringLiteral(".html"));
}

// Each word of the page LibreOffice wrote, with "b", "i" and its size in
// points when it has them.
std::map<std::string, std::string> Looks(const QString& htmlPath, QString* text) {
  QFile f(htmlPath);
  std::map<std::string, std::string> looks;
  if (!f.open(QIODevice::ReadOnly)) return looks;
  QTextDocument doc;
  doc.setHtml(QString::fromUtf8(f.readAll()));
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      const QTextCharFormat c = frag.charFormat();
      const std::string look = QString::number(c.fontPointSize()).toStdString() +
                               (c.fontWeight() >= QFont::Bold ? " b" : "") + (c.fontItalic() ? " i" : "");
      for (const QString& word : frag.text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        looks.emplace(word.toStdString(), look);
    }
  }
  if (text) *text = doc.toPlainText();
  return looks;
}

// The text's characters in order of their codes: LibreOffice puts a frame
// into the text of the paragraph it is anchored to, where we keep a box as
// a paragraph of its own before it.
std::string Characters(QString text) {
  text.remove(QRegularExpression(QStringLiteral("[\\s\\x{2028}\\x{2029}]")));
  std::sort(text.begin(), text.end());
  return text.toStdString();
}

// Text boxes, with what LibreOffice shows a word of each box in, and
// formatting given only by styles.
TEST(RtfPeer, LibreOfficeShowsTextBoxesAndStyledTextOfOurStoredNotes) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) SKIP_WITHOUT_OUTSIDE_TOOL("LibreOffice (soffice)");
  const struct {
    const char* fixture;
    std::vector<std::pair<std::string, std::string>> looks;  // word, "size b i"
    bool sameText;                                           // LibreOffice reads all of the original's text too
  } cases[] = {
      {"text_boxes_in_shapes.rtf", {{"Ada", "10 b"}, {"Analyst", "10 i"}, {"Engine", "9"}, {"recycled", "12"}}, true},
      {"text_box_drawing_object.rtf", {{"Return", "10 b"}, {"Quay", "10"}, {"drawing", "11"}, {"Body", "12"}}, true},
      // LibreOffice's page of the original gives its styles' formatting as
      // classes that a reader of the page need not know: only our stored
      // note is looked at.
      {"styles_in_style_sheet.rtf",
       {{"heading", "14 b"},
        {"Eleven", "11"},
        {"Ten", "10"},
        {"stressed", "10 i"},
        {"bold", "10 b"},
        {"Subject:", "11 b"},
        {"Own", "14"}},
       false},
  };
  const TPeerFolders folders;
  ASSERT_TRUE(folders.Made());
  const QString& originals = folders.originals;
  const QString& ours = folders.ours;
  QStringList originalFiles, ourFiles;
  for (const auto& c : cases) {
    EditorFixture edit;
    LoadNote(*edit, RtfCorpusFixture(c.fixture));
    QFile out(ours + QLatin1Char('/') + QLatin1String(c.fixture));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(StoreNote(*edit));
    originalFiles << RtfCorpusDir() + QLatin1Char('/') + QLatin1String(c.fixture);
    ourFiles << out.fileName();
  }
  const QString& profile = folders.profile;
  ASSERT_TRUE(ConvertToHtml(soffice, profile, originalFiles, originals));
  ASSERT_TRUE(ConvertToHtml(soffice, profile, ourFiles, ours));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const QString html = QFileInfo(QLatin1String(c.fixture)).completeBaseName() + QStringLiteral(".html");
    QString ourText, originalText;
    const auto looks = Looks(ours + QLatin1Char('/') + html, &ourText);
    Looks(originals + QLatin1Char('/') + html, &originalText);
    for (const auto& [word, look] : c.looks) {
      SCOPED_TRACE(word);
      const auto it = looks.find(word);
      EXPECT_EQ(it == looks.end() ? std::string("missing") : it->second, look) << ourText.toStdString();
    }
    if (c.sameText) {
      EXPECT_EQ(Characters(ourText), Characters(originalText));
    }
  }
}

}  // namespace
