// A note that could not be stored stops every command that needs it stored:
// nothing goes on with the older note, and the text stays in the editor on
// its item. Leaving the item again tries the store first. The store is
// refused because the note's outside file is reached through a symbolic
// link, which the window never writes through.
#include <QAction>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QTextCursor>
#include <unistd.h>

#include <filesystem>

#include "forms/list_view.h"
#include "platform/drag_launcher.h"
#include "platform/scripted_launcher.h"
#include "support/disk_bytes.h"
#include "support/doc_builder.h"
#include "support/drag_launcher_double.h"
#include "support/documents_fixture.h"
#include "tools/html_export.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kRefusal = "is a symbolic link";

class UnstoredNoteTest : public DocumentsTest {
 protected:
  // Items A (its note kept in an outside file through a link, an
  // attachment), B and C; A selected with "typed" added to its note.
  TMainForm& OpenWithUnstorableNote() {
    for (const char* name : {kHtmlPageTemplate, kHtmlNoteTemplate})
      fs::copy_file(std::string(ORLUNE_SOURCE_DIR "/data/") + name, folder_ + name);
    outside_ = folder_ + "outside.txt";
    link_ = folder_ + "link.txt";
    Write(outside_, "outside words");
    EXPECT_EQ(::symlink(outside_.c_str(), link_.c_str()), 0);
    path_ = folder_ + "unstored.ozt";
    {
      TDocBuilder doc(Dvk(), path_);
      doc.Item("0").Title("A").Shortcut("_~_~_notes.rtf", link_).Attach("a.txt", "alpha");
      doc.Item("1").Title("B");
      doc.Item("2").Title("C");
      doc.Save();
    }
    ConfigOptions.TreeView.OleDrag = false;
    TMainForm& form = Start();
    form.resize(800, 600);
    form.show();
    EXPECT_TRUE(form.OpenDocument(path_, false, false, false));
    EXPECT_TRUE(form.SelectNode(form.GetFirstNode()));
    if (!form.IsAttachmentPaneVisible()) form.ShowAttachmentPane(true);
    QTextCursor end = form.MyRichEdit1->textCursor();
    end.movePosition(QTextCursor::End);
    form.MyRichEdit1->setTextCursor(end);
    QTest::keyClicks(form.MyRichEdit1, " typed");
    prompts_.asked.clear();
    return form;
  }
  // The text is where it was: in the editor, unstored, on item A.
  void ExpectTextKept(TMainForm& form, const char* what) {
    EXPECT_EQ(form.MyRichEdit1->toPlainText(), "outside words typed") << what;
    EXPECT_TRUE(form.MyRichEdit1->Modified()) << what;
    EXPECT_EQ(form.SelectedNode(), form.GetFirstNode()) << what;
    EXPECT_EQ(Bytes(outside_), "outside words") << what;
  }
  // The refusal was shown, naming the file, before anything else was asked
  // about the note.
  void ExpectRefusal(const char* what) {
    const TPromptRecord* refusal = nullptr;
    for (const TPromptRecord& r : prompts_.asked)
      if (r.kind == TPromptKind::MessageBox && r.flags == (MB_OK | MB_ICONERROR)) {
        refusal = &r;
        break;
      }
    ASSERT_NE(refusal, nullptr) << what;
    EXPECT_TRUE(refusal->text.contains(kRefusal)) << what << ": " << refusal->text.toStdString();
    EXPECT_TRUE(refusal->text.contains(QString::fromStdString(link_))) << what;
  }
  static void SelectFirstAttachment(TMainForm& form) {
    form.ListView1->clearSelection();
    form.ListView1->topLevelItem(0)->setSelected(true);
    form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
  }
  QPoint At(TTreeNode* item) { return form_->MyTreeView1->visualItemRect(item).center(); }

  std::string outside_, link_, path_;
};

