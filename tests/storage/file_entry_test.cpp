/*
 * Drives package entries through import, export, copying and deliberate damage, and checks return
 * values, error ids and the files left on disk. Each test builds its own in-memory package, so
 * pack defaults and switches set in one do not reach another. Data goes from a scratch file or
 * memory stream into the entry's block chain and comes back through ExportFile or DecompressTo.
 * The pack method and the integrity switch decide which layer notices damage. The failure cases
 * also check what must survive: the old destination file, the entry's old content and a directory
 * without leftovers.
 */
#include "storage/file_entry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "common/my_file_stream.h"
#include "common/my_tools.h"
#include "storage/linear_storage.h"
#include "support/scratch_dir.h"
#include "support/entry_test_support.h"

namespace {

// Builds the same text for the same size on each call, so a test can compare against a second call
// instead of keeping the data. The numbers run 0, 919, 838 and repeat after 1000 lines, which is
// 20890 bytes, so longer texts pack well.
std::string Content(int size) {
  std::string s;
  s.reserve(size_t(size));
  // The loop may overshoot by part of a line, which the resize below cuts off; size 0 adds
  // nothing. The product is an int and stays in range up to i = 271181, about 5.6 MB of text, so
  // much larger sizes need a wider type here.
  for (int i = 0; s.size() < size_t(size); ++i) s += "line " + std::to_string(i * 7919 % 1000) + " of the test\n";
  s.resize(size_t(size));
  return s;
}

// Flips the last stored byte of the entry's chain, on the package stream.
void FlipLastStoredByte(TMemoryPackage& pkg, const TFileEntry* e) {
  const TLinearStorage& linear = pkg.Storage().GetLinearStorage();
  // The entry must have stored content, because the block found is dereferenced without a check. A
  // chain ends at the block whose next is -1.
  const TBlockIndexEntry* b = linear.FindBlock(e->GetStreamID());
  while (b->next != -1) b = linear.FindBlock(b->next);
  unsigned char c = 0;
  // The end of a block is exclusive: a block ending at 200 has its last byte at 199.
  pkg.Stream().SetPosition(b->end - 1);
  pkg.Stream().read(&c, 1);
  // XOR with a nonzero value changes any byte, so the damage is certain whatever was stored.
  c ^= 0x5A;
  // Reading moved the position on by one, so it is set back to overwrite the same byte.
  pkg.Stream().SetPosition(b->end - 1);
  pkg.Stream().write(&c, 1);
}

int64_t MTimeNs(const std::string& path, bool access) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  const timespec& t = access ? st.st_atim : st.st_mtim;
  // Seconds are widened before the multiplication, since a present-day time in nanoseconds does
  // not fit 32 bits.
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

TEST(FileEntry, ImportExportRoundTrip) {
  TScratchDir dir;
  // Method -1 stores the bytes as they are, while 0 and 255 pack them; an entry made after
  // SetDefPackMethod takes that default.
  for (int method : {-1, 0, 255}) {
    for (int size : {0, 1, 100 * 1024, 3 << 20}) {
      SCOPED_TRACE("method " + std::to_string(method) + " size " + std::to_string(size));
      TMemoryPackage pkg;
      pkg.Storage().SetDefPackMethod(method);
      pkg.Storage().SetDefPackLevel(9);
      const std::string data = Content(size);
      const std::string in = dir.Write("in.bin", data);
      TFileEntry* e = pkg.Root().NewFile("f");
      const int stored = e->ImportFile(in.c_str());
      EXPECT_EQ(stored, e->StoredSize());
      EXPECT_EQ(e->GetOriginalSize(), size);
      EXPECT_EQ(e->GetPackMethod(), method);
      if (method == -1) {
        EXPECT_EQ(stored, size);
      } else if (size == 100 * 1024) {
        // Less than 25600 bytes are allowed for 102400. The repeating text makes that reachable,
        // while the 0 and 1 byte sizes have nothing to gain from packing and are left out.
        EXPECT_LT(stored, size / 4);
      }
      // With size 0 nothing is stored in any of the methods, and the entry must then report no
      // content.
      EXPECT_EQ(e->HasContent(), stored > 0);
      // The checksum taken while storing is the one of the chain as stored.
      EXPECT_EQ(e->GetCheckSum(), pkg.Storage().GetLinearStorage().GetStreamCheckSum(e->GetStreamID()));
      EXPECT_EQ(FileTimeToU64(e->GetModifyTime()), FileTimeToU64(MyTools::GetFileModifyTime(in.c_str())));

      const std::string out = dir / "out.bin";
      EXPECT_EQ(e->ExportFile(out.c_str()), size);
      // File times count 100 ns ticks from 1601, so the ticks up to 1970 are subtracted and the
      // rest is multiplied by 100 to give Unix nanoseconds.
      const int64_t want = int64_t(FileTimeToU64(e->GetModifyTime()) - 116444736000000000ull) * 100;
      EXPECT_EQ(MTimeNs(out, false), want);
      EXPECT_EQ(MTimeNs(out, true), want);  // before reading it changes the access time
      EXPECT_EQ(ReadWholeFile(out), data);
    }
  }
}

// Storing nothing is a success that makes no chain: the stream id stays -1, the checksum 0, and
// unpacking such an entry yields 0 bytes.
TEST(FileEntry, EmptySourceStoresNothingAndSucceeds) {
  TMemoryPackage pkg;
  TFileEntry* e = pkg.Root().NewFile("f");
  TMyMemoryStream empty;
  EXPECT_EQ(e->StoreStream(empty), 0);
  EXPECT_EQ(e->GetStreamID(), -1);
  EXPECT_EQ(e->GetCheckSum(), 0u);
  TMyMemoryStream out;
  EXPECT_EQ(e->DecompressTo(out), 0);
}

// With the switch on, the checksum catches the damage in each method before the destination is
// touched. With it off, only an unpacker can object, so plain content is exported with the wrong
// byte and no error.
TEST(FileEntry, IntegrityAndDamage) {
  struct Case {
    int method;
    const char* errorChecked;    // integrity switch on
    const char* errorUnchecked;  // integrity switch off
  };
  const Case cases[] = {
      {-1, "TFileEntry.ChkIntegrityErrors", ""},
      {0, "TFileEntry.ChkIntegrityErrors", "TMyZlib.DataErr"},
      {255, "TFileEntry.ChkIntegrityErrors", "TFileEntry.DataErr"},
  };
  TScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    TMemoryPackage pkg;
    pkg.Storage().SetDefPackMethod(c.method);
    TFileEntry* e = pkg.Root().NewFile("f");
    TMyMemoryStream src;
    const std::string data = Content(5000);
    src.write(data.data(), int(data.size()));
    // Writing left the position at the end, and the import has to start from the first byte.
    src.SetPosition(0);
    e->ImportStream(src);
    FlipLastStoredByte(pkg, e);
    EXPECT_FALSE(e->CheckIntegrity());

    // A failed export leaves an existing destination as it was, and no
    // temporary file behind.
    const std::string out = dir.Write("keep.txt", "precious");
    EXPECT_EQ(ErrorId([&] { e->ExportFile(out.c_str()); }), c.errorChecked);
    EXPECT_EQ(ReadWholeFile(out), "precious");

    pkg.Storage().SetIntegrityCheck(false);
    // The chain is still damaged here; switched off, the check reports success without regard to
    // the content.
    EXPECT_TRUE(e->CheckIntegrity());
    EXPECT_EQ(ErrorId([&] { e->ExportFile(out.c_str()); }), c.errorUnchecked);
    // The plain case has no error in this round, so its export has legitimately replaced the old
    // text.
    if (*c.errorUnchecked) {
      EXPECT_EQ(ReadWholeFile(out), "precious");
    }
    int files = 0;
    for (auto& p : std::filesystem::directory_iterator(dir.Path())) files += p.is_regular_file();
    // The one file is keep.txt, whether it was kept or replaced; a second one would be a leftover
    // temporary file.
    EXPECT_EQ(files, 1);
  }
}

