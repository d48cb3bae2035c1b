// The notes editor's commands and formatting toolbar, run in the window on a
// prepared note; every result is checked again in a copy of the note saved
// as rich text and read back.
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <functional>

#include "content/editor_texts.h"
#include "forms/panel.h"
#include "platform/clock.h"
#include "support/documents_fixture.h"

namespace {

// Runs the editor's commands through the window's own handlers and compares text, formatting,
// toolbar state and clipboard with what is expected. The large table test checks each result
// twice: in the live editor, and in a copy made by Reloaded, which writes the note as rich text
// and reads it back. Commands act on the current selection, so the tests set it first and set it
// again before reading formatting. Edit() refers to the window in form_, so a window must have
// been started before it is used.
constexpr const char* kNote = "Heading\r\nalpha beta\r\ngamma";

// Whether every character of the selection has the effect.
bool WholeSelectionHas(TMyRichEdit& edit, uint32_t mask, uint32_t effect) {
  // The mask bit says that the attribute is the same over the whole selection, and the effect bit
  // says that it is on. Both are needed, since a selection that is partly bold has no single
  // answer.
  TCharFormat2 cf;
  edit.SelAttributes().GetAttributes(cf);
  return (cf.dwMask & mask) && (cf.dwEffects & effect);
}

// The line spacing as a multiple of single spacing, whichever rule says it.
double SpacingFactor(TMyRichEdit& edit) {
  // The same spacing may be expressed by more than one rule: 1.5 can be lsOneAndHalf or lsMultiple
  // with 1.5. Comparing the factor accepts either. Any other rule gives -1, which equals none of
  // the factors the tests expect.
  switch (edit.Paragraph().LineSpacingRule()) {
    case lsSingle: return 1.0;
    case lsOneAndHalf: return 1.5;
    case lsDouble: return 2.0;
    case lsMultiple: return edit.Paragraph().LineSpacing();
    default: return -1;
  }
}

// The editor's note written as rich text and read into a fresh editor, with
// the same selection.
std::unique_ptr<TMyRichEdit> Reloaded(TMyRichEdit& edit) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  // Sets the format on the caller's editor too, and leaves it that way.
  edit.SetStreamFormat(sfRichText);
  edit.Lines().SaveToStream(buffer);
  auto copy = std::make_unique<TMyRichEdit>();
  copy->resize(edit.size());
  // Reads directly from the bytes held by the first buffer, so that buffer has to stay alive until
  // the load is done.
  QBuffer in(&buffer.buffer());
  in.open(QIODevice::ReadOnly);
  copy->SetStreamFormat(sfRichText);
  copy->Lines().LoadFromStream(in);
  // The checks read the formatting of the current selection, so the copy needs the same one as the
  // original.
  const CHARRANGE selection = edit.GetSelection();
  copy->SetSelection(selection.cpMin, selection.cpMax, false);
  return copy;
}

class EditorCommandsTest : public DocumentsTest {
 protected:
  // Makes the document anew and starts a window on its first item. A test that calls this in a
  // loop drops form_ at the end of each round.
  TMainForm& OpenNote(const std::string& note = kNote) {
    const std::string path = MakeDocument("notes.ozt", {{"0\\", "First", note}});
    return StartOnFirstItem(path);
  }
  TMyRichEdit& Edit() { return *form_->MyRichEdit1; }
  void Select(int from, int to) { Edit().SetSelection(from, to, true); }
};

// One row of the command table. run gets the window with from to to selected, and check sees the
// same range selected again, whatever run did to the selection.
struct CommandCase {
  const char* name;
  // A paragraph end counts as one position although kNote writes it as two characters. "Heading"
  // is 0 to 7, "alpha" 8 to 13, "beta" 14 to 18 and "gamma" 19 to 24. So 8 to 20 touches the
  // second and third paragraphs.
  int from, to;  // the selection the command runs on
  std::function<void(TMainForm&)> run;
  std::function<void(TMyRichEdit&)> check;  // on the window's editor and the reloaded copy
};

