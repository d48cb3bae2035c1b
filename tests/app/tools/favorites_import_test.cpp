// Bookmark folders as browsers write them, imported into a branch: the
// bookmark-line rules, six-line blocks numbered per folder, an unreadable
// file's question, clashing folder names and Esc.
#include "tools/favorites_import.h"

#include <unistd.h>

#include <filesystem>

#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/escape_poller_double.h"
#include "support/scratch_dir.h"
#include "tools/bookmarks_file.h"

namespace fs = std::filesystem;

namespace {

TEST(BookmarkLine, LengthKeyBlanksAndEmptyAddress) {
  // A line needs at least 14 characters. The key is found in either case and also at the end of a
  // longer word, so BASEURL counts while IconFile does not. Spaces and tabs are dropped
  // throughout, even within the key or the address, and a line with nothing after the key gives an
  // empty address.
  struct Case {
    const char* line;
    const char* address;
  } cases[] = {
      {"URL=http://x.y", "http://x.y"},  // 14 characters
      {"URL=http://xy", ""},             // 13
      {"url=http://x.z", "http://x.z"},
      {"BASEURL=http://a.example/", "http://a.example/"},
      {"URL= http://in ner.example/\t", "http://inner.example/"},
      {"URL=", ""},
      {"URL=                 ", ""},
      {"IconFile=http://a.example/favicon.ico", ""},
      {"  U R L = http://spaced.example", "http://spaced.example"},
  };
  for (const Case& c : cases) EXPECT_EQ(BookmarkAddress(c.line), c.address) << c.line;
  // One ending is cut, in either case, and only the last: "Site.url.url" keeps its first ".url". A
  // name without the ending stays as it is.
  EXPECT_EQ(BookmarkTitle("Site.url"), "Site");
  EXPECT_EQ(BookmarkTitle("Site.URL"), "Site");
  EXPECT_EQ(BookmarkTitle("Site.url.url"), "Site.url");
  EXPECT_EQ(BookmarkTitle("Site"), "Site");
}

// Prepares a small folder of bookmarks on disk and a document with one item, then reads the
// imported branch back from the document. The outline and the stored notes can thus be checked
// separately.
class FavoritesImportTest : public DocumentsTest {
 protected:
  // The builder saves and goes out of scope before the window opens the same file. The item "Base"
  // is selected because the imported branch is added below the selection.
  TMainForm& OpenWithBase() {
    const std::string path = folder_ + "doc.ozt";
    {
      TDocBuilder doc(Dvk(), path);
      doc.Item("0").Title("Base");
      doc.Save();
    }
    TMainForm& form = Start();
    // An ASSERT macro returns without a value and would not compile in a function that returns a
    // reference, hence EXPECT.
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    form.SelectNode(form.MyTreeView1->topLevelItem(0));
    return form;
  }

  // Favorites as a browser keeps them, lines ended by CR LF.
  std::string MakeFavorites() {
    fs::create_directories(scratch_ / "Fav/Sub");
    // A folder without bookmarks, to see that it becomes an item but gets no note.
    fs::create_directories(scratch_ / "Fav/Empty");
    // Two of these lines pass the rules, BASEURL and URL, so this single file yields two blocks
    // with the same address.
    scratch_.Write("Fav/Site A.url",
                   "[DEFAULT]\r\nBASEURL=http://a.example/\r\n[InternetShortcut]\r\nURL=http://a.example/\r\n"
                   "IconFile=http://a.example/favicon.ico\r\nIconIndex=1\r\n");
    scratch_.Write("Fav/b.URL",
                   "[InternetShortcut]\r\nURL=http://x.y\r\nurl=http://x.z\r\nURL=http://xy\r\n"
                   "URL= http://in ner.example/\r\nURL=\r\nURL=          \r\n");
    // Holds a line that would pass, but the file name does not end in .url, so it must not be
    // read.
    scratch_.Write("Fav/notes.txt", "URL=http://not.a.bookmark/\r\n");
    scratch_.Write("Fav/Sub/c.url", "[InternetShortcut]\r\nURL=http://c.example/\r\n");
    return scratch_ / "Fav";
  }

  // The expected text of one bookmark: number, address, title, description, comment and an empty
  // line, each ended by CR LF. The description is empty, as .url files supply none.
  static std::string Block(int n, const std::string& address, const std::string& title) {
    return "[ " + std::to_string(n) + " ]\r\n" + address + "\r\nTitle: " + title +
           "\r\nDescription: \r\nComment: \r\n\r\n";
  }

