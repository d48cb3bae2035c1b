/*
 * Replaces the content of files in a scratch folder and then looks at what is left on disk: bytes,
 * mode, second names and stray temporary files. The result of a replace is 0 or an errno value.
 * Failures are injected through the file stream's fault scope, which has to end before the folder
 * is inspected.
 */
#include "common/file_replace.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "common/my_file_stream.h"
#include "support/scratch_dir.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The marker keeps a missing file apart from an empty one, which reads as "".
  if (!in) return "<missing>";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int Replace(const std::string& path, const std::string& bytes, bool create = false) {
  return FileReplace::ReplaceContent(path.c_str(), bytes.data(), bytes.size(), create);
}

// Names in the folder, the temporary files a replace may leave among them.
int EntryCount(const std::string& folder) {
  // Names with a leading dot are skipped, which drops "." and "..", but those starting with ".~"
  // are counted, so a leftover of that form raises the total.
  int n = 0;
  DIR* d = ::opendir(folder.c_str());
  while (dirent* e = d ? ::readdir(d) : nullptr) n += e->d_name[0] != '.' || e->d_name[1] == '~';
  if (d) ::closedir(d);
  return n;
}

TEST(FileReplaceTest, TheNewContentTakesTheNameAndTheFileKeepsItsMode) {
  TScratchDir dir;
  const std::string file = dir.Write("a.txt", "old and longer content");
  // A replacement that puts a new file under the old name has to carry the mode over, or 0640
  // would be lost.
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  EXPECT_EQ(Replace(file, "new"), 0);
  EXPECT_EQ(Read(file), "new");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // A missing file is made only when asked.
  EXPECT_EQ(Replace(dir / "b.txt", "made"), ENOENT);
  EXPECT_EQ(Read(dir / "b.txt"), "<missing>");
  EXPECT_EQ(Replace(dir / "b.txt", "made", true), 0);
  EXPECT_EQ(Read(dir / "b.txt"), "made");
  // The count covers a.txt and b.txt, so the refused attempt and the two successful ones left
  // nothing else behind.
  EXPECT_EQ(EntryCount(dir.Path()), 2);
}

TEST(FileReplaceTest, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  TScratchDir dir;
  const std::string file = dir.Write("a.txt", "old content");
  const std::string linked = dir.Write("shared.txt", "shared content");
  // The hard link gives the folder its third name, which is why three entries are expected below.
  ASSERT_EQ(::link(linked.c_str(), (dir / "second-name.txt").c_str()), 0);
  // A file with a second name is rewritten in place: only a write that
  // fails before it starts can leave it as it was.
  const struct {
    std::string target;
    unsigned kind;
  } cases[] = {{file, FileFaults::kWrite}, {file, FileFaults::kFlush}, {linked, FileFaults::kWrite}};
  for (const auto& [target, kind] : cases) {
    {
      const std::string before = Read(target);
      {
        // The fault hits the first matching operation and stays on, so a second attempt inside the
        // replace would fail as well.
        FileFaults::TScope fault(1, kind, true, target.c_str());
        // The new content is far longer than the old, so even a partly written file would show in
        // the comparison.
        EXPECT_NE(Replace(target, std::string(100000, 'n')), 0) << target;
      }
      EXPECT_EQ(Read(target), before) << target << " " << kind;
      EXPECT_EQ(EntryCount(dir.Path()), 3) << "no temporary file is left";
    }
  }
  // A full disk says so.
  FileFaults::TScope fault(1, FileFaults::kWrite, true, file.c_str());
  EXPECT_EQ(Replace(file, "x"), ENOSPC);
}

TEST(FileReplaceTest, AFileWithOtherNamesIsRewrittenWhereItIs) {
  TScratchDir dir;
  const std::string file = dir.Write("a.txt", "old");
  ASSERT_EQ(::link(file.c_str(), (dir / "b.txt").c_str()), 0);
  // Putting a new file under one name would leave the other name on the old content, so the bytes
  // have to go into the existing file.
  EXPECT_EQ(Replace(file, "new content"), 0);
  EXPECT_EQ(Read(dir / "b.txt"), "new content") << "both names still name one file";
}

TEST(FileReplaceTest, ALinkOrAFolderIsNotReplaced) {
  TScratchDir dir;
  const std::string file = dir.Write("a.txt", "old");
  ASSERT_EQ(::symlink(file.c_str(), (dir / "link").c_str()), 0);
  // The link is refused instead of followed, which leaves both the link and the file it points to
  // as they were.
  EXPECT_EQ(Replace(dir / "link", "new"), ELOOP);
  EXPECT_EQ(Read(file), "old");
  struct stat st {};
  // lstat describes the link itself; stat would follow it and report the regular file.
  ASSERT_EQ(::lstat((dir / "link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
  EXPECT_EQ(Replace(dir / "folder", "new"), EINVAL);
}

}  // namespace