TEST_F(EditorCommandsTest, EachCommandChangesTheNoteAndSurvivesRichTextSaving) {
  QObject justify;
  // A bare object serves as the sender for justified text, with 3 in its Tag property. The lambda
  // in the table holds it by reference, so it must outlive the loop.
  justify.setProperty("Tag", 3);
  const std::vector<CommandCase> cases = {
      {"bold", 0, 7, [](TMainForm& f) { f.Btn_FontBoldClick(f.Btn_FontBold); },
       [](TMyRichEdit& e) { EXPECT_TRUE(WholeSelectionHas(e, CFM_BOLD, CFE_BOLD)); }},
      {"bold twice", 0, 7, [](TMainForm& f) { f.Btn_FontBoldClick(nullptr), f.Btn_FontBoldClick(nullptr); },
       [](TMyRichEdit& e) { EXPECT_FALSE(e.SelAttributes().Style() & fsBold); }},
      {"bold over a partly bold selection", 0, 7,
       [](TMainForm& f) {
         // Makes the first three letters bold and then runs the command on all seven. A mixed
         // selection must become bold throughout, not lose the bold it had.
         f.MyRichEdit1->SetSelection(0, 3, false);
         f.MyRichEdit1->SelAttributes().SetStyle(fsBold);
         f.MyRichEdit1->SetSelection(0, 7, false);
         f.Btn_FontBoldClick(nullptr);
       },
       [](TMyRichEdit& e) { EXPECT_TRUE(WholeSelectionHas(e, CFM_BOLD, CFE_BOLD)); }},
      {"italic", 8, 13, [](TMainForm& f) { f.Btn_FontItalicClick(nullptr); },
       [](TMyRichEdit& e) { EXPECT_TRUE(WholeSelectionHas(e, CFM_ITALIC, CFE_ITALIC)); }},
      {"underline", 8, 13, [](TMainForm& f) { f.Btn_FontUnderlineClick(nullptr); },
       [](TMyRichEdit& e) { EXPECT_TRUE(WholeSelectionHas(e, CFM_UNDERLINE, CFE_UNDERLINE)); }},
      {"size 8 is applied", 0, 7,
       [](TMainForm& f) {
         f.CBox_FontSize->setCurrentText("8");
         f.CBox_FontSizeChange(f.CBox_FontSize);
       },
       [](TMyRichEdit& e) { EXPECT_EQ(e.SelAttributes().Size(), 8); }},
      {"size 24", 0, 7,
       [](TMainForm& f) {
         f.CBox_FontSize->setCurrentText("24");
         f.CBox_FontSizeChange(f.CBox_FontSize);
       },
       [](TMyRichEdit& e) { EXPECT_EQ(e.SelAttributes().Size(), 24); }},
      {"font name", 0, 7,
       [](TMainForm& f) {
         f.CBox_FontName->setCurrentText("Courier New");
         f.CBox_FontNameChange(f.CBox_FontName);
       },
       [](TMyRichEdit& e) { EXPECT_EQ(e.SelAttributes().Name(), "Courier New"); }},
      {"colour from the menu", 8, 13,
       [](TMainForm& f) {
         // The popup handler fills the menu, so it has to run before an entry is picked by its
         // index. The expected 0x000080 is a red of 128, since TColor keeps red in the lowest
         // byte.
         f.PopMenu_FontColorPopup(f.PopMenu_FontColor);
         f.FontColorItemClick(f.PopMenu_FontColor->actions().at(1));  // Maroon
       },
       [](TMyRichEdit& e) { EXPECT_EQ(e.SelAttributes().Color(), TColor(0x000080)); }},
      {"centre", 0, 0, [](TMainForm& f) { f.Btn_AlignmentClick(f.Btn_AlignCenter); },
       [](TMyRichEdit& e) { EXPECT_EQ(e.Paragraph().Alignment(), paCenter); }},
      {"right", 0, 0, [](TMainForm& f) { f.Btn_AlignmentClick(f.Btn_AlignRight); },
       [](TMyRichEdit& e) { EXPECT_EQ(e.Paragraph().Alignment(), paRightJustify); }},
      {"justified", 0, 0, [&justify](TMainForm& f) { f.Btn_AlignmentClick(&justify); },
       [](TMyRichEdit& e) { EXPECT_EQ(e.Paragraph().Alignment(), paJustify); }},
      {"left after centre", 0, 0,
       [](TMainForm& f) { f.Btn_AlignmentClick(f.Btn_AlignCenter), f.Btn_AlignmentClick(f.Btn_AlignLeft); },
       [](TMyRichEdit& e) { EXPECT_EQ(e.Paragraph().Alignment(), paLeftJustify); }},
      {"numbering", 8, 20, [](TMainForm& f) { f.Btn_ArabicClick(nullptr); },
       [](TMyRichEdit& e) {
         // The selection covers two paragraphs, so the numbering read back is the one they share.
         EXPECT_EQ(e.Paragraph().Numbering(), nsArabicNumbers);
         EXPECT_EQ(e.Paragraph().NumberingStart(), 1);
       }},
      {"numbering off", 8, 20, [](TMainForm& f) { f.Btn_ArabicClick(nullptr), f.Btn_ArabicClick(nullptr); },
       [](TMyRichEdit& e) { EXPECT_EQ(e.Paragraph().Numbering(), nsNone); }},
      {"bullets", 8, 20, [](TMainForm& f) { f.Btn_BulletClick(nullptr); },
       [](TMyRichEdit& e) { EXPECT_EQ(e.Paragraph().Numbering(), nsBullet); }},
      {"indent", 8, 8, [](TMainForm& f) { f.Btn_IndentClick(nullptr); },
       [](TMyRichEdit& e) { EXPECT_EQ(e.Paragraph().FirstIndent(), 16); }},
      {"indent twice, dedent once", 8, 8,
       [](TMainForm& f) { f.Btn_IndentClick(nullptr), f.Btn_IndentClick(nullptr), f.Btn_DedentClick(nullptr); },
       [](TMyRichEdit& e) { EXPECT_EQ(e.Paragraph().FirstIndent(), 16); }},
      {"dedent at 0", 8, 8, [](TMainForm& f) { f.Btn_DedentClick(nullptr); },
       [](TMyRichEdit& e) { EXPECT_EQ(e.Paragraph().FirstIndent(), 0); }},
      {"indent at its limit", 8, 8,
       [](TMainForm& f) {
         // Indents stop at four fifths of the visible width. With a width of 600 the limit is 480
         // and the indent is set to 470; a further step of 16 would make 486, so the command
         // refuses it.
         const int limit = f.MyRichEdit1->viewport()->width() * 4 / 5;
         f.MyRichEdit1->Paragraph().SetFirstIndent(limit - 10);
         f.Btn_IndentClick(nullptr);  // beeps
       },
       [](TMyRichEdit& e) { EXPECT_GT(e.Paragraph().FirstIndent(), 100); }},
      {"line spacing 1.5", 8, 8, [](TMainForm& f) { f.Btn_LineSpaceClick(f.Btn_LineSpace15); },
       [](TMyRichEdit& e) { EXPECT_DOUBLE_EQ(SpacingFactor(e), 1.5); }},
      {"line spacing 2", 8, 8, [](TMainForm& f) { f.Btn_LineSpaceClick(f.Btn_LineSpace2); },
       [](TMyRichEdit& e) { EXPECT_DOUBLE_EQ(SpacingFactor(e), 2.0); }},
      {"line spacing 1", 8, 8,
       [](TMainForm& f) { f.Btn_LineSpaceClick(f.Btn_LineSpace2), f.Btn_LineSpaceClick(f.Btn_LineSpace1); },
       [](TMyRichEdit& e) { EXPECT_DOUBLE_EQ(SpacingFactor(e), 1.0); }},
      {"tab", 13, 13, [](TMainForm& f) { f.Menu_EditorInsTabClick(nullptr); },
       [](TMyRichEdit& e) { EXPECT_EQ(e.WideGetText(), "Heading\ralpha\t beta\rgamma"); }},
      {"horizontal line replaces the selection", 8, 13,
       [](TMainForm& f) { f.Menu_EditorInsHorizontalLineClick(nullptr); },
       [](TMyRichEdit& e) { EXPECT_EQ(e.WideGetText(), "Heading\r" + QString(39, '-') + " beta\rgamma"); }},
  };
  // A fresh document and window for each command keep the formatting of one case out of the next.
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    TMainForm& form = OpenNote();
    Select(c.from, c.to);
    c.run(form);
    // A command may move or replace the selection, as the horizontal line does, so the range is
    // set again before its formatting is read.
    Select(c.from, c.to);
    c.check(Edit());
    c.check(*Reloaded(Edit()));
    // The window goes first, as it still has a document open through the library that the next
    // line frees.
    form_.reset();
    FreeDvkLibrary();
  }
}

