// The same work on a libdvk package and on an SQLite database (a table of
// entries and a table of blobs in one file, each commit durable with
// synchronous=FULL), in one process, beside the floor of the same work done
// directly on files:
//
//   store 1,000 and 10,000 files of 4 KB and 20 files of 10 MB, plain and
//   zlib 6, in one save (one transaction);
//   build 10,100 and 101,000 folders with titles, as items, and save;
//   read the 10,000 files back the way the program does: export each to a
//   fresh name in a private folder and read that file;
//   open (writable, as the program does) and walk 100,000 entries, and the
//   memory an open document of 100k and 1M entries takes per entry;
//   store one 4 KB file among 100k and 1M blocks, with and without free
//   blocks; purge 1 % and 10 % of 100k entries and 1 % of 1M, and save;
//   save after changing one entry of 100k and of 1M.
//
//   build-x/bench/storage_vs_sqlite_bench [--benchmark_filter=store]
//
// Every store and save is timed to a durable close (the package's save,
// SQLite's commit, the floor's fsync). Floors: the copy of the same bytes
// into one file (store; for one store among many blocks, without sync, as
// those imports are), the saved package written once (folders), creating and writing the same files directly in
// the same folder and reading them (read back), writing the block table
// once with one fsync (save, purge); for compressed rows the floor compresses or
// decompresses with zlib too. After the Google Benchmark report the program
// prints one table of medians with the ratios libdvk/SQLite and
// libdvk/floor. The work files live in $TMPDIR (default /tmp) and are
// removed at the end.
//
// Peak memory, measured from outside (e.g. /usr/bin/time -v):
//   storage_vs_sqlite_bench --make-1m PKG      builds a package of 1M entries
//   storage_vs_sqlite_bench --peak-open PKG    opens it and walks every entry
//   storage_vs_sqlite_bench --peak-import SRC  imports the file SRC (zlib 6)
//   storage_vs_sqlite_bench --peak-none        the process alone

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#ifdef ORLUNE_HAVE_SQLITE3
#include <sqlite3.h>
#endif

#include "bench/storage_bench_support.h"
#include "common/my_memory_stream.h"
#include "storage/dvk_api.h"
#include "storage/file_entry.h"
#include "storage/folder_entry.h"
#include "storage/struct_storage.h"

namespace {

namespace fs = std::filesystem;
using storage_bench::Clock;
using storage_bench::CreateAndWrite;
using storage_bench::FileName;
using storage_bench::MakeContent;
using storage_bench::PrintTable;
using storage_bench::ReadFile;
using storage_bench::Record;
using storage_bench::RowFor;
using storage_bench::Seconds;
using storage_bench::TFreshFolder;
using storage_bench::W;
using storage_bench::WorkDir;
using storage_bench::WriteFile;

constexpr int kSmallCount = 10000;
constexpr int kSmallSize = 4096;
constexpr int kBigCount = 20;
constexpr int kBigSize = 10 << 20;
constexpr int kWalkFolders = 1000;
constexpr int kWalkFilesPerFolder = 99;  // 1,000 folders + 99,000 files

struct Sources {
  std::vector<std::string> small;
  std::vector<std::string> big;
};

const Sources& GetSources() {
  static Sources s = [] {
    Sources out;
    std::mt19937 rng(1);
    fs::create_directories(WorkDir() / "small");
    fs::create_directories(WorkDir() / "big");
    for (int i = 0; i < kSmallCount; ++i) {
      out.small.push_back(W("small/f" + std::to_string(i)));
      WriteFile(out.small.back(), MakeContent(rng, kSmallSize));
    }
    for (int i = 0; i < kBigCount; ++i) {
      out.big.push_back(W("big/f" + std::to_string(i)));
      WriteFile(out.big.back(), MakeContent(rng, kBigSize));
    }
    return out;
  }();
  return s;
}

// ---- libdvk ----

std::string DvkStore(const std::vector<std::string>& files, int method, const char* name) {
  const std::string pkg = W(name);
  WriteFile(pkg, "");
  TStructStorageDocument* doc = dvk_open(pkg.c_str(), false, nullptr);
  if (!doc) std::abort();
  dvk_set_defpackmethod(doc, method);
  dvk_set_defpacklevel(doc, 6);
  char path[64];
  for (size_t i = 0; i < files.size(); ++i) {
    std::snprintf(path, sizeof path, "\\S%03zu\\f%05zu", i / 100, i);
    if (dvk_import_file(doc, path, files[i].c_str()) < 0) std::abort();
  }
  if (!dvk_save(doc)) std::abort();
  dvk_close(doc);
  return pkg;
}

// Reads every small file back through the exports the program uses: the
// entry by its path, exported to a fresh name in a private folder, and that
// file read.
size_t DvkReadAll(const std::string& pkg, bool integrityCheck) {
  TFreshFolder folder;
  TStructStorageDocument* doc = dvk_open(pkg.c_str(), true, nullptr);
  if (!doc) std::abort();
  dvk_set_integritycheck(doc, integrityCheck);
  size_t total = 0;
  char path[64];
  for (int i = 0; i < kSmallCount; ++i) {
    std::snprintf(path, sizeof path, "\\S%03d\\f%05d", i / 100, i);
    TFileEntry* entry = dvk_get_file(doc, path, false);
    const std::string out = folder.File(FileName(i));
    if (!entry || dvk_file_exportto(entry, out.c_str()) < 0) std::abort();
    total += ReadFile(out).size();
  }
  dvk_close(doc);
  return total;
}

int32_t CountEntry(int32_t, const char*, const char*, int32_t, intptr_t value) {
  ++*reinterpret_cast<int*>(value);
  return 1;
}

// ---- SQLite ----

#ifdef ORLUNE_HAVE_SQLITE3
void Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
    std::abort();
  }
}

