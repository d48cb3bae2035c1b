// The document session on its own: the library, a file on disk, no window.
#include "mainform/document_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/dll_wrapper.h"
#include "support/scratch_dir.h"

namespace {

class DocumentSessionTest : public ::testing::Test {
 protected:
  // A saved, empty document in the scratch folder.
  std::string MakeDocument(const std::string& name, bool locked = false) {
    const std::string path = dir_.Write(name, "");
    TStructStorageDocument* doc = dvk_.dvk_open(path.c_str(), false, nullptr);
    EXPECT_NE(doc, nullptr);
    EXPECT_NE(dvk_.dvk_get_folder(doc, "\\Some\\", true), nullptr);
    if (locked) {
      EXPECT_TRUE(dvk_.dvk_lock(doc, "secret"));
    }
    EXPECT_TRUE(dvk_.dvk_save(doc));
    EXPECT_TRUE(dvk_.dvk_close(doc));
    return path;
  }

  TDVK_DllWrapper dvk_{ORLUNE_PROGRAM_DIR "/libdvk.so"};
  TScratchDir dir_;
  TDocumentSession session_{&dvk_};
};

TEST_F(DocumentSessionTest, NoDocumentIsNeitherWritableNorNamed) {
  EXPECT_EQ(session_.Document(), nullptr);
  EXPECT_TRUE(session_.FileName().empty());
  EXPECT_TRUE(session_.IsReadOnly());
  EXPECT_TRUE(session_.IsLocked());
  EXPECT_TRUE(session_.IsViewOnly());
  EXPECT_TRUE(session_.IsNotWritable());
  EXPECT_TRUE(session_.Close()) << "closing nothing succeeds";
  EXPECT_EQ(session_.MakeBackup(dir_ / "x.ozt"), TDocumentSession::TBackupResult::NotMade);
}

TEST_F(DocumentSessionTest, OpenSaveCloseKeepHandleAndNameTogether) {
  const std::string path = MakeDocument("a.ozt");
  ASSERT_TRUE(session_.Open(path, false, nullptr, nullptr));
  EXPECT_NE(session_.Document(), nullptr);
  EXPECT_EQ(session_.FileName(), path);
  EXPECT_FALSE(session_.IsNotWritable());
  ASSERT_NE(dvk_.dvk_get_folder(session_.Document(), "\\Other\\", true), nullptr);
  EXPECT_TRUE(session_.Save());
  EXPECT_TRUE(session_.Flush());
  EXPECT_TRUE(session_.Close());
  EXPECT_EQ(session_.Document(), nullptr);
  EXPECT_TRUE(session_.FileName().empty());

  // What was saved is there when the file opens again.
  ASSERT_TRUE(session_.Open(path, true, nullptr, nullptr));
  EXPECT_TRUE(dvk_.dvk_path_exists(session_.Document(), "\\Other\\"));
  EXPECT_TRUE(session_.IsReadOnly());
  EXPECT_FALSE(session_.IsLocked());
  EXPECT_TRUE(session_.Close());
}

TEST_F(DocumentSessionTest, FailedOpenLeavesNoDocumentAndRetriesOnlyWhenAsked) {
  const std::string missing = dir_ / "missing/none.ozt";
  int retries = 0;
  auto retryTwice = [&] { return ++retries <= 2; };
  EXPECT_FALSE(session_.Open(missing, false, nullptr, retryTwice));
  EXPECT_EQ(retries, 3) << "two more tries, then the answer no";
  EXPECT_EQ(session_.Document(), nullptr);
  EXPECT_TRUE(session_.FileName().empty());
}

TEST_F(DocumentSessionTest, LockedAndBusyMakeTheDocumentNotWritable) {
  const std::string path = MakeDocument("locked.ozt", true);
  ASSERT_TRUE(session_.Open(path, false, nullptr, nullptr));
  EXPECT_TRUE(session_.IsLocked());
  EXPECT_FALSE(session_.IsReadOnly());
  EXPECT_TRUE(session_.IsNotWritable());
  EXPECT_TRUE(session_.Close());

  ASSERT_TRUE(session_.Open(MakeDocument("plain.ozt"), false, nullptr, nullptr));
  EXPECT_FALSE(session_.SetBusy(true));
  EXPECT_TRUE(session_.IsViewOnly());
  EXPECT_TRUE(session_.IsNotWritable());
  EXPECT_TRUE(session_.SetBusy(true)) << "a nested guard sees the state it replaced";
  EXPECT_TRUE(session_.Close());
  EXPECT_FALSE(session_.IsBusy()) << "a closed document leaves no busy state behind";
}

TEST_F(DocumentSessionTest, BackupReplacesTheOldOneAndNeverTheDocument) {
  const std::string path = MakeDocument("notes.ozt");
  const std::string backup = dir_ / "notes.bak";
  EXPECT_EQ(TDocumentSession::BackupPathOf(path), backup);
  std::ofstream(backup) << "old backup";
  ASSERT_TRUE(session_.Open(path, false, nullptr, nullptr));
  EXPECT_EQ(session_.MakeBackup(path), TDocumentSession::TBackupResult::Made);
  EXPECT_GT(std::filesystem::file_size(backup), std::string("old backup").size());
  // Only the document and its backup: the temporary copy is gone.
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.Path())) ++files;
  EXPECT_EQ(files, 2);
  EXPECT_TRUE(session_.Close());

  // A document named like its own backup is never overwritten.
  const std::string odd = MakeDocument("odd.bak");
  const auto before = std::filesystem::file_size(odd);
  ASSERT_TRUE(session_.Open(odd, false, nullptr, nullptr));
  EXPECT_EQ(session_.MakeBackup(odd), TDocumentSession::TBackupResult::NotMade);
  EXPECT_EQ(std::filesystem::file_size(odd), before);
  EXPECT_TRUE(session_.Close());
}

TEST_F(DocumentSessionTest, FailedRenameLeavesNoTemporaryCopy) {
  const std::string path = MakeDocument("doc.ozt");
  // A folder where the backup file should go: the rename must fail.
  std::filesystem::create_directory(dir_ / "doc.bak");
  std::ofstream(dir_ / "doc.bak/keep") << "x";
  ASSERT_TRUE(session_.Open(path, false, nullptr, nullptr));
  std::string temp;
  EXPECT_EQ(session_.MakeBackup(path, &temp), TDocumentSession::TBackupResult::RenameFailed);
  EXPECT_FALSE(temp.empty());
  EXPECT_FALSE(std::filesystem::exists(temp));
  EXPECT_TRUE(session_.Close());
}

}  // namespace