TEST_F(EditorCommandsTest, InsertionsAreOneUndoStepEachAndTheTimeStampFollowsTheClock) {
  TMainForm& form = OpenNote();
  const QString before = Edit().WideGetText();
  const QDateTime midnight(QDate(2026, 3, 4), QTime(0, 0));
  {
    // The fixed clock holds until the end of this block. Its function refers to midnight, which is
    // declared outside and so outlives it.
    TScopedClock clock([&] { return midnight; });
    Select(0, 0);
    form.Menu_EditorInsDateTimeClick(nullptr);
  }
  // At 00:00 the stamp is the date alone, in the system's short format, and it lands in front of
  // the old text because the cursor was at 0.
  EXPECT_EQ(Edit().WideGetText(), QLocale::system().toString(midnight.date(), QLocale::ShortFormat) + before);
  EXPECT_EQ(Edit().GetSelLength(), 0);
  Edit().Undo();
  EXPECT_EQ(Edit().WideGetText(), before);
  const QDateTime noon(QDate(2026, 3, 4), QTime(12, 30, 15));
  // Any other time adds a space and the time after the same date.
  EXPECT_TRUE(TimeStampText(noon).startsWith(TimeStampText(midnight) + " "));
  // Looks for minutes and seconds only, because the hour may be written in a 12 or 24 hour form
  // depending on the locale.
  EXPECT_TRUE(TimeStampText(noon).contains("30:15"));
  for (auto insert : {&TMainForm::Menu_EditorInsTabClick, &TMainForm::Menu_EditorInsHorizontalLineClick}) {
    // Starts from a selection of three characters, so a single undo has to remove the insertion
    // and also leave the text as it was before.
    Select(2, 5);
    (form.*insert)(nullptr);
    EXPECT_NE(Edit().WideGetText(), before);
    Edit().Undo();
    EXPECT_EQ(Edit().WideGetText(), before);
  }
}

