// Another program reads what our writer saved: LibreOffice converts the
// original file and our saved copy of it to plain text, and both show the
// same text and list labels. Skipped where LibreOffice is not installed
// (scripts/setup.sh test installs it), failed there in CI. Each run has
// its own LibreOffice profile, so parallel runs do not share one.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QFileInfo>
#include <QRegularExpression>
#include <map>
#include <gtest/gtest.h>

#include "controls/rtf/rtf_reader.h"
#include "controls/rtf/rtf_writer.h"
#include "support/outside_tool.h"
#include "support/rich_edit_fixture.h"
#include "flat_odt_looks.h"
#include "flat_odt_paragraph_looks.h"
#include "note_looks.h"
#include "support/rtf_corpus.h"
#include "support/libreoffice_convert.h"
#include "support/peer_folders.h"

namespace {

QString WritersDir() { return QStringLiteral(ORLUNE_SOURCE_DIR "/tests/app/controls/rtf/writers"); }

::testing::AssertionResult ConvertToText(const QString& soffice, const QString& profile, const QStringList& files,
                                         const QString& outDir) {
  return ConvertWithLibreOffice(soffice, profile, files, outDir, QStringLiteral("txt:Text (encoded):UTF8"),
                                QStringLiteral(".txt"));
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString ReadText(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(f.readAll());
  text.remove(QChar(0xFEFF));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text.trimmed();
}

TEST(RtfPeer, LibreOfficeReadsOurFilesAsTheOriginals) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) SKIP_WITHOUT_OUTSIDE_TOOL("LibreOffice (soffice)");
  const TPeerFolders folders;
  ASSERT_TRUE(folders.Made());
  const QString& originals = folders.originals;
  const QString& ours = folders.ours;
  const QStringList names = QDir(WritersDir()).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(names.isEmpty());
  QStringList originalFiles, ourFiles;
  for (const QString& name : names) {
    QFile in(WritersDir() + QLatin1Char('/') + name);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QTextDocument doc;
    ASSERT_TRUE(rtf::LoadDocument(&doc, in.readAll()));
    QFile out(ours + QLatin1Char('/') + name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(rtf::WriteDocument(doc));
    originalFiles << WritersDir() + QLatin1Char('/') + name;
    ourFiles << out.fileName();
  }
  const QString& profile = folders.profile;
  ASSERT_TRUE(ConvertToText(soffice, profile, originalFiles, originals));
  ASSERT_TRUE(ConvertToText(soffice, profile, ourFiles, ours));
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QString txt = QFileInfo(name).completeBaseName() + QStringLiteral(".txt");
    EXPECT_EQ(ReadText(ours + QLatin1Char('/') + txt).toStdString(),
              ReadText(originals + QLatin1Char('/') + txt).toStdString());
  }
}

// The styles LibreOffice shows a word in, from its HTML: "b", "i", "bi" or
// "" (the tags open around the word's first place).
std::string StylesOf(const QString& html, const QString& word) {
  const qsizetype at = html.indexOf(word);
  if (at < 0) return "missing";
  const QString before = html.left(at);
  auto open = [&](const char* tag) {
    return before.count(QRegularExpression(QStringLiteral("<%1>").arg(QLatin1String(tag)))) >
           before.count(QRegularExpression(QStringLiteral("</%1>").arg(QLatin1String(tag))));
  };
  return std::string(open("b") ? "b" : "") + (open("i") ? "i" : "");
}

// Right-to-left bold and italic, as the editor stores them, are bold and
// italic in LibreOffice too, which takes \ab and \ai only after \rtlch.
TEST(RtfPeer, LibreOfficeShowsStoredRightToLeftBoldAndItalic) {
  QFile in(QStringLiteral(ORLUNE_SOURCE_DIR "/tests/app/controls/rtf/corpus/right_to_left_bold_italic.rtf"));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EditorFixture edit;
  LoadNote(*edit, in.readAll());
  const QByteArray stored = StoreNote(*edit);
  // Each right-to-left run names its direction before its bold and italic.
  const qsizetype direction = stored.indexOf("\\rtlch\\b\\ab");
  EXPECT_NE(direction, -1) << stored.toStdString();
  EXPECT_LT(direction, stored.indexOf("\\'f9\\'ec\\'e5\\'ed"));
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) SKIP_WITHOUT_OUTSIDE_TOOL("LibreOffice (soffice)");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile out(dir.filePath(QStringLiteral("stored.rtf")));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(stored);
  out.close();
  ASSERT_TRUE(ConvertWithLibreOffice(soffice, dir.filePath(QStringLiteral("profile")), {out.fileName()}, dir.path(),
                                     QStringLiteral("html"), QStringLiteral(".html")));
  QFile html(dir.filePath(QStringLiteral("stored.html")));
  ASSERT_TRUE(html.open(QIODevice::ReadOnly));
  const QString page = QString::fromUtf8(html.readAll());
  SCOPED_TRACE(page.toStdString());
  EXPECT_EQ(StylesOf(page, U("\u05e9\u05dc\u05d5\u05dd")), "b");
  EXPECT_EQ(StylesOf(page, U("\u05d0\u05d7\u05ea")), "i");
  EXPECT_EQ(StylesOf(page, U("\u05e9\u05ea\u05d9\u05dd")), "");
  EXPECT_EQ(StylesOf(page, QStringLiteral("Latin")), "b");
  EXPECT_EQ(StylesOf(page, U("\u05e2\u05d1\u05e8\u05d9\u05ea")), "b");
  EXPECT_EQ(StylesOf(page, QStringLiteral("end")), "");
}

