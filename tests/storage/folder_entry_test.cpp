/*
 * Exercises the folder tree: name lookup, paths and counts, passwords, sorting, enumeration,
 * moving, copying, purging and loading. Most checks compare a text listing of a folder, or of the
 * whole tree, before and after an operation, which also shows that a refused operation changed
 * nothing. Locked folders and damaged trees cannot be had from a freshly built tree, so those
 * tests write a record and load it into another package. Names are looked up without regard to
 * ASCII case, and files and folders of one folder share one set of names.
 */
#include "storage/folder_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/entry_test_support.h"

namespace {

// The prompt is a plain function without a user value, so its answer and what it saw pass through
// these globals. A test must reset the counter and set the answer before it triggers a prompt.
int g_prompts = 0;
const char* g_answer = nullptr;
std::string g_promptPath;
// Returning null stands for a cancelled prompt; any other answer is tried as the password.
const char* CountingPrompt(const char* path, const char* caption, int32_t kind) {
  ++g_prompts;
  g_promptPath = path;
  EXPECT_EQ(kind, 0);
  return g_answer;
}

}  // namespace

TEST(FolderEntry, LookupsFoldAsciiCaseOnly) {
  TMemoryPackage pkg;
  TFolderEntry& root = pkg.Root();
  TFolderEntry* a = root.NewFolder("Alpha");
  TFileEntry* f = root.NewFile("Notes.RTF");
  // The hex escape ends at the r because that is no hex digit; a letter from a to f after it would
  // be swallowed into the escape.
  root.NewFile("\xC4rger");
  EXPECT_EQ(root.FindFolder("ALPHA"), a);
  EXPECT_EQ(root.FindFile("notes.rtf"), f);
  EXPECT_EQ(root.FindFile("alpha"), nullptr);  // a folder, not a file
  // Positions are counted separately for files and folders, so both the first file and the first
  // folder have index 0.
  EXPECT_EQ(root.IndexOfFile("NOTES.rtf"), 0);
  EXPECT_EQ(root.IndexOfFolder("alpha"), 0);
  EXPECT_TRUE(root.EntryExists("\xC4RGER"));
  // 0xC4 and 0xE4 differ by 0x20, just like an ASCII letter pair, so a fold applied to all bytes
  // would wrongly match here.
  EXPECT_FALSE(root.EntryExists("\xE4rger"));  // bytes above 127 never fold
  EXPECT_EQ(root.GetFile("new", false), nullptr);
  EXPECT_NE(root.GetFile("new", true), nullptr);
  // The clash is with a file, yet a folder of that name is refused too.
  EXPECT_EQ(ErrorId([&] { root.NewFolder("NOTES.rtf"); }), "TFolderEntry.EntryExists");
  EXPECT_EQ(ErrorId([&] { root.NewFile("a/b"); }), "MyTools.BadFileNameErr");
  EXPECT_EQ(ErrorId([&] { root.NewFile(""); }), "MyTools.EmptyFileNameErr");
  EXPECT_EQ(ErrorId([&] { root.NewFolder(".."); }), "MyTools.BadFileNameErr");
  // The refused names left no entry behind, while GetFile with true did create "new". Listing puts
  // folders before files.
  EXPECT_EQ(Listing(root), "D:Alpha F:Notes.RTF F:\xC4rger F:new");
}

