// Writes small package files byte by byte, straight from the package layout,
// without going through the storage library: the tests load them to check that
// the library reads what the format says, and feed the damaged ones to the
// loader to check that it refuses them.
//
//   make_fixture_package list
//   make_fixture_package <name> <output file>
//
// "basic" holds a little tree that exercises the corners of the layout: names
// stored with key 0 and key 0xFF, extras, a folder password, a removed entry,
// a chain of two blocks with an idle block between them, a non-zero reserved
// block field, FAT markers with wrong values, and content stored plain, as
// zlib and as the own LZ stream. Every other fixture is "basic" with one
// defect.

#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kMagic = 20010101;
constexpr int32_t kMarker = 20010208;
constexpr int32_t kDataStart = 128;
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

struct Writer {
  Bytes b;
  void u8(uint8_t v) { b.push_back(v); }
  void i32(int32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
  }
  void u64(uint64_t v) {
    for (int k = 0; k < 8; ++k) b.push_back(uint8_t(v >> (8 * k)));
  }
  void raw(const Bytes& v) { b.insert(b.end(), v.begin(), v.end()); }
  // String field: key byte, int32 length, bytes XOR key.
  void str(const std::string& s, uint8_t key) {
    u8(key);
    i32(int32_t(s.size()));
    for (char c : s) u8(uint8_t(c) ^ key);
  }
};

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

uint32_t Adler(const Bytes& b, uint32_t seed) { return uint32_t(adler32(seed, b.data(), uInt(b.size()))); }

// The document/folder password hash: the checksum (seeded 0) of the text with
// "0x%08x" of the text's own checksum appended.
int32_t PwdHash(const std::string& p) {
  Bytes b = ToBytes(p);
  char tail[16];
  std::snprintf(tail, sizeof tail, "0x%08x", Adler(b, 0));
  Bytes ext = ToBytes(p + tail);
  return int32_t(Adler(ext, 0));
}

Bytes Zlib(const Bytes& in, int level) {
  uLongf n = compressBound(uLong(in.size()));
  Bytes out(n);
  compress2(out.data(), &n, in.data(), uLong(in.size()), level);
  out.resize(n);
  return out;
}

// The own LZ stream with one literal run: "KPZ", version 1, then LSB-first
// bits: kind 1 (2 bits), length-1 (15 bits), the bytes, kind 0, the Adler-32
// of the data seeded with 1 (32 bits), zero padding.
Bytes Kpz(const Bytes& in) {
  Bytes out = {'K', 'P', 'Z', 1};
  uint64_t acc = 0;
  int nbits = 0;
  auto put = [&](uint32_t v, int n) {
    for (int k = 0; k < n; ++k) {
      acc |= uint64_t((v >> k) & 1) << nbits;
      if (++nbits == 8) {
        out.push_back(uint8_t(acc));
        acc = 0;
        nbits = 0;
      }
    }
  };
  if (!in.empty()) {
    put(1, 2);
    put(uint32_t(in.size() - 1), 15);
    for (uint8_t c : in) put(c, 8);
  }
  put(0, 2);
  put(Adler(in, 1), 32);
  if (nbits) out.push_back(uint8_t(acc));
  return out;
}

uint64_t FileTime(int64_t unixSeconds) { return kUnixEpochAsFileTime + uint64_t(unixSeconds) * 10000000ull; }

struct Block {
  bool idle;
  int32_t start, end, prev, id, next, reserved;
};

struct Entry {
  std::string name, hint;
  uint8_t nameKey = 0x2a, hintKey = 0x11;
  int32_t attr = 0, appAttr = 0;
  uint64_t ctime = FileTime(1577934245), mtime = FileTime(1577934245);
  std::vector<int32_t> extras;
};

struct FileRec : Entry {
  int32_t streamId = -1, originalSize = 0, method = -1, level = 6;
  uint32_t checksum = 0;
  uint8_t version = 1;
};

struct FolderRec : Entry {
  int32_t pwdHash = 0;
  std::vector<FolderRec> folders;
  std::vector<FileRec> files;
};

