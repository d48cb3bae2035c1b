// Distinct disk names for the files of one operation.
#include "common/disk_name_set.h"

#include <gtest/gtest.h>

namespace {

TEST(DiskNameSet, NamesThatMeetGetANumberBeforeTheExtension) {
  MyTools::TDiskNameSet names;
  const std::string longStem(270, 'n');
  const struct {
    std::string entry, disk;
  } cases[] = {
      {".", "_"},
      {"..", "_1"},
      {"_1", "_11"},  // a real name that a number already took
      {"report.txt", "report.txt"},
      {"a.tar.gz", "a.tar.gz"},
      {longStem + "-a.txt", std::string(255, 'n')},
      {longStem + "-b.txt", std::string(254, 'n') + "1"},
      {".hidden", ".hidden"},
      // A package takes names that differ only in case for one.
      {"Report.txt", "Report1.txt"},
      {"REPORT.TXT", "REPORT2.TXT"},
  };
  for (const auto& c : cases) EXPECT_EQ(names.Take(c.entry), c.disk) << c.entry;
  EXPECT_EQ(MyTools::NumberedName("report.txt", 2), "report2.txt");
  EXPECT_EQ(MyTools::NumberedName(".hidden", 3), ".hidden3");
  EXPECT_EQ(MyTools::NumberedName(std::string(250, 'x') + ".txt", 12), std::string(249, 'x') + "12.txt");
}

}  // namespace