TEST(FolderEntry, PathsAndCounts) {
  TMemoryPackage pkg;
  TFolderEntry& root = pkg.Root();
  TFolderEntry* a = root.NewFolder("A");
  TFolderEntry* b = a->NewFolder("B");
  // The root contributes just the leading backslash, not its own name, and a folder path ends with
  // a backslash.
  EXPECT_STREQ(root.GetPath().c_str(), "\\");
  EXPECT_STREQ(b->GetPath().c_str(), "\\A\\B\\");

  a->NewFile("plain");
  a->NewFile("gone")->SetAttr(kEntryAttrRemoved);
  a->NewFile("mine")->SetAttr(0x100);
  struct Mask {
    int mask, count;
  };
  // Mask -1 counts all three files and 0 the one without attributes. Other masks count files
  // sharing a bit: 4 finds "gone", and 0x104 finds "gone" and "mine".
  for (Mask m : {Mask{-1, 3}, Mask{0, 1}, Mask{4, 1}, Mask{0x104, 2}})
    EXPECT_EQ(a->FileCount(m.mask), m.count) << m.mask;

  // A file in a removed folder counts as removed; one level further down
  // only its own folder's bit counts.
  b->SetAttr(kEntryAttrRemoved);
  b->NewFile("inB");
  b->NewFolder("C")->NewFile("inC");
  auto c = root.CountEntries(true);
  // The folders are A, B and C; the files are plain, gone, mine, inB and inC. The root itself is
  // not counted.
  EXPECT_EQ(c.folders, 3);
  EXPECT_EQ(c.files, 5);
  EXPECT_EQ(c.removedFolders, 1);
  EXPECT_EQ(c.removedFiles, 2);  // gone, inB
  auto top = root.CountEntries(false);
  // Without recursion only the root's direct children count, which is just A.
  EXPECT_EQ(top.folders, 1);
  EXPECT_EQ(top.files, 0);
}

TEST(FolderEntry, PasswordPromptSequence) {
  TMemoryPackage pkg;
  TFolderEntry* locked = pkg.Root().NewFolder("Safe");
  locked->SetPasswd("secret");
  locked->SetHint("my safe");
  EXPECT_TRUE(locked->IsUnlocked());  // setting a password unlocks it for this session

  // The prompts value is the running total after the step, not the number of prompts in that step.
  struct Step {
    const char* answer;
    const char* error;
    int prompts;
  };
  // A loaded folder starts locked: read the tree back from its record.
  TMyMemoryStream rec;
  // The unlocked state belongs to the session and is not part of the record, so the loaded copy is
  // locked while the original stays open.
  pkg.Root().SaveToStream(rec);
  rec.SetPosition(0);
  TMemoryPackage loaded;
  TEntryLoadContext ctx;
  loaded.Root().LoadFromStream(rec, ctx);
  // The steps share one loaded folder and depend on their order: a cancel and a wrong answer leave
  // it locked, the right one unlocks it for good. "Secret" fails because passwords, unlike names,
  // are case sensitive.
  const Step steps[] = {
      {nullptr, ".Process.Cancelled", 1},
      {"Secret", "TFolderEntry.IncorrectFolderPasswd", 2},
      {"secret", "", 3},
      {"anything", "", 3},  // unlocked: no second prompt
  };
  g_prompts = 0;
  for (const Step& s : steps) {
    g_answer = s.answer;
    EXPECT_EQ(ErrorId([&] { loaded.Root().GetFolder("safe", false, CountingPrompt); }), s.error);
    EXPECT_EQ(g_prompts, s.prompts);
  }
  // The folder was asked for as "safe", but the prompt is given the path with the name as stored.
  EXPECT_EQ(g_promptPath, "\\Safe\\");

  // Without a prompt a protected folder is refused as a wrong password.
  TMyMemoryStream rec2;
  pkg.Root().SaveToStream(rec2);
  rec2.SetPosition(0);
  TMemoryPackage other;
  TEntryLoadContext ctx2;
  other.Root().LoadFromStream(rec2, ctx2);
  EXPECT_EQ(ErrorId([&] { other.Root().GetFolder("Safe", false, nullptr); }), "TFolderEntry.IncorrectFolderPasswd");
  EXPECT_TRUE(other.Root().FindFolder("Safe")->PasswdOk("secret"));
  EXPECT_FALSE(other.Root().FindFolder("Safe")->IsUnlocked());  // PasswdOk changes nothing

  // An empty password removes the protection and marks the document.
  other.Storage().SetModified(false);
  other.Root().FindFolder("Safe")->SetPasswd("");
  // A hash of 0 is how an unprotected folder is recognised.
  EXPECT_EQ(other.Root().FindFolder("Safe")->GetPwdHash(), 0);
  EXPECT_TRUE(other.Storage().IsModified());
}

