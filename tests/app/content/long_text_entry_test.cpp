// Long text entering a note through the window: Insert > Text file, paste
// and drop take the path a loaded note takes, so 2 MB without a blank shows
// at once; what does not fit the editor's limit is refused whole, with a
// message that says how much would fit; and a long paragraph shown in
// pieces is read as one paragraph by every reader of the note.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <functional>

#include "controls/rtf/rtf_reader.h"
#include "support/documents_fixture.h"
#include "support/drop_events.h"
#include "support/hang_watchdog.h"
#include "support/note_text.h"
#include "tools/html_export.h"

namespace {

const std::string kNote = "\\Ventrel\\data\\0\\_~_~_notes.rtf";

// Words with blanks, as a pasted title has them.
QString Words(int length) {
  static const char* const kWords[] = {"orchard", "river", "lantern", "quiet", "meadow,", "harbour", "stone"};
  QString text;
  for (int i = 0; text.size() < length; ++i) text += QLatin1String(kWords[(i * 5 + i / 3) % 7]) + QLatin1Char(' ');
  text.truncate(length);
  return text;
}

class LongTextEntryTest : public DocumentsTest {
 protected:
  TMainForm& OpenNote(const QByteArray& note) {
    document_ = MakeDocument("entry.ozt", {{"0\\", "First", note.toStdString()}});
    return StartOnFirstItem(document_);
  }
  TMyRichEdit& Edit() { return *form_->MyRichEdit1; }
  std::string WriteFile(const char* name, const QString& text) {
    const std::string path = folder_ + name;
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return path;
  }
  // The ways text enters the note at the caret.
  struct TEntry {
    const char* name;
    std::function<void(LongTextEntryTest&, const QString&)> enter;
  };
  static std::vector<TEntry> Entries() {
    return {
        {"Insert > Text file",
         [](LongTextEntryTest& t, const QString& text) {
           t.prompts_.AnswerFiles({QString::fromStdString(t.WriteFile("insert.txt", text))});
           t.form_->Menu_EditorInsTextFileClick(nullptr);
         }},
        {"paste",
         [](LongTextEntryTest& t, const QString& text) {
           QGuiApplication::clipboard()->setText(text);
           t.form_->Menu_EditorPasteClick(nullptr);
         }},
        {"drop",
         [](LongTextEntryTest& t, const QString& text) {
           QMimeData data;
           data.setText(text);
           DeliverDrop(t.Edit().viewport(), QPoint(5, 5), data, Qt::CopyAction);
         }},
    };
  }
  // Enters text at the start of the note, the window shown and painted,
  // under a watchdog.
  void Enter(const TEntry& entry, const QString& text) {
    Edit().setFocus();
    Edit().SetSelection(0, 0, false);
    THangWatchdog watchdog(std::chrono::seconds(60), std::string(entry.name) + " of a long text");
    entry.enter(*this, text);
    Edit().viewport()->repaint();
    QApplication::processEvents();
  }
  // The note as the document holds it once the window saved and closed it.
  std::string ReadStored() {
    EXPECT_TRUE(form_->SaveDocument(false));
    EXPECT_TRUE(form_->CloseDocument());
    return ReadEntry(document_, kNote);
  }
  // The stored note reads back as text, one paragraph (a text file comes
  // in in the note's default colour, a paste in the caret's format).
  void ExpectStoredAsOneParagraph(const QString& text) {
    QTextDocument back;
    ASSERT_TRUE(rtf::LoadDocument(&back, QByteArray::fromStdString(ReadStored())));
    EXPECT_EQ(back.blockCount(), 1);
    EXPECT_TRUE(back.toRawText() == text);
  }
  std::string document_;
};

TEST_F(LongTextEntryTest, TwoMegabytesWithoutABlankShowAtOnceAndAreStoredWhole) {
  const QString text(2000000, QLatin1Char('x'));
  for (const TEntry& entry : Entries()) {
    SCOPED_TRACE(entry.name);
    OpenNote(StoredFormOfText(QString()));
    Enter(entry, text);
    EXPECT_EQ(Edit().GetTextLen(), 2000000);
    EXPECT_EQ(Edit().wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_GT(Edit().document()->firstBlock().layout()->lineCount(), 1);
    EXPECT_TRUE(form_->CommitNotes());
    ExpectStoredAsOneParagraph(text);
    form_.reset();
  }
}

TEST_F(LongTextEntryTest, ALongParagraphOfWordsEntersInPiecesAndIsStoredAsOne) {
  const QString text = Words(300000);
  for (const TEntry& entry : Entries()) {
    SCOPED_TRACE(entry.name);
    OpenNote(StoredFormOfText(QString()));
    Enter(entry, text);
    EXPECT_GT(Edit().document()->blockCount(), 100);
    EXPECT_EQ(Edit().WideGetText(), text);
    // The insertion and its pieces are one step: undo leaves no piece.
    Edit().Undo();
    EXPECT_EQ(Edit().GetTextLen(), 0);
    Edit().Redo();
    EXPECT_TRUE(form_->CommitNotes());
    ExpectStoredAsOneParagraph(text);
    form_.reset();
  }
}

// A 16.9 MB text does not fit a note: nothing of it goes in, and the
// message says how much would.
TEST_F(LongTextEntryTest, TextOverTheLimitIsRefusedWholeSayingHowMuchFits) {
  const QString text(16900000, QLatin1Char('x'));
  OpenNote(StoredFormOfText("abc"));
  for (const TEntry& entry : Entries()) {
    SCOPED_TRACE(entry.name);
    prompts_.asked.clear();
    Enter(entry, text);
    EXPECT_EQ(Edit().WideGetText(), "abc");
    EXPECT_FALSE(Edit().Modified());
    std::vector<QString> messages;
    for (const TPromptRecord& asked : prompts_.asked)
      if (asked.kind == TPromptKind::MessageBox) messages.push_back(asked.text);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "The note has room for 16,777,212 more characters, and the text to insert has 16,900,000: nothing was "
              "inserted. A note holds at most 16,777,215 characters.");
  }
}

// Text > Utilities > Load from file puts a file in place of the whole note:
// a file longer than a note holds is refused the same way, before the
// question, and the note stays as it was. The count is of characters, not
// of bytes: 9,000,000 characters of two bytes each load.
TEST_F(LongTextEntryTest, LoadingAFileOverTheLimitIsRefusedSayingHowMuchFits) {
  OpenNote(StoredFormOfText("abc"));
  const QString loaded(9000000, QChar(0xE9));
  const struct {
    const char* name;
    QString text;
    bool fits;
  } cases[] = {
      {"16,900,000 characters", QString(16900000, QLatin1Char('x')), false},
      {"9,000,000 characters in 18,000,000 bytes", loaded, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prompts_.asked.clear();
    prompts_.AnswerFiles({QString::fromStdString(WriteFile("load.txt", c.text))});
    prompts_.AnswerMessageBox(c.fits ? IDYES : IDOK);
    {
      THangWatchdog watchdog(std::chrono::seconds(120), std::string("loading ") + c.name);
      Edit().setFocus();
      form_->UpdateUIState();
      ASSERT_TRUE(form_->TriggerCommand(form_->Menu_LoadTextFile));
      QApplication::processEvents();
    }
    ASSERT_EQ(prompts_.asked.size(), 2u);  // the file, then one message
    if (c.fits) {
      EXPECT_TRUE(prompts_.asked[1].text.contains("overwrite all text")) << prompts_.asked[1].text.toStdString();
      EXPECT_TRUE(Edit().WideGetText() == loaded);
      EXPECT_TRUE(Edit().Modified());
    } else {
      EXPECT_EQ(prompts_.asked[1].text,
                "The note has room for 16,777,215 characters, and the file to load has 16,900,000: nothing was "
                "loaded. A note holds at most 16,777,215 characters.");
      EXPECT_EQ(Edit().WideGetText(), "abc");
      EXPECT_FALSE(Edit().Modified());
    }
  }
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

// A key that does not fit is refused the same way (the editor's limit made
// small here: a note of 16,777,215 characters takes long to make).
TEST_F(LongTextEntryTest, AKeyThatDoesNotFitIsRefusedSayingSo) {
  OpenNote(StoredFormOfText("abc"));
  Edit().SetMaxLength(4);
  Edit().setFocus();
  Edit().SetSelection(3, 3, false);
  {
    THangWatchdog watchdog(std::chrono::seconds(60), "typing at the editor's limit");
    QTest::keyClicks(&Edit(), "de");
  }
  EXPECT_EQ(Edit().WideGetText(), "abcd");
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text,
            "The note has room for 0 more characters, and the text to insert has 1: nothing was inserted. A note "
            "holds at most 4 characters.");
}

// Every reader of the note reads a paragraph shown in pieces as the one
// paragraph it is: the store, copy (text, rich text and HTML), the HTML
// export, search and the plain text.
TEST_F(LongTextEntryTest, EveryReaderReadsAParagraphInPiecesAsOne) {
  const QString words = Words(20004);
  const QString text = words + QChar::ParagraphSeparator + "end";
  const QByteArray note = StoredFormOfText(text);
  OpenNote(note);
  ASSERT_GT(Edit().document()->blockCount(), 5);  // shown in pieces
  auto paragraphs = [](const QTextDocument& doc) { return doc.blockCount() - (doc.lastBlock().length() <= 1); };
  // Copy: each format on the clipboard holds two paragraphs.
  Edit().SelectAll();
  Edit().CopyToClipboard();
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  QTextDocument html;
  html.setHtml(copied->html());
  EXPECT_EQ(paragraphs(html), 2);
  EXPECT_EQ(html.toPlainText(), QString(text).replace(QChar::ParagraphSeparator, '\n'));
  EXPECT_EQ(copied->text(), QString(text).replace(QChar::ParagraphSeparator, '\n'));
  QTextDocument rich;
  ASSERT_TRUE(rtf::LoadDocument(&rich, copied->data("text/rtf")));
  EXPECT_EQ(paragraphs(rich), 2);
  // The HTML export: two paragraphs, the first closed after its last word.
  const std::string exported = NoteDocumentToHtml(Edit());
  EXPECT_EQ(QString::fromStdString(exported).count("</p>"), 1) << exported.substr(0, 300);
  // Search: a phrase across the place where one piece ends.
  const int blank = Edit().document()->firstBlock().next().position() - 1;
  const QString phrase = words.mid(blank - 6, 13);
  ASSERT_TRUE(phrase.contains(' '));
  EXPECT_EQ(Edit().WideFindText(phrase, blank - 6, Edit().GetTextLen() - (blank - 6), {}), blank - 6);
  EXPECT_EQ(Edit().RawDocumentText(), text);
  EXPECT_EQ(Edit().WideGetText(), QString(text).replace(QChar::ParagraphSeparator, '\r'));
  // The store.
  Edit().SetModified(true);
  EXPECT_TRUE(form_->CommitNotes());
  EXPECT_TRUE(ReadStored() == note.toStdString());
}

}  // namespace
