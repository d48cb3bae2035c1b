/*
 * Checks where temporary files and folders are made, which permissions they get and how they are
 * removed. The fixture points XDG_RUNTIME_DIR at a scratch folder before a test and puts the old
 * state back afterwards, so the helpers work below that folder, at the path Private() spells out.
 * The tests compare returned names with this prefix and read modes back from disk. The guard's
 * test needs no private folder and runs without the fixture.
 */
#include "common/temp_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/my_tools.h"
#include "support/scratch_dir.h"

namespace {

// Points the private temporary folder into a scratch folder for one test.
class TempFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    hadOld_ = old != nullptr;
    // Copied before setenv below, which may invalidate the pointer that getenv returned.
    if (old) old_ = old;
    ::chmod(dir_.Path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", dir_.Path().c_str(), 1);
  }
  void TearDown() override {
    // A variable that was unset is unset again, not set to an empty string, so later tests in this
    // process meet the environment they would have had.
    if (hadOld_)
      ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }
  std::string Private() const { return dir_.Path() + "/orlune/"; }

  TScratchDir dir_;
  bool hadOld_ = false;
  std::string old_;
};

// Permission bits without the file type. lstat reports a link itself, not its target, and a path
// that is not there gives 0.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

TEST_F(TempFileTest, PrivateFolderIsMadeOnlyForThisUser) {
  TMyString folder;
  ASSERT_TRUE(MyTools::GetTempFolder(folder));
  EXPECT_EQ(std::string(folder.c_str()), Private());
  EXPECT_EQ(ModeOf(Private()), 0700u);
  ::chmod(Private().c_str(), 0777);  // a widened folder is narrowed again
  ASSERT_TRUE(MyTools::GetTempFolder(folder));
  EXPECT_EQ(ModeOf(Private()), 0700u);

  ASSERT_EQ(::rmdir(Private().c_str()), 0);
  // Private() ends in a slash, which symlink does not accept for a new name, so the link is named
  // through dir_. The rmdir before it has to free the name first.
  ASSERT_EQ(::symlink("/tmp", (dir_ / "orlune").c_str()), 0);
  EXPECT_FALSE(MyTools::GetTempFolder(folder)) << "a link in its place is refused";
  ::unlink((dir_ / "orlune").c_str());

  if (::geteuid() == 0) {  // only the superuser can give a folder away
    // The folder gets the right mode, 0700, so its owner is the one thing left to refuse it for.
    ASSERT_EQ(::mkdir(Private().c_str(), 0700), 0);
    ASSERT_EQ(::chown(Private().c_str(), 65534, 65534), 0);
    EXPECT_FALSE(MyTools::GetTempFolder(folder)) << "another user's folder is refused";
  }

  ::unsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(MyTools::GetTempFolder(folder));
  // With the variable gone the folder falls back to /tmp and carries the effective user id, for
  // example /tmp/orlune-1000/ for user 1000.
  EXPECT_EQ(std::string(folder.c_str()), "/tmp/orlune-" + std::to_string(::geteuid()) + "/");
}

TEST_F(TempFileTest, NamesAreNewEmptyPrivateFiles) {
  TTempFile temp(nullptr, "", false);
  EXPECT_EQ(std::string(temp.GetFolder()), Private());
  const std::string a = temp.GetFileName();
  const std::string b = temp.GetFileName();
  EXPECT_NE(a, b);
  for (const std::string& name : {a, b}) {
    // Calling rfind with position 0 tries a match at the start alone, so a result of 0 means
    // "starts with". The empty prefix given above yields "~zv".
    EXPECT_EQ(name.rfind(Private() + "~zv", 0), 0u) << name;
    EXPECT_EQ(ReadWholeFile(name), "");
    EXPECT_EQ(ModeOf(name), 0600u);
  }
  TTempFile custom(nullptr, "notes", false);
  EXPECT_EQ(std::string(custom.GetFileName()).rfind(Private() + "not", 0), 0u);
}

