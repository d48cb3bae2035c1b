// Printing into a file on a full disk: the print dialog's job and the
// editor's "Print text" into a small disk that is full at once or fills
// part way through the file. An earlier file of the name keeps its bytes, a
// new name leaves no file, nothing else is left on the disk, and the
// message names the user's file and says that the disk is full. The disk is
// a small tmpfs where the test may mount one, else the writes fail with
// ENOSPC by an injected fault.
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <set>

#include "common/my_file_stream.h"
#include "support/print_fixture.h"
#include "support/small_disk.h"
#include "tools/print_compose.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The names in a folder, but for the filler of a small disk.
std::set<std::string> DiskNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename() != "filler") names.insert(e.path().filename().string());
  return names;
}

class PrintFileOutputTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    ConfigOptions.print.PrintSel = kPrintBranch;
    OpenWith(MakeBranch("branch.ozt", 20, 8));
  }
};

TEST_F(PrintFileOutputTest, AFullDiskKeepsTheOldFileAndSaysSo) {
  enum Way { kPrintDialog, kPrintTextCommand };
  struct Case {
    Way way;
    bool oldFile;   // the name holds a file already
    int freeBytes;  // left free on the disk; 0: full at once
  } cases[] = {
      {kPrintDialog, true, 0},      {kPrintDialog, true, 8192},      {kPrintDialog, false, 0},
      {kPrintTextCommand, true, 0}, {kPrintTextCommand, true, 8192}, {kPrintTextCommand, false, 8192},
  };
  const std::string old = "%PDF old 16 byte";
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.way == kPrintDialog ? "print dialog" : "print text") << ", "
                                    << (c.oldFile ? "old file" : "new name") << ", " << c.freeBytes << " bytes free");
    TSmallDisk disk(folder_ + "disk" + std::to_string(++n), "256k");
    const std::string file = disk.folder() + "/printed.pdf";
    if (c.oldFile) std::ofstream(file, std::ios::binary) << old;
    std::unique_ptr<FileFaults::TScope> full;
    if (disk.mounted()) {
      disk.Fill();
      const fs::path filler = disk.folder() + "/filler";
      if (c.freeBytes > 0) fs::resize_file(filler, fs::file_size(filler) - c.freeBytes);
    } else {
      // The first write fails, or the second after half its bytes.
      full = std::make_unique<FileFaults::TScope>(
          c.freeBytes ? 2 : 1, FileFaults::kWrite | (c.freeBytes ? FileFaults::kTorn : 0u), true, file.c_str());
    }
    GlobalPrinter().setOutputFileName(QString::fromStdString(file));
    prompts_.asked.clear();
    if (c.way == kPrintDialog) {
      prompts_.AnswerMessageBox(IDYES);                 // ready to print
      if (c.oldFile) prompts_.AnswerMessageBox(IDYES);  // replace it
      prompts_.AnswerMessageBox(IDOK);
      Dialog().Btn_Print->click();
    } else {
      if (c.oldFile) prompts_.AnswerMessageBox(IDYES);
      prompts_.AnswerMessageBox(IDOK);
      form_->Guarded([this] { form_->Menu_PrintRTFClick(form_->Menu_PrintRTF); });
    }
    ASSERT_FALSE(prompts_.asked.empty());
    const QString message = prompts_.asked.back().text;
    EXPECT_TRUE(message.startsWith(QString::fromStdString("The disk is full: ' " + file + " '")))
        << message.toStdString();
    // An earlier file is said to be as it was; a new name had none.
    EXPECT_EQ(message.contains("the file is as it was"), c.oldFile) << message.toStdString();
    if (c.oldFile) {
      EXPECT_EQ(ReadBytes(file), old);
      EXPECT_EQ(DiskNames(disk.folder()), (std::set<std::string>{"printed.pdf"}));
    } else {
      EXPECT_FALSE(fs::exists(file));
      EXPECT_EQ(DiskNames(disk.folder()), (std::set<std::string>{}));
    }
    EXPECT_TRUE(prompts_.failures.empty());
    prompts_.failures.clear();
  }
}

}  // namespace
