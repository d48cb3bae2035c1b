// A note the editor cannot show whole is held read-only, with a line above
// the editor that says why, and nothing is ever stored from it: a note that
// could not be loaded (its private temporary folder full) is not replaced
// by what was typed over an empty editor, and a note longer than the editor
// holds stays as it is stored. The temporary folder is a small tmpfs where
// the machine lets the test mount one; elsewhere the library's export into
// it fails by a file size limit.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "support/disk_bytes.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/file_size_limit.h"
#include "support/hang_watchdog.h"
#include "support/small_disk.h"
#include "support/widget_shots.h"

namespace {

const std::string kNoteA = "\\Ventrel\\data\\0\\_~_~_notes.rtf";

// A note of some length in words, stored as plain text.
std::string Words(size_t length) {
  static const char* const kWords[] = {"orchard ", "river ", "lantern ", "quiet\n", "meadow ", "stone "};
  std::string text;
  for (size_t i = 0; text.size() < length; ++i) text += kWords[(i * 5 + i / 3) % 6];
  text.resize(length);
  return text;
}

class HeldNoteTest : public DocumentsTest {
 protected:
  void TearDown() override {
    if (saved_.isNull())
      qunsetenv("XDG_RUNTIME_DIR");
    else
      qputenv("XDG_RUNTIME_DIR", saved_);
    DocumentsTest::TearDown();
  }
  QLabel* Line(TMainForm& form) { return form.findChild<QLabel*>("Label_HeldNote"); }
  // The toolbar's format and editing controls, as an idle pass leaves them:
  // each is off over a held note, whose changes would never be stored.
  void ExpectFormatControls(TMainForm& form, bool enabled) {
    form.UpdateUIState();
    for (QWidget* control : std::initializer_list<QWidget*>{
             form.CBox_FontName, form.CBox_FontSize, form.Btn_FontColor, form.Btn_FontBold, form.Btn_FontItalic,
             form.Btn_FontUnderline, form.Btn_AlignLeft, form.Btn_AlignCenter, form.Btn_AlignRight, form.Btn_Arabic,
             form.Btn_Bullet, form.Btn_LineSpace1, form.Btn_LineSpace15, form.Btn_LineSpace2, form.Btn_Dedent,
             form.Btn_Indent})
      EXPECT_EQ(control->isEnabled(), enabled) << control->objectName().toStdString();
  }
  bool LineShown(TMainForm& form) { return Line(form) && Line(form)->isVisibleTo(&form); }
  // An entry of the document the window holds open, through its library.
  std::string ReadEntryOpen(TMainForm& form, const std::string& entry) {
    const std::string disk = folder_ + "entry.out";
    if (form.Dvk()->dvk_export_file(form.Document(), entry.c_str(), disk.c_str()) < 0) return "<no entry>";
    const std::string bytes = Bytes(disk);
    QFile::remove(QString::fromStdString(disk));
    return bytes;
  }
  // Typing into the editor as a user does.
  void Type(TMainForm& form, const QString& text) {
    form.MyRichEdit1->setFocus();
    QTest::keyClicks(form.MyRichEdit1, text);
  }
  // The window with the document open and its first item selected, as a
  // user selects it, under a watchdog; null when either failed.
  TMainForm* ShowFirstNote(const std::string& path, const char* what) {
    TMainForm& form = Start();
    form.resize(900, 600);
    form.show();
    if (!form.OpenDocument(path, false, false, false)) return nullptr;
    THangWatchdog watchdog(std::chrono::seconds(120), what);
    if (!form.SelectNode(form.MyTreeView1->topLevelItem(0))) return nullptr;
    QApplication::processEvents();
    return &form;
  }
  QByteArray saved_ = qgetenv("XDG_RUNTIME_DIR");
};

TEST_F(HeldNoteTest, ANoteThatCouldNotBeLoadedIsShownReadOnlyAndNeverReplaced) {
  const std::string note = Words(4201);
  const std::string path = MakeDocument("held.ozt", {{"0\\", "A", note}, {"1\\", "B", ""}});
  TSmallDisk temp(folder_ + "runtime");
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(temp.folder()));
  TMainForm& form = Start();
  form.resize(900, 600);
  form.show();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  TTreeNode* a = form.MyTreeView1->topLevelItem(0);
  TTreeNode* b = form.MyTreeView1->topLevelItem(1);
  ASSERT_TRUE(form.SelectNode(b));