  std::map<std::string, TDocEntry> BranchTree(TMainForm& form, QTreeWidgetItem* branch) {
    return DocTree(Dvk(), form.Document(), form.GetNodePath(branch), folder_ + "t.out");
  }

  // Separate from the folder of the document, so the import walks through the prepared bookmarks
  // and nothing else.
  TScratchDir scratch_;
};

TEST_F(FavoritesImportTest, FoldersBecomeItemsAndBookmarksNumberedBlocks) {
  const std::string fav = MakeFavorites();
  TMainForm& form = OpenWithBase();
  // The answers are used in the order of the questions. No to the first one leads to the choice of
  // a folder, where Yes leads to the choice of a file.
  prompts_.AnswerMessageBox(IDNO).AnswerFolder(QString::fromStdString(fav));
  ASSERT_TRUE(form.TriggerCommand(form.Menu_ImportBookmarksIE));
  EXPECT_TRUE(prompts_.asked.size() == 2 && prompts_.failures.empty());
  // The folder dialog has to open at the place FavoritesStartFolder() names.
  EXPECT_EQ(prompts_.asked[1].text.toStdString(), FavoritesStartFolder());

  QTreeWidgetItem* base = form.MyTreeView1->topLevelItem(0);
  ASSERT_EQ(base->childCount(), 1);
  QTreeWidgetItem* top = base->child(0);
  EXPECT_EQ(top->text(0), "My URL Bookmarks");
  // After the import the new branch is selected and opened, so its contents are in view.
  EXPECT_EQ(form.SelectedNode(), top);
  EXPECT_TRUE(top->isExpanded());
  ASSERT_EQ(top->childCount(), 2);
  EXPECT_EQ(top->child(0)->text(0), "Empty");
  EXPECT_EQ(top->child(1)->text(0), "Sub");

  const auto tree = BranchTree(form, top);
  // Numbers run on across the files of one folder. Blocks 1 to 3 come from b.URL and 4 and 5 from
  // "Site A.url", so the files are taken in an order that ignores case; by plain byte values "S"
  // would come before "b".
  EXPECT_EQ(tree.at("_~_~_notes.rtf").content,
            Block(1, "http://x.y", "b") + Block(2, "http://x.z", "b") + Block(3, "http://inner.example/", "b") +
                Block(4, "http://a.example/", "Site A") + Block(5, "http://a.example/", "Site A"));
  // The count starts at 1 again in the sub-folder.
  EXPECT_EQ(tree.at("Sub\\_~_~_notes.rtf").content, Block(1, "http://c.example/", "c"));
  EXPECT_FALSE(tree.count("Empty\\_~_~_notes.rtf"));
  EXPECT_TRUE(tree.count("Empty\\"));
}

TEST_F(FavoritesImportTest, AnUnreadableFileAsksAndAFolderNamedLikeAnEntryGetsAHexName) {
  const std::string fav = MakeFavorites();
  // A regular file that no one can read, the superuser included.
  ASSERT_EQ(::symlink("/proc/self/mem", (fav + "/a broken.url").c_str()), 0);
  // This folder is meant to meet an entry of the same name, which is put into the document a few
  // lines below.
  fs::create_directories(fav + "/0");
  scratch_.Write("Fav/0/zero.url", "URL=http://zero.example/\r\n");
  TMainForm& form = OpenWithBase();
  const std::string base = form.GetNodePath(form.MyTreeView1->topLevelItem(0));
  const std::string existing = folder_ + "e.tmp";
  // The unnamed stream is destroyed at the end of the statement, so the text is on disk before the
  // import reads it.
  std::ofstream(existing) << "e";
  // Puts a plain file named "0" into the target. A result of 0 or more means success.
  ASSERT_GE(Dvk().dvk_import_file(form.Document(), (base + "0").c_str(), existing.c_str()), 0);

  // Yes goes on after the unreadable file. Its name sorts before the others, so the question comes
  // while they are still to be read.
  prompts_.AnswerMessageBox(IDYES);
  EXPECT_TRUE(ImportFavoritesFolder(form, fav, base, nullptr));
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text, "Errors detected. Do you want to continue importing?");
  // The low four bits of the flags hold the set of buttons; the mask leaves out the icon and other
  // options.
  EXPECT_EQ(prompts_.asked[0].flags & 0xF, MB_YESNOCANCEL);
  auto tree = DocTree(Dvk(), form.Document(), base, folder_ + "t.out");
  // The file keeps its name and content. The folder takes the next free number, 1, and its real
  // name "0" survives as the title.
  EXPECT_EQ(tree.at("0").content, "e");
  EXPECT_EQ(tree.at("1\\").hint, "0");
  EXPECT_EQ(tree.at("1\\_~_~_notes.rtf").content, Block(1, "http://zero.example/", "zero"));
  // A bookmark that comes after the unreadable file is still imported.
  EXPECT_NE(tree.at("_~_~_notes.rtf").content.find("Site A"), std::string::npos);

