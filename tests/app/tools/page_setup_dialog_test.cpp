// The print dialog: every control writes its setting the moment it changes,
// cleared numbers store their defaults, which changes compose the document
// again, the macro list in the text viewer, the tab shown last, the print
// question, the commands of the window, and a screenshot of every tab.
#include "tools/page_setup_dialog.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <climits>

#include "content/text_viewer.h"
#include "controls/my_rich_edit.h"
#include "support/print_fixture.h"
#include "support/widget_shots.h"
#include "tools/print_compose.h"

namespace {

// Drives the print dialog through its own controls and checks what they leave in
// ConfigOptions.print, in the staging editor and in the page count. Each test starts with a
// document already open, and Dialog() hands out the dialog, building it anew after a reset.
// Whatever opens a modal window needs its answer queued on prompts_ beforehand, because the click
// or command returns only after that window has closed.
class PageSetupDialogTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    OpenWith(MakeBranch("setup.ozt", 7, 3));
  }
  // Types into a number box as a user does: the old text selected first.
  static void Type(QSpinBox* box, const QString& text) {
    // A QSpinBox edits its text in a child QLineEdit. Sending the keys there takes the path of
    // real typing, which setValue would bypass.
    auto* line = box->findChild<QLineEdit*>();
    line->selectAll();
    // keyClicks sends nothing for an empty string, so clearing takes a Backspace on the selected
    // text.
    if (text.isEmpty())
      QTest::keyClick(line, Qt::Key_Backspace);
    else
      QTest::keyClicks(line, text);
  }
  static void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  // Zero means that the composed text has been dropped; PrinterPageCount fills the editor again.
  int StagingLength() { return Dialog().StagingEdit()->GetTextLen(); }
};

TEST_F(PageSetupDialogTest, EveryControlWritesItsKeyAtOnce) {
  TDlgBox_PageSetup& d = Dialog();
  auto& p = ConfigOptions.print;
  // Two different choices are clicked in turn, so at least one click has to change the setting,
  // whatever it held at the start. The portion and all-pages buttons below work the same way.
  d.RangeItems[3]->click();
  EXPECT_EQ(p.PrintSel, 3);
  d.RangeItems[0]->click();
  EXPECT_EQ(p.PrintSel, 0);
  d.RadioButton_Portion->click();
  EXPECT_FALSE(p.AllPages);
  d.RadioButton_AllPages->click();
  EXPECT_TRUE(p.AllPages);
  struct NumberCase {
    QSpinBox* box;
    int* setting;
  } numbers[] = {{d.Edit_From, &p.PageFrom},
                 {d.Edit_To, &p.PageTo},
                 {d.Edit_LeftMargin, &p.PageMargin.left},
                 {d.Edit_TopMargin, &p.PageMargin.top},
                 {d.Edit_RightMargin, &p.PageMargin.right},
                 {d.Edit_BottomMargin, &p.PageMargin.bottom},
                 {d.Edit_IndentStep, &p.IndentStep},
                 {d.Header.Edit_Margin, &p.header.distance},
                 {d.Footer.Edit_Margin, &p.footer.distance}};
  for (const NumberCase& c : numbers) {
    // No Enter and no change of focus follows the digits, so the setting can hold 37 only if
    // typing alone stores it.
    Type(c.box, "37");
    EXPECT_EQ(*c.setting, 37) << c.box->objectName().toStdString();
  }
  struct TextCase {
    QLineEdit* edit;
    TMyString* setting;
  } texts[] = {{d.Edit_OutlineFont, &p.NodeFont},        {d.Header.Edit_Left, &p.header.left},
               {d.Header.Edit_Center, &p.header.center}, {d.Header.Edit_Right, &p.header.right},
               {d.Header.Edit_Font, &p.header.font},     {d.Footer.Edit_Left, &p.footer.left},
               {d.Footer.Edit_Center, &p.footer.center}, {d.Footer.Edit_Right, &p.footer.right},
               {d.Footer.Edit_Font, &p.footer.font}};
  for (const TextCase& c : texts) {
    // The same text goes into font and band fields alike: comma, blank and ampersand must arrive
    // as typed, with nothing parsed or replaced on the way.
    Type(c.edit, "Arial,9 &page");
    EXPECT_STREQ(c.setting->c_str(), "Arial,9 &page") << c.edit->objectName().toStdString();
  }
}