TEST(FolderEntry, SortCountsBubbleSortExchanges) {
  TMemoryPackage pkg;
  TFolderEntry& root = pkg.Root();
  const char* hints[] = {"b", "a", "b"};
  for (int i = 0; i < 3; ++i) root.NewFolder(("f" + std::to_string(i)).c_str())->SetHint(hints[i]);
  root.NewFile("z");
  root.NewFile("y");
  pkg.Storage().SetModified(false);
  // The hints b, a, b need one exchange, of the first two; the two equal b's are not exchanged and
  // keep their order.
  EXPECT_EQ(root.SortByHint(true, true, false), 1);
  EXPECT_EQ(Listing(root), "D:f1 D:f0 D:f2 F:z F:y");  // stable; files untouched
  EXPECT_TRUE(pkg.Storage().IsModified());
  // Sorting a sorted list makes no exchange, so the return value also tells whether the order
  // changed.
  EXPECT_EQ(root.SortByHint(true, true, false), 0);

  // Against a plain bubble sort on random data, both directions and cases.
  std::mt19937 gen(7);
  for (int round = 0; round < 20; ++round) {
    TMemoryPackage p;
    std::vector<std::string> h;
    int n = int(gen() % 40);
    for (int i = 0; i < n; ++i) {
      // With five letters for up to 39 folders, many hints are equal, which puts the stability of
      // the sort to the test.
      std::string s(1, "aAbBc"[gen() % 5]);
      h.push_back(s);
      p.Root().NewFolder(("n" + std::to_string(i)).c_str())->SetHint(s.c_str());
    }
    // The two flags repeat every 6 rounds, and rounds 0 to 3 already cover the four combinations
    // of direction and case.
    const bool asc = round % 2, cs = round % 3;
    std::vector<int> idx(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) idx[size_t(i)] = i;
    int swaps = 0;
    // Everything from the last exchange onwards is in place, so the next pass stops there and a
    // pass without exchanges ends the loop. The shortcut does not alter the count, which equals
    // the number of pairs standing in the wrong order.
    for (int len = n; len != 0;) {
      int last = 0;
      for (int i = 1; i < len; ++i) {
        int r = StrCompare(h[size_t(idx[size_t(i - 1)])].c_str(), h[size_t(idx[size_t(i)])].c_str(), cs);
        // Strictly greater keeps equal hints in their order; exchanging them would break stability
        // and inflate the count.
        if ((asc ? r : -r) > 0) {
          std::swap(idx[size_t(i - 1)], idx[size_t(i)]);
          ++swaps;
          last = i;
        }
      }
      len = last;
    }
    EXPECT_EQ(p.Root().SortByHint(asc, cs, false), swaps);
    // Each name carries the folder's original position, so this compares the exact order,
    // including that of equal hints.
    for (int i = 0; i < n; ++i) EXPECT_EQ(p.Root().FolderAt(i)->GetName(), "n" + std::to_string(idx[size_t(i)]));
  }
}

TEST(FolderEntry, SortByTimesRecursive) {
  TMemoryPackage pkg;
  TFolderEntry* top = pkg.Root().NewFolder("top");
  for (int i = 0; i < 3; ++i) {
    TFolderEntry* f = top->NewFolder(("c" + std::to_string(i)).c_str());
    // c0, c1 and c2 get the times 100, 99 and 98, so an ascending sort has to reverse them: three
    // pairs, three exchanges.
    f->SetModifyTime(U64ToFileTime(uint64_t(100 - i)));
  }
  // The root has a single folder and nothing to exchange there, so all three exchanges come from
  // the level below and show that the recursion adds them up.
  EXPECT_EQ(pkg.Root().SortByModifyTime(true, true), 3);
  EXPECT_EQ(Listing(*top), "D:c2 D:c1 D:c0");
  EXPECT_EQ(pkg.Root().SortByModifyTime(false, true), 3);
  EXPECT_EQ(Listing(*top), "D:c0 D:c1 D:c2");
}