// The whole package before it is laid out; each fixture edits one of these.
struct Package {
  int32_t magic = kMagic;
  uint8_t headerVersion = 1;
  int32_t method = 0, level = 6, pwdHash = 0, lockHash = 0;
  uint8_t lockFlag = 0;
  Bytes data;  // the data area, from offset 128
  std::vector<Block> blocks;
  int32_t nextId = 0;
  int32_t markers[3] = {kMarker, kMarker, kMarker};
  FolderRec root;
  int32_t cutTo = -1;          // truncate the file to this size
  int32_t fatOffsetDelta = 0;  // shift the FAT offset in the header
  int32_t fatEndDelta = 0;
  uint8_t entryVersion = 1;          // version byte of the first sub-folder's entry record
  int32_t rootSubCount = INT32_MIN;  // overrides the root's sub-folder count
  int32_t firstNameLength = -1;      // overrides the first sub-folder's name length
  int32_t firstExtrasCount = -1;
  uint8_t blockIndexVersion = 1;
};

void WriteEntry(Writer& w, const Entry& e, uint8_t version, int32_t nameLength, int32_t extrasCount) {
  w.u8(version);
  if (nameLength >= 0) {
    w.u8(e.nameKey);
    w.i32(nameLength);
    for (char c : e.name) w.u8(uint8_t(c) ^ e.nameKey);
  } else {
    w.str(e.name, e.nameKey);
  }
  w.str(e.hint, e.hintKey);
  w.i32(e.attr);
  w.i32(e.appAttr);
  w.u64(e.ctime);
  w.u64(e.mtime);
  w.i32(extrasCount >= 0 ? extrasCount : int32_t(e.extras.size()));
  for (int32_t x : e.extras) w.i32(x);
}

void WriteFolder(Writer& w, const FolderRec& f, const Package& p, bool isRoot, bool& firstSub) {
  w.u8(1);
  bool special = !isRoot && firstSub;
  if (!isRoot) firstSub = false;
  WriteEntry(w, f, special ? p.entryVersion : 1, special ? p.firstNameLength : -1, special ? p.firstExtrasCount : -1);
  w.i32(f.pwdHash);
  w.i32(isRoot && p.rootSubCount != INT32_MIN ? p.rootSubCount : int32_t(f.folders.size()));
  for (const FolderRec& s : f.folders) WriteFolder(w, s, p, false, firstSub);
  w.i32(int32_t(f.files.size()));
  for (const FileRec& e : f.files) {
    w.u8(e.version);
    WriteEntry(w, e, 1, -1, -1);
    w.i32(e.streamId);
    w.i32(e.originalSize);
    w.i32(e.method);
    w.i32(e.level);
    w.i32(int32_t(e.checksum));
  }
}

void Count(const FolderRec& f, bool removed, int32_t* c) {
  for (const FileRec& e : f.files) {
    ++c[1];
    if (removed || (e.attr & 4)) ++c[3];
  }
  for (const FolderRec& s : f.folders) {
    ++c[0];
    if (s.attr & 4) ++c[2];
    Count(s, (s.attr & 4) != 0, c);
  }
}

Bytes Layout(const Package& p) {
  Writer fat;
  fat.i32(p.markers[0]);
  fat.u8(p.blockIndexVersion);
  fat.i32(p.nextId);
  fat.i32(int32_t(p.blocks.size()));
  for (const Block& b : p.blocks) {
    fat.u8(1);
    fat.u8(b.idle ? 1 : 0);
    fat.i32(b.start);
    fat.i32(b.end);
    fat.i32(b.prev);
    fat.i32(b.id);
    fat.i32(b.next);
    fat.i32(b.reserved);
  }
  fat.i32(p.markers[1]);
  bool firstSub = true;
  WriteFolder(fat, p.root, p, true, firstSub);
  fat.i32(p.markers[2]);

  int32_t fatOffset = kDataStart + int32_t(p.data.size());
  int32_t fatEnd = fatOffset + int32_t(fat.b.size());
  int32_t total = 0, fragment = 0;
  for (const Block& b : p.blocks) {
    total += b.end - b.start;
    if (b.idle) fragment += b.end - b.start;
  }
  int32_t counts[4] = {0, 0, 0, 0};
  Count(p.root, false, counts);

  Writer h;
  h.i32(p.magic);
  h.u8(p.headerVersion);
  h.i32(kDataStart);
  h.i32(fatOffset + p.fatOffsetDelta);
  h.i32(fatEnd + p.fatEndDelta);
  h.i32(p.method);
  h.i32(p.level);
  h.i32(p.pwdHash);
  h.u8(p.lockFlag);
  h.i32(p.lockHash);
  h.i32(int32_t(p.blocks.size()));
  h.i32(total);
  h.i32(fragment);
  for (int32_t c : counts) h.i32(c);
  h.b.resize(kDataStart, 0);

  Bytes out = h.b;
  out.insert(out.end(), p.data.begin(), p.data.end());
  out.insert(out.end(), fat.b.begin(), fat.b.end());
  if (p.cutTo >= 0 && size_t(p.cutTo) < out.size()) out.resize(size_t(p.cutTo));
  return out;
}

