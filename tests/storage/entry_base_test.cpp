/*
 * Drives renaming, removal marks, hints, attributes, extras and the stored record of package
 * entries through files and folders of an in-memory package. Changes are expected either to go
 * through whole or to end in an error whose id is compared as text, an empty id meaning success.
 * The table-driven tests build a new package for each case, so no name or modified flag carries
 * over. The record test builds its bytes by hand, which pins the layout apart from the writer, and
 * then sends the entry through the writer and back.
 */
#include "storage/entry_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/my_memory_stream.h"
#include "storage/doc_header.h"
#include "support/entry_test_support.h"

TEST(EntryBase, RenameRules) {
  struct Case {
    const char* from;
    const char* to;  // null: a null pointer
    const char* error;
    const char* nameAfter;
  };
  const Case cases[] = {
      {"Report", "REPORT", "", "Report"},  // case only: no change
      {"Report", "Summary", "", "Summary"},
      {"Report", nullptr, "_TEntryBase.RenameArgErr", "Report"},
      {"Report", "", "_TEntryBase.NoEntryNameErr", "Report"},
      {"Report", "taken", "_TEntryBase.EntryAlreadyExists", "Report"},
      {"Report", "TAKEN", "_TEntryBase.EntryAlreadyExists", "Report"},
      {"Report", "a:b", "MyTools.BadFileNameErr", "Report"},
      {"Report", "..", "MyTools.BadFileNameErr", "Report"},
      {"Report", ".", "MyTools.BadFileNameErr", "Report"},
  };
  for (const Case& c : cases) {
    TMemoryPackage pkg;
    TFolderEntry* f = pkg.Root().NewFolder(c.from);
    pkg.Root().NewFile("taken");
    // Creating the two entries counts as a change, so the flag is cleared here; otherwise the
    // check after the rename would see the setup.
    pkg.Storage().SetModified(false);
    EXPECT_EQ(ErrorId([&] { f->_SetName(c.to); }), c.error) << c.from << " -> " << (c.to ? c.to : "null");
    EXPECT_STREQ(f->GetName(), c.nameAfter);
    // The flag must rise exactly when the stored name differs: Report to REPORT is accepted
    // without error, yet it leaves both name and flag alone.
    EXPECT_EQ(pkg.Storage().IsModified(), std::string(c.nameAfter) != c.from);
    EXPECT_EQ(pkg.Root().FindFolder(c.nameAfter), f);  // the name index follows
  }
  TMemoryPackage pkg;
  EXPECT_EQ(ErrorId([&] { pkg.Root()._SetName("x"); }), "_TEntryBase.RenameRootErr");
  EXPECT_EQ(ErrorId([&] { pkg.Root().MarkRemoved(); }), "_TEntryBase.RenameRootErr");
}

TEST(EntryBase, MarkRemovedAndUnremove) {
  struct Case {
    std::vector<const char*> others;  // other entries of the folder
    const char* name;
    const char* removed;    // name after MarkRemoved
    const char* unremoved;  // name after Unremove
  };
  const Case cases[] = {
      {{}, "notes.txt", "notes.txt.~.1", "notes.txt"},
      {{"notes.txt.~.1"}, "notes.txt", "notes.txt.~.2", "notes.txt"},
      {{}, "notes.txt.~.2", "notes.txt.~.1", "notes.txt"},                 // marked again: next free number
      {{"NOTES.TXT"}, "notes.txt.~.3", "notes.txt.~.1", "notes.txt.~.1"},  // plain name taken: suffix stays
      {{}, "a.~.b", "a.~.b.~.1", "a.~.b"},  // a tail that is no number is part of the name
      {{}, "x.~.y.~.1", "x.~.y.~.2", "x.~.y"},
  };
  for (const Case& c : cases) {
    TMemoryPackage pkg;
    for (const char* o : c.others) pkg.Root().NewFile(o);
    TFileEntry* e = pkg.Root().NewFile(c.name);
    EXPECT_EQ(e->MarkRemoved(), 1);
    EXPECT_STREQ(e->GetName(), c.removed) << c.name;
    EXPECT_TRUE(e->IsRemoved());
    EXPECT_TRUE(e->Unremove());
    EXPECT_STREQ(e->GetName(), c.unremoved) << c.name;
    // The mark is kept apart from the name: in the NOTES.TXT case the entry still ends in .~.1
    // here, but no longer counts as removed.
    EXPECT_FALSE(e->IsRemoved());
    EXPECT_FALSE(e->Unremove());  // not marked: nothing to undo
  }
}

