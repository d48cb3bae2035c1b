// The notes editor with its formatting toolbar over a formatted note and the
// colour menu open, rendered for a person to look at.
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "support/documents_fixture.h"
#include "support/widget_shots.h"

namespace {

// Formats a five-paragraph note through the toolbar's own handlers, then saves one picture of the
// form with the colour menu laid over it. Each handler acts on the selection set just before it,
// so the order of the calls decides which words get which format. The closing checks cover only
// the save and two button states; the look is left to a person.
class EditorScreenshotTest : public DocumentsTest {};

TEST_F(EditorScreenshotTest, FormattedNoteWithTheColourMenuOpen) {
  const std::string path = MakeDocument(
      "shot.ozt", {{"0\\", "Meeting", "Weekly meeting\r\nAgenda\r\nBudget\r\nPlanning\r\nAll items are due Friday."}});
  TMainForm& form = Start();
  form.resize(900, 520);
  form.show();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  TMyRichEdit& edit = *form.MyRichEdit1;
  edit.SetSelection(0, 14, false);
  form.Btn_FontBoldClick(nullptr);
  form.CBox_FontSize->setCurrentText("16");
  form.CBox_FontSizeChange(nullptr);
  form.Btn_AlignmentClick(form.Btn_AlignCenter);
  edit.SetSelection(15, 37, false);
  form.Btn_ArabicClick(nullptr);
  form.PopMenu_FontColorPopup(form.PopMenu_FontColor);
  // A paragraph break counts as one position, so the last paragraph starts at 38 and 52 to 62 is
  // "due Friday" without its full stop.
  edit.SetSelection(52, 62, false);
  form.FontColorItemClick(form.PopMenu_FontColor->actions().at(7));  // Red
  // Back inside the bold, centred heading, so that both buttons show as checked.
  edit.SetSelection(2, 6, false);
  QApplication::processEvents();

  QImage shot = form.grab().toImage();
  form.PopMenu_FontColor->popup(form.Btn_FontColor->mapToGlobal(QPoint(0, form.Btn_FontColor->height())));
  QApplication::processEvents();
  const QPoint at = form.mapFromGlobal(form.PopMenu_FontColor->pos());
  {
    QPainter painter(&shot);
    painter.drawPixmap(at, form.PopMenu_FontColor->grab());
  }
  form.PopMenu_FontColor->hide();
  EXPECT_TRUE(shot.save(ScreenshotPath("editor_toolbar_colour_menu.png")));
  EXPECT_TRUE(form.Btn_FontBold->isChecked());
  EXPECT_TRUE(form.Btn_AlignCenter->isChecked());
}

}  // namespace
