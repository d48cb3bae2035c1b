// Files the user picks in a dialog that are not regular files: a named pipe
// (opening it would wait for a writer for good), a device and a folder. Every
// command that reads the picked file refuses it with a message naming it and
// opens nothing; the commands that take many files add the others and say
// which they left out.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "forms/list_view.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/hang_watchdog.h"

namespace {

using namespace std::chrono_literals;

class PickedFilesTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    pipe_ = folder_ + "pipe.txt";
    ASSERT_EQ(::mkfifo(pipe_.c_str(), 0600), 0);
  }

  TMainForm& OpenNote() {
    const std::string path = MakeDocument("picked.ozt", {{"0\\", "First", "kept words"}});
    TMainForm& form = Start();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    EXPECT_TRUE(form.SelectNode(form.GetFirstNode()));
    prompts_.asked.clear();
    return form;
  }

  // Nobody holds the pipe open for reading: an open for writing finds no
  // reader.
  bool PipeWasOpened() const {
    const int writer = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    return writer >= 0;
  }

  std::string pipe_;
};

TEST_F(PickedFilesTest, EachCommandThatReadsAPickedFileRefusesAPipeADeviceAndAFolderByName) {
  TMainForm& form = OpenNote();
  struct Command {
    const char* name;
    std::function<void()> run;
    std::function<void()> scriptBefore;  // answers asked before the file dialog
    std::function<void()> scriptAfter;   // answers asked after it, before the check
  };
  const Command commands[] = {
      {"Insert > Text file", [&] { form.Menu_EditorInsTextFileClick(nullptr); }, {}, {}},
      {"Utilities > Load from file", [&] { form.Menu_LoadTextFileClick(nullptr); }, {}, {}},
      {"Insert > File link, with size and time", [&] { form.Menu_EditorInsFileLinksClick(nullptr); }, {},
       [&] { prompts_.AnswerMessageBox(IDYES); }},
      {"Import > Orlune document", [&] { form.Menu_ImportTreeBranchClick(nullptr); }, {}, {}},
      {"Import > Browser bookmarks", [&] { form.Menu_ImportBookmarksIEClick(nullptr); },
       [&] { prompts_.AnswerMessageBox(IDYES); }, {}},
  };
  const struct {
    std::string path;
    const char* said;
  } picks[] = {
      {pipe_, "' is a named pipe, not a regular file: it is not read."},
      {"/dev/zero", "' is a device, not a regular file: it is not read."},
      {folder_.substr(0, folder_.size() - 1), "' is a folder, not a file: it is not read."},
  };
  for (const Command& command : commands) {
    for (const auto& pick : picks) {
      SCOPED_TRACE(std::string(command.name) + ": " + pick.path);
      prompts_.asked.clear();
      if (command.scriptBefore) command.scriptBefore();
      prompts_.AnswerFiles({QString::fromStdString(pick.path)});
      if (command.scriptAfter) command.scriptAfter();
      prompts_.AnswerMessageBox(IDOK);
      {
        THangWatchdog watchdog(20s, std::string(command.name) + " on " + pick.path);
        command.run();
      }
      EXPECT_EQ(prompts_.Pending(), 0);
      ASSERT_FALSE(prompts_.asked.empty());
      EXPECT_EQ(prompts_.asked.back().text.toStdString(), "'" + pick.path + pick.said);
      EXPECT_EQ(form.MyRichEdit1->WideGetText().toStdString(), "kept words");
      EXPECT_EQ(form.MyTreeView1->topLevelItemCount(), 1);
      EXPECT_EQ(form.MyTreeView1->topLevelItem(0)->childCount(), 0);
      EXPECT_FALSE(PipeWasOpened());
    }
  }
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

TEST_F(PickedFilesTest, InsertingAPictureFromAPipeNeverWaits) {
  TMainForm& form = OpenNote();
  prompts_.AnswerFiles({QString::fromStdString(pipe_)}).AnswerMessageBox(IDOK);
  {
    THangWatchdog watchdog(20s, "Insert > Picture on a named pipe");
    form.Menu_InsObjClick(nullptr);
  }
  ASSERT_EQ(prompts_.asked.size(), 2u);
  EXPECT_EQ(prompts_.asked[1].text.toStdString(),
            "'" + pipe_ + "' is not a regular file (a named pipe, a device or a socket): it is not read.");
  EXPECT_EQ(form.MyRichEdit1->WideGetText().toStdString(), "kept words");
}

TEST_F(PickedFilesTest, AddingAttachmentsAndFileLinksTakesTheRegularFilesAndNamesTheOthers) {
  TMainForm& form = OpenNote();
  const std::string regular = folder_ + "plain.txt";
  {
    QFile f(QString::fromStdString(regular));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("plain");
  }
  const QStringList chosen{QString::fromStdString(pipe_), QString::fromStdString(regular), "/dev/null"};
  const std::string skipped = "These are not regular files (named pipes, devices, sockets or folders) and were "
                              "left out:\n" + pipe_ + "\n/dev/null";

  prompts_.AnswerFiles(chosen).AnswerMessageBox(IDOK);
  {
    THangWatchdog watchdog(20s, "Attachment > Add attachments with a named pipe");
    form.Menu_AddAttachmentsClick(nullptr);
  }
  ASSERT_EQ(prompts_.asked.size(), 2u);
  EXPECT_EQ(prompts_.asked[1].text.toStdString(), skipped);
  EXPECT_EQ(form.ListView1->RowCount(), 1);
  EXPECT_EQ(form.ListView1->topLevelItem(0)->text(0).toStdString(), "plain.txt");

  prompts_.asked.clear();
  prompts_.AnswerFiles(chosen).AnswerMessageBox(IDYES).AnswerMessageBox(IDOK);
  {
    THangWatchdog watchdog(20s, "Insert > File link with a named pipe");
    form.Menu_EditorInsFileLinksClick(nullptr);
  }
  ASSERT_EQ(prompts_.asked.size(), 3u);
  EXPECT_EQ(prompts_.asked[2].text.toStdString(), skipped);
  const QString text = form.MyRichEdit1->WideGetText();
  EXPECT_TRUE(text.contains("plain.txt")) << text.toStdString();
  EXPECT_TRUE(text.contains("File Size : 5")) << text.toStdString();
  EXPECT_FALSE(text.contains("pipe.txt")) << text.toStdString();
  EXPECT_FALSE(PipeWasOpened());
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

}  // namespace
