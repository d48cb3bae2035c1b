// Packages on disk: fixtures written byte by byte by tools/make_fixture_package
// load with the right tree and contents, damaged ones are refused without a
// change to the file, and what the library writes is found well-formed by
// the independent tools/dump_package.py.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "common/my_file_stream.h"
#include "common/my_tools.h"
#include "storage/doc_header.h"
#include "storage/linear_storage.h"
#include "support/scratch_dir.h"
#include "support/entry_test_support.h"
#include "tests/storage/package_test_support.h"

namespace {

// Tests whole package files on disk from both sides: packages made by a separate fixture program
// are opened by the library, and packages saved by the library are examined by a separate dump
// tool. Export unpacks an entry into memory so contents can be compared as strings. Documents that
// write live in inner blocks, so they are closed before the file is read again. Each test works in
// its own scratch directory.
std::string Export(const TFileEntry* e) {
  TMyMemoryStream out;
  e->DecompressTo(out);
  return std::string(out.GetMemory() ? out.GetMemory() : "", size_t(out.GetSize()));
}

// Has to match the content of lines.txt in the basic fixture exactly. The writing test uses it as
// its long, compressible input.
std::string ZText() {
  std::string s;
  for (int i = 0; i < 200; ++i) s += "zlib line " + std::to_string(i) + "\n";
  return s;
}

// Sets the password hash delay to 0 for its lifetime and to -1 at the end. Tests declare it first
// so that it outlives the documents they open.
class PasswordQuiet {
 public:
  PasswordQuiet() { pwd_hash_testing::SetDelayMs(0); }
  ~PasswordQuiet() { pwd_hash_testing::SetDelayMs(-1); }
};

}  // namespace

