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

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "fixture_package_layout.h"

namespace {

using namespace fixture_package;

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

// Puts the items into the program's outline root: folder data of folder Ventrel.
void PlaceInOutline(Package& p, std::vector<FolderRec> items) {
  FolderRec data;
  data.name = "data";
  data.folders = std::move(items);
  FolderRec ventrel;
  ventrel.name = "Ventrel";
  ventrel.folders = {data};
  p.root.folders = {ventrel};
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
  PlaceInOutline(p, {item});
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
  PlaceInOutline(p, {dots, plain});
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
  PlaceInOutline(p, {item});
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
