// The document session on its own: the library, a file on disk, no window.
#include "mainform/document_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/user_file_writer.h"
#include "foundation/dll_wrapper.h"
#include "mainform/open_document_check.h"
#include "support/scratch_dir.h"

namespace {

// Runs a TDocumentSession against real files in a scratch folder and checks what it reports after
// an open, a save, a close or a backup. MakeDocument builds the files through the same library
// wrapper the session uses and closes them, so the session meets a finished file on disk. Where a
// test must look inside a document or hold a second one open, it calls the wrapper directly beside
// the session. The session takes the wrapper's address, so dvk_ has to be declared before session_
// and is destroyed after it.
class DocumentSessionTest : public ::testing::Test {
 protected:
  // A saved, empty document in the scratch folder.
  std::string MakeDocument(const std::string& name, bool locked = false) {
    const std::string path = dir_.Write(name, "");
    TStructStorageDocument* doc = dvk_.dvk_open(path.c_str(), false, nullptr);
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile in a
    // function that returns a string.
    EXPECT_NE(doc, nullptr);
    EXPECT_NE(dvk_.dvk_get_folder(doc, "\\Some\\", true), nullptr);
    if (locked) {
      // Locked before the save, so that the lock is stored in the file and a later open finds it.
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
  // With no document the restrictions all read true, so a caller that asks only IsNotWritable is
  // stopped without testing for a null document first.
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
  // The folder is added after the open, so finding it after the reopen below shows that Save
  // reached the file and not just the open handle.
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
  // Counts its own calls: calls 1 and 2 ask for another try, call 3 gives up. One first try and
  // two more make three failed opens, so retries ends at 3.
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
  // A lock is not the read-only flag, so IsNotWritable has to take the lock into account by
  // itself.
  EXPECT_FALSE(session_.IsReadOnly());
  EXPECT_TRUE(session_.IsNotWritable());
  EXPECT_TRUE(session_.Close());

  ASSERT_TRUE(session_.Open(MakeDocument("plain.ozt"), false, nullptr, nullptr));
  // SetBusy returns the state it replaced: false on this call, true on the second one below. A
  // guard can so put back what it found.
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
  // The stream is a temporary, so the 10 bytes are written and the file closed before the backup
  // is made. A backup larger than 10 bytes is then a new one.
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
  // The backup path swaps the extension for .bak: notes.ozt gives notes.bak, but odd.bak gives
  // odd.bak again, the open document itself.
  EXPECT_EQ(session_.MakeBackup(odd), TDocumentSession::TBackupResult::NotMade);
  EXPECT_EQ(std::filesystem::file_size(odd), before);
  EXPECT_TRUE(session_.Close());
}

// Each older backup the new one meets: it is replaced through the writer of
// users' files, so one that is no file, one a window holds open as its
// document, or one the user made read-only (until they agree) stays as it
// was, and a replaced one keeps its mode. No copy is left behind.
TEST_F(DocumentSessionTest, TheOlderBackupIsReplacedOnlyWhereTheWriterWouldWriteIt) {
  InstallOpenDocumentCheck();
  const std::string path = MakeDocument("doc.ozt");
  const std::string backup = dir_ / "doc.bak";
  const std::string held = MakeDocument("held.ozt");
  enum class TOld { kFile, kReadOnly, kOpenDocument, kFolder };
  // The override lifts only the write protection: the read-only backup is then replaced and still
  // ends as 0444, while an open document is refused even with the override.
  const struct {
    TOld old;
    unsigned options;
    TDocumentSession::TBackupResult result;
    TUserFileRefusal refusal;
    mode_t mode;  // the backup's afterwards
  } cases[] = {
      {TOld::kFile, 0, TDocumentSession::TBackupResult::Made, TUserFileRefusal::kNone, 0640},
      {TOld::kReadOnly, 0, TDocumentSession::TBackupResult::NotReplaced, TUserFileRefusal::kWriteProtected, 0444},
      {TOld::kReadOnly, TUserFileWriter::kOverrideProtection, TDocumentSession::TBackupResult::Made,
       TUserFileRefusal::kNone, 0444},
      {TOld::kOpenDocument, TUserFileWriter::kOverrideProtection, TDocumentSession::TBackupResult::NotReplaced,
       TUserFileRefusal::kOpenDocument, 0600},
      {TOld::kFolder, 0, TDocumentSession::TBackupResult::NotReplaced, TUserFileRefusal::kNotRegular, 0700},
  };
  ASSERT_TRUE(session_.Open(path, false, nullptr, nullptr));
  for (const auto& c : cases) {
    const int index = int(&c - cases);
    // The case before may have left a file with mode 0444. Removing it needs write permission on
    // the folder, not on the file.
    std::filesystem::remove_all(backup);
    TStructStorageDocument* other = nullptr;
    if (c.old == TOld::kFolder) {
      ASSERT_EQ(::mkdir(backup.c_str(), 0700), 0);
    } else if (c.old == TOld::kOpenDocument) {
      std::filesystem::copy_file(held, backup);
      ASSERT_EQ(::chmod(backup.c_str(), 0600), 0);
      other = dvk_.dvk_open(backup.c_str(), false, nullptr);  // another window's document
      ASSERT_NE(other, nullptr);
    } else {
      WriteWholeFile(backup, "old backup");
      // chmod sets the exact mode, whereas the mode of a newly created file is cut down by the
      // umask.
      ASSERT_EQ(::chmod(backup.c_str(), c.old == TOld::kReadOnly ? 0444 : 0640), 0);
    }
    const std::string before = c.old == TOld::kFolder ? "" : ReadWholeFile(backup);
    std::string temp;
    TUserFileError error;
    EXPECT_EQ(session_.MakeBackup(path, &temp, c.options, &error), c.result) << index;
    EXPECT_EQ(error.refusal, c.refusal) << index;
    struct stat st {};
    ASSERT_EQ(::stat(backup.c_str(), &st), 0) << index;
    // The mask drops the file type bits from st_mode and leaves the permission bits to compare.
    EXPECT_EQ(st.st_mode & 07777, c.mode) << index;
    if (c.result == TDocumentSession::TBackupResult::Made) {
      EXPECT_EQ(ReadWholeFile(backup), ReadWholeFile(path)) << index;
    } else if (c.old != TOld::kFolder) {
      EXPECT_EQ(ReadWholeFile(backup), before) << index;
    }
    // The path of the temporary copy is reported for refused backups too, which lets the next
    // check ask for that very file.
    EXPECT_FALSE(temp.empty()) << index;
    EXPECT_FALSE(std::filesystem::exists(temp)) << index << ": the copy goes";
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.Path())) ++files;
    // Three are doc.ozt, held.ozt and doc.bak.
    EXPECT_EQ(files, 3) << index << ": the documents and the backup, nothing beside them";
    if (other) dvk_.dvk_close(other);
  }
  EXPECT_TRUE(session_.Close());
  // The check is set through a static function and would outlast this test, so it is taken out for
  // the tests that follow.
  TUserFileWriter::SetOpenDocumentCheck(nullptr);
}

}  // namespace