TEST_F(UnstoredNoteTest, EveryCommandThatNeedsTheNoteStoredStops) {
  TMainForm& form = OpenWithUnstorableNote();
  TTreeNode* a = form.GetFirstNode();
  const std::string page = folder_ + "page.html";
  TScriptedLauncher launcher;
  TScopedLauncher scopedLauncher(launcher);
  launcher.onStart = [](const TScriptedLauncher::Request& request, TScriptedProcess& process) {
    ADD_FAILURE() << "opened " << request.target.toStdString();
    process.Finish();
  };
  TDragLauncherDouble drags;
  TScopedDragLauncher scopedDrags(drags);
  const std::string outline = Outline(form.MyTreeView1);

  struct Command {
    const char* name;
    std::function<void()> run;
    std::function<void()> expectNothingDone;
  };
  // A command stopped by the refusal before it asks anything of its own.
  auto RefusedFirst = [&](const char* name, QAction* action) {
    return Command{name,
                   [&form, this, action] {
                     prompts_.AnswerMessageBox(IDOK);
                     form.TriggerCommand(action);
                   },
                   [this] { EXPECT_EQ(prompts_.asked.size(), 1u); }};
  };
  const Command commands[] = {
      {"HTML export",
       [&] {
         prompts_.AnswerSaveFile(QString::fromStdString(page)).AnswerMessageBox(IDOK);
         form.TriggerCommand(form.Menu_ExportToHTML);
       },
       [&] { EXPECT_FALSE(fs::exists(page)) << "no page with the older note"; }},
      // Each of these reads the notes from the document: refused before
      // anything else is asked.
      RefusedFirst("folder export", form.Menu_ExportToWinFolder),
      RefusedFirst("branch export", form.Menu_ExportToBranch),
      RefusedFirst("save a copy", form.Menu_SaveMirror),
      RefusedFirst("print", form.Menu_Print),
      RefusedFirst("text export", form.Menu_ExportToText),
      {"move down",
       [&] {
         prompts_.AnswerMessageBox(IDOK);
         form.TriggerCommand(form.Menu_MoveNodeDown);
       },
       [&] { EXPECT_EQ(Outline(form.MyTreeView1), outline); }},
      {"drag in the outline",
       [&] {
         prompts_.AnswerMessageBox(IDOK);
         form.MyTreeView1->_OnStartDrag();
       },
       [&] { EXPECT_EQ(drags.Count(), 0); }},
      {"drag to another program",
       [&] {
         prompts_.AnswerMessageBox(IDOK);
         EXPECT_FALSE(form.StartBranchDrag());
       },
       [&] { EXPECT_EQ(drags.Count(), 0); }},
      {"web view",
       [&] {
         prompts_.AnswerMessageBox(IDOK);
         form.TriggerCommand(form.Menu_ShowWebBrowser);
       },
       [&] {
         EXPECT_FALSE(form.IsWebBrowserShown());
         EXPECT_TRUE(form.MyRichEdit1->isVisibleTo(&form));
       }},
      {"open an attachment",
       [&] {
         SelectFirstAttachment(form);
         prompts_.AnswerMessageBox(IDOK);
         form.TriggerCommand(form.Btn_OpenAttachments);
       },
       [] {}},
      // The attachment commands that copy attachments out, the notes file
      // among them.
      {"export attachments",
       [&] {
         SelectFirstAttachment(form);
         prompts_.AnswerMessageBox(IDOK);
         form.TriggerCommand(form.Menu_ExportAttachments);
       },
       [this] { EXPECT_EQ(prompts_.asked.size(), 1u) << "no folder asked for"; }},
      {"drag attachments to another program",
       [&] {
         SelectFirstAttachment(form);
         prompts_.AnswerMessageBox(IDOK);
         EXPECT_FALSE(form.StartAttachmentDrag());
       },
       [&] { EXPECT_EQ(drags.Count(), 0); }},
      {"an attachment in the web view",
       [&] {
         SelectFirstAttachment(form);
         prompts_.AnswerMessageBox(IDOK);
         form.TriggerCommand(form.Menu_OpenWithBrowser);
       },
       [&] { EXPECT_FALSE(form.IsWebBrowserShown()); }},
      {"delete the branch, keeping the text",
       [&] {
         prompts_.AnswerMessageBox(IDYES).AnswerMessageBox(IDOK).AnswerMessageBox(IDNO);
         form.TriggerCommand(form.Menu_DeleteNode);
       },
       [&] {
         EXPECT_EQ(Outline(form.MyTreeView1), outline);
         ASSERT_EQ(prompts_.asked.size(), 3u);
         EXPECT_EQ(prompts_.asked[2].text,
                   "The text in the editor was not stored. Delete the branch and lose your changes?");
       }},
  };
  for (const auto& command : commands) {
    prompts_.asked.clear();
    command.run();
    QApplication::processEvents();
    ExpectRefusal(command.name);
    command.expectNothingDone();
    ExpectTextKept(form, command.name);
    EXPECT_TRUE(prompts_.failures.empty()) << command.name << ": " << prompts_.failures.front().toStdString();
    prompts_.failures.clear();
  }

  // A drop that moves the item, with the drag begun before the typing.
  form.MyRichEdit1->SetModified(false);
  std::unique_ptr<QMimeData> drag;
  {
    TDragLauncherDouble start;
    TScopedDragLauncher scoped(start);
    form.MyTreeView1->_OnStartDrag();
    drag = std::move(start.last);
  }
  ASSERT_NE(drag, nullptr);
  QTest::keyClicks(form.MyRichEdit1, "!");
  form.MyRichEdit1->moveCursor(QTextCursor::End);
  prompts_.asked.clear();
  prompts_.AnswerMessageBox(IDOK);
  QWidget* viewport = form.MyTreeView1->viewport();
  const QPoint at = At(form.MyTreeView1->topLevelItem(2));
  QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(viewport, &enter);
  QDragMoveEvent over(at, Qt::MoveAction | Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(viewport, &over);
  QDropEvent drop(QPointF(at), Qt::MoveAction | Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(viewport, &drop);
  QApplication::processEvents();
  ExpectRefusal("moving drop");
  EXPECT_EQ(Outline(form.MyTreeView1), outline) << "moving drop";
  EXPECT_EQ(form.SelectedNode(), a);
  EXPECT_TRUE(form.MyRichEdit1->Modified());

  // Deleting anyway drops the text, as the user chose, and stores nothing.
  prompts_.asked.clear();
  prompts_.AnswerMessageBox(IDYES).AnswerMessageBox(IDOK).AnswerMessageBox(IDYES);
  form.TriggerCommand(form.Menu_DeleteNode);
  EXPECT_EQ(Outline(form.MyTreeView1), "B\nC\n");
  EXPECT_EQ(Bytes(outside_), "outside words");
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

// Once the cause is mended, leaving the item again stores the text, with no
// new key typed and no question about losing it.
TEST_F(UnstoredNoteTest, LeavingAgainStoresOnceTheCauseIsMended) {
  TMainForm& form = OpenWithUnstorableNote();
  TTreeNode* b = form.MyTreeView1->topLevelItem(1);
  struct Leave {
    const char* name;
    std::function<void()> leave;
  };
  const Leave leaves[] = {
      {"a key", [&] { QTest::keyClick(form.MyTreeView1, Qt::Key_Down); }},
      {"a click", [&] { QTest::mouseClick(form.MyTreeView1->viewport(), Qt::LeftButton, {}, At(b)); }},
  };
  for (const Leave& l : leaves) {
    // Refused and kept: each leave tries the store again first.
    for (int attempt = 0; attempt < 2; ++attempt) {
      prompts_.asked.clear();
      prompts_.AnswerMessageBox(IDOK).AnswerMessageBox(IDNO);
      form.MyTreeView1->setFocus();
      l.leave();
      QApplication::processEvents();
      ExpectRefusal(l.name);
      ASSERT_EQ(prompts_.asked.size(), 2u) << l.name;
      EXPECT_TRUE(prompts_.asked[1].text.contains("Leave the item and lose your changes?"));
      ExpectTextKept(form, l.name);
    }
  }
  // The link becomes the regular file it pointed at.
  ASSERT_EQ(::unlink(link_.c_str()), 0);
  Write(link_, "outside words");
  prompts_.asked.clear();
  // The file there is not the one the note was read from: the write asks
  // whether to replace it, which is also the first write's question.
  prompts_.AnswerMessageBox(IDYES);
  form.MyTreeView1->setFocus();
  QTest::keyClick(form.MyTreeView1, Qt::Key_Down);
  QApplication::processEvents();
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_TRUE(prompts_.asked[0].text.contains("has changed since this note was shown"))
      << prompts_.asked[0].text.toStdString();
  EXPECT_EQ(form.SelectedNode(), b);
  EXPECT_EQ(Bytes(link_), "outside words typed");
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

}  // namespace
