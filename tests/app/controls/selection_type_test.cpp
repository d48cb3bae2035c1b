// The selection type (text, objects, several of each) follows every kind of
// edit: typed and pasted text, pictures, deletions, undo and redo, a new
// text; it is checked against a count of the selection's characters after
// each step of a long random run.
#include <QImage>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "support/rich_edit_fixture.h"

namespace {

constexpr QChar kObject(0xFFFC);

TRichSelectionType Counted(TMyRichEdit& edit, int from, int to) {
  int objects = 0, chars = 0;
  for (int p = from; p < to; ++p) (edit.document()->characterAt(p) == kObject ? objects : chars)++;
  TRichSelectionType type;
  if (chars > 0) type << stText;
  if (chars > 1) type << stMultiChar;
  if (objects > 0) type << stObject;
  if (objects > 1) type << stMultiObject;
  return type;
}

TEST(SelectionType, FollowsEveryEdit) {
  EditorFixture f;
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QRandomGenerator random(50);
  f->WideSetText("one two");
  for (int step = 0; step < 400; ++step) {
    const int length = f->document()->characterCount() - 1;
    const int at = random.bounded(length + 1);
    QTextCursor c(f->document());
    c.setPosition(at);
    switch (random.bounded(7)) {
      case 0: c.insertText(QStringLiteral("words ") + QString(random.bounded(3), kObject) + "\u2029more"); break;
      case 1: c.insertImage(picture); break;
      case 2: c.insertText(QString(200, QLatin1Char('x')) + kObject + QString(100, QLatin1Char('y'))); break;
      case 3:
        c.setPosition(std::min(length, at + random.bounded(300)), QTextCursor::KeepAnchor);
        c.removeSelectedText();
        break;
      case 4: f->document()->undo(); break;
      case 5: f->document()->redo(); break;
      default:
        if (random.bounded(20) == 0) f->WideSetText(QStringLiteral("fresh ") + kObject + "\rtext");
        break;
    }
    const int end = f->document()->characterCount() - 1;
    for (int probe = 0; probe < 3; ++probe) {
      const int from = random.bounded(end + 1), to = std::min(end, from + random.bounded(400));
      f->SetSelection(from, to, false);
      ASSERT_EQ(f->GetSelectionType(), Counted(*f, from, to)) << "step " << step << " [" << from << ", " << to << ")";
    }
  }
}

}  // namespace
