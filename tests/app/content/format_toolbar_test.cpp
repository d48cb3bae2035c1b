// The font boxes of the formatting toolbar as a user types and picks in
// them, and the font they name for a note in the default font.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QGlyphRun>
#include <QRawFont>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "support/documents_fixture.h"
#include "support/widget_shots.h"

namespace {

class FormatToolbarTest : public DocumentsTest {
 protected:
  TMainForm& OpenNote() {
    const std::string path = MakeDocument("fonts.ozt", {{"0\\", "First", "see here"}});
    TMainForm& form = Start();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    EXPECT_TRUE(form.SelectNode(form.GetFirstNode()));
    form.show();
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    form.UpdateUIState();  // the idle pass that sets the toolbar before a user acts
    return form;
  }
  // The family of the selection's first character.
  static QString SelectedFamily(TMainForm& form) {
    return QString::fromStdString(form.MyRichEdit1->SelAttributes().Name());
  }
};

// A name typed with blanks in it, applied with Enter; then a name picked from
// the list: each is applied and the next keys go to the note.
TEST_F(FormatToolbarTest, TypingAndPickingAFontApplyItAndReturnToTheNote) {
  TMainForm& form = OpenNote();
  ASSERT_TRUE(QFontDatabase::families().contains("DejaVu Sans Mono"));
  ASSERT_TRUE(QFontDatabase::families().contains("DejaVu Serif"));
  const int count = form.CBox_FontName->count();
  form.MyRichEdit1->SetSelection(0, 3, false);
  form.CBox_FontName->setFocus();
  form.CBox_FontName->lineEdit()->selectAll();
  QTest::keyClicks(QApplication::focusWidget(), "DejaVu Sans Mono");
  EXPECT_EQ(form.CBox_FontName->currentText().toStdString(), "DejaVu Sans Mono");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), form.MyRichEdit1);
  EXPECT_EQ(SelectedFamily(form).toStdString(), "DejaVu Sans Mono");
  EXPECT_EQ(form.MyRichEdit1->WideGetText().toStdString(), "see here");

  form.MyRichEdit1->SetSelection(4, 8, false);
  form.CBox_FontName->showPopup();
  QAbstractItemView* list = form.CBox_FontName->view();
  ASSERT_TRUE(list->isVisible());
  const QModelIndex serif = list->model()->index(form.CBox_FontName->findText("DejaVu Serif"), 0);
  list->scrollTo(serif);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(serif).center());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  EXPECT_EQ(SelectedFamily(form).toStdString(), "DejaVu Serif");
  EXPECT_EQ(QApplication::focusWidget(), form.MyRichEdit1);
  QTest::keyClicks(QApplication::focusWidget(), "x");
  EXPECT_EQ(form.MyRichEdit1->WideGetText().toStdString(), "see x");
  EXPECT_EQ(form.CBox_FontName->currentText().toStdString(), "DejaVu Serif");
  // Neither the typed nor the picked name is added to the list.
  EXPECT_EQ(form.CBox_FontName->count(), count);
}

}  // namespace

namespace {

// With the configured default font not installed, the editor and the font
// box use the family the system draws for it; the setting is kept. A note
// that names a family not installed shows the family drawn for that, and an
// empty note the default font: the box is never blank.
TEST_F(FormatToolbarTest, TheFontBoxNamesTheFamilyDrawnForTheDefaultFont) {
  ASSERT_EQ(std::string(ConfigOptions.editor.DefFontName.c_str()), "Verdana");
  ASSERT_FALSE(QFontDatabase::families().contains("Verdana"));
  const QString drawn = QFontInfo(QFont("Verdana")).family();
  ASSERT_FALSE(drawn.isEmpty());
  const std::string path = MakeDocument(
      "fonts.ozt",
      {{"0\\", "Plain", "see here"},
       {"1\\", "Stored", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Verdana;}}\\f0\\fs20 see here\\par}"},
       {"2\\", "Empty", ""},
       {"3\\", "Emptied", "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\r\n\\viewkind4\\uc1\\pard\\par\r\n}"}});
  TMainForm& form = Start();
  // Before any note is shown, and right after one is selected without the
  // caret moving in it, the box already names the font the note shows.
  EXPECT_EQ(form.CBox_FontName->currentText().toStdString(), drawn.toStdString());
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  for (int item = 0; item < 4; ++item) {
    SCOPED_TRACE(item);
    ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(item)));
    EXPECT_EQ(form.CBox_FontName->currentText().toStdString(), drawn.toStdString());
    const int at = item >= 2 ? 0 : 2;
    form.MyRichEdit1->SetSelection(at, at, false);
    form.UpdateFormatToolbar();
    EXPECT_EQ(form.CBox_FontName->currentText().toStdString(), drawn.toStdString());
    EXPECT_GE(form.CBox_FontName->currentIndex(), 0);
    EXPECT_EQ(form.CBox_FontName->currentIndex(), form.CBox_FontName->findText(drawn));
  }
  EXPECT_EQ(std::string(ConfigOptions.editor.DefFontName.c_str()), "Verdana");
  form.show();
  EXPECT_TRUE(form.grab().save(ScreenshotPath("font_box_default_font.png")));
}

}  // namespace

namespace {

// The family the text at position is drawn in, as the layout's glyphs say.
QString DrawnFamilyAt(const QTextDocument& doc, int position) {
  const QTextBlock b = doc.findBlock(position);
  for (const QGlyphRun& run : b.layout()->glyphRuns(position - b.position(), 1)) return run.rawFont().familyName();
  return {};
}

// A note font that is not installed is drawn in a family of its kind (a
// serif for a roman font, a monospace for a modern one), and the font box
// names the family drawn, whatever the machine has installed.
TEST_F(FormatToolbarTest, TheFontBoxNamesTheFamilyDrawnForAFontNotInstalled) {
  const std::string path = MakeDocument(
      "fonts.ozt", {{"0\\", "Kinds",
                     "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Orlune Absent Serif;}{\\f1\\fmodern Orlune Absent Mono;}"
                     "{\\f2\\fswiss Orlune Absent Sans;}}\\f0 serif\\par\\f1 mono\\par\\f2 sans\\par}"}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  form.show();
  QApplication::processEvents();
  const QTextDocument& doc = *form.MyRichEdit1->document();
  QStringList drawnFamilies;
  for (const char* word : {"serif", "mono", "sans"}) {
    SCOPED_TRACE(word);
    const int at = int(form.MyRichEdit1->WideGetText().indexOf(QString::fromUtf8(word)));
    ASSERT_GE(at, 0);
    ASSERT_FALSE(QFontDatabase::families().contains(SelectedFamily(form)));
    const QString drawn = DrawnFamilyAt(doc, at + 1);
    ASSERT_FALSE(drawn.isEmpty());
    drawnFamilies << drawn;
    // The caret in the word, and the word selected.
    form.MyRichEdit1->SetSelection(at + 2, at + 2, false);
    form.UpdateFormatToolbar();
    EXPECT_EQ(form.CBox_FontName->currentText().toStdString(), drawn.toStdString());
    EXPECT_EQ(form.CBox_FontName->currentIndex(), form.CBox_FontName->findText(drawn));
    form.MyRichEdit1->SetSelection(at, at + 3, false);
    form.UpdateFormatToolbar();
    EXPECT_EQ(form.CBox_FontName->currentText().toStdString(), drawn.toStdString());
  }
  // What the machine draws for each kind, for the record of a failure.
  RecordProperty("drawn", drawnFamilies.join(", ").toStdString());
}

}  // namespace
