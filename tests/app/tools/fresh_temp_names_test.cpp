// Names to export into and read back from: each new, in a folder of our own
// that goes with whatever is left in it.
#include <sys/stat.h>

#include <QFile>
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "support/own_temp_folder.h"
#include "tools/fresh_temp_names.h"

namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

TEST(FreshTempNames, EveryNameIsNewInAPrivateFolderThatGoesAtTheEnd) {
  OwnTempFolder own;
  std::string folder, kept;
  {
    TFreshTempNames names;
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
      const std::string name = names.Next();
      ASSERT_FALSE(name.empty());
      EXPECT_FALSE(Exists(name)) << name;
      EXPECT_TRUE(seen.insert(name).second) << name;
      // A file written and removed does not bring its name back.
      QFile file(QString::fromStdString(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.close();
      if (i == 0)
        kept = name;  // one left behind
      else
        file.remove();
    }
    folder = kept.substr(0, kept.find_last_of('/'));
    struct stat info {};
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
  }
  EXPECT_FALSE(Exists(kept));
  EXPECT_FALSE(Exists(folder));
}

}  // namespace