TEST(FolderEntry, EnumerateListsFilesThenFolders) {
  TMemoryPackage pkg;
  TFolderEntry* a = pkg.Root().NewFolder("a");
  a->NewFile("a1");
  a->NewFolder("aa")->NewFile("aa1");
  pkg.Root().NewFile("r1");
  pkg.Root().NewFolder("b")->SetPasswd("pw");  // listed without a prompt
  // The callback is a plain function pointer, so the lambda may not capture anything and reaches
  // its state through statics.
  static std::vector<std::string> seen;
  static int stopAfter;
  auto cb = [](int32_t isFolder, const char* name, const char*, int32_t, intptr_t) -> int32_t {
    seen.push_back((isFolder ? "D:" : "F:") + std::string(name));
    // A return value of 0 ends the enumeration. With stopAfter at -1 the comparison never hits and
    // the whole tree is listed.
    return int32_t(seen.size()) != stopAfter;
  };
  seen.clear();
  stopAfter = -1;
  EXPECT_TRUE(pkg.Root().Enumerate(cb, true, 0));
  // Within a folder the files come first, then each subfolder followed directly by its own
  // content.
  EXPECT_EQ(seen, (std::vector<std::string>{"F:r1", "D:a", "F:a1", "D:aa", "F:aa1", "D:b"}));
  seen.clear();
  stopAfter = 3;
  // The third entry is a1, inside folder a, so the stop has to travel up from the nested level to
  // end the whole run and return false.
  EXPECT_FALSE(pkg.Root().Enumerate(cb, true, 0));
  EXPECT_EQ(seen.size(), 3u);
}

TEST(FolderEntry, MoveChildClampsAndReportsPosition) {
  TMemoryPackage pkg;
  TFolderEntry& root = pkg.Root();
  TFileEntry* a = root.NewFile("a");
  root.NewFile("b");
  root.NewFile("c");
  // A position past the end is cut to the last one, here 2 of three files, and a negative one to
  // the front; the result is the position actually used.
  EXPECT_EQ(root.MoveChild(a, 99), 2);
  EXPECT_EQ(Listing(root), "F:b F:c F:a");
  EXPECT_EQ(root.MoveChild(a, -5), 0);
  EXPECT_EQ(Listing(root), "F:a F:b F:c");
  // The root is not one of its own children, so nothing moves and -1 is returned.
  EXPECT_EQ(root.MoveChild(&root, 0), -1);
}

namespace {

// One layout for every move and copy case:
//   \src\item (a folder holding "inner" or a file), \src\sub,
//   \dst\item (a clash), \dst\other
struct Layout {
  TMemoryPackage pkg;
  TFolderEntry *src, *dst, *sub;
  _TEntryBase* item;
  explicit Layout(bool folderItem) {
    TFolderEntry& r = pkg.Root();
    src = r.NewFolder("src");
    dst = r.NewFolder("dst");
    if (folderItem) {
      TFolderEntry* f = src->NewFolder("item");
      f->NewFile("inner");
      // For a folder item sub lies inside the item, so moving or copying there would put the
      // folder into itself; for a file item it is merely a sibling.
      sub = f->NewFolder("below");
      item = f;
    } else {
      item = src->NewFile("item");
      sub = src->NewFolder("sub");
    }
    dst->NewFile("item");
    dst->NewFile("other");
  }
  // Writes the whole tree as path{listing} pieces, so two calls can be compared as strings to find
  // any change of place, name or order.
  std::string Tree() {
    std::string s;
    std::vector<const TFolderEntry*> todo{&pkg.Root()};
    while (!todo.empty()) {
      const TFolderEntry* f = todo.back();
      todo.pop_back();
      s += std::string(f->GetPath().c_str()) + "{" + Listing(*f) + "}";
      // Pushed from last to first, because the stack hands back the last one first and the folders
      // should appear in list order.
      for (int i = f->FolderListCount() - 1; i >= 0; --i) todo.push_back(f->FolderAt(i));
    }
    return s;
  }
};

}  // namespace

