// The window's temporary-file sets: a set deletes its files when cleared or
// when it goes, and one set's clearing leaves the other's files alone.
#include "mainform/temp_file_sets.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scratch_dir.h"

namespace {

TEST(TempFileSetsTest, ClearingASetDeletesItsFilesOnly) {
  TScratchDir dir;
  const std::string exported = dir.Write("exported.txt", "a");
  const std::string dragged = dir.Write("dragged.txt", "b");
  TTempFileSets sets;
  sets.AddExported(exported, false);
  sets.AddDragFile(dragged, false);
  EXPECT_EQ(sets.ExportedCount(), 1);
  EXPECT_EQ(sets.DragFileCount(), 1);

  sets.ClearDragFiles();
  EXPECT_FALSE(std::filesystem::exists(dragged));
  EXPECT_TRUE(std::filesystem::exists(exported));
  sets.ClearExported();
  EXPECT_FALSE(std::filesystem::exists(exported));
  EXPECT_EQ(sets.ExportedCount(), 0);
}

TEST(TempFileSetsTest, SetsGoingAwayDeleteEveryFileEvenReadOnlyOnes) {
  TScratchDir dir;
  const std::string locked = dir.Write("locked.txt", "a");
  const std::string plain = dir.Write("plain.txt", "b");
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
  {
    TTempFileSets sets;
    sets.AddExported(locked, true);
    sets.AddDragFile(plain, false);
  }
  EXPECT_FALSE(std::filesystem::exists(locked));
  EXPECT_FALSE(std::filesystem::exists(plain));
}

}  // namespace
