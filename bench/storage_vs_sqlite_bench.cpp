// The same work on a libdvk package and on an SQLite database (a table of
// entries and a table of blobs in one file, default settings), in one
// process, beside a plain copy of the same bytes as the physical limit:
//
//   store 10,000 files of 4 KB and 20 files of 10 MB, plain and zlib 6;
//   open and walk 100,000 entries; read every file back;
//   save after changing one entry of 100,000.
//
//   build-x/bench/storage_vs_sqlite_bench [--benchmark_filter=store]
//
// Every row is timed from opening to a durable close (the package's save,
// SQLite's commit, the copy's fsync). After the Google Benchmark report the
// program prints one table with the ratios libdvk/SQLite and libdvk/copy.
// The work files live in $TMPDIR (default /tmp) and are removed at the end.

#include <benchmark/benchmark.h>
#include <fcntl.h>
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
#include <random>
#include <string>
#include <vector>

#ifdef ORLUNE_HAVE_SQLITE3
#include <sqlite3.h>
#endif

#include "common/my_memory_stream.h"
#include "storage/dvk_api.h"
#include "storage/file_entry.h"
#include "storage/folder_entry.h"
#include "storage/struct_storage.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSmallCount = 10000;
constexpr int kSmallSize = 4096;
constexpr int kBigCount = 20;
constexpr int kBigSize = 10 << 20;
constexpr int kWalkFolders = 1000;
constexpr int kWalkFilesPerFolder = 99;  // 1,000 folders + 99,000 files