TEST(FolderEntry, MoveAndCopyFlagsLeaveNothingBehindOnFailure) {
  enum Target { kSame, kOther, kBelow };
  struct Case {
    bool copy;
    bool folderItem;
    Target target;
    int flags;
    const char* error;      // "" = succeeds
    const char* nameAfter;  // name of the result in the destination
  };
  // On a name clash flags 0 refuses, 1 gives the result a fresh name starting with "cpmv.", and 2
  // sends the existing entry to the bin. A target below the item is refused under each of these
  // flags. The clash in dst is with a file, also when the item is a folder.
  const Case cases[] = {
      {false, false, kOther, 0, "TFolderEntry.ActionOnExistErr", ""},
      {false, false, kOther, 1, "", "cpmv."},
      {false, false, kOther, 2, "", "item"},
      {false, false, kSame, 0, "", "item"},
      {false, true, kBelow, 0, "TFolderEntry.MoveToSubErr", ""},
      {false, true, kBelow, 2, "TFolderEntry.MoveToSubErr", ""},
      {false, true, kBelow, 1, "TFolderEntry.MoveToSubErr", ""},
      {true, false, kOther, 0, "TFolderEntry.ActionOnExistErr", ""},
      {true, false, kOther, 1, "", "cpmv."},
      {true, false, kOther, 2, "", "item"},
      {true, false, kSame, 0, "", ""},  // returns the folder, copies nothing
      {true, false, kSame, 1, "", "cpmv."},
      {true, true, kBelow, 0, "TFolderEntry.CopyToSubErr", ""},
      {true, true, kBelow, 2, "TFolderEntry.CopyToSubErr", ""},
      {true, true, kOther, 1, "", "cpmv."},
  };
  for (const Case& c : cases) {
    // A new tree for each case, as the successful ones change it.
    Layout l(c.folderItem);
    TFolderEntry* dest = c.target == kSame ? l.src : c.target == kOther ? l.dst : l.sub;
    const std::string before = l.Tree();
    _TEntryBase* result = nullptr;
    std::string err = ErrorId([&] {
      // If the call throws, result keeps its null, and the tree is compared instead.
      result = c.copy ? l.src->CopyTo(l.item, dest, -1, c.flags, nullptr)
                      : l.src->MoveTo(l.item, dest, -1, c.flags, nullptr);
    });
    SCOPED_TRACE(std::string(c.copy ? "copy" : "move") + " flags " + std::to_string(c.flags) + " target " +
                 std::to_string(c.target));
    EXPECT_EQ(err, c.error);
    if (*c.error) {
      EXPECT_EQ(l.Tree(), before);  // no side effect
      continue;
    }
    ASSERT_NE(result, nullptr);
    if (c.copy && c.target == kSame && c.flags == 0) {
      EXPECT_EQ(result, l.src);
      EXPECT_EQ(l.Tree(), before);
      continue;
    }
    EXPECT_EQ(result->GetOwner(), dest);
    // Just the beginning is compared, since the table leaves open what follows "cpmv." in a fresh
    // name.
    EXPECT_EQ(std::string(result->GetName()).substr(0, std::string(c.nameAfter).size()), c.nameAfter);
    if (c.flags == 2) {
      // Going to the bin means staying in the folder under a changed name, with ".~.1" appended,
      // which frees the plain name for the newcomer.
      EXPECT_NE(dest->FindFile("item.~.1"), nullptr);  // the clashing entry went to the bin
    }
    // The source keeps its item after a copy, or when the target is the source folder itself; a
    // move elsewhere must take it away.
    EXPECT_EQ(l.src->FindFile("item") != nullptr || l.src->FindFolder("item") != nullptr, c.copy || c.target == kSame);
    if (c.copy && c.folderItem) {
      EXPECT_NE(static_cast<TFolderEntry*>(result)->FindFile("inner"), nullptr);
    }
  }
}

TEST(FolderEntry, MoveToAnotherFolderKeepsIndexAndPosition) {
  Layout l(true);
  // The file "item" in dst clashes, so the folder arrives under a fresh name, and the lookup below
  // has to work with that name.
  _TEntryBase* moved = l.src->MoveTo(l.item, l.pkg.Root().FindFolder("dst"), -3, 1, nullptr);
  EXPECT_EQ(l.dst->FolderAt(0), moved);  // a negative position is the front
  EXPECT_EQ(l.dst->FindFolder(moved->GetName()), moved);
  EXPECT_EQ(l.src->FindFolder("item"), nullptr);
  // The path of a folder deeper in the moved branch must show the new parent and the new name,
  // although that folder itself was not touched.
  EXPECT_STREQ(static_cast<TFolderEntry*>(moved)->FindFolder("below")->GetPath().c_str(),
               (std::string("\\dst\\") + moved->GetName() + "\\below\\").c_str());
}

