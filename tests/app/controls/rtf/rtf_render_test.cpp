// Renders a formatted note loaded from rich text in a real text editor
// widget, for a person to look at: build/rtf_note.png.
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <gtest/gtest.h>

#include "controls/rtf/rtf_reader.h"

namespace {

TEST(RtfRender, FormattedNoteDrawsInTheEditor) {
  QFile file(QStringLiteral(ORLUNE_SOURCE_DIR "/tests/app/controls/rtf/corpus/note_formatted.rtf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QTextEdit edit;
  edit.resize(560, 400);
  ASSERT_TRUE(rtf::LoadDocument(edit.document(), file.readAll()));
  edit.show();
  const QImage shot = edit.grab().toImage();
  ASSERT_TRUE(shot.save(QStringLiteral(ORLUNE_PROGRAM_DIR "/rtf_note.png")));

  // What a reader of the picture relies on: the lists are lists, the
  // picture has its size, and something other than the background is drawn.
  const QTextDocument* doc = edit.document();
  EXPECT_EQ(doc->findBlockByNumber(2).textList()->count(), 2);
  EXPECT_EQ(doc->findBlockByNumber(4).textList()->count(), 3);
  int inked = 0, picture = 0, red = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (qGray(c.rgb()) < 128) ++inked;
      if (c.red() > 240 && c.green() > 215 && c.green() < 245 && c.blue() > 100 && c.blue() < 140) ++picture;
      if (c.red() > 150 && c.green() < 60 && c.blue() < 60) ++red;
    }
  EXPECT_GT(inked, 800);
  EXPECT_GT(picture, 1000);  // the picture's yellow ground, drawn at 96 x 64
  EXPECT_GT(red, 20);        // the red word and the picture's disc
}

}  // namespace

namespace {

// Nested lists and footnote marks from another program's files.
TEST(RtfRender, NotesFromOtherProgramsDraw) {
  QTextEdit edit;
  edit.resize(520, 420);
  for (const char* name : {"three_levels.libreoffice.rtf", "footnotes.libreoffice.rtf"}) {
    QFile file(QStringLiteral(ORLUNE_SOURCE_DIR "/tests/app/controls/rtf/writers/") + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QTextCursor cursor(edit.document());
    cursor.movePosition(QTextCursor::End);
    ASSERT_TRUE(rtf::InsertAtCursor(cursor, file.readAll()));
  }
  edit.show();
  const QImage shot = edit.grab().toImage();
  ASSERT_TRUE(shot.save(QStringLiteral(ORLUNE_PROGRAM_DIR "/rtf_other_programs.png")));
  int blue = 0;  // the footnote marks
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.blue() > 120 && c.red() < 60 && c.green() < 130) ++blue;
    }
  EXPECT_GT(blue, 4);
}

}  // namespace