sqlite3* OpenDb(const std::string& path, bool fresh) {
  if (fresh) {
    fs::remove(path);
    fs::remove(path + "-journal");
  }
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
  // A commit is durable, as a package's save is: the journal and the
  // database are both synced.
  Exec(db, "PRAGMA synchronous=FULL");
  if (fresh)
    Exec(db,
         "CREATE TABLE entries(id INTEGER PRIMARY KEY, parent INTEGER, name TEXT, hint TEXT, attr INTEGER,"
         " ctime INTEGER, mtime INTEGER, method INTEGER, size INTEGER);"
         "CREATE TABLE blobs(id INTEGER PRIMARY KEY, data BLOB);");
  return db;
}

std::string SqliteStore(const std::vector<std::string>& files, bool zlib6, const char* name) {
  const std::string path = W(name);
  sqlite3* db = OpenDb(path, true);
  Exec(db, "BEGIN");
  sqlite3_stmt* entry = nullptr;
  sqlite3_stmt* blob = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO entries VALUES(?,?,?,'',0,0,0,?,?)", -1, &entry, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO blobs VALUES(?,?)", -1, &blob, nullptr);
  std::vector<unsigned char> packed;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string data = ReadFile(files[i]);
    const void* bytes = data.data();
    int size = int(data.size());
    if (zlib6) {
      uLongf len = compressBound(uLong(data.size()));
      packed.resize(len);
      if (compress2(packed.data(), &len, reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()), 6) != Z_OK)
        std::abort();
      bytes = packed.data();
      size = int(len);
    }
    const std::string entryName = FileName(int64_t(i));
    sqlite3_bind_int64(entry, 1, sqlite3_int64(i + 1));
    sqlite3_bind_int64(entry, 2, sqlite3_int64(i / 100));
    sqlite3_bind_text(entry, 3, entryName.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(entry, 4, zlib6 ? 0 : -1);
    sqlite3_bind_int(entry, 5, int(data.size()));
    if (sqlite3_step(entry) != SQLITE_DONE) std::abort();
    sqlite3_reset(entry);
    sqlite3_bind_int64(blob, 1, sqlite3_int64(i + 1));
    sqlite3_bind_blob(blob, 2, bytes, size, SQLITE_STATIC);
    if (sqlite3_step(blob) != SQLITE_DONE) std::abort();
    sqlite3_reset(blob);
  }
  sqlite3_finalize(entry);
  sqlite3_finalize(blob);
  Exec(db, "COMMIT");
  sqlite3_close(db);
  return path;
}

