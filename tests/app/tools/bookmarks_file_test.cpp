// Bookmarks files as browsers export them, read into folders and bookmarks,
// and hostile ones: deep nesting, huge titles, markup in titles, files that
// are no bookmarks file.
#include "tools/bookmarks_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scratch_dir.h"

namespace {

// The shape every browser writes: unclosed <DT> and <p>, a folder heading
// followed by its list, descriptions in <DD>, entities in titles.
constexpr const char* kBrowserExport = R"(<!DOCTYPE NETSCAPE-Bookmark-file-1>
<!-- This is an automatically generated file. -->
<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">
<TITLE>Bookmarks</TITLE>
<H1>Bookmarks Menu</H1>
<DL><p>
    <DT><H3 ADD_DATE="1" LAST_MODIFIED="2">Bookmarks Toolbar</H3>
    <DL><p>
        <DT><A HREF="https://news.example/" ADD_DATE="3">News &amp; more</A>
        <DD>Daily   news
        <DT><H3>Deeper</H3>
        <DL><p>
            <DT><A HREF="https://deep.example/">Deep</A>
        </DL><p>
    </DL><p>
    <DT><A HREF=" https://top.example/a b ">Top  site</A>
    <DT><A HREF="">No address</A>
    <DT><A HREF="https://caf%C3%A9.example/">Café</A>
    <DT><H3>Empty</H3>
    <DL><p>
    </DL><p>
</DL>
)";

// The outermost list belongs to the root, so depth counts only the named folders: Nested(2) gives
// F0 holding F1 holding the bookmark x, in three lists. The loops must run equally often, or the
// lists would not close.
std::string Nested(int depth) {
  std::string text = "<DL><p>";
  for (int i = 0; i < depth; ++i) text += "<DT><H3>F" + std::to_string(i) + "</H3><DL><p>";
  text += "<DT><A HREF=\"https://x.example/\">x</A>";
  for (int i = 0; i < depth; ++i) text += "</DL><p>";
  return text + "</DL>";
}

TEST(BookmarksFile, ABrowsersExportBecomesFoldersAndBookmarks) {
  TScratchDir dir;
  dir.Write("bookmarks.html", kBrowserExport);
  TBookmarkFolder root;
  std::string error;
  ASSERT_TRUE(ReadBookmarksFile(dir / "bookmarks.html", &root, &error)) << error;

  // Three links stand directly in the outer list, but the one with the empty HREF yields no
  // bookmark, which leaves two. The ASSERT guards the indexing below.
  ASSERT_EQ(root.bookmarks.size(), 2u);
  // An address and a title keep their own blanks; the address loses only
  // those at its ends, as a browser drops them.
  EXPECT_EQ(root.bookmarks[0].address, "https://top.example/a b");
  EXPECT_EQ(root.bookmarks[0].title, "Top  site");
  EXPECT_EQ(root.bookmarks[1].title, "Café");
  // Folders and bookmarks are kept in separate lists, each in file order, so Bookmarks Toolbar and
  // Empty are 0 and 1 although links stand between them in the file.
  ASSERT_EQ(root.folders.size(), 2u);
  const TBookmarkFolder& toolbar = root.folders[0];
  EXPECT_EQ(toolbar.title, "Bookmarks Toolbar");
  ASSERT_EQ(toolbar.bookmarks.size(), 1u);
  EXPECT_EQ(toolbar.bookmarks[0].address, "https://news.example/");
  EXPECT_EQ(toolbar.bookmarks[0].title, "News & more");
  // Unlike a title, a description has its runs of blanks folded into one and its line end dropped.
  // The next <DT> ends it, as <DD> is never closed.
  EXPECT_EQ(toolbar.bookmarks[0].description, "Daily news");
  ASSERT_EQ(toolbar.folders.size(), 1u);
  EXPECT_EQ(toolbar.folders[0].title, "Deeper");
  ASSERT_EQ(toolbar.folders[0].bookmarks.size(), 1u);
  EXPECT_EQ(toolbar.folders[0].bookmarks[0].title, "Deep");
  EXPECT_EQ(root.folders[1].title, "Empty");
  EXPECT_TRUE(root.folders[1].bookmarks.empty());
}

TEST(BookmarksFile, HostileFilesImportAsTextOrAreRefused) {
  // 16 << 20 is 16,777,216 characters, all of which must come back in the title.
  const std::string hugeTitle(16 << 20, 'T');
  // Where readable is false, firstTitle is not looked at, but an error text is required. A script
  // element goes together with its content, while escaped markup is decoded to plain characters
  // and loses its control characters. The binary case passes its length because a plain C string
  // would end at the first zero byte.
  struct Case {
    const char* name;
    std::string content;
    bool readable;
    std::string firstTitle;  // the first bookmark's title, found at any depth
  } cases[] = {
      {"script in a title", "<DL><DT><A HREF=\"https://s.example/\"><script>alert(1)</script>Safe</A></DL>", true,
       "Safe"},
      {"markup as text", "<DL><DT><A HREF=\"https://s.example/\">&lt;b&gt;x&lt;/b&gt;\x01\x1f</A></DL>", true,
       "<b>x</b>"},
      {"huge title", "<DL><DT><A HREF=\"https://h.example/\">" + hugeTitle + "</A></DL>", true, hugeTitle},
      {"nesting at the limit", Nested(kMaxBookmarkFolderDepth), true, "x"},
      {"nesting past the limit", Nested(kMaxBookmarkFolderDepth + 1), false, ""},
      {"elements nested deeply", std::string(100000, '<') + "b>", false, ""},
      {"no bookmark list", "<html><body><p>Hello</p></body></html>", false, ""},
      {"empty file", "", false, ""},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), false, ""},
  };
  TScratchDir dir;
  for (const Case& c : cases) {
    // Each case overwrites the same file and reads into a fresh root, so nothing carries over from
    // the case before.
    dir.Write("b.html", c.content);
    TBookmarkFolder root;
    std::string error;
    const bool read = ReadBookmarksFile(dir / "b.html", &root, &error);
    EXPECT_EQ(read, c.readable) << c.name << ": " << error;
    if (!read) {
      EXPECT_FALSE(error.empty()) << c.name;
      continue;
    }
    // The walk goes down through the first subfolders until one holds a bookmark. It also stops at
    // a folder with neither, which the ASSERT then reports.
    const TBookmarkFolder* folder = &root;
    while (folder->bookmarks.empty() && !folder->folders.empty()) folder = &folder->folders[0];
    ASSERT_FALSE(folder->bookmarks.empty()) << c.name;
    // A plain comparison keeps a failure from printing two titles of 16 MiB, as EXPECT_EQ would.
    EXPECT_TRUE(folder->bookmarks[0].title == c.firstTitle) << c.name;
  }
  TBookmarkFolder root;
  std::string error;
  // This name was never written to the scratch folder, so the system's own text for a missing file
  // is expected.
  EXPECT_FALSE(ReadBookmarksFile(dir / "missing.html", &root, &error));
  EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