TEST(FolderEntry, PurgeDeletesRemovedBranches) {
  TMemoryPackage pkg;
  TFolderEntry& root = pkg.Root();
  TFolderEntry* gone = root.NewFolder("gone");
  gone->NewFile("live");
  gone->NewFolder("deeper")->NewFile("x");
  // The mark is set on the folder alone; the unmarked entries inside it go with it when it is
  // purged.
  gone->MarkRemoved();
  TFolderEntry* kept = root.NewFolder("kept");
  kept->NewFile("old")->MarkRemoved();
  kept->NewFile("new");
  TFileEntry* top = root.NewFile("top");
  top->MarkRemoved();
  // Kept as a bare address, because the entry is deleted by the purge and the pointer may then be
  // asked about but not dereferenced.
  const void* handle = top;
  root.Purge(false);
  EXPECT_EQ(Listing(root), "D:kept");
  // Marking renamed "old" to "old.~.1", and it survives this purge because only the root's own
  // children were looked at.
  EXPECT_EQ(Listing(*kept), "F:old.~.1 F:new");  // not recursive
  EXPECT_FALSE(_TEntryBase::IsLiveEntry(handle));
  root.Purge(true);
  EXPECT_EQ(Listing(*kept), "F:new");
  EXPECT_TRUE(_TEntryBase::IsLiveEntry(kept));
}

TEST(FolderEntry, FreshNamesRunOutWithAnError) {
  TMemoryPackage pkg;
  TFolderEntry* a = pkg.Root().NewFolder("a");
  TFolderEntry* b = pkg.Root().NewFolder("b");
  TFileEntry* f = a->NewFile("x");
  b->NewFile("x");
  char name[16];
  // Occupies the 32768 names from cpmv.0000 to cpmv.7fff. As b also has an "x", the move needs a
  // fresh name and finds none left.
  for (int n = 0; n < 0x8000; ++n) {
    std::snprintf(name, sizeof name, "cpmv.%04x", n);
    b->NewFile(name);
  }
  EXPECT_EQ(ErrorId([&] { a->MoveTo(f, b, -1, 1, nullptr); }), "TFolderEntry.NoFreshNameErr");
  // The failed move must not have detached the file from its folder.
  EXPECT_EQ(f->GetOwner(), a);
}

TEST(FolderEntry, NestingStaysWithinWhatLoads) {
  TMemoryPackage pkg;
  TFolderEntry* f = &pkg.Root();
  // The root is at depth 0 and each step goes one deeper, so f ends exactly at the limit.
  for (int d = 1; d <= kMaxFolderDepth; ++d) f = f->NewFolder("d");
  EXPECT_EQ(f->Depth(), kMaxFolderDepth);
  EXPECT_EQ(ErrorId([&] { f->NewFolder("one more"); }), "TFolderEntry.NestingTooDeep");
  TFolderEntry* pair = pkg.Root().NewFolder("pair");
  pair->NewFolder("inner");
  // The target is one level above the limit, so "pair" alone would still fit, but "inner" would
  // land one too deep. The check has to count the whole branch, not just its top.
  EXPECT_EQ(ErrorId([&] { pkg.Root().MoveTo(pair, f->GetOwner(), 0, 0, nullptr); }), "TFolderEntry.NestingTooDeep");
  EXPECT_EQ(ErrorId([&] { pkg.Root().CopyTo(pair, f->GetOwner(), 0, 0, nullptr); }), "TFolderEntry.NestingTooDeep");
  EXPECT_EQ(pair->GetOwner(), &pkg.Root());

  // The deepest tree the library makes reads back.
  TMyMemoryStream rec;
  pkg.Root().SaveToStream(rec);
  rec.SetPosition(0);
  TMemoryPackage loaded;
  TEntryLoadContext ctx;
  loaded.Root().LoadFromStream(rec, ctx);
  // The chain gives kMaxFolderDepth folders, and "pair" and "inner" are the other two.
  EXPECT_EQ(loaded.Root().CountEntries(true).folders, kMaxFolderDepth + 2);
}

