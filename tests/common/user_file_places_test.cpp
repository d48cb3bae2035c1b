/*
 * Checks that making folders, probing whether a file can be created, setting the read-only
 * attribute and removing made files touch only what was named. The calls return a TUserFileError,
 * whose errno and refusal kind are compared with the expected ones and which UserFileReason turns
 * into the text for the user. The tests then look at the disk through ModeOf and the counting
 * helpers, to see that a refused call left nothing behind and changed nothing.
 */
#include "common/user_file_places.h"

#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "common/my_tools.h"
#include "support/scratch_dir.h"

namespace {

// Keeps the file type bits, so callers use S_ISDIR and the like, or mask with 07777 for the
// permissions. A link is reported as itself, and 0 means that nothing stands at the path.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Counts what readdir lists, hidden names included, without "." and "..". A folder that cannot be
// opened counts as 0, just like an empty one.
int EntryCount(const std::string& folder) {
  int n = 0;
  DIR* d = ::opendir(folder.c_str());
  while (dirent* e = d ? ::readdir(d) : nullptr) n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
  if (d) ::closedir(d);
  return n;
}

// Names a create probe leaves behind in folder.
int ProbeNamesIn(const std::string& folder) {
  // Matching the prefix keeps the many entries that /proc or /dev hold anyway out of the count.
  int n = 0;
  DIR* d = ::opendir(folder.c_str());
  while (dirent* e = d ? ::readdir(d) : nullptr) n += std::string(e->d_name).rfind("~$~$", 0) == 0;
  if (d) ::closedir(d);
  return n;
}

// A disk with no room for one more name: a tmpfs of two inodes, the root's
// and one file's, where the machine lets the test mount.
class TNoRoomDisk {
 public:
  explicit TNoRoomDisk(const std::string& folder) : folder_(folder) {
    ::mkdir(folder.c_str(), 0700);
    // Setting this variable keeps the test from trying to mount at all; mounted_ then stays false,
    // as it does when mount fails.
    if (std::getenv("ORLUNE_NO_MOUNT")) return;
    // The limit that bites is nr_inodes, not size: the root takes one inode and "filler" the
    // other, so the next name fails with ENOSPC although bytes are free.
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,nr_inodes=2,mode=0700") == 0;
    if (mounted_) ::close(::open((folder + "/filler").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
  }
  ~TNoRoomDisk() {
    // MNT_DETACH takes the mount out of the tree at once, even if something still holds it open.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  // A copy would unmount the same folder a second time.
  TNoRoomDisk(const TNoRoomDisk&) = delete;
  TNoRoomDisk& operator=(const TNoRoomDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

void SkipUnlessMounted(const TNoRoomDisk& disk) {
  if (disk.mounted()) return;
  if (std::getenv("ORLUNE_REQUIRE_TOOLS")) FAIL() << "a tmpfs cannot be mounted, and ORLUNE_REQUIRE_TOOLS is set";
  GTEST_SKIP() << "a tmpfs cannot be mounted here (not root, or the container forbids it)";
}

// The folder's own errors: each named with its cause, nothing made.
TEST(UserFilePlacesTest, AFolderIsMadeOnlyWhereItMayBe) {
  TScratchDir dir;
  ::mkdir((dir / "real").c_str(), 0700);
  ::mkdir((dir / "taken").c_str(), 0700);
  ::symlink((dir / "real").c_str(), (dir / "link").c_str());
  ::symlink((dir / "real").c_str(), (dir / "real/linked").c_str());
  // A row with an errno but kNone expects the system's own error text; a row with a refusal
  // expects the wording of that refusal. The reason is compared only where err is not 0.
  const struct {
    std::string parent, name;
    unsigned options;
    int err;
    TUserFileRefusal refusal;
    std::string reason;
  } rows[] = {
      {dir.Path(), "new", 0, 0, TUserFileRefusal::kNone, ""},
      {dir / "link", "through", kParentMayBeLink, 0, TUserFileRefusal::kNone, ""},
      {dir.Path(), "taken", 0, EEXIST, TUserFileRefusal::kNone, "File exists"},
      {dir / "real", "linked", 0, EEXIST, TUserFileRefusal::kNone, "File exists"},  // a link is never followed
      {dir / "link", "sub", 0, ELOOP, TUserFileRefusal::kLink, "it is a symbolic link"},
      {dir / "none", "sub", 0, ENOENT, TUserFileRefusal::kNone, "No such file or directory"},
      {dir.Path(), "..", 0, EINVAL, TUserFileRefusal::kNone, "Invalid argument"},
      {dir.Path(), "a/b", 0, EINVAL, TUserFileRefusal::kNone, "Invalid argument"},
      {dir.Path(), "", 0, EINVAL, TUserFileRefusal::kNone, "Invalid argument"},
      {"/proc", "orlune-new", kParentMayBeLink, EPERM, TUserFileRefusal::kKernelFileSystem,
       "it lies on the kernel file system 'proc'"},
      {"/sys/kernel", "orlune-new", kParentMayBeLink, EPERM, TUserFileRefusal::kKernelFileSystem,
       "it lies on the kernel file system 'sysfs'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.parent + " / " + row.name);
    const TUserFileError error = MakeFolderIn(row.parent, row.name, row.options);
    EXPECT_EQ(error.err, row.err);
    EXPECT_EQ(error.refusal, row.refusal);
    if (row.err) {
      EXPECT_EQ(UserFileReason(error), row.reason);
    } else {
      // For "link/through" lstat still follows "link", as only the last part of a path is left
      // unfollowed, so the folder made in "real" is found.
      EXPECT_TRUE(S_ISDIR(ModeOf(row.parent + "/" + row.name)));
    }
  }
  // A third entry would mean that the refused "link/sub" row had gone through the link after all.
  EXPECT_EQ(EntryCount(dir / "real"), 2);  // linked, and through
  EXPECT_TRUE(S_ISLNK(ModeOf(dir / "real/linked")));
}

TEST(UserFilePlacesTest, AFullDiskIsNamedAsTheCause) {
  TScratchDir dir;
  // Declared after dir, so it is destroyed first and the disk is unmounted before the scratch
  // folder goes.
  TNoRoomDisk disk(dir / "full");
  SkipUnlessMounted(disk);
  for (const TUserFileError& error : {MakeFolderIn(dir / "full", "sub"), ProbeCreateIn((dir / "full").c_str())}) {
    EXPECT_EQ(error.err, ENOSPC);
    EXPECT_EQ(UserFileReason(error), "the disk is full");
  }
  // Just "filler" is left: neither failed call added a name.
  EXPECT_EQ(EntryCount(dir / "full"), 1);
}

TEST(UserFilePlacesTest, AFolderTheUserMayNotWriteIsNamedAsTheCause) {
  TScratchDir dir;
  ::mkdir((dir / "closed").c_str(), 0555);
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into a 0555 folder";
  for (const TUserFileError& error : {MakeFolderIn(dir / "closed", "sub"), ProbeCreateIn((dir / "closed").c_str())}) {
    EXPECT_EQ(error.err, EACCES);
    EXPECT_EQ(UserFileReason(error), "Permission denied");
  }
}

// A probe on a kernel file system would make a name there, in /dev a
// neighbour of device nodes: it is refused before anything is made.
TEST(UserFilePlacesTest, NothingIsProbedOnAKernelFileSystem) {
  for (const char* folder : {"/proc", "/sys/kernel", "/dev"}) {
    SCOPED_TRACE(folder);
    const TUserFileError error = ProbeCreateIn(folder);
    EXPECT_EQ(error.refusal, TUserFileRefusal::kKernelFileSystem);
    EXPECT_FALSE(MyTools::CanCreateFileIn(folder));
    EXPECT_EQ(ProbeNamesIn(folder), 0);
  }
  TScratchDir dir;
  EXPECT_FALSE(ProbeCreateIn(dir.Path().c_str()).Failed());
  EXPECT_TRUE(MyTools::CanCreateFileIn(dir.Path().c_str()));
  // A probe that succeeds also cleans up: the folder is as empty as before.
  EXPECT_EQ(EntryCount(dir.Path()), 0);
  EXPECT_EQ(ProbeCreateIn((dir / "none").c_str()).err, ENOENT);
}

// The attribute goes onto the file named, never through a link onto
// another, and never onto a device or a kernel's file.
TEST(UserFilePlacesTest, TheReadOnlyAttributeChangesOnlyTheFileNamed) {
  TScratchDir dir;
  const std::string file = dir.Write("a.txt", "a");
  ::chmod(file.c_str(), 0664);
  ::symlink(file.c_str(), (dir / "link").c_str());
  ::mkfifo((dir / "fifo").c_str(), 0644);

  ASSERT_TRUE(MyTools::SetReadOnly(file.c_str(), true));
  // Setting the attribute drops the write bits of owner, group and others, so 0664 becomes 0444.
  EXPECT_EQ(ModeOf(file) & 07777, 0444u);
  ASSERT_TRUE(MyTools::SetReadOnly(file.c_str(), false));
  // Clearing it gives write permission back to the owner alone: 0444 becomes 0644, and the group's
  // write bit from the original 0664 does not return.
  EXPECT_EQ(ModeOf(file) & 07777, 0644u);
  ::chmod(file.c_str(), 0);  // one its owner cannot open still changes
  ASSERT_TRUE(MyTools::SetReadOnly(file.c_str(), false));
  EXPECT_EQ(ModeOf(file) & 07777, 0200u);
  ::chmod(file.c_str(), 0644);

  const struct {
    std::string path;
    int err;
    TUserFileRefusal refusal;
  } rows[] = {
      {dir / "link", ELOOP, TUserFileRefusal::kLink},
      {dir / "fifo", EINVAL, TUserFileRefusal::kNotRegular},
      {"/proc/self/comm", EPERM, TUserFileRefusal::kKernelFileSystem},
      {dir / "none", ENOENT, TUserFileRefusal::kNone},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    // For the missing path this is 0, so the comparison below also shows that the call did not
    // create it.
    const mode_t before = ModeOf(row.path);
    const TUserFileError error = SetUserFileReadOnly(row.path.c_str(), true);
    EXPECT_EQ(error.err, row.err);
    EXPECT_EQ(error.refusal, row.refusal);
    // The wrapper returns only a bool, so it has to fail on the same rows for which the full error
    // names a cause.
    EXPECT_FALSE(MyTools::SetReadOnly(row.path.c_str(), true));
    EXPECT_EQ(ModeOf(row.path), before);
  }
  EXPECT_EQ(ModeOf(file) & 07777, 0644u);  // the link's target as it was
}

TEST(UserFilePlacesTest, AMadeFileIsRemovedButNeverAFolderOrALinksTarget) {
  TScratchDir dir;
  const std::string made = dir.Write("~zv1.tmp", "");
  const std::string target = dir.Write("kept", "kept");
  ::symlink(target.c_str(), (dir / "~zv2.tmp").c_str());
  ::mkdir((dir / "~zv3.tmp").c_str(), 0700);
  EXPECT_FALSE(RemoveMadeFile(made.c_str()).Failed());
  EXPECT_EQ(ModeOf(made), 0u);
  // Removing a link succeeds and takes away the link itself; the target is still a regular file
  // afterwards.
  EXPECT_FALSE(RemoveMadeFile((dir / "~zv2.tmp").c_str()).Failed());
  EXPECT_EQ(ModeOf(dir / "~zv2.tmp"), 0u);
  EXPECT_TRUE(S_ISREG(ModeOf(target)));
  const TUserFileError folder = RemoveMadeFile((dir / "~zv3.tmp").c_str());
  // The folder is empty, so it survives because of its type and not because of its contents.
  EXPECT_EQ(folder.err, EISDIR);
  EXPECT_TRUE(S_ISDIR(ModeOf(dir / "~zv3.tmp")));
  // Removing the same file twice is reported as ENOENT, not passed over as success.
  EXPECT_EQ(RemoveMadeFile(made.c_str()).err, ENOENT);
  EXPECT_EQ(RemoveMadeFile("/proc/self/comm").refusal, TUserFileRefusal::kKernelFileSystem);
}

}  // namespace