// The contents the tests expect to read back from "basic".
const std::string kHello = "hello, package";
std::string ZText() {
  std::string s;
  for (int i = 0; i < 200; ++i) s += "zlib line " + std::to_string(i) + "\n";
  return s;
}
const std::string kLzText = "own method text";

Package Basic() {
  Package p;
  auto add = [&](const Bytes& bytes, bool idle, int32_t id, int32_t prev, int32_t next, int32_t reserved) {
    int32_t start = kDataStart + int32_t(p.data.size());
    p.data.insert(p.data.end(), bytes.begin(), bytes.end());
    p.blocks.push_back({idle, start, start + int32_t(bytes.size()), prev, id, next, reserved});
  };
  Bytes hello = ToBytes(kHello);
  Bytes head(hello.begin(), hello.begin() + 5), tail(hello.begin() + 5, hello.end());
  Bytes z = Zlib(ToBytes(ZText()), 9);
  Bytes lz = Kpz(ToBytes(kLzText));
  add(head, false, 100, -1, 103, 0);           // first half of hello.txt
  add(Bytes(10, 0xEE), true, 101, -1, -1, 0);  // free space between its blocks
  add(z, false, 102, -1, -1, 7);               // non-zero reserved field, kept
  add(tail, false, 103, 100, -1, 0);           // second half of hello.txt
  add(lz, false, 104, -1, -1, 0);
  p.nextId = 105;
  p.markers[0] = 1;  // markers are read and not compared
  p.markers[2] = -5;

  p.root.name = "_root";
  FolderRec alpha;
  alpha.name = "Alpha";
  alpha.hint = "First folder";
  alpha.nameKey = 0;  // stored plain
  alpha.hintKey = 0;
  alpha.attr = 0x100;
  alpha.appAttr = 77;
  alpha.extras = {1, -2, 3};
  FileRec hf;
  hf.name = "hello.txt";
  hf.hint = "greeting";
  hf.nameKey = 0xFF;  // every byte inverted
  hf.hintKey = 0xFF;
  hf.streamId = 100;
  hf.originalSize = int32_t(kHello.size());
  hf.method = -1;
  hf.checksum = Adler(hello, 0);
  hf.mtime = FileTime(1600000000);
  FileRec zf;
  zf.name = "lines.txt";
  zf.streamId = 102;
  zf.originalSize = int32_t(ZText().size());
  zf.method = 0;
  zf.level = 9;
  zf.checksum = Adler(z, 0);
  alpha.files = {hf, zf};

  FolderRec beta;
  beta.name = "Beta";
  beta.hint = "locked";
  beta.pwdHash = PwdHash("pw");
  FileRec lf;
  lf.name = "own.lz";
  lf.streamId = 104;
  lf.originalSize = int32_t(kLzText.size());
  lf.method = 255;
  lf.level = 3;
  lf.checksum = Adler(lz, 0);
  FileRec ef;
  ef.name = "empty.dat";
  ef.method = 0;
  FileRec old;
  old.name = "old.txt.~.1";
  old.attr = 4;
  FolderRec gone;
  gone.name = "Gone.~.1";
  gone.attr = 4;
  FileRec inGone;
  inGone.name = "inside.txt";
  gone.files = {inGone};
  beta.files = {lf, ef, old};
  beta.folders = {gone};
  p.root.folders = {alpha, beta};
  return p;
}