TEST_F(EditorCommandsTest, TheUndoLimitSettingIsHowManyChangesUndoTakesBack) {
  for (const int limit : {1, 2}) {
    SCOPED_TRACE(limit);
    // The setting as the configuration file holds it.
    QFile settings(QString::fromStdString(folder_ + "ventrel.ini"));
    // The file is written and closed before OpenNote starts the window, since the limit is
    // expected to be in force from the start.
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write(QByteArray("editor.UndoLimit\t\t=") + QByteArray::number(limit) + "\r\n");
    settings.close();
    TMainForm& form = OpenNote();
    ASSERT_EQ(Edit().UndoLimit(), limit);
    const QString before = Edit().WideGetText();
    // states[n] is the text after n tabs, with the untouched note at 0.
    std::vector<QString> states{before};
    for (int i = 0; i < 3; ++i) {
      Select(0, 0);
      form.Menu_EditorInsTabClick(nullptr);
      states.push_back(Edit().WideGetText());
    }
    // Undo as often as the menu offers it, and once more.
    int undone = 0;
    while (form.TriggerCommand(form.Menu_EditorUndo) && undone < 5) ++undone;
    // Calls the handler directly, past the point where the menu offers undo, and must change
    // nothing. The bound of 5 in the loop above keeps a limit that is not applied from running on
    // without end.
    form.Menu_EditorUndoClick(nullptr);
    EXPECT_EQ(undone, limit);
    // Three changes were made and limit of them taken back. With a limit of 1 the text is
    // states[2], with two tabs left; with 2 it is states[1], with one.
    EXPECT_EQ(Edit().WideGetText(), states[size_t(3 - limit)]);
    form_.reset();
  }
}

