// No file the program writes goes over a document that a window of the
// program holds open: the page of the HTML export and the editor's Save to
// file are refused, naming the file, and the other window's document stays
// as it was, under the same file it has open.
#include "mainform/open_document_check.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "tools/html_export.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class OpenDocumentCheckTest : public DocumentsTest {};

TEST_F(OpenDocumentCheckTest, NoPageOrTextIsWrittenOverADocumentAnotherWindowHasOpen) {
  for (const char* name : {kHtmlPageTemplate, kHtmlNoteTemplate})
    fs::copy_file(std::string(ORLUNE_SOURCE_DIR "/data/") + name, folder_ + name);
  const std::string mine = folder_ + "mine.ozt";
  const std::string theirs = folder_ + "theirs.ozt";
  {
    TDocBuilder doc(Dvk(), mine);
    doc.Item("0").Title("Top").Notes("{\\rtf1\\ansi mine}");
    doc.Save();
  }
  {
    TDocBuilder doc(Dvk(), theirs);
    doc.Item("0").Title("Theirs").Notes("{\\rtf1\\ansi their note}");
    doc.Save();
  }
  // The other window: its document open for writing, under its lock.
  TStructStorageDocument* other = Dvk().dvk_open(theirs.c_str(), false, nullptr);
  ASSERT_NE(other, nullptr);
  const std::string before = Bytes(theirs);
  const ino_t inode = InodeOf(theirs);

  TMainForm& form = StartOnFirstItem(mine);
  EXPECT_TRUE(IsDocumentOfAWindow(theirs.c_str()));
  EXPECT_TRUE(IsDocumentOfAWindow(mine.c_str()));
  EXPECT_FALSE(IsDocumentOfAWindow((folder_ + kHtmlPageTemplate).c_str()));
  const struct {
    const char* command;
    QObject* control;
  } cases[] = {{"HTML export", form.Menu_ExportToHTML}, {"Save to file", form.Menu_SaveTextFile}};
  for (const auto& c : cases) {
    prompts_.asked.clear();
    prompts_.AnswerSaveFile(QString::fromStdString(theirs)).AnswerMessageBox(IDOK);
    form.TriggerCommand(c.control);
    ASSERT_EQ(prompts_.asked.size(), 2u) << c.command;
    EXPECT_TRUE(prompts_.asked[1].text.startsWith("The file ' " + QString::fromStdString(theirs) +
                                                  " ' is a document open in a window of the program"))
        << c.command << ": " << prompts_.asked[1].text.toStdString();
    EXPECT_EQ(Bytes(theirs), before) << c.command;
    EXPECT_EQ(InodeOf(theirs), inode) << c.command << ": the other window's file is still the named one";
  }
  EXPECT_TRUE(prompts_.failures.empty());
  // And the other window goes on with its document.
  EXPECT_NE(Dvk().dvk_get_folder(other, "\\Ventrel\\data\\0\\", false), nullptr);
  EXPECT_TRUE(Dvk().dvk_close(other));
}

}  // namespace