Package Deep(int depth) {
  Package p;
  p.nextId = 100;
  p.root.name = "_root";
  FolderRec* f = &p.root;
  for (int i = 0; i < depth; ++i) {
    f->folders.push_back(FolderRec());
    f = &f->folders.back();
    f->name = "d";
  }
  return p;
}

// A stored file of the given plain content, in a block of its own.
FileRec StoredFile(Package& p, const std::string& name, const std::string& content) {
  const Bytes bytes = ToBytes(content);
  const int32_t start = kDataStart + int32_t(p.data.size());
  p.data.insert(p.data.end(), bytes.begin(), bytes.end());
  const int32_t id = p.nextId++;
  p.blocks.push_back({false, start, start + int32_t(bytes.size()), -1, id, -1, 0});
  FileRec f;
  f.name = name;
  f.streamId = id;
  f.originalSize = int32_t(bytes.size());
  f.method = -1;
  f.checksum = Adler(bytes, 0);
  return f;
}

// The program's outline root "\Ventrel\data\" with one item "0" titled
// "Names" whose attachments carry names that no setter takes but that
// packages may hold: "." and "..", and two names longer than a disk name
// that agree in their first 255 bytes.
Package OutlineWithOddNames() {
  Package p;
  p.nextId = 100;
  p.root.name = "_root";
  FolderRec item;
  item.name = "0";
  item.hint = "Names";
  const std::string longStem(270, 'n');
  item.files = {StoredFile(p, ".", "one dot"), StoredFile(p, "..", "two dots"),
                StoredFile(p, longStem + "-a.txt", "long a"), StoredFile(p, longStem + "-b.txt", "long b"),
                StoredFile(p, "plain.txt", "plain")};
  FolderRec data;
  data.name = "data";
  data.folders = {item};
  FolderRec ventrel;
  ventrel.name = "Ventrel";
  ventrel.folders = {data};
  p.root.folders = {ventrel};
  return p;
}

// An outline whose first item's folder is stored as "..", with a note, and a
// plain second item.
Package OutlineWithDotDotItem() {
  Package p;
  p.nextId = 100;
  p.root.name = "_root";
  FolderRec dots;
  dots.name = "..";
  dots.hint = "Dots";
  dots.files = {StoredFile(p, "_~_~_notes.rtf", "old note")};
  FolderRec plain;
  plain.name = "1";
  plain.hint = "Plain";
  FolderRec data;
  data.name = "data";
  data.folders = {dots, plain};
  FolderRec ventrel;
  ventrel.name = "Ventrel";
  ventrel.folders = {data};
  p.root.folders = {ventrel};
  return p;
}

// The program's outline root with one item "0" titled "Cases": two
// attachments and two child items whose names differ only in letter case,
// which the library's setters would refuse as one name. Each holds content
// of its own.
Package OutlineWithCaseNames() {
  Package p;
  p.nextId = 100;
  p.root.name = "_root";
  FolderRec item;
  item.name = "0";
  item.hint = "Cases";
  item.files = {StoredFile(p, "Report.txt", "upper report"), StoredFile(p, "report.txt", "lower report")};
  FolderRec upper;
  upper.name = "A";
  upper.hint = "Child";
  upper.files = {StoredFile(p, "note.txt", "in upper child")};
  FolderRec lower;
  lower.name = "a";
  lower.hint = "Child";
  lower.files = {StoredFile(p, "note.txt", "in lower child")};
  item.folders = {upper, lower};
  FolderRec data;
  data.name = "data";
  data.folders = {item};
  FolderRec ventrel;
  ventrel.name = "Ventrel";
  ventrel.folders = {data};
  p.root.folders = {ventrel};
  return p;
}

// "basic" with the first folder or the first file of "Alpha" renamed.
Package BasicWithFolderName(const std::string& name) {
  Package p = Basic();
  p.root.folders[0].name = name;
  return p;
}
Package BasicWithFileName(const std::string& name) {
  Package p = Basic();
  p.root.folders[0].files[0].name = name;
  return p;
}

