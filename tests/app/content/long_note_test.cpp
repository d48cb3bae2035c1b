// A note that is one very long paragraph, shown by selecting its item in the
// window: it shows without freezing, is stored byte for byte as it was when
// nothing was typed, and with only the typed letter when one was.
#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "controls/my_rich_edit.h"
#include "controls/rtf/rtf_reader.h"
#include "controls/rtf/rtf_writer.h"
#include "support/documents_fixture.h"
#include "support/hang_watchdog.h"
#include "support/note_text.h"

namespace {

const std::string kItem = "\\Ventrel\\data\\0\\";
const std::string kNote = kItem + "_~_~_notes.rtf";

// Two megabytes of words in one paragraph (a pasted title), as the program
// stores it.
QByteArray LongNote() {
  static const char* const kWords[] = {"orchard", "river", "lantern", "quiet", "meadow,", "harbour", "stone"};
  QString text;
  for (int i = 0; text.size() < 2000000; ++i) text += QLatin1String(kWords[(i * 5 + i / 3) % 7]) + QLatin1Char(' ');
  text.truncate(2000000);
  return StoredFormOfText(text);
}

class LongNoteTest : public DocumentsTest {
 protected:
  TMainForm& ShowNote(const QByteArray& note) {
    const std::string path = MakeDocument("long.ozt", {{"0\\", "Pasted title", note.toStdString()}});
    TMainForm& form = Start();
    form.resize(900, 600);
    form.show();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    document_ = path;
    THangWatchdog watchdog(std::chrono::seconds(60), "showing a note of one 2 MB paragraph");
    form.SelectNode(form.MyTreeView1->topLevelItem(0));
    form.MyRichEdit1->viewport()->repaint();
    QApplication::processEvents();
    return form;
  }
  // The note as the document holds it once the window saved and closed it.
  std::string Stored(TMainForm& form) {
    EXPECT_TRUE(form.SaveDocument(false));
    EXPECT_TRUE(form.CloseDocument());
    return ReadEntry(document_, kNote);
  }
  std::string document_;
};

TEST_F(LongNoteTest, ShownAndStoredUnchanged) {
  const QByteArray note = LongNote();
  TMainForm& form = ShowNote(note);
  EXPECT_EQ(form.MyRichEdit1->GetTextLen(), 2000000);
  form.MyRichEdit1->SetModified(true);  // stored again without an edit
  EXPECT_TRUE(form.CommitNotes());
  EXPECT_TRUE(Stored(form) == note.toStdString());
}

TEST_F(LongNoteTest, TypedLetterIsTheOnlyChange) {
  const QByteArray note = LongNote();
  TMainForm& form = ShowNote(note);
  // Where the window shows a paragraph end, the note has its blank.
  const int at = form.MyRichEdit1->document()->firstBlock().next().position();
  ASSERT_GT(at, 0);
  form.MyRichEdit1->SetSelection(at, at, true);
  {
    THangWatchdog watchdog(std::chrono::seconds(60), "typing into a note of one 2 MB paragraph");
    QTest::keyClicks(form.MyRichEdit1, "Q");
    QApplication::processEvents();
  }
  EXPECT_TRUE(form.CommitNotes());
  QTextDocument expected;
  rtf::LoadDocument(&expected, note);
  QTextCursor c(&expected);
  c.setPosition(at);
  c.insertText("Q");
  EXPECT_TRUE(Stored(form) == rtf::WriteDocument(expected).toStdString());
}

}  // namespace