TEST(PackageFormat, FixtureLoadsWithTreeAndContents) {
  PasswordQuiet quiet;
  TScratchDir dir;
  const std::string path = dir / "basic.ozt";
  ASSERT_TRUE(MakeFixture("basic", path));
  for (bool readOnly : {true, false}) {
    TStructStorageDocument doc(path.c_str(), readOnly, nullptr);
    TFolderEntry& root = *doc.GetRoot();
    EXPECT_EQ(Listing(root), "D:Alpha D:Beta");
    // The folder is stored as "Alpha": lookup ignores case, as it does for HELLO.TXT below.
    TFolderEntry* alpha = root.FindFolder("alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_STREQ(alpha->GetHint(), "First folder");  // stored with key 0
    EXPECT_EQ(alpha->GetAttr(), 0x100);
    EXPECT_EQ(alpha->GetAppAttr(), 77);
    EXPECT_EQ(alpha->ExtraCount(), 3);
    EXPECT_EQ(alpha->GetExtra(1, 0), -2);
    // File times count 100 ns ticks. The first number is the distance from their epoch to the Unix
    // epoch, the second a Unix time in seconds, scaled by ten million.
    EXPECT_EQ(FileTimeToU64(alpha->GetCreateTime()), 116444736000000000ull + 1577934245ull * 10000000ull);
    TFileEntry* hello = alpha->FindFile("HELLO.TXT");
    ASSERT_NE(hello, nullptr);
    EXPECT_STREQ(hello->GetHint(), "greeting");  // stored with key 0xFF
    EXPECT_EQ(Export(hello), "hello, package");  // a chain of two blocks around an idle one
    EXPECT_EQ(Export(alpha->FindFile("lines.txt")), ZText());
    TFolderEntry* beta = root.FindFolder("Beta");
    EXPECT_TRUE(beta->PasswdOk("pw"));
    EXPECT_EQ(Export(beta->FindFile("own.lz")), "own method text");
    EXPECT_EQ(Export(beta->FindFile("empty.dat")), "");
    EXPECT_TRUE(beta->FindFile("old.txt.~.1")->IsRemoved());
    auto counts = root.CountEntries(true);
    EXPECT_EQ(counts.folders, 3);
    EXPECT_EQ(counts.files, 6);
    EXPECT_EQ(counts.removedFiles, 2);
    // The reserved field has no other use in this test than to be carried along; the same block is
    // checked again after the save.
    EXPECT_EQ(doc.GetLinearStorage().FindBlock(102)->reserved, 7);
  }

  // Saved by the library, the package stays well-formed, keeps the reserved
  // field and reads back the same.
  {
    // The inner block closes the writable document before the dump tool and the second document
    // open the file.
    TStructStorageDocument doc(path.c_str(), false, nullptr);
    doc.GetRoot()->FindFolder("Alpha")->SetHint("changed");
    doc.update();
  }
  std::string report;
  EXPECT_EQ(DumpPackage(path, &report), 0) << report;
  TStructStorageDocument doc(path.c_str(), true, nullptr);
  EXPECT_STREQ(doc.GetRoot()->FindFolder("Alpha")->GetHint(), "changed");
  EXPECT_EQ(doc.GetLinearStorage().FindBlock(102)->reserved, 7);
  EXPECT_EQ(Export(doc.GetRoot()->FindFolder("Alpha")->FindFile("hello.txt")), "hello, package");
}

// Refusal has to come from the constructor, with the identifier listed for the fixture. The file
// is compared with its earlier bytes after both a writable and a read-only attempt, so an open
// that fails halfway must not have written anything. The dump tool must reject the same file,
// which shows that the fixture really is damaged by an independent reading.
TEST(PackageFormat, DamagedPackagesAreRefusedUntouched) {
  struct Case {
    const char* fixture;
    const char* error;
  };
  const Case cases[] = {
      {"wrong-magic", "TDvkDocHeader.WrongDocHeader"},
      {"header-version-2", ".MeetLaterVerStream"},
      {"block-index-version-2", ".MeetLaterVerStream"},
      {"entry-version-2", ".MeetLaterVerStream"},
      {"truncated", "TDvkDocHeader.BadFATRegion"},
      {"fat-outside-file", "TDvkDocHeader.BadFATRegion"},
      {"fat-end-too-early", "TMyStream.ReadErr"},
      {"block-gap", "TLinearStorage.DamagedBlockTable"},
      {"chain-loop", "TLinearStorage.DamagedBlockTable"},
      {"chain-shared", "MyStructStorage.DamagedPackage"},
      {"stream-id-missing", "MyStructStorage.DamagedPackage"},
      {"stream-id-not-head", "MyStructStorage.DamagedPackage"},
      {"next-id-too-low", "TLinearStorage.StreamLogicErr"},
      {"absurd-folder-count", "TMyStream.ReadErr"},
      {"absurd-name-length", "TMyStream.ReadErr"},
      {"absurd-extras-count", "TMyStream.ReadErr"},
      {"negative-folder-count", "MyStructStorage.DamagedPackage"},
      {"too-deep", "MyStructStorage.DamagedPackage"},
  };
  TScratchDir dir;
  for (const Case& c : cases) {
    const std::string path = dir / (std::string(c.fixture) + ".ozt");
    ASSERT_TRUE(MakeFixture(c.fixture, path)) << c.fixture;
    const std::string before = ReadWholeFile(path);
    for (bool readOnly : {false, true}) {
      EXPECT_EQ(ErrorId([&] { TStructStorageDocument doc(path.c_str(), readOnly, nullptr); }), c.error)
          << c.fixture << (readOnly ? " read-only" : " writable");
    }
    EXPECT_EQ(ReadWholeFile(path), before) << c.fixture;
    std::string report;
    EXPECT_NE(DumpPackage(path, &report, "--quiet"), 0) << c.fixture << ": the dump tool should object too";
  }
}

TEST(PackageFormat, FirstSaveOfAnEmptyPackage) {
  TScratchDir dir;
  const std::string path = dir.Write("new.ozt", "");
  {
    TStructStorageDocument doc(path.c_str(), false, nullptr);
    // The header is already in place after opening, before any explicit save.
    EXPECT_EQ(doc.GetStream()->GetSize(), 128);
    doc.update();
  }
  const std::string b = ReadWholeFile(path);
  // The sum is 128 for the header, 17 for the marker, empty index and marker, 57 for the root
  // record and 4 for the closing marker.
  ASSERT_EQ(b.size(), 206u);
  // Copies the bytes because offsets such as 5 and 9 are not aligned. The value is read in host
  // order, so these checks expect a little-endian machine.
  auto i32 = [&](size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  EXPECT_EQ(b.substr(0, 5), std::string("\x75\x54\x31\x01\x01", 5));
  EXPECT_EQ(i32(5), 128);                                              // data start
  EXPECT_EQ(i32(9), 128);                                              // FAT offset: no blocks yet
  EXPECT_EQ(i32(13), 206);                                             // FAT end
  EXPECT_EQ(i32(17), 0);                                               // default method
  EXPECT_EQ(i32(21), 6);                                               // default level
  EXPECT_EQ(i32(25), 0);                                               // no password
  EXPECT_EQ(b[29], 0);                                                 // not locked
  for (size_t at = 30; at < 62; at += 4) EXPECT_EQ(i32(at), 0) << at;  // lock hash and statistics
  // Zero fill from offset 62 up to the data start at 128.
  EXPECT_EQ(b.substr(62, 66), std::string(66, '\0'));
  // FAT: marker, empty block index (version, next id 100, count 0), marker.
  EXPECT_EQ(b.substr(128, 17), std::string("\xE0\x54\x31\x01\x01\x64\0\0\0\0\0\0\0\xE0\x54\x31\x01", 17));
  // The 57-byte root record: folder version, entry version, "_root" under a
  // drawn key, an empty hint, attributes, application attribute, two times,
  // no extras, no password, no sub-folders, no files.
  const std::string root = b.substr(145, 57);
  EXPECT_EQ(root.substr(0, 2), "\x01\x01");
  const unsigned char key = uint8_t(root[2]);
  // The key is drawn anew, so only its range can be checked: 1 to 126, or 255.
  EXPECT_TRUE((key >= 1 && key <= 126) || key == 255) << int(key);
  EXPECT_EQ(root.substr(3, 4), std::string("\x05\0\0\0", 4));
  std::string name = root.substr(7, 5);
  // Each name byte is stored XORed with the key, so applying the key again restores it.
  for (char& ch : name) ch = char(uint8_t(ch) ^ key);
  EXPECT_EQ(name, "_root");
  EXPECT_EQ(root.substr(13, 4), std::string(4, '\0'));    // hint length
  // The two times at offsets 25 to 40 are left out, since they differ from run to run.
  EXPECT_EQ(root.substr(17, 8), std::string(8, '\0'));    // attributes, application attribute
  EXPECT_EQ(root.substr(41, 16), std::string(16, '\0'));  // extras, password, folders, files
  EXPECT_EQ(b.substr(202, 4), "\xE0\x54\x31\x01");
  std::string report;
  EXPECT_EQ(DumpPackage(path, &report), 0) << report;
}

TEST(PackageFormat, WrittenPackagesAreWellFormed) {
  PasswordQuiet quiet;
  TScratchDir dir;
  const std::string path = dir.Write("w.ozt", "");
  {
    TStructStorageDocument doc(path.c_str(), false, nullptr);
    // With buffering on, the changes below are saved by the explicit update() at the end of the
    // block.
    doc.SetBuffered(true);
    TFolderEntry* a = doc.GetRoot()->NewFolder("A");
    a->SetPasswd("pw");
    a->AddExtra(42);
    const std::string files[] = {"", "x", ZText() + ZText()};
    int k = 0;
    // Three methods times three contents give f0 to f8 in order: f1 is "x" under method -1, and f4
    // is "x" under method 0.
    for (int method : {-1, 0, 255}) {
      doc.SetDefPackMethod(method);
      for (const std::string& content : files) {
        TFileEntry* f = a->NewFile(("f" + std::to_string(k++)).c_str());
        TMyMemoryStream src;
        if (!content.empty()) src.write(content.data(), int(content.size()));
        // ImportStream takes the data from the current position, which stands at the end after the
        // write.
        src.SetPosition(0);
        f->ImportStream(src);
      }
    }
    // The folder is removed with a file still inside, so the saved tree holds content below a
    // removed entry.
    a->NewFolder("gone")->NewFile("inside");
    a->FindFolder("gone")->MarkRemoved();
    a->FindFile("f1")->MarkRemoved();
    a->FindFile("f4")->FreeContent();  // leaves an idle block between chains
    doc.update();
  }
  std::string report;
  EXPECT_EQ(DumpPackage(path, &report), 0) << report;
  std::string json;
  ASSERT_EQ(DumpPackage(path, &json, "--strict --json"), 0);
  // Marking an entry removed also renames it: f1 becomes f1.~.1, and the folder gets the same
  // suffix.
  EXPECT_NE(json.find("\"name\": \"f1.~.1\""), std::string::npos);
  EXPECT_NE(json.find("\"name\": \"gone.~.1\""), std::string::npos);
}

TEST(PackageFormat, ImportOutsideBufferedModeSavesOnceWithTheFileTime) {
  TScratchDir dir;
  const std::string path = dir.Write("u.ozt", "");
  const std::string disk = dir.Write("note.txt", "note text");
  // Taken before the import, so the stored time can be compared with that of the source file and
  // not with the moment of import.
  uint64_t diskTime = FileTimeToU64(MyTools::GetFileModifyTime(disk.c_str()));
  {
    TStructStorageDocument doc(path.c_str(), false, nullptr);
    doc.SetBuffered(false);
    TFileEntry* f = doc.GetRoot()->NewFolder("n")->NewFile("note.txt");
    const int stored = f->ImportFile(disk.c_str());
    EXPECT_EQ(stored, f->StoredSize());
    // Unmodified straight after the import, with no update() called: the import has saved the
    // document itself. Buffering must also still be off afterwards.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.IsBuffered());
  }  // closed without an explicit save
  // Opening the file again proves that content and time reached the disk and were not just held in
  // memory.
  TStructStorageDocument doc(path.c_str(), true, nullptr);
  TFileEntry* f = doc.GetFile("\\n\\note.txt", false);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Export(f), "note text");
  EXPECT_EQ(FileTimeToU64(f->GetModifyTime()), diskTime);
}