fs::path& WorkDir() {
  static fs::path dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    fs::path d = fs::path(tmp && *tmp ? tmp : "/tmp") / ("orlune_storage_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

std::string W(const std::string& name) { return (WorkDir() / name).string(); }

// Text-like content, so zlib has something to do (about 3:1).
std::string MakeContent(std::mt19937& rng, size_t size) {
  static const char* const kWords[] = {"outline", "note",  "item",  "folder", "file", "the",  "of",      "and",
                                       "storage", "block", "table", "chain",  "save", "open", "read",    "write",
                                       "tree",    "node",  "title", "hint",   "user", "data", "package", "entry"};
  std::string s;
  s.reserve(size + 16);
  while (s.size() < size) {
    s += kWords[rng() % (sizeof kWords / sizeof *kWords)];
    s += (rng() % 9 == 0) ? '\n' : ' ';
    if (rng() % 5 == 0) s += std::to_string(rng() % 100000);
  }
  s.resize(size);
  return s;
}

void WriteFile(const std::string& path, const std::string& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
}

std::string ReadFile(const std::string& path) {
  std::string out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) std::abort();
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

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

// ---- the table printed at the end ----

struct Row {
  std::string work;
  double dvk = 0, sqlite = 0, copy = 0;
};
std::vector<Row>& Rows() {
  static std::vector<Row> rows;
  return rows;
}
Row& RowFor(const std::string& work) {
  for (Row& r : Rows())
    if (r.work == work) return r;
  Rows().push_back(Row{work});
  return Rows().back();
}
void Record(const std::string& work, const std::string& who, double seconds) {
  Row& r = RowFor(work);
  double& slot = who == "dvk" ? r.dvk : who == "sqlite" ? r.sqlite : r.copy;
  slot = slot == 0 ? seconds : std::min(slot, seconds);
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

size_t DvkReadAll(const std::string& pkg) {
  TStructStorageDocument* doc = dvk_open(pkg.c_str(), true, nullptr);
  if (!doc) std::abort();
  size_t total = 0;
  std::function<void(TFolderEntry*)> walk = [&](TFolderEntry* folder) {
    for (int i = 0; i < folder->FileListCount(); ++i) {
      TMyMemoryStream content;
      folder->FileAt(i)->DecompressTo(content);
      total += size_t(content.GetSize());
    }
    for (int i = 0; i < folder->FolderListCount(); ++i) walk(folder->FolderAt(i));
  };
  walk(doc->GetRoot());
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
    const std::string entryName = "f" + std::to_string(i);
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

size_t SqliteReadAll(const std::string& path, bool zlib6) {
  sqlite3* db = OpenDb(path, false);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT e.size, b.data FROM entries e JOIN blobs b ON b.id = e.id", -1, &q, nullptr);
  size_t total = 0;
  std::vector<unsigned char> out;
  while (sqlite3_step(q) == SQLITE_ROW) {
    const int original = sqlite3_column_int(q, 0);
    const void* data = sqlite3_column_blob(q, 1);
    const int size = sqlite3_column_bytes(q, 1);
    if (zlib6) {
      out.resize(size_t(original));
      uLongf len = uLongf(original);
      if (uncompress(out.data(), &len, static_cast<const Bytef*>(data), uLong(size)) != Z_OK) std::abort();
      total += len;
    } else {
      out.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
      total += size_t(size);
    }
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  return total;
}
#endif

// ---- the plain copy ----

void CopyStore(const std::vector<std::string>& files) {
  const int out = ::open(W("copy.bin").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  for (const std::string& f : files) {
    const std::string data = ReadFile(f);
    if (::write(out, data.data(), data.size()) != ssize_t(data.size())) std::abort();
  }
  ::fsync(out);
  ::close(out);
}

size_t CopyRead(const std::string& path) { return ReadFile(path).size(); }

// ---- timing ----

double Seconds(const std::function<void()>& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void Run(benchmark::State& state, const std::string& work, const std::string& who, const std::function<void()>& f) {
  GetSources();
  for (auto _ : state) {
    const double s = Seconds(f);
    state.SetIterationTime(s);
    Record(work, who, s);
  }
}

// ---- 100,000 entries ----

const std::string& WalkPackage() {
  static std::string pkg = [] {
    const std::string p = W("walk.ozt");
    WriteFile(p, "");
    std::mt19937 rng(2);
    const std::string content = MakeContent(rng, 64);
    TStructStorageDocument* doc = dvk_open(p.c_str(), false, nullptr);
    dvk_set_defpackmethod(doc, -1);
    for (int f = 0; f < kWalkFolders; ++f) {
      TFolderEntry* folder = doc->GetRoot()->NewFolder(("item" + std::to_string(f)).c_str());
      folder->SetHint(("Title of item " + std::to_string(f)).c_str());
      for (int i = 0; i < kWalkFilesPerFolder; ++i) {
        TFileEntry* file = folder->NewFile(("attachment" + std::to_string(i) + ".txt").c_str());
        TMyMemoryStream src;
        src.write(content.data(), int(content.size()));
        src.SetPosition(0);
        file->StoreStream(src);
      }
    }
    if (!dvk_save(doc)) std::abort();
    dvk_close(doc);
    return p;
  }();
  return pkg;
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
};
const StoreCase kStoreCases[] = {
    {"store 10,000 x 4 KB, plain", false, -1},
    {"store 10,000 x 4 KB, zlib 6", false, 0},
    {"store 20 x 10 MB, plain", true, -1},
    {"store 20 x 10 MB, zlib 6", true, 0},
};

void RegisterAll() {
  for (const StoreCase& c : kStoreCases) {
    const std::string work = c.work;
    const bool big = c.big;
    const int method = c.method;
    const int iterations = big ? 2 : 3;
    const std::string tag = std::string(big ? "big" : "small") + (method == 0 ? "_zlib" : "_plain");
    RowFor(work);  // rows print in this order
    benchmark::RegisterBenchmark(("store/" + tag + "/dvk").c_str(),
                                 [=](benchmark::State& s) {
                                   Run(s, work, "dvk", [&] {
                                     const auto& src = big ? GetSources().big : GetSources().small;
                                     DvkStore(src, method, ("store_" + tag + ".ozt").c_str());
                                   });
                                 })
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
#ifdef ORLUNE_HAVE_SQLITE3
    benchmark::RegisterBenchmark(("store/" + tag + "/sqlite").c_str(),
                                 [=](benchmark::State& s) {
                                   Run(s, work, "sqlite", [&] {
                                     const auto& src = big ? GetSources().big : GetSources().small;
                                     SqliteStore(src, method == 0, ("store_" + tag + ".db").c_str());
                                   });
                                 })
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
#endif
    if (method == -1) {
      benchmark::RegisterBenchmark(("store/" + tag + "/copy").c_str(),
                                   [=](benchmark::State& s) {
                                     Run(s, work, "copy",
                                         [&] { CopyStore(big ? GetSources().big : GetSources().small); });
                                   })
          ->UseManualTime()
          ->Iterations(iterations)
          ->Unit(benchmark::kMillisecond);
    }
  }

  // Reading back what the small-file rows stored (they run first).
  for (int method : {-1, 0}) {
    const std::string tag = method == 0 ? "small_zlib" : "small_plain";
    const std::string work = std::string("read back 10,000 x 4 KB, ") + (method == 0 ? "zlib 6" : "plain");
    benchmark::RegisterBenchmark(("read/" + tag + "/dvk").c_str(),
                                 [=](benchmark::State& s) {
                                   Run(s, work, "dvk", [&] {
                                     if (DvkReadAll(W("store_" + tag + ".ozt")) != size_t(kSmallCount) * kSmallSize)
                                       std::abort();
                                   });
                                 })
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
#ifdef ORLUNE_HAVE_SQLITE3
    benchmark::RegisterBenchmark(
        ("read/" + tag + "/sqlite").c_str(),
        [=](benchmark::State& s) {
          Run(s, work, "sqlite", [&] {
            if (SqliteReadAll(W("store_" + tag + ".db"), method == 0) != size_t(kSmallCount) * kSmallSize) std::abort();
          });
        })
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
#endif
    benchmark::RegisterBenchmark(
        ("read/" + tag + "/copy").c_str(),
        [=](benchmark::State& s) { Run(s, work, "copy", [&] { CopyRead(W("store_" + tag + ".ozt")); }); })
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
  }

  const std::string walk = "open and walk 100,000 entries";
  benchmark::RegisterBenchmark("walk100k/dvk",
                               [=](benchmark::State& s) {
                                 const std::string& pkg = WalkPackage();
                                 Run(s, walk, "dvk", [&] {
                                   TStructStorageDocument* doc = dvk_open(pkg.c_str(), true, nullptr);
                                   int count = 0;
                                   dvk_enum_entries(doc, "", &CountEntry, true, reinterpret_cast<intptr_t>(&count));
                                   dvk_close(doc);
                                   if (count != kWalkFolders * (kWalkFilesPerFolder + 1)) std::abort();
                                 });
                               })
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
#ifdef ORLUNE_HAVE_SQLITE3
  benchmark::RegisterBenchmark("walk100k/sqlite",
                               [=](benchmark::State& s) {
                                 const std::string& path = WalkDatabase();
                                 Run(s, walk, "sqlite", [&] {
                                   sqlite3* db = OpenDb(path, false);
                                   sqlite3_stmt* q = nullptr;
                                   sqlite3_prepare_v2(db, "SELECT id, parent, name, hint, attr FROM entries", -1, &q,
                                                      nullptr);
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
                               })
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
#endif
  benchmark::RegisterBenchmark("walk100k/copy",
                               [=](benchmark::State& s) {
                                 const std::string& pkg = WalkPackage();
                                 Run(s, walk, "copy", [&] { CopyRead(pkg); });
                               })
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);

  const std::string save = "save after changing 1 of 100,000 entries";
  benchmark::RegisterBenchmark("save100k/dvk",
                               [=](benchmark::State& s) {
                                 const std::string& pkg = WalkPackage();
                                 GetSources();
                                 int round = 0;
                                 for (auto _ : s) {
                                   TStructStorageDocument* doc = dvk_open(pkg.c_str(), false, nullptr);
                                   TFolderEntry* folder = dvk_get_folder(doc, "\\item500", false);
                                   const double t = Seconds([&] {
                                     dvk_entry_sethint(reinterpret_cast<_TEntryBase*>(folder),
                                                       ("changed " + std::to_string(++round)).c_str());
                                     if (!dvk_save(doc)) std::abort();
                                   });
                                   dvk_close(doc);
                                   s.SetIterationTime(t);
                                   Record(save, "dvk", t);
                                 }
                               })
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
#ifdef ORLUNE_HAVE_SQLITE3
  benchmark::RegisterBenchmark("save100k/sqlite",
                               [=](benchmark::State& s) {
                                 const std::string& path = WalkDatabase();
                                 int round = 0;
                                 for (auto _ : s) {
                                   sqlite3* db = OpenDb(path, false);
                                   const double t = Seconds([&] {
                                     const std::string sql = "UPDATE entries SET hint='changed " +
                                                             std::to_string(++round) + "' WHERE id=50001";
                                     Exec(db, sql.c_str());
                                   });
                                   sqlite3_close(db);
                                   s.SetIterationTime(t);
                                   Record(save, "sqlite", t);
                                 }
                               })
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
#endif
  benchmark::RegisterBenchmark("save100k/copy",
                               [=](benchmark::State& s) {
                                 // The physical limit of a save: writing the block table once, durably.
                                 const std::string& pkg = WalkPackage();
                                 const std::string bytes = ReadFile(pkg);
                                 int32_t fatOffset = 0;
                                 std::memcpy(&fatOffset, bytes.data() + 9, 4);
                                 const std::string fat = bytes.substr(size_t(fatOffset));
                                 Run(s, save, "copy", [&] {
                                   const int out = ::open(W("fat.bin").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
                                   if (::write(out, fat.data(), fat.size()) != ssize_t(fat.size())) std::abort();
                                   ::fsync(out);
                                   ::close(out);
                                 });
                               })
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
}

void PrintTable() {
  std::printf("\n%-42s %10s %10s %9s %10s %9s\n", "work", "libdvk s", "SQLite s", "dvk/SQL", "copy s", "dvk/copy");
  for (const Row& r : Rows()) {
    auto cell = [](double v) { return v > 0 ? std::to_string(v).substr(0, 7) : std::string("-"); };
    auto ratio = [](double a, double b) {
      return a > 0 && b > 0 ? std::to_string(a / b).substr(0, 5) : std::string("-");
    };
    std::printf("%-42s %10s %10s %9s %10s %9s\n", r.work.c_str(), cell(r.dvk).c_str(), cell(r.sqlite).c_str(),
                ratio(r.dvk, r.sqlite).c_str(), cell(r.copy).c_str(), ratio(r.dvk, r.copy).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTable();
  std::error_code ec;
  fs::remove_all(WorkDir(), ec);
  return 0;
}