TEST(FileEntry, UnknownMethodAndBadDestinations) {
  TMemoryPackage pkg;
  // Constructed directly so that it can carry a pack method DecompressTo does not know. The method
  // is refused even though nothing is stored yet.
  TFileEntry odd(&pkg.Storage(), nullptr, "odd", 7, 6);
  TMyMemoryStream out;
  EXPECT_EQ(ErrorId([&] { odd.DecompressTo(out); }), "TFileEntry.UnknownPackMethod");
  // Content handed to an entry of an unknown method is stored plain, so it
  // can be read back.
  TMyMemoryStream src;
  src.write("abc", 3);
  src.SetPosition(0);
  EXPECT_EQ(odd.ImportStream(src), 3);
  EXPECT_EQ(odd.GetPackMethod(), -1);
  EXPECT_EQ(odd.DecompressTo(out), 3);

  TScratchDir dir;
  TFileEntry* e = pkg.Root().NewFile("f");
  EXPECT_EQ(ErrorId([&] { e->ExportFile((dir / "missing/x").c_str()); }), "TFileEntry.ExportFileErr");
  EXPECT_EQ(ErrorId([&] { e->ExportFile(dir.Path().c_str()); }), "TFileEntry.ExportFileErr");
  // A missing source is reported by the file stream that opens it, so the error id differs from
  // those of the failed exports above.
  EXPECT_EQ(ErrorId([&] { e->ImportFile((dir / "missing.txt").c_str()); }), "TMyFileStream.OpenFileErr");
  // An entry without content still makes an (empty) file.
  EXPECT_EQ(e->ExportFile((dir / "empty").c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "empty"));
}