using Maker = std::function<Package()>;

const std::map<std::string, Maker>& Fixtures() {
  static const std::map<std::string, Maker> m = {
      {"basic", [] { return Basic(); }},
      {"empty-tree",
       [] {
         Package p;
         p.nextId = 100;
         p.root.name = "_root";
         return p;
       }},
      {"deep-100", [] { return Deep(100); }},
      {"odd-names", [] { return OutlineWithOddNames(); }},
      {"case-names", [] { return OutlineWithCaseNames(); }},
      {"folder-named-dot-dot", [] { return BasicWithFolderName(".."); }},  // loads: the name rule allows it
      {"item-named-dot-dot", [] { return OutlineWithDotDotItem(); }},
      // Each of these must be refused by the loader.
      {"wrong-magic",
       [] {
         Package p = Basic();
         p.magic = 12345;
         return p;
       }},
      {"header-version-2",
       [] {
         Package p = Basic();
         p.headerVersion = 2;
         return p;
       }},
      {"block-index-version-2",
       [] {
         Package p = Basic();
         p.blockIndexVersion = 2;
         return p;
       }},
      {"entry-version-2",
       [] {
         Package p = Basic();
         p.entryVersion = 2;
         return p;
       }},
      {"truncated",
       [] {
         Package p = Basic();
         p.cutTo = 400;
         return p;
       }},
      {"fat-outside-file",
       [] {
         Package p = Basic();
         p.fatOffsetDelta = 100000;
         p.fatEndDelta = 100000;
         return p;
       }},
      {"fat-end-too-early",
       [] {
         Package p = Basic();
         p.fatEndDelta = -40;
         return p;
       }},
      {"block-gap",
       [] {
         Package p = Basic();
         p.blocks[2].start += 1;
         return p;
       }},
      {"chain-loop",
       [] {
         Package p = Basic();
         p.blocks[3].next = 100;
         return p;
       }},
      {"chain-shared",
       [] {
         Package p = Basic();
         p.root.folders[1].files[0].streamId = 102;
         return p;
       }},
      {"stream-id-missing",
       [] {
         Package p = Basic();
         p.root.folders[1].files[0].streamId = 999;
         return p;
       }},
      {"stream-id-not-head",
       [] {
         Package p = Basic();
         p.root.folders[0].files[0].streamId = 103;
         return p;
       }},
      {"next-id-too-low",
       [] {
         Package p = Basic();
         p.nextId = 100;
         return p;
       }},
      {"absurd-folder-count",
       [] {
         Package p = Basic();
         p.rootSubCount = 0x7FFFFFFF;
         return p;
       }},
      {"absurd-name-length",
       [] {
         Package p = Basic();
         p.firstNameLength = 0x7FFFFFF0;
         return p;
       }},
      {"absurd-extras-count",
       [] {
         Package p = Basic();
         p.firstExtrasCount = 0x40000000;
         return p;
       }},
      {"negative-folder-count",
       [] {
         Package p = Basic();
         p.rootSubCount = -3;
         return p;
       }},
      {"too-deep", [] { return Deep(2500); }},  // past the 2,000-level limit
      {"folder-named-up-path", [] { return BasicWithFolderName("../../x"); }},
      {"file-named-absolute", [] { return BasicWithFileName("/abs"); }},
      {"file-named-with-control", [] { return BasicWithFileName(std::string("a\x01") + "b"); }},
      {"file-named-empty", [] { return BasicWithFileName(""); }},
      {"file-named-with-nul", [] { return BasicWithFileName(std::string("hello\0.txt", 10)); }},
  };
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "list") == 0) {
    for (const auto& [name, make] : Fixtures()) std::printf("%s\n", name.c_str());
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s list | %s <fixture> <output file>\n", argv[0], argv[0]);
    return 2;
  }
  auto it = Fixtures().find(argv[1]);
  if (it == Fixtures().end()) {
    std::fprintf(stderr, "unknown fixture %s\n", argv[1]);
    return 2;
  }
  Bytes out = Layout(it->second());
  FILE* f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