TEST(EntryBase, WritabilityCheck) {
  {
    TMemoryPackage pkg;
    TFileEntry* e = pkg.Root().NewFile("f");
    // The attribute can be set because the entry is still writable at this point; from then on it
    // blocks every setter tried below, including the one that would clear it.
    e->SetAttr(kEntryAttrReadOnly | 0x100);
    EXPECT_EQ(ErrorId([&] { e->SetHint("x"); }), "_TEntryBase.ReadOnlyDVKFile");
    EXPECT_EQ(ErrorId([&] { e->SetAttr(0); }), "_TEntryBase.ReadOnlyDVKFile");  // bit 2 is sticky
    EXPECT_EQ(ErrorId([&] { e->MarkRemoved(); }), "_TEntryBase.ReadOnlyDVKFile");
    EXPECT_STREQ(e->GetHint(), "");
  }
  {
    TMyMemoryStream stream;
    TStructStorage storage(&stream, true);
    EXPECT_EQ(ErrorId([&] { storage.GetRoot()->NewFolder("a"); }), "_TEntryBase.ReadOnlyDVKFile");
    EXPECT_EQ(ErrorId([&] { storage.GetRoot()->SetHint("a"); }), "_TEntryBase.ReadOnlyDVKFile");
  }
  {
    TMemoryPackage pkg;
    TFolderEntry* f = pkg.Root().NewFolder("a");
    // The folder is made before the lock, and its app attribute must still be 0 after the refused
    // call, so the check has to come before the assignment.
    pkg.Storage().lock("pw");
    EXPECT_EQ(ErrorId([&] { f->SetAppAttr(3); }), "_TEntryBase.LockedDVKFile");
    EXPECT_EQ(ErrorId([&] { f->_SetName("b"); }), "_TEntryBase.LockedDVKFile");
    EXPECT_EQ(f->GetAppAttr(), 0);
  }
}

TEST(EntryBase, ChangesSetTimeAndFollowTheChangeRule) {
  TMemoryPackage pkg(/*buffered=*/false);
  TFolderEntry* f = pkg.Root().NewFolder("a");
  // A zero time makes the stamp visible without depending on the clock: any nonzero value
  // afterwards must come from SetHint.
  f->SetModifyTime(FILETIME{});
  pkg.Stream().SetSize(TStructStorage::kDataStart);  // forget the saves so far
  EXPECT_TRUE(f->SetHint("title"));
  EXPECT_NE(FileTimeToU64(f->GetModifyTime()), 0u);
  EXPECT_FALSE(pkg.Storage().IsModified());  // saved at once: header and FAT written
  TDvkDocHeader header;
  pkg.Stream().SetPosition(0);
  header._LoadFromStream(pkg.Stream(), "memory");
  // The FAT is the last thing in the stream, so its recorded end equals the stream size. Since the
  // stream was cut to kDataStart beforehand, this holds only if SetHint itself wrote it again.
  EXPECT_EQ(header.fatEnd, pkg.Stream().GetSize());
  f->SetModifyTime(FILETIME{});
  f->_SetName("b");  // a rename keeps the modify time
  EXPECT_EQ(FileTimeToU64(f->GetModifyTime()), 0u);
}

// The list runs 10 20 30, then 10 21 30, then 5 10 21 30 40 after both inserts, 5 10 21 40 once 30
// is deleted, and 10 21 40 at the end. DeleteExtra takes a value, DeleteExtraAt an index.
TEST(EntryBase, Extras) {
  TMemoryPackage pkg;
  TFileEntry* e = pkg.Root().NewFile("f");
  e->AddExtra(10);
  e->AddExtra(20);
  e->AddExtra(30);
  EXPECT_EQ(e->GetExtra(5, -7), -7);
  EXPECT_EQ(e->GetExtra(-1, -7), -7);
  // Setting past the end neither grows the list nor fails with an error; it returns 0 and the
  // count stays 3.
  EXPECT_EQ(e->SetExtra(5, 1), 0);
  EXPECT_EQ(e->ExtraCount(), 3);
  EXPECT_EQ(e->SetExtra(1, 21), 1);
  EXPECT_TRUE(e->InsertExtra(-4, 5));   // clamped to the front
  EXPECT_TRUE(e->InsertExtra(99, 40));  // clamped to the end
  EXPECT_EQ(e->DeleteExtra(30), 1);
  EXPECT_EQ(e->DeleteExtra(30), 0);
  EXPECT_EQ(e->DeleteExtraAt(9), 0);
  EXPECT_EQ(e->DeleteExtraAt(0), 1);
  std::vector<int> got;
  for (int i = 0; i < e->ExtraCount(); ++i) got.push_back(e->GetExtra(i, 0));
  EXPECT_EQ(got, (std::vector<int>{10, 21, 40}));
}

TEST(EntryBase, CopyPropertiesKeepsNameAndCreateTime) {
  TMemoryPackage pkg;
  TFileEntry* a = pkg.Root().NewFile("a");
  TFileEntry* b = pkg.Root().NewFile("b");
  a->SetHint("hint");
  a->SetAttr(0x40);
  a->SetAppAttr(9);
  a->AddExtra(1);
  // Has to follow the other setters, because a change such as SetHint stamps the current time over
  // it.
  a->SetModifyTime(U64ToFileTime(123));
  b->SetModifyTime(U64ToFileTime(5));
  const uint64_t bCreate = FileTimeToU64(b->GetCreateTime());
  b->CopyPropertiesFrom(a);
  b->CopyPropertiesFrom(nullptr);
  EXPECT_STREQ(b->GetName(), "b");
  EXPECT_STREQ(b->GetHint(), "hint");
  EXPECT_EQ(b->GetAttr(), 0x40);
  EXPECT_EQ(b->GetAppAttr(), 9);
  EXPECT_EQ(b->GetExtra(0, 0), 1);
  EXPECT_EQ(FileTimeToU64(b->GetModifyTime()), 123u);
  EXPECT_EQ(FileTimeToU64(b->GetCreateTime()), bCreate);
}

