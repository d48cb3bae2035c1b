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
#include "support/huge_texts.h"

namespace {

using namespace std::chrono_literals;

constexpr int kCharacters = 16700000;

QByteArray HugeNote() {
  QTextDocument doc;
  QTextCursor(&doc).insertText(WordLines(kCharacters));
  return rtf::WriteDocument(doc);
}

class HugeSelectionTest : public DocumentsTest {};

TEST_F(HugeSelectionTest, IdlePassesAfterSelectAllAnswered) {
  const std::string path = MakeDocument("huge.ozt", {{"0\\", "Huge", HugeNote().toStdString()}});
  TMainForm* shown = nullptr;
  {
    THangWatchdog watchdog(120s, "showing a note of 16,700,000 characters");
    shown = &StartOnFirstItem(path);
  }
  TMainForm& form = *shown;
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