TEST_F(TempFileTest, FreeNamesArePrivateAndUnused) {
  TTempFile temp(nullptr, "", false);
  TMyString a, b;
  temp.MakeFreeName(a);
  temp.MakeFreeName(b);
  // The first name was not created on disk, so the second cannot differ merely because a file was
  // in the way.
  EXPECT_NE(std::string(a.c_str()), std::string(b.c_str()));
  for (const TMyString& name : {a, b}) {
    EXPECT_EQ(std::string(name.c_str()).rfind(Private() + "~zv", 0), 0u) << name.c_str();
    EXPECT_FALSE(MyTools::PathExists(name.c_str())) << "nothing stands at the name yet";
  }
}

TEST_F(TempFileTest, FoldersRelativeAbsoluteAndMissing) {
  TTempFile relative("export", "~zv", false);
  EXPECT_EQ(std::string(relative.GetFolder()), Private() + "export");
  const std::string made = relative.GetFileName();  // the missing folder is made once
  EXPECT_EQ(made.rfind(Private() + "export/~zv", 0), 0u);
  EXPECT_EQ(ModeOf(Private() + "export"), 0700u);

  TTempFile absolute(dir_.Path().c_str(), "~zv", true);
  EXPECT_EQ(std::string(absolute.GetFileName()).rfind(dir_.Path() + "/~zv", 0), 0u);

  const std::string file = dir_.Write("plain", "x");
  // The parent "plain" is a regular file, so no folder can be made below it. The constructor
  // accepts the path; the failure comes from MakeName as a thrown int.
  TTempFile impossible((file + "/sub").c_str(), "~zv", true);
  TMyString name;
  EXPECT_THROW(impossible.MakeName(name), int);
}

TEST_F(TempFileTest, FreshSubfoldersAndTreeRemoval) {
  TMyString a, b;
  ASSERT_TRUE(MyTools::MakeTempSubfolder(a));
  ASSERT_TRUE(MyTools::MakeTempSubfolder(b));
  EXPECT_NE(std::string(a.c_str()), std::string(b.c_str()));
  EXPECT_EQ(std::string(a.c_str()).rfind(Private(), 0), 0u);
  EXPECT_EQ(ModeOf(a.c_str()), 0700u);

  // Removing a tree removes a link inside it, not what the link points to.
  TScratchDir outside;
  const std::string kept = outside.Write("kept.txt", "x");
  const std::string sub = std::string(a.c_str()) + "inner";
  ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(outside.Path().c_str(), (sub + "/link").c_str()), 0);
  std::ofstream(sub + "/f.txt") << "y";
  EXPECT_TRUE(MyTools::RemoveTree(a.c_str()));
  EXPECT_FALSE(MyTools::PathExists(a.c_str()));
  EXPECT_TRUE(MyTools::PathExists(kept.c_str()));
  EXPECT_FALSE(MyTools::RemoveTree(""));
}

TEST(AutoRemoveFile, LeavesReadOnlyFilesUnlessAsked) {
  TScratchDir dir;
  const struct {
    const char* name;
    bool readOnly;
    bool clear;
    bool stays;
  } cases[] = {{"plain", false, false, false}, {"ro-kept", true, false, true}, {"ro-cleared", true, true, false}};
  for (const auto& c : cases) {
    // On Linux removing a file depends on the folder's permissions, not on the file's own mode, so
    // "ro-kept" stays only because the guard itself heeds the attribute.
    const std::string path = dir.Write(c.name, "data");
    if (c.readOnly) {
      ASSERT_TRUE(MyTools::SetReadOnly(path.c_str(), true));
    }
    { TAutoRemoveFile guard(path.c_str(), c.clear); }
    EXPECT_EQ(MyTools::PathExists(path.c_str()), c.stays) << c.name;
  }
  { TAutoRemoveFile missing((dir / "missing").c_str(), true); }
  { TAutoRemoveFile folder(dir.Path().c_str(), true); }
  EXPECT_TRUE(MyTools::PathExists(dir.Path().c_str()));
}