  // No stops the walk before anything of the folder is stored.
  prompts_.AnswerMessageBox(IDNO);
  // The last argument has the folder created, which gives the second run an empty target of its
  // own, away from the results of the first.
  TFolderEntry* second = Dvk().dvk_get_folder(form.Document(), (base + "f\\").c_str(), true);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(ImportFavoritesFolder(form, fav, base + "f\\", nullptr));
  tree = DocTree(Dvk(), form.Document(), base + "f\\", folder_ + "t.out");
  EXPECT_TRUE(tree.empty());
}

TEST_F(FavoritesImportTest, EscShowsItsMessageWithTheBranchInTheOutline) {
  const std::string fav = MakeFavorites();
  TMainForm& form = OpenWithBase();
  // Reports Esc at the third poll, when the import is already under way.
  TEscapeAfterPolls esc(3);
  TScopedEscapePoller scoped(esc);
  // The third answer closes the message that reports the cancel.
  prompts_.AnswerMessageBox(IDNO).AnswerFolder(QString::fromStdString(fav)).AnswerMessageBox(IDOK);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_ImportBookmarksIE));
  ASSERT_EQ(prompts_.asked.size(), 3u);
  EXPECT_NE(prompts_.asked[2].text.indexOf("Cancelled by user"), -1);
  QTreeWidgetItem* base = form.MyTreeView1->topLevelItem(0);
  // The branch stays after a cancel, is listed in the outline and is selected, so what was
  // imported up to then can be seen.
  ASSERT_EQ(base->childCount(), 1);
  EXPECT_EQ(form.SelectedNode(), base->child(0));
  EXPECT_EQ(base->child(0)->text(0), "My URL Bookmarks");
}

TEST_F(FavoritesImportTest, ABrowsersBookmarksFileBecomesABranch) {
  // "Toolbar" holds one bookmark with a description and an inner folder named "0"; "Top" lies
  // beside it at the outermost level. The title with an entity shows whether the text is decoded.
  const std::string file = scratch_.Write("bookmarks.html",
                                          "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
                                          "<DT><H3>Toolbar</H3>\n<DL><p>\n"
                                          "<DT><A HREF=\"https://a.example/\">A &amp; B</A>\n<DD>About A\n"
                                          "<DT><H3>0</H3>\n<DL><p>\n<DT><A HREF=\"https://z.example/\">Z</A>\n</DL><p>\n"
                                          "</DL><p>\n<DT><A HREF=\"https://top.example/\">Top</A>\n</DL>\n");
  TMainForm& form = OpenWithBase();
  prompts_.AnswerMessageBox(IDYES).AnswerFiles({QString::fromStdString(file)});
  ASSERT_TRUE(form.TriggerCommand(form.Menu_ImportBookmarksIE));
  EXPECT_TRUE(prompts_.asked.size() == 2 && prompts_.failures.empty());
  EXPECT_EQ(prompts_.asked[1].kind, TPromptKind::OpenFiles);

  QTreeWidgetItem* top = form.MyTreeView1->topLevelItem(0)->child(0);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->text(0), "My URL Bookmarks");
  EXPECT_EQ(form.SelectedNode(), top);
  // Folders become items and bookmarks become text, so "Top" appears in the note of the branch and
  // not as a second child.
  ASSERT_EQ(top->childCount(), 1);
  EXPECT_EQ(top->child(0)->text(0), "Toolbar");

  // Folder names from a browser need not be entry names: items get numbers.
  const auto tree = BranchTree(form, top);
  EXPECT_EQ(tree.at("_~_~_notes.rtf").content, Block(1, "https://top.example/", "Top"));
  // "Toolbar" is stored under the number 0 with its name as the title, although the name itself
  // would have been free.
  EXPECT_EQ(tree.at("0\\").hint, "Toolbar");
  // This is the one bookmark here with a description, which Block() cannot express, so the
  // expected text comes from BookmarkBlock().
  EXPECT_EQ(tree.at("0\\_~_~_notes.rtf").content,
            BookmarkBlock(1, "https://a.example/", "A & B", "About A"));
  // The folder titled "0" is called 0 because it is the first one in its parent, not because of
  // its title. Numbering starts anew at each level.
  EXPECT_EQ(tree.at("0\\0\\").hint, "0");
  EXPECT_EQ(tree.at("0\\0\\_~_~_notes.rtf").content, Block(1, "https://z.example/", "Z"));
}