TEST(FileEntry, CopyContentRecompressesAndFreesOldChain) {
  TScratchDir dir;
  TMemoryPackage pkg;
  pkg.Storage().SetDefPackMethod(-1);
  TFileEntry* plain = pkg.Root().NewFile("plain");
  plain->ImportFile(dir.Write("a", Content(3000)).c_str());
  pkg.Storage().SetDefPackMethod(255);
  TFileEntry* packed = pkg.Root().NewFile("packed");
  packed->ImportFile(dir.Write("b", "old content").c_str());
  EXPECT_GT(packed->CopyContentFrom(plain), 0);
  // Copying from itself or from null returns 0 and must leave the content alone; the comparison
  // with Content(3000) below would fail if the entry had freed its own chain first.
  EXPECT_EQ(packed->CopyContentFrom(packed), 0);
  EXPECT_EQ(packed->CopyContentFrom(nullptr), 0);
  // The copy keeps the target's pack method but takes over the source's modify time.
  EXPECT_EQ(packed->GetPackMethod(), 255);
  EXPECT_EQ(FileTimeToU64(packed->GetModifyTime()), FileTimeToU64(plain->GetModifyTime()));
  TMyMemoryStream out;
  packed->DecompressTo(out);
  EXPECT_EQ(std::string(out.GetMemory(), size_t(out.GetSize())), Content(3000));
  // Only the two live chains hold blocks.
  const TLinearStorage& linear = pkg.Storage().GetLinearStorage();
  // Total size less the idle fragments is what live chains occupy. Had the chain of "old content"
  // not been freed, the left side would be larger by its stored size.
  EXPECT_EQ(linear.GetTotalSize() - linear.GetFragmentSize(), plain->StoredSize() + packed->StoredSize());
}

TEST(FileEntry, ExportToTheLongestNameAndOverAnOpenPackageRefused) {
  TScratchDir dir;
  TMemoryPackage pkg;
  TFileEntry* e = pkg.Root().NewFile("f");
  TMyMemoryStream src;
  src.write("xyz", 3);
  src.SetPosition(0);
  e->ImportStream(src);
  // Linux file systems commonly limit one name to 255 bytes, so a temporary name made by appending
  // to this one could not be created.
  const std::string longest = dir / std::string(255, 'n');
  EXPECT_EQ(e->ExportFile(longest.c_str()), 3);
  EXPECT_EQ(ReadWholeFile(longest), "xyz");

  const std::string package = dir.Write("open.ozt", "");
  // The document has to stay open during the export, since being open is what gets the target
  // refused.
  TStructStorageDocument doc(package.c_str(), false, nullptr);
  EXPECT_EQ(ErrorId([&] { e->ExportFile(package.c_str()); }), "TStructStorage.OpenDocumentTarget");
  // The file was written empty, so the 128 bytes come from opening the document; an export that
  // went through would have left 3.
  EXPECT_EQ(ReadWholeFile(package).size(), 128u);
}

TEST(FileEntry, FilesBeyondTheFormatsSizeAreRefused) {
  TScratchDir dir;
  const std::string big = dir / "big.bin";
  // The file is 2147483648 bytes long, one more than a signed 32-bit size can hold. The cast comes
  // before the addition, which would overflow as an int.
  ASSERT_EQ(::truncate(dir.Write("big.bin", "").c_str(), int64_t(INT32_MAX) + 1), 0);  // sparse
  TMemoryPackage pkg;
  TFileEntry* e = pkg.Root().NewFile("f");
  EXPECT_EQ(ErrorId([&] { e->ImportFile(big.c_str()); }), "TFileEntry.FileTooLarge");
  EXPECT_FALSE(e->HasContent());
}