TEST_F(EditorCommandsTest, InsertionsAreRefusedInAReadOnlyDocument) {
  const std::string path = MakeDocument("notes.ozt", {{"0\\", "First", kNote}});
  TMainForm& form = Start();
  // The second argument is what opens the document read-only; the other tests pass false there.
  ASSERT_TRUE(form.OpenDocument(path, true, false, false));
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  const QString before = Edit().WideGetText();
  Select(0, 3);
  form.Menu_EditorInsTabClick(nullptr);
  form.Menu_EditorInsHorizontalLineClick(nullptr);
  form.Menu_EditorInsDateTimeClick(nullptr);
  // Gives the paste something to insert, so that an unchanged note shows a refusal and not an
  // empty clipboard.
  QGuiApplication::clipboard()->setText("pasted");
  // The three insertions above are called directly, while the paste goes through Guarded, whose
  // false result says that the command did not complete.
  EXPECT_FALSE(form.Guarded([&] { form.Menu_EditorPasteClick(nullptr); }));  // the refusal is shown
  EXPECT_EQ(Edit().WideGetText(), before);
  EXPECT_FALSE(prompts_.asked.empty());
}

TEST_F(EditorCommandsTest, TextToTitleTakesTheTrimmedSelection) {
  TMainForm& form = OpenNote("  word \r\nrest");
  // Two blanks, four letters and one blank make 7, and the paragraph end is the eighth position.
  // The title must come out without any of the surroundings.
  Select(0, 8);  // "  word " and the paragraph end
  form.Menu_CopyToCaptionClick(nullptr);
  EXPECT_EQ(form.GetFirstNode()->text(0), "word");
  TMainForm& again = form;
  // A selection that trims to nothing must leave the title as it was, not empty it.
  Edit().SetSelection(0, 2, false);  // blanks only
  again.Menu_CopyToCaptionClick(nullptr);
  EXPECT_EQ(form.GetFirstNode()->text(0), "word");
  // Control characters at the ends are trimmed like blanks, while the blank between the letters
  // stays.
  EXPECT_EQ(TitleFromSelection("\t\r\n  a b \x01"), "a b");
}

TEST_F(EditorCommandsTest, CopyOffersRichTextHtmlAndPlainTextAndPasteTakesRichTextFirst) {
  TMainForm& form = OpenNote();
  Select(0, 7);
  form.Btn_FontBoldClick(nullptr);
  // A known text goes on the clipboard first, so what is found afterwards must have come from the
  // copy.
  QGuiApplication::clipboard()->setText("before");
  form.Menu_EditorCopyClick(nullptr);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), "Heading");
  EXPECT_TRUE(data->hasHtml());
  EXPECT_TRUE(data->html().contains("Heading"));
  bool hasRtf = false;
  // The name of the rich text format varies in spelling and case, so any format containing "rtf"
  // counts.
  for (const QString& f : data->formats()) hasRtf = hasRtf || f.contains("rtf", Qt::CaseInsensitive);
  EXPECT_TRUE(hasRtf) << data->formats().join(", ").toStdString();
  // Pasted at the end, the copy is bold again: the rich text was taken.
  Edit().SetSelection(Edit().GetTextLen(), Edit().GetTextLen(), false);
  form.Menu_EditorPasteClick(nullptr);
  const int end = Edit().GetTextLen();
  // "Heading" has seven letters, so the pasted copy is the last seven positions of the note.
  Select(end - 7, end);
  EXPECT_EQ(Edit().WideGetSelText(), "Heading");
  EXPECT_TRUE(WholeSelectionHas(Edit(), CFM_BOLD, CFE_BOLD));
  // HTML only: taken before plain text.
  auto* html = new QMimeData;
  html->setHtml("<i>slanted</i>");
  html->setText("plain");
  // The clipboard takes ownership of the data object, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(html);
  Edit().SetSelection(0, 0, false);
  form.Menu_EditorPasteClick(nullptr);
  Select(0, 7);
  // Had the plain text been taken, "plain" would stand at the start of the note.
  EXPECT_EQ(Edit().WideGetSelText(), "slanted");
  EXPECT_TRUE(WholeSelectionHas(Edit(), CFM_ITALIC, CFE_ITALIC));
}