TEST_F(PageSetupDialogTest, ClearedNumbersStoreTheirDefaults) {
  TDlgBox_PageSetup& d = Dialog();
  auto& p = ConfigOptions.print;
  struct Case {
    QSpinBox* box;
    int* setting;
    int cleared;
  } cases[] = {{d.Edit_From, &p.PageFrom, 1},
               {d.Edit_To, &p.PageTo, 1},
               {d.Edit_LeftMargin, &p.PageMargin.left, 0},
               {d.Edit_BottomMargin, &p.PageMargin.bottom, 0},
               {d.Edit_IndentStep, &p.IndentStep, 0},
               {d.Header.Edit_Margin, &p.header.distance, 1},
               {d.Footer.Edit_Margin, &p.footer.distance, 1}};
  for (const Case& c : cases) {
    // Storing 44 first rules out a default left over from before. Clearing must then bring page
    // numbers and band distances to 1, margins and the indent to 0.
    Type(c.box, "44");
    Type(c.box, "");
    EXPECT_EQ(*c.setting, c.cleared) << c.box->objectName().toStdString();
  }
}

TEST_F(PageSetupDialogTest, StoredNumbersOutsideTheRangeShowClamped) {
  // Both values are set before the first Dialog() call, because the dialog takes them over when it
  // is built. It also writes the clamped values back: 0 becomes 1 and 5000 becomes 1000, in the
  // box and in the setting.
  ConfigOptions.print.PageFrom = 0;
  ConfigOptions.print.PageMargin.top = 5000;
  TDlgBox_PageSetup& d = Dialog();
  EXPECT_EQ(d.Edit_From->value(), 1);
  EXPECT_EQ(ConfigOptions.print.PageFrom, 1);
  EXPECT_EQ(d.Edit_TopMargin->value(), 1000);
  EXPECT_EQ(ConfigOptions.print.PageMargin.top, 1000);
}

TEST_F(PageSetupDialogTest, RangeIndentAndFontComposeAgainMarginsDoNot) {
  TDlgBox_PageSetup& d = Dialog();
  ConfigOptions.print.PrintSel = kPrintBranch;
  // Counting the pages composes the document into the staging editor, which is why its length is
  // checked only afterwards.
  const int pages = PrinterPageCount();
  ASSERT_GT(StagingLength(), 0);
  // A margin change lays the same document out again.
  QTextCursor(d.StagingEdit()->document()).insertText("composed once ");
  // The words inserted above survive only if the staging text is kept. The page count must still
  // grow, since a larger top margin leaves less room on each page.
  Type(d.Edit_TopMargin, "200");
  EXPECT_GT(StagingLength(), 0);
  EXPECT_GT(PrinterPageCount(), pages);
  EXPECT_TRUE(d.StagingEdit()->document()->toPlainText().startsWith("composed once"));

  auto composedAgain = [&](const std::function<void()>& change, const char* what) {
    // The previous change emptied the staging editor, so each case composes again first; otherwise
    // a length of zero would prove nothing.
    PrinterPageCount();
    ASSERT_GT(StagingLength(), 0) << what;
    change();
    EXPECT_EQ(StagingLength(), 0) << what;
  };
  composedAgain([&] { Type(d.Edit_IndentStep, "30"); }, "indent");
  composedAgain([&] { Type(d.Edit_OutlineFont, "Arial,12,0x000000"); }, "font");
  // The position in RangeItems is also the value stored in PrintSel, so the constant serves as
  // index.
  composedAgain([&] { d.RangeItems[kPrintTitlesOnly]->click(); }, "range");
}