namespace {

// A folder record written by hand (texts with key 0), holding files with
// the given names: only a damaged package can give two entries one name.
std::string FolderRecordWithFiles(const std::vector<std::string>& names) {
  std::string r;
  auto i32 = [&](int32_t v) {
    // Writes the low byte first, so 258 becomes 02 01 00 00. The shift is done unsigned, which
    // turns -1 into four bytes of FF.
    for (int k = 0; k < 4; ++k) r += char(uint32_t(v) >> (8 * k));
  };
  auto entryBase = [&](const std::string& name) {
    r += char(1);
    r += char(0);
    // A text is its key byte, its length and then the bytes without a terminator; the empty hint
    // below is a key and a zero length.
    i32(int32_t(name.size()));
    r += name;
    r += char(0);
    i32(0);                              // hint
    i32(0);                              // attributes
    i32(0);                              // application attribute
    for (int k = 0; k < 4; ++k) i32(0);  // times
    i32(0);                              // extras
  };
  r += char(1);
  entryBase("_root");
  i32(0);  // password hash
  i32(0);  // folders
  i32(int32_t(names.size()));
  for (const std::string& n : names) {
    r += char(1);
    entryBase(n);
    i32(-1);  // no content
    for (int k = 0; k < 4; ++k) i32(0);
  }
  return r;
}

}  // namespace

TEST(FolderEntry, NamesSharedInADamagedPackageFindTheFirstInListOrder) {
  const std::string rec = FolderRecordWithFiles({"one", "Twin", "two", "tWIN"});
  TMyMemoryStream in;
  in.write(rec.data(), int(rec.size()));
  in.SetPosition(0);
  TMemoryPackage pkg;
  TEntryLoadContext ctx;
  pkg.Root().LoadFromStream(in, ctx);
  TFolderEntry& root = pkg.Root();
  ASSERT_EQ(root.FileListCount(), 4);
  // Both "Twin" and "tWIN" match once case is folded, and the one earlier in the list wins, for
  // the pointer and for the index.
  EXPECT_EQ(root.FindFile("twin"), root.FileAt(1));
  EXPECT_EQ(root.IndexOfFile("TWIN"), 1);
  EXPECT_TRUE(root.EntryExists("twin"));
  // The entry hidden behind the shared name is still loaded and alive, just not reachable by name.
  EXPECT_TRUE(_TEntryBase::IsLiveEntry(root.FileAt(3)));

  // Once the first is renamed, the name belongs to the other one alone.
  ASSERT_EQ(root.FileAt(1)->_SetName("single"), 1);
  // Renaming the first must not drop the name altogether: the second one, hidden so far, now has
  // to be found by it.
  EXPECT_EQ(root.FindFile("Twin"), root.FileAt(3));
  EXPECT_EQ(root.FindFile("SINGLE"), root.FileAt(1));
  EXPECT_EQ(root.FindFile("one"), root.FileAt(0));
}

TEST(FolderEntry, TextsOfAnyLengthKeepTheirBytes) {
  TMemoryPackage pkg;
  TFolderEntry& root = pkg.Root();
  // Around the length entries keep inside themselves, and texts set from
  // the entry's own text.
  for (size_t len : {0u, 1u, 22u, 23u, 24u, 25u, 300u}) {
    const std::string text(len, char('a' + len % 26));
    TFileEntry* f = root.NewFile(("f" + std::to_string(len)).c_str());
    f->SetHint(text.c_str());
    EXPECT_EQ(f->GetHint(), text);
    // The argument points into the text being replaced, so the old text must not be released or
    // overwritten before it has been copied.
    f->SetHint(f->GetHint());
    EXPECT_EQ(f->GetHint(), text);
    // Here the source starts in the middle of the entry's own text: with 300 characters the last
    // 150 become the new hint, and source and target may overlap.
    f->SetHint(f->GetHint() + (len / 2));
    EXPECT_EQ(f->GetHint(), text.substr(len / 2));
    if (len > 0) {
      ASSERT_EQ(f->_SetName(("n" + text).c_str()), 1);
      // Looking it up with a capital N shows that the rename also updated the case-folded lookup,
      // for short and long names alike.
      EXPECT_EQ(root.FindFile(("N" + text).c_str()), f);
    }
  }
}