// What a bookmarks file holds is stored as it stands: a bookmarklet's blanks
// are code, and titles keep tabs, double and leading blanks. Only a line
// break, which would split the note's line, becomes a blank.
TEST_F(FavoritesImportTest, BookmarkletsAndTitlesFromABookmarksFileKeepTheirBlanks) {
  // Addresses lose blanks and line breaks at their ends but keep those inside, as in "x  y", and
  // "%22" is not decoded. In titles the pair CR LF becomes one blank, not two, while leading tabs
  // and double blanks stay.
  const struct {
    const char* href;
    const char* title;
    const char* address;  // as stored
    const char* stored;   // the title as stored
  } rows[] = {
      {"javascript:(function(){alert('book mark')})()", "Book mark", "javascript:(function(){alert('book mark')})()",
       "Book mark"},
      {"javascript:void(document.title=%22a%20b%22)", "\tTabbed\ttitle", "javascript:void(document.title=%22a%20b%22)",
       "\tTabbed\ttitle"},
      {" https://a.example/x  y ", "  Two  blanks ", "https://a.example/x  y", "  Two  blanks "},
      {"https://b.example/\n", "Over\r\ntwo lines", "https://b.example/", "Over two lines"},
  };
  // The folder title starts with a tab and has a double blank, so the same rule is tested for
  // folders as well.
  std::string html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><H3>\tMy  tools</H3>\n<DL><p>\n";
  for (const auto& row : rows)
    html += std::string("<DT><A HREF=\"") + row.href + "\" ADD_DATE=\"1\">" + row.title + "</A>\n";
  html += "</DL><p>\n</DL>\n";
  const std::string file = scratch_.Write("bookmarks.html", html);
  TMainForm& form = OpenWithBase();
  prompts_.AnswerMessageBox(IDYES).AnswerFiles({QString::fromStdString(file)});
  ASSERT_TRUE(form.TriggerCommand(form.Menu_ImportBookmarksIE));
  EXPECT_TRUE(prompts_.failures.empty());
  QTreeWidgetItem* top = form.MyTreeView1->topLevelItem(0)->child(0);
  ASSERT_NE(top, nullptr);
  const auto tree = BranchTree(form, top);
  EXPECT_EQ(tree.at("0\\").hint, "\tMy  tools");
  std::string expected;
  int n = 0;
  // The blocks follow the order of the rows and are numbered from 1; a lost or reordered bookmark
  // would change the text from that place on.
  for (const auto& row : rows) expected += Block(++n, row.address, row.stored);
  EXPECT_EQ(tree.at("0\\_~_~_notes.rtf").content, expected);
}

TEST_F(FavoritesImportTest, AFileThatIsNoBookmarksFileIsRefusedByNameAndChangesNothing) {
  const std::string file = scratch_.Write("page.html", "<html><body><p>Just a page</p></body></html>");
  TMainForm& form = OpenWithBase();
  // The third answer is for the message that refuses the file.
  prompts_.AnswerMessageBox(IDYES).AnswerFiles({QString::fromStdString(file)}).AnswerMessageBox(IDOK);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_ImportBookmarksIE));
  ASSERT_EQ(prompts_.asked.size(), 3u);
  // The message names the full path, set between quotes with a blank on either side.
  EXPECT_EQ(prompts_.asked[2].text.toStdString(),
            "Fails to import the bookmarks file ' " + file + " ': it is not a bookmarks file.");
  // The refusal comes before a branch is made: the outline has no new item, and the check after
  // this one finds no new entry in the document.
  EXPECT_EQ(form.MyTreeView1->topLevelItem(0)->childCount(), 0);
  EXPECT_TRUE(BranchTree(form, form.MyTreeView1->topLevelItem(0)).empty());
}

}  // namespace