// The same read-back on SQLite: each blob (inflated for zlib rows) written
// to a fresh name in a private folder, and that file read.
size_t SqliteReadAll(const std::string& path, bool zlib6) {
  TFreshFolder folder;
  sqlite3* db = OpenDb(path, false);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT e.id, e.size, b.data FROM entries e JOIN blobs b ON b.id = e.id", -1, &q, nullptr);
  size_t total = 0;
  std::vector<unsigned char> out;
  while (sqlite3_step(q) == SQLITE_ROW) {
    const int64_t id = sqlite3_column_int64(q, 0);
    const int original = sqlite3_column_int(q, 1);
    const void* data = sqlite3_column_blob(q, 2);
    const int size = sqlite3_column_bytes(q, 2);
    const std::string file = folder.File(FileName(id));
    if (zlib6) {
      out.resize(size_t(original));
      uLongf len = uLongf(original);
      if (uncompress(out.data(), &len, static_cast<const Bytef*>(data), uLong(size)) != Z_OK) std::abort();
      CreateAndWrite(file, out.data(), len);
    } else {
      CreateAndWrite(file, data, size_t(size));
    }
    total += ReadFile(file).size();
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  return total;
}
#endif

// ---- the floors ----

// The bytes of every source stored once into one file, durably; with
// zlib 6 each compressed first.
void CopyStore(const std::vector<std::string>& files, bool zlib6) {
  const int out = ::open(W("copy.bin").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  std::vector<unsigned char> packed;
  for (const std::string& f : files) {
    const std::string data = ReadFile(f);
    const void* bytes = data.data();
    size_t size = data.size();
    if (zlib6) {
      uLongf len = compressBound(uLong(data.size()));
      packed.resize(len);
      if (compress2(packed.data(), &len, reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()), 6) != Z_OK)
        std::abort();
      bytes = packed.data();
      size = len;
    }
    if (::write(out, bytes, size) != ssize_t(size)) std::abort();
  }
  ::fsync(out);
  ::close(out);
}

// What reading back costs at least: the same files created and written
// directly in a private folder, and read; for zlib rows each inflated from
// memory first.
struct FloorData {
  std::vector<std::string> plain;
  std::vector<std::vector<unsigned char>> packed;
};
const FloorData& GetFloorData() {
  static FloorData d = [] {
    FloorData out;
    for (const std::string& f : GetSources().small) {
      out.plain.push_back(ReadFile(f));
      const std::string& data = out.plain.back();
      uLongf len = compressBound(uLong(data.size()));
      std::vector<unsigned char> packed(len);
      if (compress2(packed.data(), &len, reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()), 6) != Z_OK)
        std::abort();
      packed.resize(len);
      out.packed.push_back(std::move(packed));
    }
    return out;
  }();
  return d;
}

size_t FloorReadAll(bool zlib6) {
  const FloorData& d = GetFloorData();
  TFreshFolder folder;
  size_t total = 0;
  std::vector<unsigned char> out(kSmallSize);
  for (int i = 0; i < kSmallCount; ++i) {
    const std::string file = folder.File(FileName(i));
    if (zlib6) {
      uLongf len = uLongf(out.size());
      const auto& p = d.packed[size_t(i)];
      if (uncompress(out.data(), &len, p.data(), uLong(p.size())) != Z_OK) std::abort();
      CreateAndWrite(file, out.data(), len);
    } else {
      CreateAndWrite(file, d.plain[size_t(i)].data(), d.plain[size_t(i)].size());
    }
    total += ReadFile(file).size();
  }
  return total;
}

size_t CopyRead(const std::string& path) { return ReadFile(path).size(); }

// ---- timing ----

void Run(benchmark::State& state, const std::string& work, const std::string& who, const std::function<void()>& f) {
  GetSources();
  for (auto _ : state) {
    const double s = Seconds(f);
    state.SetIterationTime(s);
    Record(work, who, s);
  }
}

// ---- packages of many entries ----

// folders x filesPerFolder entries of 64 bytes each, stored plain as the
// program's items and attachments; with bigEvery, every bigEvery-th file
// gets 8 KB instead, freed again before the save, so that the saved package
// holds that many free blocks spread over the file.
std::string BuildPackage(const std::string& name, int folders, int filesPerFolder, int bigEvery) {
  const std::string p = W(name);
  WriteFile(p, "");
  std::mt19937 rng(2);
  const std::string content = MakeContent(rng, 64);
  const std::string big = MakeContent(rng, 8192);
  TStructStorageDocument* doc = dvk_open(p.c_str(), false, nullptr);
  dvk_set_defpackmethod(doc, -1);
  std::vector<TFileEntry*> toFree;
  int n = 0;
  for (int f = 0; f < folders; ++f) {
    TFolderEntry* folder = doc->GetRoot()->NewFolder(("item" + std::to_string(f)).c_str());
    folder->SetHint(("Title of item " + std::to_string(f)).c_str());
    for (int i = 0; i < filesPerFolder; ++i, ++n) {
      TFileEntry* file = folder->NewFile(("attachment" + std::to_string(i) + ".txt").c_str());
      const bool isBig = bigEvery > 0 && n % bigEvery == bigEvery / 2;
      const std::string& data = isBig ? big : content;
      TMyMemoryStream src;
      src.write(data.data(), int(data.size()));
      src.SetPosition(0);
      file->StoreStream(src);
      if (isBig) toFree.push_back(file);
    }
  }
  for (TFileEntry* f : toFree) f->FreeContent();
  if (!dvk_save(doc)) std::abort();
  dvk_close(doc);
  return p;
}

const std::string& WalkPackage() {
  static std::string pkg = BuildPackage("walk.ozt", kWalkFolders, kWalkFilesPerFolder, 0);
  return pkg;
}

// 100k and 1M entries, with and without free blocks.
const std::string& ManyPackage(int entries, bool freeBlocks) {
  static std::map<std::pair<int, bool>, std::string> built;
  auto it = built.find({entries, freeBlocks});
  if (it == built.end()) {
    const std::string name = "many" + std::to_string(entries) + (freeBlocks ? "_free" : "") + ".ozt";
    it =
        built.emplace(std::make_pair(entries, freeBlocks), BuildPackage(name, entries / 100, 100, freeBlocks ? 100 : 0))
            .first;
  }
  return it->second;
}

