// The font dialog applied to a selection of mixed fonts, and pictures of the
// font and paragraph dialogs for a person to look at.
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QListWidget>

#include "content/font_dialog.h"
#include "content/paragraph_dialog.h"
#include "support/documents_fixture.h"
#include "support/widget_shots.h"

namespace {

// Drives the font and paragraph dialogs through the editor's menu handlers, with a short note open
// in the window. Each dialog is answered through prompts_: the result and a function that works on
// the dialog's controls are queued first, and the menu handler is called after that. One test
// reads the formatting back from the editor, the other saves pictures of the two dialogs.
class EditorDialogsTest : public DocumentsTest {
 protected:
  TMainForm& OpenNote() {
    const std::string path = MakeDocument("dialogs.ozt", {{"0\\", "First", "alpha beta"}});
    TMainForm& form = Start();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    EXPECT_TRUE(form.SelectNode(form.GetFirstNode()));
    return form;
  }
};

TEST_F(EditorDialogsTest, TheFontDialogChangingOnlyTheColourKeepsMixedFonts) {
  TMainForm& form = OpenNote();
  TMyRichEdit& edit = *form.MyRichEdit1;
  // Gives "alpha" one font and size and "beta" another font in bold, so the selection made
  // afterwards has no single name, size or style for the dialog to show.
  edit.SetSelection(0, 5, false);
  edit.SelAttributes().SetName("Courier New");
  edit.SelAttributes().SetSize(14);
  edit.SetSelection(6, 10, false);
  edit.SelAttributes().SetName("Times New Roman");
  edit.SelAttributes().SetStyle(fsBold);
  edit.SetSelection(0, 10, false);
  prompts_.AnswerDialog(QDialog::Accepted, [](QDialog& d) {
    auto& dialog = static_cast<TFontDialog&>(d);
    // The colour is the one control touched. Fields left alone must not be written back over the
    // mixed selection.
    dialog.ComboBox_Color->setCurrentIndex(dialog.ComboBox_Color->findText("Red"));
  });
  form.Menu_EditorFontClick(nullptr);
  edit.SetSelection(0, 5, false);
  EXPECT_EQ(edit.SelAttributes().Name(), "Courier New");
  EXPECT_EQ(edit.SelAttributes().Size(), 14);
  EXPECT_FALSE(edit.SelAttributes().Style() & fsBold);
  EXPECT_EQ(edit.SelAttributes().Color(), TColor(0x0000FF));
  edit.SetSelection(6, 10, false);
  EXPECT_EQ(edit.SelAttributes().Name(), "Times New Roman");
  EXPECT_TRUE(edit.SelAttributes().Style() & fsBold);
  EXPECT_EQ(edit.SelAttributes().Color(), TColor(0x0000FF));
  // Cancel changes nothing.
  prompts_.AnswerDialog(QDialog::Rejected,
                        [](QDialog& d) { static_cast<TFontDialog&>(d).CheckBox_Italic->setChecked(true); });
  form.Menu_EditorFontClick(nullptr);
  // The italic box was ticked before the dialog was cancelled, so a handler that applied the
  // controls regardless of the result would show here.
  EXPECT_FALSE(edit.SelAttributes().Style() & fsItalic);
}

TEST_F(EditorDialogsTest, PicturesOfTheFontAndParagraphDialogs) {
  TMainForm& form = OpenNote();
  form.MyRichEdit1->SetSelection(0, 5, false);
  // Answered with a rejection, so taking the picture leaves the note's formatting alone.
  prompts_.AnswerDialog(QDialog::Rejected, [](QDialog& d) {
    d.show();
    // Lets the dialog lay itself out and paint before it is grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(d.grab().save(ScreenshotPath("font_dialog.png")));
  });
  form.Menu_EditorFontClick(nullptr);
  // A multiple that is none of the named spacings, set before the dialog opens so that the picture
  // is taken on a paragraph with that value.
  form.MyRichEdit1->Paragraph().SetLineSpacing(lsMultiple, 1.2);
  prompts_.AnswerDialog(QDialog::Rejected, [](QDialog& d) {
    auto& dialog = static_cast<TDlgBox_Paragraph&>(d);
    dialog.ListView1->setCurrentRow(2);
    d.show();
    QApplication::processEvents();
    EXPECT_TRUE(d.grab().save(ScreenshotPath("paragraph_dialog.png")));
  });
  form.Menu_EditorParagraphClick(nullptr);
}

}  // namespace