TEST_F(PageSetupDialogTest, MacroListOpensInTheTextViewer) {
  // The program folder's list, and a language's own list beside it.
  ASSERT_TRUE(QFile::copy(ORLUNE_PROGRAM_DIR "/macrolist.txt", QString::fromStdString(folder_ + "macrolist.txt")));
  QDir(dir_.path()).mkdir("DEU");
  QFile deu(dir_.filePath("DEU/macrolist.txt"));
  ASSERT_TRUE(deu.open(QIODevice::WriteOnly));
  deu.write("Makronamen: &page");
  deu.close();
  struct Case {
    const char* abbr;
    const char* shows;
  } cases[] = {{"DEU", "Makronamen"}, {"FRA", "Macro names of the page header"}, {"../DEU", "Macro names of"}};
  // DEU has a list of its own. FRA has no folder, and ../DEU is a path instead of a plain code, so
  // both show the program folder's list.
  for (const Case& c : cases) {
    ConfigOptions.Language.abbr3 = c.abbr;
    QString caption, text;
    // Caption and text are copied while the viewer is still open, as it is closed by the time
    // click() returns.
    prompts_.AnswerDialog(QDialog::Accepted, [&](QDialog& viewer) {
      caption = viewer.windowTitle();
      text = viewer.findChild<TMyRichEdit*>()->document()->toPlainText();
    });
    Dialog().Btn_MacroList->click();
    EXPECT_EQ(caption, "Macro names help file") << c.abbr;
    EXPECT_TRUE(text.contains(c.shows)) << c.abbr << ": " << text.left(60).toStdString();
  }
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(PageSetupDialogTest, TheTabShownLastAndTheMacroButtonFollowTheBandTabs) {
  Dialog().PageControl1->setCurrentWidget(Dialog().TabSheet_Footer);
  // Both band tabs share one button, which moves to the tab being shown.
  EXPECT_EQ(Dialog().Btn_MacroList->parentWidget(), Dialog().TabSheet_Footer);
  Dialog().PageControl1->setCurrentWidget(Dialog().TabSheet_Header);
  EXPECT_EQ(Dialog().Btn_MacroList->parentWidget(), Dialog().TabSheet_Header);
  // Destroying the dialog shows that the last tab is remembered outside it.
  dialog.reset();
  EXPECT_EQ(Dialog().PageControl1->currentWidget(), Dialog().TabSheet_Header);
  // The remembered tab outlives the dialog, so the first one is put back.
  Dialog().PageControl1->setCurrentIndex(0);
}

TEST_F(PageSetupDialogTest, PrintAsksFirstAndPrintsAllPages) {
  const QString pdf = QString::fromStdString(folder_ + "all.pdf");
  GlobalPrinter().setOutputFileName(pdf);
  prompts_.AnswerMessageBox(IDNO);
  Dialog().Btn_Print->click();
  EXPECT_FALSE(QFileInfo::exists(pdf));
  // Counted before the second click, so that the finished PDF is compared with the number
  // announced beforehand.
  const int count = PrinterPageCount();
  prompts_.AnswerMessageBox(IDYES);
  Dialog().Btn_Print->click();
  EXPECT_EQ(PdfPages(pdf), count);
  ASSERT_EQ(prompts_.asked.size(), 2u);
  EXPECT_EQ(prompts_.asked[0].text, "This will print the selected pages. Are you ready?");
}

TEST_F(PageSetupDialogTest, CommandsOfTheWindowOpenTheDialogAndTheViewer) {
  ASSERT_TRUE(QFile::copy(ORLUNE_PROGRAM_DIR "/macrolist.txt", QString::fromStdString(folder_ + "macrolist.txt")));
  // File > Print, then the macro list from the Header tab.
  bool viewed = false;
  // This answer runs inside the open print dialog, and its click opens the viewer on top. The
  // viewer takes the second answer, which is therefore queued before the command starts.
  prompts_.AnswerDialog(QDialog::Rejected, [](QDialog& d) {
    auto& setup = dynamic_cast<TDlgBox_PageSetup&>(d);
    setup.PageControl1->setCurrentWidget(setup.TabSheet_Header);
    setup.Btn_MacroList->click();
  });
  prompts_.AnswerDialog(QDialog::Accepted, [&](QDialog& d) { viewed = dynamic_cast<TDlgBox_TextViewer*>(&d); });
  ASSERT_TRUE(form_->TriggerCommand(form_->Menu_Print));
  EXPECT_TRUE(viewed);
  // Outline > Export to > Text file asks first; No stops.
  prompts_.AnswerMessageBox(IDNO);
  form_->Menu_ExportToText->trigger();
  prompts_.AnswerMessageBox(IDYES).AnswerDialog(QDialog::Rejected);
  form_->Menu_ExportToText->trigger();
  // The refused export must leave the dialog unopened and the accepted one must use up both
  // answers, so nothing may remain queued.
  EXPECT_EQ(prompts_.Pending(), 0);
  // File > Printer setup shows the printer dialog.
  prompts_.AnswerDialog(QDialog::Rejected);
  ASSERT_TRUE(form_->TriggerCommand(form_->Menu_PrinterSetup));
  EXPECT_TRUE(prompts_.failures.empty());
  EXPECT_EQ(prompts_.asked.back().caption, "printersetup");
  // Without a document the export asks nothing.
  form_->CloseDocument();
  const size_t asked = prompts_.asked.size();
  form_->Menu_ExportToText->trigger();
  EXPECT_EQ(prompts_.asked.size(), asked);
}

TEST_F(PageSetupDialogTest, ScreenshotOfEveryTab) {
  TDlgBox_PageSetup& d = Dialog();
  d.show();
  for (int i = 0; i < d.PageControl1->count(); ++i) {
    d.PageControl1->setCurrentIndex(i);
    QApplication::processEvents();
    // Drops the nine characters of "TabSheet_": TabSheet_Header gives page_setup_header.png.
    const QString name = d.PageControl1->widget(i)->objectName().mid(9).toLower();
    EXPECT_TRUE(d.grab().save(ScreenshotPath("page_setup_" + name + ".png")));
  }
  d.PageControl1->setCurrentIndex(0);
}

}  // namespace