// Every note of the corpus, loaded into the editor and stored, is what
// LibreOffice reads from the file it came from: the same paragraphs, list
// kinds and text, and each letter in the same bold, italic and size (a
// right-to-left word letter by letter, as LibreOffice keeps its own bold,
// italic and size for it).
TEST(RtfPeer, LibreOfficeReadsOurStoredCorpusNotesAsTheOriginals) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) SKIP_WITHOUT_OUTSIDE_TOOL("LibreOffice (soffice)");
  const TPeerFolders folders;
  ASSERT_TRUE(folders.Made());
  const QString& originals = folders.originals;
  const QString& ours = folders.ours;
  // Damaged fixtures (broken_*, fuzz_*) are for our reader alone: what
  // another reader makes of them is its own guess.
  QStringList names = QDir(RtfCorpusDir()).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
  // A date or time field shows the moment of each conversion, so two
  // conversions need not agree on it.
  // Text boxes come back as one-cell rows, by design, where LibreOffice
  // shows the originals' frames; and LibreOffice leaves a style sheet's
  // character formats off a paragraph that starts with \plain, which the
  // note takes from the style and stores as its own. Those fixtures are
  // held to what LibreOffice must show instead
  // (LibreOfficeShowsTextBoxesAndStyledTextOfOurStoredNotes).
  const QStringList shownOtherwise = {QStringLiteral("styles_in_style_sheet.rtf"),
                                      QStringLiteral("text_boxes_in_shapes.rtf"),
                                      QStringLiteral("text_box_drawing_object.rtf")};
  // A note stored by an older writer is no original to compare with:
  // LibreOffice reads it otherwise than the note shows
  // (LibreOfficeShowsOurStoredNotesAsTheEditorDoes).
  const QString storedByOlderWriter = QStringLiteral("right_to_left_list_items_as_stored.rtf");
  names.removeIf([&shownOtherwise, &storedByOlderWriter](const QString& n) {
    return shownOtherwise.contains(n) || n == storedByOlderWriter || n.startsWith(QLatin1String("broken_")) ||
           n.startsWith(QLatin1String("fuzz_")) ||
           QString::fromLatin1(ReadAll(RtfCorpusDir() + QLatin1Char('/') + n))
               .contains(QRegularExpression(QStringLiteral("fldinst[^}]*\\b(TIME|DATE)\\b")));
  });
  ASSERT_FALSE(names.isEmpty());
  QStringList originalFiles, ourFiles;
  for (const QString& name : names) {
    EditorFixture edit;
    LoadNote(*edit, ReadAll(RtfCorpusDir() + QLatin1Char('/') + name));
    QFile out(ours + QLatin1Char('/') + name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(StoreNote(*edit));
    originalFiles << RtfCorpusDir() + QLatin1Char('/') + name;
    ourFiles << out.fileName();
  }
  const QString& profile = folders.profile;
  // A file LibreOffice does not open at all has nothing to compare.
  const ::testing::AssertionResult originalsRun = ConvertWithLibreOffice(
      soffice, profile, originalFiles, originals, QStringLiteral("fodt"), QStringLiteral(".fodt"));
  const ::testing::AssertionResult oursRun =
      ConvertWithLibreOffice(soffice, profile, ourFiles, ours, QStringLiteral("fodt"), QStringLiteral(".fodt"));
  int compared = 0;
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QString fodt = QLatin1Char('/') + QFileInfo(name).completeBaseName() + QStringLiteral(".fodt");
    if (!QFile::exists(originals + fodt)) continue;
    ++compared;
    ASSERT_TRUE(QFile::exists(ours + fodt)) << oursRun.message();
    EXPECT_EQ(flat_odt::Describe(flat_odt::Reader().Read(ReadAll(ours + fodt))).toStdString(),
              flat_odt::Describe(flat_odt::Reader().Read(ReadAll(originals + fodt))).toStdString());
  }
  EXPECT_GE(compared, names.size() / 2) << originalsRun.message();
}