namespace {
// Writes the low byte first, so 0x104 becomes 04 01 00 00. The cast to unsigned keeps the shift
// well defined for negative values such as -3.
void PutI32(std::string& s, int32_t v) {
  for (int k = 0; k < 4; ++k) s += char(uint32_t(v) >> (8 * k));
}
// The key byte and the length stay plain; only the characters are XORed. With key 0xFF the letter
// I, 0x49, is stored as 0xB6.
void PutStr(std::string& s, const std::string& text, unsigned char key) {
  s += char(key);
  PutI32(s, int32_t(text.size()));
  for (char c : text) s += char(uint8_t(c) ^ key);
}
}  // namespace

TEST(EntryBase, RecordReadsAnyKeyAndRejectsDamage) {
  // version, name (key 0), hint (key 0xFF), attr, app attr, two times, extras.
  std::string rec = "\x01";
  PutStr(rec, "Plain", 0);
  PutStr(rec, "Inverted", 0xFF);
  PutI32(rec, 0x104);
  PutI32(rec, -3);
  // Each time is stored low half first, so this pair reads back as 0x01D5C2E111111111.
  PutI32(rec, 0x11111111), PutI32(rec, 0x01D5C2E1);
  PutI32(rec, 0x22222222), PutI32(rec, 0x01D6C2E1);
  PutI32(rec, 2), PutI32(rec, 7), PutI32(rec, -8);

  struct Case {
    std::string bytes;
    const char* error;
  };
  std::string v2 = rec;
  v2[0] = 2;
  std::string hugeName = "\x01";
  hugeName += char(0);
  PutI32(hugeName, 0x7FFFFFF0);
  // Cuts the last 12 bytes, which are the extras count and its two values, so that another count
  // can take their place.
  std::string hugeExtras = rec.substr(0, rec.size() - 12);
  // Four bytes times 0x40000000 is 2^32, which wraps to 0 in 32 bits. A size check done in 32 bits
  // would let this count through instead of ending in a read error.
  PutI32(hugeExtras, 0x40000000);
  std::string negativeExtras = rec.substr(0, rec.size() - 12);
  PutI32(negativeExtras, -1);
  const Case cases[] = {
      {rec, ""},
      {v2, ".MeetLaterVerStream"},
      {rec.substr(0, rec.size() - 1), "TMyStream.ReadErr"},
      {hugeName, "TMyStream.ReadErr"},
      {hugeExtras, "TMyStream.ReadErr"},
      {negativeExtras, "MyStructStorage.DamagedPackage"},
  };
  for (const Case& c : cases) {
    TMemoryPackage pkg;
    TMyMemoryStream in;
    in.write(c.bytes.data(), int(c.bytes.size()));
    in.SetPosition(0);
    TFileEntry e(&pkg.Storage(), nullptr, "", 0, 6);
    // The qualified call runs the base class's loader alone, and the hand-made bytes hold just
    // that part of a file entry.
    EXPECT_EQ(ErrorId([&] { e._TEntryBase::LoadFromStream(in); }), c.error);
    if (*c.error) continue;
    EXPECT_STREQ(e.GetName(), "Plain");
    EXPECT_STREQ(e.GetHint(), "Inverted");
    EXPECT_EQ(e.GetAttr(), 0x104);
    EXPECT_EQ(e.GetAppAttr(), -3);
    EXPECT_EQ(FileTimeToU64(e.GetCreateTime()), 0x01D5C2E111111111u);
    EXPECT_EQ(FileTimeToU64(e.GetModifyTime()), 0x01D6C2E122222222u);
    EXPECT_EQ(e.ExtraCount(), 2);
    EXPECT_EQ(e.GetExtra(1, 0), -8);
    EXPECT_EQ(in.GetRemaining(), 0);

    // Written back it reads the same, whatever keys the writer drew.
    TMyMemoryStream out;
    e._TEntryBase::SaveToStream(out);
    out.SetPosition(0);
    TFileEntry again(&pkg.Storage(), nullptr, "", 0, 6);
    again._TEntryBase::LoadFromStream(out);
    EXPECT_STREQ(again.GetName(), "Plain");
    EXPECT_STREQ(again.GetHint(), "Inverted");
    // Keys change byte values but never the length: both records take 60 bytes. Byte 1, checked
    // next, is the name's key, right after the version.
    EXPECT_EQ(out.GetSize(), int(rec.size()));
    EXPECT_NE(out.GetMemory()[1], 0);  // never key 0
  }
}
