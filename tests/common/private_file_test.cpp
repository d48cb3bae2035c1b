// New files of the private temporary folder: written whole or not at all,
// the folder of one operation gone with its scope, and scratch files held by
// the copy that uses them and removed at the next start once no copy does.
#include "common/private_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/held_scratch_file.h"
#include "common/my_tools.h"
#include "common/scoped_private_folder.h"
#include "support/file_size_limit.h"
#include "support/outside_tool.h"
#include "support/scratch_dir.h"
#include "support/small_disk.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Points the private temporary folder into a scratch folder for one test.
class PrivateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = std::make_unique<std::string>(old);
    ::chmod(dir_.Path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", dir_.Path().c_str(), 1);
  }
  void TearDown() override {
    if (old_)
      ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }
  std::string Private() const { return dir_.Path() + "/orlune/"; }
  std::string Listing() const {
    std::string names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(Private(), ec))
      names += e.path().filename().string() + " ";
    return names;
  }

  TScratchDir dir_;
  std::unique_ptr<std::string> old_;
};

TEST_F(PrivateFileTest, WritesANewFileWholeForItsOwnerAndNeverAnExistingOneOrALink) {
  const std::string bytes(100000, 'p');
  const std::string file = dir_ / "page.html";
  ASSERT_EQ(WritePrivateFile(file, bytes), 0);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, off_t(bytes.size()));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string old = dir_.Write("old.html", "old");
  EXPECT_EQ(WritePrivateFile(old, "new"), EEXIST);
  const std::string target = dir_.Write("target", "target");
  ASSERT_EQ(::symlink(target.c_str(), (dir_ / "link").c_str()), 0);
  EXPECT_EQ(WritePrivateFile(dir_ / "link", "new"), EEXIST);
  std::ifstream oldIn(old), targetIn(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(oldIn), {}), "old") << "an existing file stays as it was";
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(targetIn), {}), "target") << "a link is not followed";
}

// A private folder that cannot take the file whole: a small disk mounted as
// the private folder and filled, and a file size limit injected. Each time
// the call says why, and nothing cut short is left to be read as whole.
TEST_F(PrivateFileTest, AFileThatDoesNotFitIsAnErrorAndLeavesNothing) {
  ASSERT_EQ(::mkdir(Private().c_str(), 0700), 0);
  TSmallDisk disk(Private(), "64k");
  const std::string bytes(20000, 'q');
  struct {
    const char* fault;
    std::function<void()> arm, disarm;
    int error;
  } cases[] = {
      {"a full private folder", [&] { disk.FillLeaving(8192); }, [&] { disk.Free(); }, ENOSPC},
      {"a file size limit", [] {}, [] {}, EFBIG},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.fault);
    if (c.error == ENOSPC && !disk.mounted()) {
      if (OutsideToolsRequired()) ADD_FAILURE() << "no small disk could be mounted as the private folder";
      continue;  // the file size limit below stands in for it
    }
    const std::string file = Private() + "page.html";
    c.arm();
    int err;
    {
      std::unique_ptr<TFileSizeLimit> limit;
      if (c.error == EFBIG) limit = std::make_unique<TFileSizeLimit>(4096);
      err = WritePrivateFile(file, bytes);
    }
    c.disarm();
    EXPECT_EQ(err, c.error);
    EXPECT_FALSE(Exists(file)) << Listing();
  }
  if (!disk.mounted() && !OutsideToolsRequired())
    GTEST_SKIP() << "no small disk could be mounted as the private folder (not root, or mounting is forbidden); "
                    "only the injected file size limit was tried";
}

TEST_F(PrivateFileTest, AnOperationsFolderIsItsOwnAndGoesWithEverythingInIt) {
  std::string path;
  {
    TScopedPrivateFolder one, two;
    ASSERT_TRUE(one.ok() && two.ok());
    EXPECT_EQ(one.error(), 0);
    path = one.Path();
    EXPECT_NE(path, two.Path());
    EXPECT_EQ(path.rfind(Private(), 0), 0u) << path;
    EXPECT_EQ(path.back(), '/');
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(WritePrivateFile(one.File("a.html"), "a"), 0);
    ASSERT_EQ(::mkdir(one.File("sub").c_str(), 0700), 0);
    ASSERT_EQ(WritePrivateFile(one.File("sub/b.png"), "b"), 0);
  }
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(Listing(), "");
}

TEST_F(PrivateFileTest, AFolderThatCannotBeMadeSaysWhy) {
  // The private folder's place is taken by a file.
  ASSERT_EQ(::rmdir(Private().c_str()) == 0 || errno == ENOENT, true);
  dir_.Write("orlune", "not a folder");
  TScopedPrivateFolder folder;
  EXPECT_FALSE(folder.ok());
  EXPECT_NE(folder.error(), 0);
  EXPECT_EQ(folder.Path(), "");
}

// A copy killed while it holds a scratch file leaves nothing after the next
// start's clean-up; the scratch file of a copy still running stays, however
// old it is.
TEST_F(PrivateFileTest, AScratchFileGoesAtTheNextStartOnlyWhenNoRunningCopyHoldsIt) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    try {
      THeldScratchFile held;
      const std::string name = held.Name();
      (void)!::write(pipeFds[1], name.data(), name.size());
      ::close(pipeFds[1]);
      for (;;) ::pause();  // until killed
    } catch (...) {
    }
    ::_exit(1);
  }
  ::close(pipeFds[1]);
  char buffer[4096];
  const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
  ::close(pipeFds[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_GT(n, 0) << "the child made no scratch file";
  const std::string killedCopys(buffer, size_t(n));
  ASSERT_TRUE(Exists(killedCopys));
  EXPECT_TRUE(IsHeldScratchName(std::filesystem::path(killedCopys).filename().string()));

  const THeldScratchFile live;
  ASSERT_TRUE(Exists(live.Name()));
  struct stat st {};
  ASSERT_EQ(::stat(live.Name(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Older than the age rule's day, yet in use.
  const timespec old[2] = {{1, 0}, {1, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, live.Name(), old, 0), 0);

  EXPECT_EQ(RemoveUnheldScratchFiles(), 1);
  EXPECT_EQ(MyTools::RemoveStaleTempEntries(24 * 60 * 60), 0);
  EXPECT_FALSE(Exists(killedCopys));
  EXPECT_TRUE(Exists(live.Name())) << "the running copy's scratch file stays";
  EXPECT_EQ(Listing(), std::filesystem::path(live.Name()).filename().string() + " ");
}

TEST_F(PrivateFileTest, AScratchFileGoesWithItsScope) {
  std::string name;
  {
    const THeldScratchFile held;
    name = held.Name();
    EXPECT_EQ(name.rfind(Private(), 0), 0u) << name;
  }
  EXPECT_FALSE(Exists(name));
  EXPECT_EQ(Listing(), "");
}

}  // namespace
