// Rich text that other programs wrote, pasted into a note or loaded from a
// file in the window: the note shows it as it is and stores it once, however
// often it is stored.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "controls/wide_strings_rtf.h"
#include "support/documents_fixture.h"
#include "support/widget_shots.h"
#include "support/rtf_corpus.h"

namespace {

class NoteRichTextArrivalTest : public DocumentsTest {
 protected:
  TMainForm& OpenEmptyNote() {
    const std::string path = MakeDocument("arrivals.ozt", {{"0\\", "First", ""}, {"1\\", "Second", "other note"}});
    return StartOnFirstItem(path);
  }
  TMyRichEdit& Edit() { return *form_->MyRichEdit1; }
  QTreeWidgetItem* First() { return form_->MyTreeView1->topLevelItem(0); }
  QTreeWidgetItem* Second() { return form_->MyTreeView1->topLevelItem(1); }
};

TEST_F(NoteRichTextArrivalTest, APastedLinkedPictureIsStoredOnceAtEveryStore) {
  TMainForm& form = OpenEmptyNote();
  auto* data = new QMimeData;
  richedit_stream::PutRtf(data, RtfCorpusFixture("linked_picture_field.rtf"));
  QGuiApplication::clipboard()->setMimeData(data);
  form.Menu_EditorPasteClick(nullptr);
  // The pasted paragraph's mark ends it; the editor's own empty paragraph follows.
  const QString shown = QStringLiteral("Logo: \uFFFC end.\r");
  ASSERT_EQ(Edit().WideGetText(), shown);
  for (int store = 1; store <= 3; ++store) {
    SCOPED_TRACE(store);
    LeaveAndReturn(First(), Second());
    const QByteArray stored = QByteArray::fromStdString(StoredNoteOf(First()));
    EXPECT_EQ(stored.count("{\\pict"), 1) << stored.toStdString();
    EXPECT_NE(stored.indexOf("HYPERLINK \"http://x.example/\""), -1);
    EXPECT_EQ(Edit().WideGetText(), shown);
    // A change makes the next leave store the note again.
    Edit().SetSelection(0, 0, false);
    Edit().WideSetSelText(QStringLiteral("x"));
    Edit().SetSelection(0, 1, false);
    Edit().WideSetSelText(QString());
    Edit().SetModified(true);
  }
}

TEST_F(NoteRichTextArrivalTest, AFileWithBreaksAfterParagraphMarksLoadsWithoutInventedParagraphs) {
  TMainForm& form = OpenEmptyNote();
  const QString file = QString::fromStdString(folder_) + QStringLiteral("sections.rtf");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(RtfCorpusFixture("par_before_section_breaks.rtf"));
  }
  prompts_.AnswerFiles({file});
  form.Menu_LoadTextFileClick(nullptr);
  const QString text = QStringLiteral("one\rtwo\rthree\rfour\r\rafter an empty one");
  EXPECT_EQ(Edit().WideGetText(), text);
  LeaveAndReturn(First(), Second());
  EXPECT_EQ(Edit().WideGetText(), text);
  EXPECT_EQ(QByteArray::fromStdString(StoredNoteOf(First())).count("\\par\r\n"), 6);
}

// A note whose text is all in text boxes (a business card): a key and
// Backspace change nothing, and leaving the item stores the boxes' text.
TEST_F(NoteRichTextArrivalTest, ANoteOfTextBoxesKeepsTheirTextWhenStoredAfterAKey) {
  const QByteArray card = RtfCorpusFixture("text_boxes_in_shapes.rtf");
  const std::string path =
      MakeDocument("card.ozt", {{"0\\", "Card", card.toStdString()}, {"1\\", "Second", "other note"}});
  StartOnFirstItem(path);
  const QString shown = Edit().WideGetText();
  ASSERT_TRUE(shown.contains(QStringLiteral("Ada Lovelace"))) << shown.toStdString();
  Edit().setFocus();
  Edit().SetSelection(0, 0, false);
  QTest::keyClick(&Edit(), Qt::Key_X);
  QTest::keyClick(&Edit(), Qt::Key_Backspace);
  ASSERT_TRUE(Edit().Modified());
  LeaveAndReturn(First(), Second());
  const std::string stored = StoredNoteOf(First());
  for (const char* text : {"Ada Lovelace", "Analyst", "12 Engine Lane", "Printed on recycled card."})
    EXPECT_NE(stored.find(text), std::string::npos) << text << " in " << stored;
  EXPECT_NE(stored.find("\\pngblip"), std::string::npos);
  EXPECT_EQ(Edit().WideGetText(), shown);
  Edit().grab().save(ScreenshotPath(QStringLiteral("text_box_note.png")));
}

}  // namespace