  // The private temporary folder cannot take the note.
  std::unique_ptr<TFileSizeLimit> limit;
  auto breakIt = [&] {
    if (temp.mounted())
      temp.Fill();
    else
      limit = std::make_unique<TFileSizeLimit>(1024);
  };
  auto mendIt = [&] {
    temp.Free();
    limit.reset();
  };
  breakIt();
  QString reported;
  prompts_.AnswerDialog(QDialog::Rejected, [&](QDialog& dialog) {
    for (QLabel* label : dialog.findChildren<QLabel*>()) reported += label->text() + "\n";
  });
  ASSERT_TRUE(form.SelectNode(a));
  EXPECT_TRUE(LineShown(form));
  const QString line = form.HeldNoteLine();
  EXPECT_TRUE(line.startsWith("This note could not be shown: ")) << line.toStdString();
  EXPECT_TRUE(line.contains("Select the item again")) << line.toStdString();
  if (temp.mounted()) {
    EXPECT_TRUE(line.contains("full")) << line.toStdString();
    EXPECT_TRUE(line.contains(QString::fromStdString(temp.folder()))) << "names the folder: " << line.toStdString();
  }
  EXPECT_EQ(Line(form)->text(), line);
  EXPECT_TRUE(form.MyRichEdit1->isReadOnly());
  EXPECT_TRUE(form.MyRichEdit1->toPlainText().isEmpty());
  ExpectFormatControls(form, false);
  const QPixmap shot = form.grab();  // saved once there is room again

  // Typing and formatting do nothing, and leaving stores nothing, also once
  // there is room.
  Type(form, "18 characters here");
  for (QToolButton* format : {form.Btn_AlignCenter, form.Btn_Bullet, form.Btn_Indent, form.Btn_LineSpace2})
    EXPECT_FALSE(form.TriggerCommand(format)) << format->objectName().toStdString();
  EXPECT_TRUE(form.MyRichEdit1->toPlainText().isEmpty());
  EXPECT_FALSE(form.MyRichEdit1->Modified());
  mendIt();
  EXPECT_TRUE(shot.save(ScreenshotPath("held_note_not_loaded.png")));
  prompts_.asked.clear();
  ASSERT_TRUE(form.SelectNode(b));
  EXPECT_TRUE(prompts_.asked.empty());
  EXPECT_FALSE(LineShown(form));
  EXPECT_EQ(ReadEntryOpen(form, kNoteA), note);

  // Selecting it again shows it, editable.
  ASSERT_TRUE(form.SelectNode(a));
  EXPECT_EQ(form.MyRichEdit1->toPlainText().toStdString(), note);
  EXPECT_FALSE(form.MyRichEdit1->isReadOnly());
  EXPECT_FALSE(LineShown(form));
  ExpectFormatControls(form, true);

