// Text files into and out of the notes editor.
#include "content/editor_text_files.h"

#include <QTest>
#include <QTextBlock>
#include <sys/stat.h>
#include <QTextLayout>
#include <vector>

#include "common/my_file_stream.h"
#include "platform/message_box.h"
#include "support/documents_fixture.h"

namespace {

class EditorTextFilesTest : public DocumentsTest {
 protected:
  TMainForm& OpenNote(const std::string& note) {
    const std::string path = MakeDocument("files.ozt", {{"0\\", "First", note}});
    TMainForm& form = Start();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    EXPECT_TRUE(form.SelectNode(form.GetFirstNode()));
    return form;
  }
  QString Path(const char* name) const { return QString::fromStdString(folder_) + name; }
  QByteArray Read(const char* name) const {
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
};

TEST_F(EditorTextFilesTest, ExportWritesTheFormatOfTheFilterWhateverTheName) {
  TMainForm& form = OpenNote("plain words");
  // "Any file" writes rich text, even to a ".txt" name.
  prompts_.AnswerSaveFile(Path("x.txt"), 3);
  EXPECT_TRUE(form.ExportEditorText(form.MyRichEdit1));
  EXPECT_TRUE(Read("x.txt").startsWith("{\\rtf"));
  // The plain filter asks first, then writes plain text even under ".rtf".
  prompts_.AnswerSaveFile(Path("y.rtf"), 2).AnswerMessageBox(IDYES);
  EXPECT_TRUE(form.ExportEditorText(form.MyRichEdit1));
  EXPECT_EQ(Read("y.rtf"), "plain words");
  // The next export starts on the filter last used; "No" writes nothing.
  prompts_.asked.clear();
  prompts_.AnswerSaveFile(Path("z.txt")).AnswerMessageBox(IDNO);
  EXPECT_FALSE(form.ExportEditorText(form.MyRichEdit1));
  EXPECT_EQ(prompts_.asked.at(0).filterIndex, 2);
  EXPECT_EQ(Read("z.txt"), "<missing>");
  // The export dialog offers the last file's folder, not its name.
  EXPECT_EQ(ConfigOptions.PathHistory.TxtFile.c_str(), Path("z.txt").toStdString());
  EXPECT_EQ(prompts_.asked.at(0).text, QString());
}

// A line break typed inside a paragraph (Shift+Enter) ends a line in plain
// text as a paragraph end does; rich text keeps it a line break.
TEST_F(EditorTextFilesTest, ALineBreakInsideAParagraphIsALineEndInPlainText) {
  TMainForm& form = OpenNote("one");
  form.MyRichEdit1->setFocus();
  form.MyRichEdit1->moveCursor(QTextCursor::End);
  QTest::keyClick(form.MyRichEdit1, Qt::Key_Return);
  QTest::keyClicks(form.MyRichEdit1, "two");
  QTest::keyClick(form.MyRichEdit1, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(form.MyRichEdit1, "after a line break");
  ASSERT_EQ(form.MyRichEdit1->document()->blockCount(), 2);

  prompts_.AnswerSaveFile(Path("plain.txt"), 2).AnswerMessageBox(IDYES);
  form.Menu_SaveToTextFileClick(nullptr);
  EXPECT_EQ(Read("plain.txt"), "one\r\ntwo\r\nafter a line break");

  prompts_.AnswerSaveFile(Path("rich.rtf"), 1);
  form.Menu_SaveToTextFileClick(nullptr);
  TMyRichEdit back;
  back.Lines().LoadFromFile(Path("rich.rtf").toStdString());
  EXPECT_EQ(back.document()->blockCount(), 2);
  EXPECT_EQ(back.document()->lastBlock().text(), QString("two") + QChar::LineSeparator + "after a line break");
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(EditorTextFilesTest, AnEmptyEditorExportsAValidEmptyDocument) {
  TMainForm& form = OpenNote("x");
  form.MyRichEdit1->Clear();
  ASSERT_TRUE(SaveRichEditToFile(form.MyRichEdit1, Path("e.rtf").toStdString(), sfRichText));
  const QByteArray rtf = Read("e.rtf");
  EXPECT_TRUE(rtf.startsWith("{\\rtf"));
  EXPECT_TRUE(rtf.trimmed().endsWith("}"));
  TMyRichEdit back;
  back.Lines().LoadFromFile(Path("e.rtf").toStdString());
  EXPECT_EQ(back.GetTextLen(), 0);
}

TEST_F(EditorTextFilesTest, NoExportOverwritesTheOpenDocument) {
  TMainForm& form = OpenNote("text");
  const QByteArray before = Read("files.ozt");
  prompts_.AnswerSaveFile(Path("files.ozt"), 3).AnswerMessageBox(IDOK);
  EXPECT_FALSE(form.ExportEditorText(form.MyRichEdit1));
  EXPECT_EQ(Read("files.ozt"), before);
}

TEST_F(EditorTextFilesTest, AnExportOntoAFullDiskKeepsTheOldFileAndSaysSo) {
  TMainForm& form = OpenNote("new words");
  {
    QFile f(Path("old.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old words");
  }
  ASSERT_EQ(::chmod(Path("old.txt").toStdString().c_str(), 0600), 0);
  {
    FileFaults::TScope full(1, FileFaults::kWrite, true, Path("old.txt").toStdString().c_str());
    prompts_.asked.clear();
    prompts_.AnswerMessageBox(IDOK);
    EXPECT_FALSE(SaveRichEditToFile(form.MyRichEdit1, Path("old.txt").toStdString(), sfPlainText));
  }
  EXPECT_EQ(Read("old.txt"), "old words");
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_TRUE(prompts_.asked[0].text.startsWith("The disk is full: ' " + Path("old.txt") + " ' was not written"))
      << prompts_.asked[0].text.toStdString();
  // With room, the new text replaces the old and the file keeps its mode.
  EXPECT_TRUE(SaveRichEditToFile(form.MyRichEdit1, Path("old.txt").toStdString(), sfPlainText));
  EXPECT_EQ(Read("old.txt"), "new words");
  struct stat st {};
  ASSERT_EQ(::stat(Path("old.txt").toStdString().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(EditorTextFilesTest, LoadAsksOnlyWhenTheEditorHasTextAndInsertKeepsFormats) {
  TMainForm& form = OpenNote("old text");
  {
    QFile f(Path("bold.rtf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 plain \\b strong\\b0}");
  }
  // Insert at the start keeps the bold.
  form.MyRichEdit1->SetSelection(0, 0, false);
  prompts_.AnswerFiles({Path("bold.rtf")});
  form.Menu_EditorInsTextFileClick(nullptr);
  EXPECT_TRUE(form.MyRichEdit1->WideGetText().startsWith("plain strong"));
  form.MyRichEdit1->SetSelection(6, 12, false);
  EXPECT_TRUE(form.MyRichEdit1->SelAttributes().Style() & fsBold);
  // Load over text asks; "No" keeps the text.
  prompts_.AnswerFiles({Path("bold.rtf")}).AnswerMessageBox(IDNO);
  const QString before = form.MyRichEdit1->WideGetText();
  form.Menu_LoadTextFileClick(nullptr);
  EXPECT_EQ(form.MyRichEdit1->WideGetText(), before);
  // On an empty editor it asks nothing.
  form.MyRichEdit1->Clear();
  prompts_.asked.clear();
  prompts_.AnswerFiles({Path("bold.rtf")});
  form.Menu_LoadTextFileClick(nullptr);
  EXPECT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(form.MyRichEdit1->WideGetText(), "plain strong");
  EXPECT_TRUE(form.MyRichEdit1->Modified());
  // The open dialogs offer the last file's name, each with its own filter.
  prompts_.asked.clear();
  prompts_.AnswerFiles({Path("bold.rtf")}, 2);
  form.Menu_EditorInsTextFileClick(nullptr);
  prompts_.AnswerFiles({});
  form.Menu_LoadTextFileClick(nullptr);
  prompts_.AnswerFiles({});
  form.Menu_EditorInsTextFileClick(nullptr);
  ASSERT_EQ(prompts_.asked.size(), 3u);
  EXPECT_EQ(prompts_.asked[1].filterIndex, 1);  // load kept its own
  EXPECT_EQ(prompts_.asked[2].filterIndex, 2);  // insert remembered "Any file"
}

// The highlighter goes over only the paragraphs that may hold an address
// and the two the file joins; every address shows, wherever it lands.
TEST_F(EditorTextFilesTest, InsertedTextFileShowsItsLinks) {
  TMainForm& form = OpenNote("see www.example.com/head tail http://example.org/t");
  {
    QFile f(Path("links.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("first https://a.example/x\nplain words\nmiddle WWW.B.EXAMPLE/y\nplain again\nlast ftp://c.example/z ");
  }
  TMyRichEdit* edit = form.MyRichEdit1;
  edit->SetSelection(24, 24, false);  // between "head" and " tail"
  prompts_.AnswerFiles({Path("links.txt")});
  form.Menu_EditorInsTextFileClick(nullptr);
  const std::vector<std::pair<QString, int>> expected = {
      {"see www.example.com/headfirst https://a.example/x", 2},
      {"plain words", 0},
      {"middle WWW.B.EXAMPLE/y", 1},
      {"plain again", 0},
      {"last ftp://c.example/z  tail http://example.org/t", 2},
  };
  QTextBlock b = edit->document()->begin();
  for (const auto& [text, links] : expected) {
    ASSERT_TRUE(b.isValid());
    EXPECT_EQ(b.text(), text);
    EXPECT_EQ(b.layout()->formats().size(), links) << b.text().toStdString();
    b = b.next();
  }
  EXPECT_FALSE(b.isValid());
}

}  // namespace

namespace {

// A text file inserted into a centred paragraph: the lines become paragraphs
// of their own with the default format (the first joins the paragraph at
// the caret), and one undo takes the whole insertion back.
TEST_F(EditorTextFilesTest, InsertedTextFileBringsPlainParagraphsInOneUndoStep) {
  TMainForm& form = OpenNote("headtail");
  {
    QFile f(Path("lines.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("one\r\ntwo\nthree");
  }
  TMyRichEdit* edit = form.MyRichEdit1;
  edit->SetSelection(0, 0, false);
  edit->Paragraph().SetAlignment(paCenter);
  edit->SetSelection(4, 4, false);
  prompts_.AnswerFiles({Path("lines.txt")});
  form.Menu_EditorInsTextFileClick(nullptr);
  EXPECT_EQ(edit->WideGetText(), "headone\rtwo\rthreetail");
  const QTextBlock first = edit->document()->begin();
  EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  for (QTextBlock b = first.next(); b.isValid(); b = b.next()) {
    EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft) << b.text().toStdString();
  }
  EXPECT_EQ(edit->LineFromChar(edit->GetTextLen()), 2);
  edit->document()->undo();
  EXPECT_EQ(edit->WideGetText(), "headtail");
}

}  // namespace