#ifdef ORLUNE_HAVE_SQLITE3
const std::string& WalkDatabase() {
  static std::string path = [] {
    const std::string p = W("walk.db");
    std::mt19937 rng(2);
    const std::string content = MakeContent(rng, 64);
    sqlite3* db = OpenDb(p, true);
    Exec(db, "BEGIN");
    sqlite3_stmt* entry = nullptr;
    sqlite3_stmt* blob = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO entries VALUES(?,?,?,?,0,0,0,-1,?)", -1, &entry, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO blobs VALUES(?,?)", -1, &blob, nullptr);
    int64_t id = 1;
    for (int f = 0; f < kWalkFolders; ++f) {
      const int64_t folderId = id++;
      const std::string name = "item" + std::to_string(f), hint = "Title of item " + std::to_string(f);
      sqlite3_bind_int64(entry, 1, folderId);
      sqlite3_bind_int64(entry, 2, 0);
      sqlite3_bind_text(entry, 3, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(entry, 4, hint.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(entry, 5, 0);
      sqlite3_step(entry);
      sqlite3_reset(entry);
      for (int i = 0; i < kWalkFilesPerFolder; ++i) {
        const std::string fileName = "attachment" + std::to_string(i) + ".txt";
        sqlite3_bind_int64(entry, 1, id);
        sqlite3_bind_int64(entry, 2, folderId);
        sqlite3_bind_text(entry, 3, fileName.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(entry, 4, "", -1, SQLITE_STATIC);
        sqlite3_bind_int(entry, 5, int(content.size()));
        sqlite3_step(entry);
        sqlite3_reset(entry);
        sqlite3_bind_int64(blob, 1, id);
        sqlite3_bind_blob(blob, 2, content.data(), int(content.size()), SQLITE_STATIC);
        sqlite3_step(blob);
        sqlite3_reset(blob);
        ++id;
      }
    }
    sqlite3_finalize(entry);
    sqlite3_finalize(blob);
    Exec(db, "COMMIT");
    sqlite3_close(db);
    return p;
  }();
  return path;
}
#endif

// ---- the rows ----

struct StoreCase {
  const char* work;
  bool big;
  int method;
  int count;  // of the sources, from the first
};
const StoreCase kStoreCases[] = {
    {"store 1,000 x 4 KB, plain", false, -1, 1000},   {"store 1,000 x 4 KB, zlib 6", false, 0, 1000},
    {"store 10,000 x 4 KB, plain", false, -1, 10000}, {"store 10,000 x 4 KB, zlib 6", false, 0, 10000},
    {"store 20 x 10 MB, plain", true, -1, kBigCount}, {"store 20 x 10 MB, zlib 6", true, 0, kBigCount},
};

// The first count sources of a store case.
std::vector<std::string> StoreSources(const StoreCase& c) {
  const auto& all = c.big ? GetSources().big : GetSources().small;
  return std::vector<std::string>(all.begin(), all.begin() + std::min<size_t>(all.size(), size_t(c.count)));
}

benchmark::internal::Benchmark* Timed(const std::string& name, std::function<void(benchmark::State&)> f,
                                      int iterations) {
  return benchmark::RegisterBenchmark(name.c_str(), std::move(f))
      ->UseManualTime()
      ->Iterations(iterations)
      ->Unit(benchmark::kMillisecond);
}

// Opens pkg writable (not timed), times work on it, closes without saving;
// returns the seconds.
double TimeOnOpenPackage(const std::string& pkg, const std::function<void(TStructStorageDocument*)>& prepare,
                         const std::function<void(TStructStorageDocument*)>& work) {
  TStructStorageDocument* doc = dvk_open(pkg.c_str(), false, nullptr);
  if (!doc) std::abort();
  prepare(doc);
  const double t = Seconds([&] { work(doc); });
  dvk_close(doc);
  return t;
}

void RegisterStoreWithFreeBlocks() {
  // The program's import of one 4 KB attachment, in buffered mode as after
  // dvk_open; 200 in a row, reported per import. The packages with and
  // without free blocks take turns in every iteration, so both see the same
  // load on a shared machine.
  constexpr int kImports = 200;
  for (int entries : {100000, 1000000}) {
    const std::string size = entries == 100000 ? "100k" : "1M";
    const std::string rowNo = "store 1 x 4 KB among " + size + " blocks, no free block";
    const std::string rowFree = "store 1 x 4 KB among " + size + " blocks, free blocks present";
    RowFor(rowNo);
    RowFor(rowFree);
    Timed(
        "store1/" + size,
        [=](benchmark::State& s) {
          const std::string& src = GetSources().small[0];
          auto imports = [&](TStructStorageDocument* doc) {
            char path[64];
            for (int i = 0; i < kImports; ++i) {
              std::snprintf(path, sizeof path, "\\new\\n%03d", i);
              if (dvk_import_file(doc, path, src.c_str()) < 0) std::abort();
            }
          };
          // The floor: each source read and its bytes appended to one file,
          // as a store must at least do (no sync, as the imports here).
          auto floor = [&] {
            const int out = ::open(W("append.bin").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
            for (int i = 0; i < kImports; ++i) {
              const std::string data = ReadFile(src);
              if (::write(out, data.data(), data.size()) != ssize_t(data.size())) std::abort();
            }
            ::close(out);
          };
          int round = 0;
          for (auto _ : s) {
            double total = 0;
            for (int k = 0; k < 3; ++k) {
              if ((k + round) % 3 == 2) {
                const double t = Seconds(floor) / kImports;
                Record(rowNo, "copy", t);
                Record(rowFree, "copy", t);
                continue;
              }
              const bool freeBlocks = (k + round) % 3 == 1;
              const double t = TimeOnOpenPackage(
                  ManyPackage(entries, freeBlocks), [](TStructStorageDocument*) {}, imports);
              Record(freeBlocks ? rowFree : rowNo, "dvk", t / kImports);
              total += t;
            }
            ++round;
            s.SetIterationTime(total);
          }
        },
        7);
  }
}

// The block table of the package at pkg as its save writes it: the bytes
// from the header's FAT offset on.
std::string FatBytes(const std::string& pkg) {
  const std::string bytes = ReadFile(pkg);
  int32_t fatOffset = 0;
  std::memcpy(&fatOffset, bytes.data() + 9, 4);
  return bytes.substr(size_t(fatOffset));
}

// What a save costs at least: the block table written once, with one fsync.
void WriteOnceDurably(const std::string& bytes) {
  const int out = ::open(W("fat.bin").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  if (::write(out, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
  ::fsync(out);
  ::close(out);
}

void RegisterPurge() {
  // Items deleted to the recycle bin and purged, as the program's "delete
  // branch" and purge do: every every-th item (a folder of 100 attachments,
  // whose blocks lie side by side, so freeing them merges free blocks).
  // Timed to the durable end, the save after the purge; the floor writes
  // the purged package's block table once with one fsync.
  struct Case {
    int entries, every;
    const char* work;
  };
  const Case cases[] = {
      {100000, 100, "purge 1 % of 100k entries (1,000 files), save"},
      {100000, 10, "purge 10 % of 100k entries (10,000 files), save"},
      {1000000, 100, "purge 1 % of 1M entries (10,000 files), save"},
  };
  for (const Case& c : cases) {
    const std::string row = c.work;
    RowFor(row);
    Timed(
        "purge/" + std::to_string(c.entries) + "/" + std::to_string(c.every),
        [=](benchmark::State& s) {
          const std::string& original = ManyPackage(c.entries, false);
          const std::string pkg = W("purge.ozt");
          auto markItems = [&](TStructStorageDocument* doc) {
            TFolderEntry* root = doc->GetRoot();
            for (int f = 0; f < root->FolderListCount(); f += c.every) {
              _TEntryBase* e = reinterpret_cast<_TEntryBase*>(root->FolderAt(f));
              dvk_entry_setattr(e, dvk_entry_getattr(e) | 4);
            }
          };
          std::string purgedFat;
          for (auto _ : s) {
            fs::copy_file(original, pkg, fs::copy_options::overwrite_existing);
            const double t = TimeOnOpenPackage(pkg, markItems, [](TStructStorageDocument* doc) {
              if (!dvk_purge(doc, true) || !dvk_save(doc)) std::abort();
            });
            s.SetIterationTime(t);
            Record(row, "dvk", t);
            if (purgedFat.empty()) purgedFat = FatBytes(pkg);
            Record(row, "copy", Seconds([&] { WriteOnceDurably(purgedFat); }));
          }
        },
        3);
  }
}

// Items as the program makes them: top folders, each with subs sub-folders,
// each found by its path with create and given a title, then one save; on
// SQLite the same rows in one transaction. The floor writes the saved
// package's bytes once with one fsync.
void DvkBuildFolders(const std::string& pkg, int top, int subs) {
  WriteFile(pkg, "");
  TStructStorageDocument* doc = dvk_open(pkg.c_str(), false, nullptr);
  if (!doc) std::abort();
  char path[64], hint[64];
  for (int i = 0; i < top; ++i) {
    for (int j = -1; j < subs; ++j) {
      if (j < 0)
        std::snprintf(path, sizeof path, "\\item%d", i);
      else
        std::snprintf(path, sizeof path, "\\item%d\\item%d", i, j);
      std::snprintf(hint, sizeof hint, "Title of item %d.%d", i, j);
      TFolderEntry* f = dvk_get_folder(doc, path, true);
      if (!f || !dvk_entry_sethint(reinterpret_cast<_TEntryBase*>(f), hint)) std::abort();
    }
  }
  if (!dvk_save(doc)) std::abort();
  dvk_close(doc);
}

#ifdef ORLUNE_HAVE_SQLITE3
void SqliteBuildFolders(const std::string& path, int top, int subs) {
  sqlite3* db = OpenDb(path, true);
  Exec(db, "BEGIN");
  sqlite3_stmt* entry = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO entries VALUES(?,?,?,?,0,0,0,0,0)", -1, &entry, nullptr);
  char name[32], hint[64];
  int64_t id = 1;
  for (int i = 0; i < top; ++i) {
    const int64_t parent = id;
    for (int j = -1; j < subs; ++j) {
      std::snprintf(name, sizeof name, "item%d", j < 0 ? i : j);
      std::snprintf(hint, sizeof hint, "Title of item %d.%d", i, j);
      sqlite3_bind_int64(entry, 1, id++);
      sqlite3_bind_int64(entry, 2, j < 0 ? 0 : parent);
      sqlite3_bind_text(entry, 3, name, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(entry, 4, hint, -1, SQLITE_TRANSIENT);
      if (sqlite3_step(entry) != SQLITE_DONE) std::abort();
      sqlite3_reset(entry);
    }
  }
  sqlite3_finalize(entry);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}
#endif

void RegisterFolderBuild() {
  for (int top : {100, 1000}) {
    const int subs = 100;
    const int total = top * (subs + 1);
    const std::string row = "build " + std::string(top == 100 ? "10,100" : "101,000") + " folders and save";
    RowFor(row);
    Timed(
        "folders/" + std::to_string(total),
        [=](benchmark::State& s) {
          const std::string pkg = W("folders" + std::to_string(total) + ".ozt");
          const std::string db = W("folders" + std::to_string(total) + ".db");
          int round = 0;
          for (auto _ : s) {
            double ours = 0;
            for (int k = 0; k < 3; ++k) {
              switch ((k + round) % 3) {
                case 0:
                  ours = Seconds([&] { DvkBuildFolders(pkg, top, subs); });
                  Record(row, "dvk", ours);
                  break;
                case 1:
#ifdef ORLUNE_HAVE_SQLITE3
                  Record(row, "sqlite", Seconds([&] { SqliteBuildFolders(db, top, subs); }));
#endif
                  break;
                default: {
                  if (!fs::exists(pkg)) DvkBuildFolders(pkg, top, subs);
                  const std::string bytes = ReadFile(pkg);
                  Record(row, "copy", Seconds([&] {
                           const int out = ::open(W("folders.bin").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
                           if (::write(out, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
                           ::fsync(out);
                           ::close(out);
                         }));
                  break;
                }
              }
            }
            ++round;
            s.SetIterationTime(ours);
          }
        },
        5);
  }
}

// Memory of an open document: the bytes the allocator hands out while a
// package is open writable (as the program opens it) and walked, per entry,
// beside the bytes each entry takes in the package's block table on disk.
// (The resident set is measured from outside, with --peak-open: inside this
// process it depends on what earlier rows left in the heap.)
size_t AllocatedBytes() {
  const struct mallinfo2 m = ::mallinfo2();
  return m.uordblks + m.hblkhd;
}

void RegisterOpenMemory() {
  struct Case {
    const char* name;
    int entries;
    const std::string& (*package)();
  };
  const Case cases[] = {
      {"memory/open100k", kWalkFolders * (kWalkFilesPerFolder + 1),
       []() -> const std::string& { return WalkPackage(); }},
      {"memory/open1M", 1010000, []() -> const std::string& { return ManyPackage(1000000, false); }},
  };
  for (const Case& c : cases) {
    Timed(
        c.name,
        [=](benchmark::State& s) {
          const std::string& pkg = c.package();
          const double fatPerEntry = double(FatBytes(pkg).size()) / c.entries;
          double alloc = 0;
          for (auto _ : s) {
            const size_t alloc0 = AllocatedBytes();
            const auto t0 = Clock::now();
            TStructStorageDocument* doc = dvk_open(pkg.c_str(), false, nullptr);
            if (!doc) std::abort();
            int count = 0;
            dvk_enum_entries(doc, "", &CountEntry, true, reinterpret_cast<intptr_t>(&count));
            s.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
            if (count != c.entries) std::abort();
            alloc = double(AllocatedBytes() - alloc0) / c.entries;
            dvk_close(doc);
          }
          s.counters["alloc_B_per_entry"] = alloc;
          s.counters["fat_B_per_entry"] = fatPerEntry;
        },
        3);
  }
}

// A save after one change: a hint (the new block table takes the old one's
// place, so the save writes it twice) or, with importOne, one 4 KB file
// (the data end moves behind the old table, so the save writes it once).
// Each iteration also times the floor, writing the block table once with
// one fsync, right after.
void RegisterSave(const std::string& row, const std::string& tag, const std::function<const std::string&()>& pkgOf,
                  bool importOne = false) {
  RowFor(row);
  Timed(
      "save/" + tag,
      [=](benchmark::State& s) {
        const std::string& pkg = pkgOf();
        GetSources();
        const std::string fat = FatBytes(pkg);
        int round = 0;
        for (auto _ : s) {
          const double t = TimeOnOpenPackage(
              pkg, [](TStructStorageDocument*) {},
              [&](TStructStorageDocument* doc) {
                if (importOne) {
                  if (dvk_import_file(doc, "\\item500\\new.txt", GetSources().small[0].c_str()) < 0) std::abort();
                } else {
                  TFolderEntry* folder = dvk_get_folder(doc, "\\item500", false);
                  dvk_entry_sethint(reinterpret_cast<_TEntryBase*>(folder),
                                    ("changed " + std::to_string(++round)).c_str());
                }
                if (!dvk_save(doc)) std::abort();
              });
          s.SetIterationTime(t);
          Record(row, "dvk", t);
          Record(row, "copy", Seconds([&] { WriteOnceDurably(fat); }));
        }
      },
      7);
}

void RegisterAll() {
  for (const StoreCase& c : kStoreCases) {
    const std::string work = c.work;
    const bool big = c.big;
    const int method = c.method;
    const int iterations = big ? 3 : 5;
    const std::string tag = std::string(big                     ? "big"
                                        : c.count < kSmallCount ? "small" + std::to_string(c.count)
                                                                : "small") +
                            (method == 0 ? "_zlib" : "_plain");
    RowFor(work);  // rows print in this order
    // Each iteration stores with libdvk, SQLite and the floor in turn (the
    // order rotating), so all three see the same load on a shared machine.
    Timed(
        "store/" + tag,
        [=](benchmark::State& s) {
          const std::vector<std::string> src = StoreSources(c);
          int round = 0;
          for (auto _ : s) {
            double ours = 0;
            for (int k = 0; k < 3; ++k) {
              switch ((k + round) % 3) {
                case 0:
                  ours = Seconds([&] { DvkStore(src, method, ("store_" + tag + ".ozt").c_str()); });
                  Record(work, "dvk", ours);
                  break;
                case 1:
#ifdef ORLUNE_HAVE_SQLITE3
                  Record(work, "sqlite",
                         Seconds([&] { SqliteStore(src, method == 0, ("store_" + tag + ".db").c_str()); }));
#endif
                  break;
                default: Record(work, "copy", Seconds([&] { CopyStore(src, method == 0); })); break;
              }
            }
            ++round;
            s.SetIterationTime(ours);
          }
        },
        iterations);
  }

  // Reading back what the small-file rows stored (they run first). Each
  // iteration runs the export path with and without the Adler-32 check, the
  // floor and SQLite in turn (the order rotating), so all see the same load.
  for (int method : {-1, 0}) {
    const std::string tag = method == 0 ? "small_zlib" : "small_plain";
    const std::string work = std::string("read back 10,000 x 4 KB, ") + (method == 0 ? "zlib 6" : "plain");
    const std::string unchecked = work + ", no Adler-32 check";
    RowFor(work);
    RowFor(unchecked);
    const size_t expected = size_t(kSmallCount) * kSmallSize;
    Timed(
        "read/" + tag,
        [=](benchmark::State& s) {
          GetFloorData();
          int round = 0;
          for (auto _ : s) {
            double checked = 0;
            for (int k = 0; k < 4; ++k) {
              switch ((k + round) % 4) {
                case 0:
                  checked = Seconds([&] {
                    if (DvkReadAll(W("store_" + tag + ".ozt"), true) != expected) std::abort();
                  });
                  Record(work, "dvk", checked);
                  break;
                case 1:
                  Record(unchecked, "dvk", Seconds([&] {
                           if (DvkReadAll(W("store_" + tag + ".ozt"), false) != expected) std::abort();
                         }));
                  break;
                case 2: {
                  const double floor = Seconds([&] {
                    if (FloorReadAll(method == 0) != expected) std::abort();
                  });
                  Record(work, "copy", floor);
                  Record(unchecked, "copy", floor);
                  break;
                }
                default:
#ifdef ORLUNE_HAVE_SQLITE3
                  Record(work, "sqlite", Seconds([&] {
                           if (SqliteReadAll(W("store_" + tag + ".db"), method == 0) != expected) std::abort();
                         }));
#endif
                  break;
              }
            }
            ++round;
            s.SetIterationTime(checked);
          }
        },
        8);
  }

  const std::string walk = "open and walk 100,000 entries";
  RowFor(walk);
  Timed(
      "walk100k/dvk",
      [=](benchmark::State& s) {
        const std::string& pkg = WalkPackage();
        Run(s, walk, "dvk", [&] {
          TStructStorageDocument* doc = dvk_open(pkg.c_str(), false, nullptr);  // writable, as the program opens
          int count = 0;
          dvk_enum_entries(doc, "", &CountEntry, true, reinterpret_cast<intptr_t>(&count));
          dvk_close(doc);
          if (count != kWalkFolders * (kWalkFilesPerFolder + 1)) std::abort();
        });
      },
      3);
#ifdef ORLUNE_HAVE_SQLITE3
  Timed(
      "walk100k/sqlite",
      [=](benchmark::State& s) {
        const std::string& path = WalkDatabase();
        Run(s, walk, "sqlite", [&] {
          sqlite3* db = OpenDb(path, false);
          sqlite3_stmt* q = nullptr;
          sqlite3_prepare_v2(db, "SELECT id, parent, name, hint, attr FROM entries", -1, &q, nullptr);
          int count = 0;
          size_t bytes = 0;
          while (sqlite3_step(q) == SQLITE_ROW) {
            ++count;
            bytes += size_t(sqlite3_column_bytes(q, 2)) + size_t(sqlite3_column_bytes(q, 3));
          }
          sqlite3_finalize(q);
          sqlite3_close(db);
          if (count != kWalkFolders * (kWalkFilesPerFolder + 1)) std::abort();
          benchmark::DoNotOptimize(bytes);
        });
      },
      3);
#endif
  Timed(
      "walk100k/copy",
      [=](benchmark::State& s) {
        const std::string& pkg = WalkPackage();
        Run(s, walk, "copy", [&] { CopyRead(pkg); });
      },
      3);

  RegisterFolderBuild();
  RegisterOpenMemory();
  RegisterStoreWithFreeBlocks();
  RegisterPurge();

  const std::string save = "save after changing 1 of 100,000 entries";
  RegisterSave(save, "100k", [] { return std::cref(WalkPackage()); });
#ifdef ORLUNE_HAVE_SQLITE3
  Timed(
      "save/100k/sqlite",
      [=](benchmark::State& s) {
        const std::string& path = WalkDatabase();
        int round = 0;
        for (auto _ : s) {
          sqlite3* db = OpenDb(path, false);
          const double t = Seconds([&] {
            const std::string sql = "UPDATE entries SET hint='changed " + std::to_string(++round) + "' WHERE id=50001";
            Exec(db, sql.c_str());
          });
          sqlite3_close(db);
          s.SetIterationTime(t);
          Record(save, "sqlite", t);
        }
      },
      5);
#endif
  RegisterSave(
      "save after importing 1 x 4 KB among 100,000 entries", "100k_import", [] { return std::cref(WalkPackage()); },
      true);
  RegisterSave("save after changing 1 of 1,010,000 entries", "1M",
               [] { return std::cref(ManyPackage(1000000, false)); });
}

// ---- peak memory modes ----

int PeakMode(int argc, char** argv) {
  const std::string mode = argv[1];
  if (mode == "--peak-none") return 0;
  if (mode == "--make-1m" && argc > 2) {
    const std::string built = BuildPackage("m1.ozt", 10000, 100, 0);
    fs::copy_file(built, argv[2], fs::copy_options::overwrite_existing);
    return 0;
  }
  if (mode == "--peak-open" && argc > 2) {
    TStructStorageDocument* doc = dvk_open(argv[2], true, nullptr);
    if (!doc) return 1;
    int count = 0;
    dvk_enum_entries(doc, "", &CountEntry, true, reinterpret_cast<intptr_t>(&count));
    dvk_close(doc);
    std::printf("%d entries\n", count);
    return 0;
  }
  if (mode == "--peak-import" && argc > 2) {
    // The source is made beforehand (head -c N /dev/urandom), so only the
    // import counts towards the peak.
    const std::string pkg = W("import.ozt");
    WriteFile(pkg, "");
    TStructStorageDocument* doc = dvk_open(pkg.c_str(), false, nullptr);
    dvk_set_defpackmethod(doc, 0);
    const int stored = dvk_import_file(doc, "\\f", argv[2]);
    dvk_close(doc);
    std::printf("stored %d bytes\n", stored);
    return stored > 0 ? 0 : 1;
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strncmp(argv[1], "--peak", 6) == 0) {
    const int rc = PeakMode(argc, argv);
    std::error_code ec;
    fs::remove_all(WorkDir(), ec);
    return rc;
  }
  if (argc > 1 && std::strcmp(argv[1], "--make-1m") == 0) {
    const int rc = PeakMode(argc, argv);
    std::error_code ec;
    fs::remove_all(WorkDir(), ec);
    return rc;
  }
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTable();
  std::error_code ec;
  fs::remove_all(WorkDir(), ec);
  return 0;
}
