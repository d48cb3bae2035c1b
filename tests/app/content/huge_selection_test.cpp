// Select all in a note of 16,700,000 characters: the idle passes that follow
// and the editor menu's states are answered at once, and say that the
// selection holds text.
#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include "controls/my_rich_edit.h"
#include "controls/rtf/rtf_writer.h"
#include "support/documents_fixture.h"
#include "support/hang_watchdog.h"

namespace {

using namespace std::chrono_literals;

constexpr int kCharacters = 16700000;

// Lines of words, as a large text file pasted into a note.
QByteArray HugeNote() {
  static const char* const kWords[] = {"orchard", "river", "lantern", "quiet", "meadow,", "harbour", "stone"};
  QString text;
  text.reserve(kCharacters + 16);
  for (int i = 0; text.size() < kCharacters; ++i) {
    text += QLatin1String(kWords[(i * 5 + i / 3) % 7]);
    text += i % 12 == 11 ? QChar::ParagraphSeparator : QChar(' ');
  }
  text.truncate(kCharacters);
  QTextDocument doc;
  QTextCursor(&doc).insertText(text);
  return rtf::WriteDocument(doc);
}

class HugeSelectionTest : public DocumentsTest {};

TEST_F(HugeSelectionTest, IdlePassesAfterSelectAllAnswered) {
  const std::string path = MakeDocument("huge.ozt", {{"0\\", "Huge", HugeNote().toStdString()}});
  TMainForm& form = Start();
  form.resize(900, 600);
  form.show();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  {
    THangWatchdog watchdog(120s, "showing a note of 16,700,000 characters");
    form.SelectNode(form.MyTreeView1->topLevelItem(0));
    QApplication::processEvents();
  }
  TMyRichEdit* edit = form.MyRichEdit1;
  ASSERT_EQ(edit->GetTextLen(), kCharacters);
  edit->setFocus();
  THangWatchdog watchdog(20s, "idle passes with 16,700,000 characters selected");
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  ASSERT_EQ(edit->GetSelLength(), kCharacters);
  // Each pass read every selected character: seconds each.
  for (int pass = 0; pass < 20; ++pass) {
    form.UpdateUIState();
    QApplication::processEvents();
  }
  EXPECT_TRUE(form.Btn_EditorCopy->isEnabled());
  EXPECT_TRUE(form.Btn_EditorCut->isEnabled());
  form.PopMenu_EditorPopup(form.PopMenu_Editor);
  EXPECT_TRUE(form.Menu_EditorFont->isEnabled());  // the selection holds text
  EXPECT_TRUE(form.Menu_OpenAsURL->isEnabled());
  EXPECT_TRUE(form.Menu_CopyToCaption->isEnabled());
}

}  // namespace
