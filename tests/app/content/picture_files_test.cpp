// Picture files put into a note from the window, by Insert > Object and by
// dropping the file: a file larger than a note's picture may be is not read,
// and the user is told which file and how large it is.
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <string>

#include "support/drop_events.h"
#include "support/file_access_watch.h"
#include "support/note_paste_fixture.h"

namespace {

class PictureFilesTest : public NotePasteFixture {
 protected:
  // A 400 MB file that begins like a PNG picture: a real small picture, its
  // end filled by a hole that takes no disk.
  std::string HugePicture() {
    const std::string path = WritePicture("huge picture.png");
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.resize(qint64(400) << 20));
    return path;
  }
  bool Told(const char* what) {
    for (const TPromptRecord& r : prompts_.asked)
      if (r.kind == TPromptKind::MessageBox && r.text.contains("\"huge picture.png\"") && r.text.contains("400.0 MB") &&
          r.text.contains("64 MB"))
        return true;
    ADD_FAILURE() << what << ": no message naming the file and its size";
    return false;
  }
};

TEST_F(PictureFilesTest, AFileTooLargeForAPictureIsNotRead) {
  TMainForm& form = OpenNotes("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 list.end}");
  const std::string huge = HugePicture();
  TFileAccessWatch watch(huge);
  ASSERT_TRUE(watch.Watching());

  // Insert > Object, the file chosen.
  Edit().SetSelection(5, 5, false);
  prompts_.AnswerFiles({QString::fromStdString(huge)}).AnswerMessageBox(IDOK);
  form.Menu_InsObjClick(nullptr);
  EXPECT_TRUE(Told("insert"));
  EXPECT_EQ(Edit().WideGetText(), "list.end");
  EXPECT_EQ(watch.Take().reads, 0) << "the file was read";

  // Dropped from a file manager: the user is told, and the file lands as a
  // link as any other file does.
  prompts_.asked.clear();
  prompts_.AnswerMessageBox(IDOK);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(huge))});
  DeliverDrop(Edit().viewport(), PointAt(5), data, Qt::CopyAction);
  EXPECT_TRUE(Told("drop"));
  EXPECT_FALSE(Edit().WideGetText().contains(QChar::ObjectReplacementCharacter)) << Edit().WideGetText().toStdString();
  EXPECT_TRUE(Edit().WideGetText().contains("file://")) << Edit().WideGetText().toStdString();

  // A picture within the limit still goes in.
  Edit().WideSetText("list.end");
  Edit().SetSelection(5, 5, false);
  prompts_.AnswerFiles({QString::fromStdString(WritePicture("small.png"))});
  form.Menu_InsObjClick(nullptr);
  EXPECT_EQ(Edit().WideGetText(), QString("list.") + QChar::ObjectReplacementCharacter + "end");
}

}  // namespace
