/*
 * Checks the private folder through which drags pass their files: how it is opened or refused, the
 * fresh subfolder made for a drag, and reading, writing and removing files by plain name. The
 * tests use real folders, modes and symbolic links in a scratch directory. Opening comes first,
 * and the other calls go through the folder it returns, except CreateExclusiveFile, which takes a
 * drag folder's path.
 */
#include "platform/exchange_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support/scratch_dir.h"

namespace {

// Uses lstat, so a link reports its own mode and not its target's. A missing path gives 0, which
// no expected mode equals.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ExchangeFolderTest, IsMadePrivateAndTheDefaultFollowsTheRuntimeFolder) {
  TScratchDir scratch;
  const std::string path = scratch / "exchange";
  std::string error;
  const auto folder = TExchangeFolder::Open(path + "/", &error);
  ASSERT_TRUE(folder) << error;
  // The slash added when opening is dropped, so paths built from Path() do not get a double one.
  EXPECT_EQ(folder->Path(), path);
  EXPECT_EQ(ModeOf(path), 0700u);
  EXPECT_TRUE(TExchangeFolder::Open(path)) << "an existing private folder is taken as it is";

  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // Copied because setenv may overwrite the text that getenv points to. The pointer is used
  // afterwards just to tell whether the variable was set at all.
  const std::string keep = saved ? saved : "";
  ::setenv("XDG_RUNTIME_DIR", scratch.Path().c_str(), 1);
  EXPECT_EQ(TExchangeFolder::DefaultPath(), scratch / "orlune");
  ::setenv("XDG_RUNTIME_DIR", "relative/run", 1);
  // A relative runtime folder is ignored, and the fallback carries the user id so that two users
  // do not meet in one folder.
  EXPECT_EQ(TExchangeFolder::DefaultPath(), "/tmp/orlune-" + std::to_string(::geteuid()));
  if (saved)
    ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
  else
    ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(ExchangeFolderTest, RefusesFoldersThatOthersCanReachOrOwn) {
  TScratchDir scratch;
  const std::string wide = scratch / "wide";
  ASSERT_EQ(::mkdir(wide.c_str(), 0700), 0);
  // The mode given to mkdir is cut down by the umask, so chmod is needed to get exactly 0755.
  ASSERT_EQ(::chmod(wide.c_str(), 0755), 0);
  const std::string link = scratch / "link";
  const std::string target = scratch / "target";
  ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const std::string file = scratch.Write("file", "x");
  std::string foreign = "/";  // owned by root
  // Root owns "/", so for root it would not be another user's folder. Root can give a folder away
  // instead, which an ordinary user cannot.
  if (::geteuid() == 0) {
    foreign = scratch / "foreign";
    ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  }
  const struct {
    std::string path;
    const char* because;
  } cases[] = {
      {wide, "open to other users"}, {link, "not a folder"},          {file, "not a folder"},
      {foreign, "another user"},     {"relative", "not an absolute"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(TExchangeFolder::Open(c.path, &error)) << c.path;
    // The message is checked too, so that a folder refused for some other reason does not pass the
    // case.
    EXPECT_NE(error.find(c.because), std::string::npos) << error;
  }
  EXPECT_EQ(ModeOf(wide), 0755u) << "a refused folder is left alone";
}

TEST(ExchangeFolderTest, DragFilesAreFreshExclusiveAndPrivate) {
  TScratchDir scratch;
  const auto folder = TExchangeFolder::Open(scratch / "x");
  ASSERT_TRUE(folder);
  const std::string first = folder->MakeDragFolder();
  const std::string second = folder->MakeDragFolder();
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  // A search from the end limited to position 0 succeeds only when the path starts with this
  // prefix.
  EXPECT_EQ(first.rfind(folder->Path() + "/drag-", 0), 0u) << first;
  EXPECT_EQ(ModeOf(first), 0700u);

  const std::string made = CreateExclusiveFile(first, "Branch_.ozt");
  ASSERT_EQ(made, first + "/Branch_.ozt");
  EXPECT_EQ(ModeOf(made), 0600u);
  std::string error;
  EXPECT_EQ(CreateExclusiveFile(first, "Branch_.ozt", &error), "") << "an existing file is never reused";
  EXPECT_NE(error.find("Branch_.ozt"), std::string::npos) << error;
  // The name must be a single component; with a slash or dots it could land outside the drag
  // folder.
  for (const char* bad : {"", ".", "..", "a/b", "../escape"}) EXPECT_EQ(CreateExclusiveFile(first, bad), "") << bad;
}

TEST(ExchangeFolderTest, PlantedLinksAreNeverFollowed) {
  TScratchDir scratch;
  const auto folder = TExchangeFolder::Open(scratch / "x");
  ASSERT_TRUE(folder);
  const std::string victim = scratch.Write("victim", "precious");
  const std::string drag = folder->MakeDragFolder();
  ASSERT_EQ(::symlink(victim.c_str(), (drag + "/planted.ozt").c_str()), 0);
  // The name is taken by the link, so creation fails instead of opening the file it points to.
  EXPECT_EQ(CreateExclusiveFile(drag, "planted.ozt"), "");
  ASSERT_EQ(::symlink(victim.c_str(), folder->FilePath("notice.txt").c_str()), 0);
  EXPECT_FALSE(folder->ReadFile("notice.txt", 1000)) << "a link is not read";
  // Writing over a link must put a new file in its place. Writing through it would change the
  // victim's content, which is checked next.
  ASSERT_TRUE(folder->WriteFile("notice.txt", "new"));
  EXPECT_EQ(Content(victim), "precious");
  EXPECT_EQ(folder->ReadFile("notice.txt", 1000), "new") << "the link was replaced by a file of ours";
  EXPECT_EQ(ModeOf(folder->FilePath("notice.txt")), 0600u);
  ASSERT_EQ(::symlink(victim.c_str(), folder->FilePath("gone").c_str()), 0);
  // Removal deletes the link itself and leaves its target.
  folder->RemoveFile("gone");
  EXPECT_EQ(Content(victim), "precious");

  // The file holds the three bytes of "new", so a limit of 2 gives nothing, not the first two
  // bytes.
  EXPECT_FALSE(folder->ReadFile("notice.txt", 2)) << "larger than asked";
  EXPECT_FALSE(folder->ReadFile("missing", 10));
  EXPECT_FALSE(folder->WriteFile("../out", "x"));
}

}  // namespace
