// Pictures of the window for a person to look at: the example document with
// a three-level outline and a formatted note, and a document opened
// read-only. Written to <build>/artifacts/.
#include <QDir>
#include <QPixmap>

#include "support/documents_fixture.h"

namespace {

// Opens a document in a real window, checks a few things it shows and saves the window as a PNG.
// Each test starts the window, opens its file, selects the first node so that the editor holds its
// note, and takes the picture last. The picture is not compared with another one; only the checks
// and a failed grab or save can fail a test.
class DocumentScreenshotTest : public DocumentsTest {
 protected:
  void SaveShot(const char* name) {
    form_->resize(900, 560);
    // The resize is followed by layout events, which have to run before the grab.
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(ORLUNE_PROGRAM_DIR "/artifacts"));
    const QPixmap shot = form_->grab();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral(ORLUNE_PROGRAM_DIR "/artifacts/") + name));
  }
};

TEST_F(DocumentScreenshotTest, ExampleOutlineWithFormattedNote) {
  const std::string path = folder_ + "example.ozt";
  // The window opens the file writable, so it gets a copy and the example in the program folder
  // stays as it is.
  ASSERT_TRUE(QFile::copy(QStringLiteral(ORLUNE_PROGRAM_DIR "/example.ozt"), QString::fromStdString(path)));
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, true, false));
  form.MyTreeView1->expandAll();
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  EXPECT_TRUE(form.MyRichEdit1->WideGetText().startsWith("Welcome"));
  EXPECT_EQ(DocumentsTest::Outline(form.MyTreeView1),
            "Welcome to Orlune\n  The outline\n    A deeper item\n  Notes\nAttachments\nSaving\n");
  SaveShot("documents_outline.png");
}

TEST_F(DocumentScreenshotTest, ReadOnlyDocument) {
  const std::string path = MakeDocument(
      "readonly.ozt", {{"0\\", "Read me", "{\\rtf1\\ansi Only {\\b viewing}.\\par}"}, {"0\\0\\", "Child", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, true, true, true));
  EXPECT_TRUE(form.IsDocReadOnly());
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  EXPECT_TRUE(form.MyRichEdit1->ReadOnly());
  EXPECT_EQ(form.MyRichEdit1->statusTip(), "The default notes you're viewing");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder_ + "readonly.bak"))) << "no backup of a read-only open";
  // Commands that change the document refuse.
  form.MyTreeView1->editItem(form.GetFirstNode(), 0);
  // A refused edit may leave no line editor at all or a hidden one; both pass.
  EXPECT_TRUE(form.MyTreeView1->findChildren<QLineEdit*>().isEmpty() ||
              !form.MyTreeView1->findChildren<QLineEdit*>().front()->isVisible());
  form.MyTreeView1->expandAll();
  SaveShot("documents_readonly.png");
}

}  // namespace