// Converts the corpus note name as it is into folders.originals, and as the
// editor stores it into folders.ours, both as flat ODF.
::testing::AssertionResult ConvertOriginalAndOurStore(const QString& soffice, const TPeerFolders& folders,
                                                      const char* name) {
  EditorFixture edit;
  LoadNote(*edit, RtfCorpusFixture(name));
  QFile out(folders.ours + QLatin1Char('/') + QLatin1String(name));
  if (!out.open(QIODevice::WriteOnly) || out.write(StoreNote(*edit)) < 0 || !out.flush())
    return ::testing::AssertionFailure() << "cannot write " << out.fileName().toStdString();
  out.close();
  const ::testing::AssertionResult original =
      ConvertWithLibreOffice(soffice, folders.profile, {RtfCorpusDir() + QLatin1Char('/') + QLatin1String(name)},
                             folders.originals, QStringLiteral("fodt"), QStringLiteral(".fodt"));
  if (!original) return original;
  return ConvertWithLibreOffice(soffice, folders.profile, {out.fileName()}, folders.ours, QStringLiteral("fodt"),
                                QStringLiteral(".fodt"));
}

// A paragraph that names its style after its own settings (as AbiWord
// writes) keeps them in our stored note: LibreOffice lays out the stored
// note's paragraphs as the original's.
TEST(RtfPeer, LibreOfficeLaysOutStoredParagraphsThatNameTheirStyleLast) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) SKIP_WITHOUT_OUTSIDE_TOOL("LibreOffice (soffice)");
  const TPeerFolders folders;
  ASSERT_TRUE(folders.Made());
  ASSERT_TRUE(ConvertOriginalAndOurStore(soffice, folders, "style_after_paragraph_settings.rtf"));
  const QString fodt = QStringLiteral("/style_after_paragraph_settings.fodt");
  const QString original = flat_odt::ParagraphLooks(ReadAll(folders.originals + fodt));
  EXPECT_EQ(original.toStdString(), "left 24 24 200%\nleft 24 24 200%\n");
  EXPECT_EQ(flat_odt::ParagraphLooks(ReadAll(folders.ours + fodt)).toStdString(), original.toStdString());
}

// An empty list item of a last section (as LibreOffice writes one) is
// there when LibreOffice reads our stored note, as in the original.
TEST(RtfPeer, LibreOfficeReadsTheEmptyItemsOfOurStoredNote) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) SKIP_WITHOUT_OUTSIDE_TOOL("LibreOffice (soffice)");
  const TPeerFolders folders;
  ASSERT_TRUE(folders.Made());
  ASSERT_TRUE(ConvertOriginalAndOurStore(soffice, folders, "empty_list_item_after_section_break.rtf"));
  auto items = [](const QByteArray& fodt) {
    std::string out;
    for (const flat_odt::Paragraph& p : flat_odt::Reader().Read(fodt))
      out += "[" + p.list.toStdString() + "]" + p.text.toStdString() + " ";
    return out;
  };
  const QString fodt = QStringLiteral("/empty_list_item_after_section_break.fodt");
  const std::string original = items(ReadAll(folders.originals + fodt));
  EXPECT_EQ(original, "[]Skills [bullet] [bullet]Item [bullet] [bullet] ");
  EXPECT_EQ(items(ReadAll(folders.ours + fodt)), original);
}

// Notes whose stored form LibreOffice read otherwise than the editor shows
// them: right-to-left list items that follow each other, and placeholders
// in a style's size and bold. LibreOffice shows each letter of our stored
// note in the editor's bold, italic and size, and each list paragraph in
// its kind. (A bullet nested in a numbered list is held to its original
// among the corpus notes.)
TEST(RtfPeer, LibreOfficeShowsOurStoredNotesAsTheEditorDoes) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) SKIP_WITHOUT_OUTSIDE_TOOL("LibreOffice (soffice)");
  const TPeerFolders folders;
  ASSERT_TRUE(folders.Made());
  const char* const fixtures[] = {"right_to_left_list_items_as_stored.rtf", "placeholders_in_styled_letter.rtf"};
  std::map<QString, QString> shown;
  QStringList ourFiles;
  for (const char* name : fixtures) {
    EditorFixture edit;
    LoadNote(*edit, RtfCorpusFixture(name));
    shown[QLatin1String(name)] = flat_odt::Describe(note_looks::Read(*edit->document()));
    QFile out(folders.ours + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(StoreNote(*edit));
    ourFiles << out.fileName();
  }
  ASSERT_TRUE(ConvertWithLibreOffice(soffice, folders.profile, ourFiles, folders.ours, QStringLiteral("fodt"),
                                     QStringLiteral(".fodt")));
  for (const auto& [name, note] : shown) {
    SCOPED_TRACE(name.toStdString());
    const QString fodt = folders.ours + QLatin1Char('/') + QFileInfo(name).completeBaseName() + QStringLiteral(".fodt");
    EXPECT_EQ(flat_odt::Describe(flat_odt::Reader().Read(ReadAll(fodt))).toStdString(), note.toStdString());
  }
}

}  // namespace
