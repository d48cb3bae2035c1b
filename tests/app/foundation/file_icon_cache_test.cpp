/*
 * Checks the icon cache together with the two image lists it fills. A look-up gives an index that
 * is valid for the cache entry and for the lists alike, which is why their counts are compared.
 * Entries are keyed by file name, extension or path, whatever the case; the look-up that makes an
 * entry leaves its useCount at 0 and each later one adds 1. After Clear the indexes start from 0
 * again.
 */
#include "foundation/file_icon_cache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cctype>
#include <gtest/gtest.h>
#include <iterator>

#include "support/own_temp_folder.h"

TEST(FileIconCacheTest, ListsAreRequiredAndSized) {
  // The small list starts at 20 by 20 on purpose: the cache's constructor has to bring it to its
  // own size of 16.
  TImageList large, small(20, 20);
  EXPECT_THROW(TFileIconCache(nullptr, &small), int);
  TFileIconCache cache(&large, &small);
  EXPECT_EQ(large.Width(), 32);
  EXPECT_EQ(small.Height(), 16);
  // A kind that AddIcon does not know throws before an image is added, so the lists and the
  // entries cannot get out of step.
  EXPECT_THROW(cache.AddIcon("/x/a.txt", 3), int);
  EXPECT_EQ(small.Count(), 0);
}

TEST(FileIconCacheTest, OwnIconsAreKeptByFileName) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("one");
  QDir(dir.path()).mkpath("two");
  for (const char* p : {"one/setup.exe", "two/setup.exe"}) {
    QFile f(dir.filePath(p));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("MZ");
  }
  TImageList large, small;
  TFileIconCache cache(&large, &small);
  std::string type1, type2;
  const int a = cache.GetFileIcon(dir.filePath("one/setup.exe").toStdString(), type1);
  // Folder and case both differ, and on a case-sensitive disk this path names no file; the entry
  // is found by the bare name alone.
  const int b = cache.GetFileIcon(dir.filePath("two/SETUP.EXE").toStdString(), type2);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, a);
  EXPECT_EQ(type2, type1);
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_EQ(large.Count(), 1);
  EXPECT_EQ(small.Count(), 1);
  EXPECT_EQ(cache.Entry(0)->key, "setup.exe");
  EXPECT_EQ(cache.Entry(0)->useCount, 1);
}

// Rows repeat their types in any order and spelling: each name gets the
// entry of its own extension, every look-up counts, and nothing from before
// an emptying is handed out after it.
TEST(FileIconCacheTest, RepeatedTypeLookupsKeepToTheirExtension) {
  TImageList large, small;
  TFileIconCache cache(&large, &small);
  const char* const names[] = {"a.txt", "b.png", "c.TXT", "d", "e.tx", "f.xt", "g.png", "h.Txt", "i",
                               "j.pdf", "k.jpg", "l.jpeg", "m.gif", "n.zip", "o.csv", "p.htm", "q.txt",
                               "r.bmp", "s.svg", "t.mp3", "u.doc", "v.TXT"};
  for (int round = 0; round < 3; ++round) {
    for (const char* name : names) {
      const std::string_view whole(name);
      const size_t dot = whole.rfind('.');
      // A name without a dot has the empty key; passing npos on to substr would throw.
      std::string folded(dot == std::string_view::npos ? std::string_view() : whole.substr(dot));
      for (char& c : folded) c = char(std::tolower(static_cast<unsigned char>(c)));
      const TDocumentIcon* entry = cache.TypeIconEntry(name);
      ASSERT_NE(entry, nullptr) << name;
      std::string key = entry->key;
      for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_EQ(key, folded) << name << " round " << round;
    }
  }
  // The 22 names asked three times are 66 look-ups; with one entry for each of the 16 different
  // extensions, the empty one included, 50 hits remain.
  int hits = 0;
  for (int i = 0; i < cache.Count(); ++i) hits += cache.Entry(i)->useCount;
  // Every look-up but the one that made each entry is a hit.
  EXPECT_EQ(hits, 3 * int(std::size(names)) - cache.Count());

  cache.Clear();
  // Index 0 belonged to .txt before the emptying and now belongs to .md, so a remembered index
  // would hand a.txt the wrong entry.
  EXPECT_EQ(cache.AddIcon("/x/readme.md", TFileIconCache::kByExtension), 0);
  const TDocumentIcon* text = cache.TypeIconEntry("a.txt");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->key, ".txt");
  EXPECT_EQ(text->useCount, 0);
  EXPECT_EQ(cache.Count(), 2);
}

TEST(FileIconCacheTest, TypeIconsAreKeptByExtensionAndCreateNoFile) {
  TImageList large, small;
  TFileIconCache cache(&large, &small);
  OwnTempFolder ownTemp;
  const QStringList before = TempFolderListing();
  std::string type = "untouched";
  // An empty name has no icon: the result is -1 and the caller's type text is left alone.
  EXPECT_EQ(cache.GetTypeIcon("", type), -1);
  EXPECT_EQ(type, "untouched");
  EXPECT_EQ(cache.GetTypeIcon("a.TXT", type), 0);
  EXPECT_FALSE(type.empty());
  std::string again;
  EXPECT_EQ(cache.GetTypeIcon("/some/where/b.txt", again), 0);
  EXPECT_EQ(again, type);
  EXPECT_EQ(cache.GetTypeIcon("c.pdf", type), 1);
  EXPECT_EQ(cache.Count(), 2);
  EXPECT_EQ(small.Count(), 2);
  EXPECT_EQ(TempFolderListing(), before);

  EXPECT_TRUE(cache.HasIcon(".Txt"));
  EXPECT_FALSE(cache.HasIcon(".doc"));
  EXPECT_EQ(cache.Entry(0)->useCount, 1);  // HasIcon counts nothing
  // FindIcon, unlike HasIcon, counts as a use, so the .pdf entry goes from 0 to 1.
  EXPECT_EQ(cache.FindIcon(".PDF"), 1);
  EXPECT_EQ(cache.Entry(1)->useCount, 1);

  cache.Clear();
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_EQ(large.Count(), 0);
  EXPECT_EQ(cache.AddIcon("/x/y/readme.md", TFileIconCache::kByPath), 0);
  EXPECT_TRUE(cache.HasIcon("/X/y/README.md"));
}
