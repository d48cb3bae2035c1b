// The font boxes of the formatting toolbar as a user types and picks in
// them, and the font they name for a note in the default font.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QTest>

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