  // A click on the item while its note is held tries once more.
  ASSERT_TRUE(form.SelectNode(b));
  breakIt();
  prompts_.AnswerDialog(QDialog::Rejected);
  ASSERT_TRUE(form.SelectNode(a));
  ASSERT_TRUE(LineShown(form));
  mendIt();
  QTest::mouseClick(form.MyTreeView1->viewport(), Qt::LeftButton, {},
                    form.MyTreeView1->visualItemRect(a).center());
  QApplication::processEvents();
  EXPECT_EQ(form.SelectedNode(), a);
  EXPECT_FALSE(LineShown(form));
  EXPECT_EQ(form.MyRichEdit1->toPlainText().toStdString(), note);
  EXPECT_FALSE(form.MyRichEdit1->isReadOnly());
  EXPECT_TRUE(form.MyTreeView1->findChildren<QLineEdit*>().isEmpty() ||
              !form.MyTreeView1->findChildren<QLineEdit*>().first()->isVisible())
      << "the click does not start renaming";
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

// A received note longer than the editor's 16,777,215 characters opens
// read-only with a line that says why, and is stored unchanged: as plain
// text, which the editor shows only the start of, and as rich text.
TEST_F(HeldNoteTest, ANoteLongerThanTheEditorHoldsIsReadOnlyAndStoredUnchanged) {
  // Rich text of paragraphs of some 2,000 characters each.
  std::string rich = Words(16777215 + 1000);
  for (size_t at = 2000; at < rich.size(); at += 2000 + 5) rich.replace(at, 1, "\\par ");
  std::replace(rich.begin(), rich.end(), '\n', ' ');
  const struct {
    const char* name;
    std::string note;
  } cases[] = {
      {"plain text", Words(16777215 + 1000)},
      {"rich text", "{\\rtf1\\ansi " + rich + "}"},
  };
  for (const auto& c : cases) {
    const std::string path = MakeDocument("long.ozt", {{"0\\", "A", c.note}, {"1\\", "B", "short"}});
    TMainForm* shown = ShowFirstNote(path, "showing a note longer than the editor holds");
    ASSERT_NE(shown, nullptr) << c.name;
    TMainForm& form = *shown;
    EXPECT_GE(form.MyRichEdit1->GetTextLen(), 16777215) << c.name;
    EXPECT_TRUE(LineShown(form)) << c.name;
    EXPECT_EQ(form.HeldNoteLine(),
              "This note is longer than the 16,777,215 characters the editor can hold: it is shown read-only and "
              "stays stored as it is.")
        << c.name;
    EXPECT_TRUE(form.MyRichEdit1->isReadOnly()) << c.name;
    {
      THangWatchdog watchdog(std::chrono::seconds(120), "leaving a note longer than the editor holds");
      Type(form, "x");
      form.MyRichEdit1->SetModified(true);  // as a command that went past the read-only editor
      ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(1)));
      EXPECT_FALSE(LineShown(form)) << c.name;
      EXPECT_FALSE(form.MyRichEdit1->isReadOnly()) << c.name;
      ASSERT_TRUE(form.SaveDocument(false));
    }
    EXPECT_TRUE(ReadEntryOpen(form, kNoteA) == c.note) << c.name << ": stored unchanged";
    EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
    form_.reset();
  }
}

// Paragraphs of 20,000 twips' space after each reach below the depth the
// layout can place (some 33.5 million pixels) at 30,000 paragraphs: such a
// note is held read-only and stays as stored; one of 20,000 is not held.
TEST_F(HeldNoteTest, ANoteTallerThanTheLayoutPlacesIsReadOnlyAndStoredUnchanged) {
  auto spaced = [](int paragraphs) {
    std::string rtf = "{\\rtf1\\ansi\\sa20000 ";
    for (int i = 0; i < paragraphs; ++i) rtf += "line " + std::to_string(i) + "\\par ";
    return rtf + "end}";
  };
  const std::string tall = spaced(30000);
  const std::string path =
      MakeDocument("tall.ozt", {{"0\\", "A", tall}, {"1\\", "B", spaced(20000)}, {"2\\", "C", "short"}});
  TMainForm* shown = ShowFirstNote(path, "showing a note taller than the layout places");
  ASSERT_NE(shown, nullptr);
  TMainForm& form = *shown;
  EXPECT_TRUE(LineShown(form));
  EXPECT_EQ(form.HeldNoteLine(),
            "This note is taller than the editor can lay out (some 33 million pixels): its end is beyond reach here, "
            "so it is shown read-only and stays stored as it is.");
  EXPECT_TRUE(form.MyRichEdit1->isReadOnly());
  form.ApplyCommandRules(TCommandPass::Editor);  // as the editor's menu opens
  EXPECT_FALSE(form.Menu_ReplaceText->isEnabled()) << "Replace would edit what is never stored";
  Type(form, "x");
  form.MyRichEdit1->SetModified(true);  // as a command that went past the read-only editor
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(1)));
  QApplication::processEvents();
  EXPECT_FALSE(LineShown(form));
  EXPECT_FALSE(form.MyRichEdit1->isReadOnly());
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(2)));
  ASSERT_TRUE(form.SaveDocument(false));
  EXPECT_TRUE(ReadEntryOpen(form, kNoteA) == tall) << "stored unchanged";

  // Closed while a note is held, the document takes the line with it.
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(0)));
  ASSERT_TRUE(LineShown(form));
  ASSERT_TRUE(form.CloseDocument());
  EXPECT_FALSE(LineShown(form));
  EXPECT_TRUE(form.HeldNoteLine().isEmpty());
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

}  // namespace