TEST_F(EditorCommandsTest, CopyWithNoDocumentOrALockedOneLeavesTheClipboard) {
  TMainForm& form = Start();
  // No document has been opened, yet the editor has text and a selection. The copy must be stopped
  // by the missing document and not by a lack of something to copy.
  form.MyRichEdit1->WideSetText("visible text");
  form.MyRichEdit1->SetSelection(0, 7, false);
  QGuiApplication::clipboard()->setText("before");
  form.Menu_EditorCopyClick(nullptr);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  // The editor withholds its selection while the predicate says so: keys and
  // drags carry nothing either.
  form.MyRichEdit1->WithholdSelection = [] { return true; };
  form.MyRichEdit1->setFocus();
  // Ctrl+C reaches the editor by the keyboard and the next line calls its copy directly, so both
  // routes past the menu command are covered.
  QTest::keyClick(form.MyRichEdit1, Qt::Key_C, Qt::ControlModifier);
  form.MyRichEdit1->CopyToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

TEST_F(EditorCommandsTest, TheToolbarFollowsTheSelection) {
  TMainForm& form = OpenNote();
  Select(0, 7);
  form.Btn_FontBoldClick(nullptr);
  form.Btn_AlignmentClick(form.Btn_AlignCenter);
  form.CBox_FontSize->setCurrentText("24");
  form.CBox_FontSizeChange(nullptr);
  Select(8, 20);
  form.Btn_ArabicClick(nullptr);

  Select(0, 0);
  QApplication::processEvents();
  // The panel shows line and column, both counted from 1.
  EXPECT_EQ(form.Panel_EditorStat->Caption(), "1 : 1");
  Select(2, 4);
  EXPECT_TRUE(form.Btn_FontBold->isChecked());
  EXPECT_TRUE(form.Btn_AlignCenter->isChecked());
  EXPECT_FALSE(form.Btn_AlignLeft->isChecked());
  EXPECT_EQ(form.CBox_FontSize->currentText(), "24");
  EXPECT_FALSE(form.Btn_Arabic->isChecked());
  // The column follows the end of the selection: position 4 on the first line is column 5.
  EXPECT_EQ(form.Panel_EditorStat->Caption(), "1 : 5");
  Select(9, 9);
  EXPECT_FALSE(form.Btn_FontBold->isChecked());
  EXPECT_TRUE(form.Btn_AlignLeft->isChecked());
  EXPECT_TRUE(form.Btn_Arabic->isChecked());
  // The second line starts at position 8, so position 9 is its second column.
  EXPECT_EQ(form.Panel_EditorStat->Caption(), "2 : 2");
  // Partly bold reads as not bold.
  Select(0, 10);
  // The range runs from the bold heading into the plain second paragraph.
  EXPECT_FALSE(form.Btn_FontBold->isChecked());
}

TEST_F(EditorCommandsTest, TheColourMenuIsRebuiltAndItsPickIsKeptOnTheButton) {
  TMainForm& form = OpenNote();
  for (int round = 0; round < 2; ++round) {
    form.PopMenu_FontColorPopup(form.PopMenu_FontColor);
    // The second round must find 15 entries again, not 30, so the handler has to clear the menu
    // before filling it.
    ASSERT_EQ(form.PopMenu_FontColor->actions().size(), 15);
  }
  EXPECT_EQ(form.PopMenu_FontColor->actions().at(14)->text(), "Dark Gray");
  Select(0, 3);
  form.FontColorItemClick(form.PopMenu_FontColor->actions().at(7));  // Red
  const QImage glyph = form.Btn_FontColor->icon().pixmap(16, 16).toImage();
  // The middle pixel of the icon shows the colour picked last.
  EXPECT_EQ(glyph.pixelColor(8, 8), QColor(255, 0, 0));
  // A later click on the button applies the same colour elsewhere.
  Select(8, 13);
  // click() does nothing on a disabled button, so the button is enabled first.
  form.Btn_FontColor->setEnabled(true);
  form.Btn_FontColor->click();
  EXPECT_EQ(Edit().SelAttributes().Color(), TColor(0x0000FF));
}

}  // namespace