// A new name is created and written directly; an existing file, or a link
// in the name's place, is replaced as a whole; a failed export to a new name
// leaves nothing behind.
TEST(FileEntry, ExportToNewAndExistingNames) {
  for (int method : {-1, 0, 255}) {
    SCOPED_TRACE(method);
    TScratchDir dir;
    TMemoryPackage pkg;
    pkg.Storage().SetDefPackMethod(method);
    TFileEntry* e = pkg.Root().NewFile("f");
    TMyMemoryStream src;
    const std::string data = Content(6000);
    src.write(data.data(), int(data.size()));
    src.SetPosition(0);
    e->ImportStream(src);
    // Sets a time 1600000000 whole seconds after 1970, so the expected nanoseconds below are
    // exact.
    e->SetModifyTime(U64ToFileTime(116444736000000000ull + 1600000000ull * 10000000ull));

    const std::string fresh = dir / "fresh.txt";
    EXPECT_EQ(e->ExportFile(fresh.c_str()), 6000);
    EXPECT_EQ(ReadWholeFile(fresh), data);
    EXPECT_EQ(MTimeNs(fresh, false), 1600000000ll * 1000000000ll);

    const std::string existing = dir.Write("existing.txt", "older and longer than nothing");
    EXPECT_EQ(e->ExportFile(existing.c_str()), 6000);
    EXPECT_EQ(ReadWholeFile(existing), data);

    // A dangling link is replaced by the file, never followed.
    const std::string link = dir / "link.txt";
    ASSERT_EQ(::symlink((dir / "target.txt").c_str(), link.c_str()), 0);
    EXPECT_EQ(e->ExportFile(link.c_str()), 6000);
    EXPECT_FALSE(std::filesystem::exists(dir / "target.txt"));
    // symlink_status looks at the name itself, where status would follow a link and could not tell
    // the two apart.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(link)));

    // From here on the entry is damaged, so the exports that must succeed come before this line.
    FlipLastStoredByte(pkg, e);
    EXPECT_EQ(ErrorId([&] { e->ExportFile((dir / "damaged.txt").c_str()); }), "TFileEntry.ChkIntegrityErrors");
    EXPECT_FALSE(std::filesystem::exists(dir / "damaged.txt"));
    const auto files = std::distance(std::filesystem::directory_iterator(dir.Path()), {});
    EXPECT_EQ(files, 3);  // fresh, existing, link: no temporary file left
  }
}

// A source whose read fails part way (a failing stick, a network disk) is
// never stored shorter, in any pack method: the import fails with a read
// error and the entry keeps its old content. Each read of the import is
// failed in turn; failing the one that finds the end loses nothing, and the
// whole file is stored.
TEST(FileEntry, AnImportWhoseReadFailsKeepsTheOldContent) {
  TScratchDir dir;
  const std::string data = Content(300 * 1024);
  const std::string in = dir.Write("in.bin", data);
  for (int method : {-1, 0, 255}) {
    TMemoryPackage pkg;
    pkg.Storage().SetDefPackMethod(method);
    TFileEntry* e = pkg.Root().NewFile("f");
    e->ImportFile(dir.Write("old.bin", "old content").c_str());
    int reads = 0;
    {
      // With 0 as the number no read is failed and the scope just counts the reads of this path.
      FileFaults::TScope count(0, FileFaults::kRead, false, in.c_str());
      // A second entry takes the counting import, so the first one still holds "old content" when
      // the failures begin.
      TFileEntry* probe = pkg.Root().NewFile("probe");
      probe->ImportFile(in.c_str());
      reads = FileFaults::Seen();
    }
    // With no reads counted the loop below would not run and the test would pass without testing
    // anything.
    ASSERT_GT(reads, 0);
    for (int nth = 1; nth <= reads; ++nth) {
      SCOPED_TRACE("method " + std::to_string(method) + ", read " + std::to_string(nth) + " of " +
                   std::to_string(reads) + " fails");
      std::string error;
      {
        FileFaults::TScope fault(nth, FileFaults::kRead, false, in.c_str());
        error = ErrorId([&] { e->ImportFile(in.c_str()); });
        EXPECT_TRUE(FileFaults::Fired());
      }
      const std::string out = dir / "out.bin";
      e->ExportFile(out.c_str());
      const std::string stored = ReadWholeFile(out);
      if (error.empty()) {
        EXPECT_EQ(nth, reads) << "only the read at the end may fail unseen";
        // Compared as a boolean, so a mismatch prints the two lengths instead of 300 KB of text
        // twice.
        EXPECT_TRUE(stored == data) << "stored " << stored.size() << " of " << data.size() << " bytes";
        // Puts the old content back, so an unexpected early success does not make the following
        // rounds fail as well.
        e->ImportFile(dir.Write("old.bin", "old content").c_str());
      } else {
        EXPECT_EQ(error, "TMyStream.ReadErr");
        EXPECT_EQ(stored, "old content");
      }
    }
  }
}
