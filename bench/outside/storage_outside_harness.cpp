// Stores and folder builds on libdvk and on SQLite, each driven from outside
// through its public interface only: the built libdvk.so loaded with dlopen
// and called through its exports (no project header, no project code), and
// the sqlite3 library. Every store ends durably: the package's save, the
// SQLite commit with synchronous=FULL.
//
//   storage_outside_harness [path/to/libdvk.so] [rounds] [work name part]
//
// Work, each in one save or one transaction:
//   store N files of 4 KB (text-like, so zlib has work), plain and zlib 6,
//     for N = 1,000 and 10,000: libdvk imports each disk file under
//     \S<n/100>\f<n>; SQLite reads it, compresses it for zlib rows, and
//     inserts an entry row and a blob row;
//   build top x 100 sub-folders (10,100 and 101,000 folders) with a title
//     each: libdvk finds each path with create and sets its hint; SQLite
//     inserts the same rows;
//   change one title among 101,010 folders (10 x 100 x 100 and the folders
//     above them) and save: on a package and a database made beforehand and
//     opened untimed, libdvk sets the folder's hint and saves; SQLite
//     updates the row in its own transaction.
// Each round runs libdvk and SQLite in turn (the order alternating), so both
// see the same load; the table gives medians and the ratio libdvk/SQLite.
// Work files live in $TMPDIR (default /tmp) and are removed at the end.

#include <dlfcn.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The exports used, as the library declares them (handles are opaque).
struct Dvk {
  void* (*open)(const char*, bool, void*);
  bool (*close)(void*);
  bool (*save)(void*);
  bool (*setDefPackMethod)(void*, int32_t);
  bool (*setDefPackLevel)(void*, int32_t);
  int32_t (*importFile)(void*, const char*, const char*);
  void* (*getFolder)(void*, const char*, bool);
  bool (*entrySetHint)(void*, const char*);
};

template <typename F>
void Bind(void* lib, const char* name, F& f) {
  void* p = ::dlsym(lib, name);
  if (!p) {
    std::fprintf(stderr, "missing export %s\n", name);
    std::exit(2);
  }
  f = reinterpret_cast<F>(p);
}

Dvk LoadDvk(const char* path) {
  void* lib = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "cannot load %s: %s\n", path, ::dlerror());
    std::exit(2);
  }
  Dvk d{};
  Bind(lib, "dvk_open", d.open);
  Bind(lib, "dvk_close", d.close);
  Bind(lib, "dvk_save", d.save);
  Bind(lib, "dvk_set_defpackmethod", d.setDefPackMethod);
  Bind(lib, "dvk_set_defpacklevel", d.setDefPackLevel);
  Bind(lib, "dvk_import_file", d.importFile);
  Bind(lib, "dvk_get_folder", d.getFolder);
  Bind(lib, "dvk_entry_sethint", d.entrySetHint);
  return d;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "failed: %s\n", what);
  std::exit(1);
}

fs::path g_dir;
double g_timed = 0;  // the timed part of a work that times itself
std::string W(const std::string& name) { return (g_dir / name).string(); }

void WriteFile(const std::string& path, const std::string& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size()) Fail("write");
  std::fclose(f);
}

std::string ReadFile(const std::string& path) {
  std::string out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) Fail("read");
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

std::string MakeContent(std::mt19937& rng, size_t size) {
  static const char* const kWords[] = {"outline", "note",  "item",  "folder", "file", "the",  "of",   "and",
                                       "storage", "block", "table", "chain",  "save", "open", "read", "write"};
  std::string s;
  while (s.size() < size) {
    s += kWords[rng() % (sizeof kWords / sizeof *kWords)];
    s += (rng() % 9 == 0) ? '\n' : ' ';
    if (rng() % 5 == 0) s += std::to_string(rng() % 100000);
  }
  s.resize(size);
  return s;
}

double Seconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// ---- libdvk ----

void* DvkOpenNew(const Dvk& dvk, const std::string& pkg) {
  WriteFile(pkg, "");
  void* doc = dvk.open(pkg.c_str(), false, nullptr);
  if (!doc) Fail("dvk_open");
  return doc;
}

void DvkStore(const Dvk& dvk, const std::vector<std::string>& files, int method) {
  void* doc = DvkOpenNew(dvk, W("store.ozt"));
  dvk.setDefPackMethod(doc, method);
  dvk.setDefPackLevel(doc, 6);
  char path[64];
  for (size_t i = 0; i < files.size(); ++i) {
    std::snprintf(path, sizeof path, "\\S%03zu\\f%05zu", i / 100, i);
    if (dvk.importFile(doc, path, files[i].c_str()) < 0) Fail("dvk_import_file");
  }
  if (!dvk.save(doc)) Fail("dvk_save");
  dvk.close(doc);
}

void DvkFolders(const Dvk& dvk, int top, int subs) {
  void* doc = DvkOpenNew(dvk, W("folders.ozt"));
  char path[64], hint[64];
  for (int i = 0; i < top; ++i) {
    for (int j = -1; j < subs; ++j) {
      if (j < 0)
        std::snprintf(path, sizeof path, "\\item%d", i);
      else
        std::snprintf(path, sizeof path, "\\item%d\\item%d", i, j);
      std::snprintf(hint, sizeof hint, "Title of item %d.%d", i, j);
      void* folder = dvk.getFolder(doc, path, true);
      if (!folder || !dvk.entrySetHint(folder, hint)) Fail("dvk_get_folder");
    }
  }
  if (!dvk.save(doc)) Fail("dvk_save");
  dvk.close(doc);
}

// Three levels: 10 top folders, 100 in each, 100 in each of those.
std::string ThreeLevelPath(int i, int j, int k) {
  std::string path = "\\item" + std::to_string(i);
  if (j >= 0) path += "\\item" + std::to_string(j);
  if (k >= 0) path += "\\item" + std::to_string(k);
  return path;
}

void DvkThreeLevels(const Dvk& dvk, const std::string& pkg) {
  void* doc = DvkOpenNew(dvk, pkg);
  for (int i = 0; i < 10; ++i)
    for (int j = -1; j < 100; ++j)
      for (int k = -1; k < (j < 0 ? 0 : 100); ++k) {
        void* folder = dvk.getFolder(doc, ThreeLevelPath(i, j, k).c_str(), true);
        const std::string hint =
            "Title of item " + std::to_string(i) + "." + std::to_string(j) + "." + std::to_string(k);
        if (!folder || !dvk.entrySetHint(folder, hint.c_str())) Fail("dvk_get_folder");
      }
  if (!dvk.save(doc)) Fail("dvk_save");
  dvk.close(doc);
}

// The folder whose title changes, in the middle of the tree.
constexpr int kChangedTop = 5, kChangedSub = 50, kChangedLeaf = 50;

void DvkChangeOne(const Dvk& dvk, const std::string& pkg, int round, double* seconds) {
  void* doc = dvk.open(pkg.c_str(), false, nullptr);
  if (!doc) Fail("dvk_open");
  *seconds = Seconds([&] {
    void* folder = dvk.getFolder(doc, ThreeLevelPath(kChangedTop, kChangedSub, kChangedLeaf).c_str(), false);
    const std::string hint = "Changed title " + std::to_string(round);
    if (!folder || !dvk.entrySetHint(folder, hint.c_str())) Fail("dvk_entry_sethint");
    if (!dvk.save(doc)) Fail("dvk_save");
  });
  dvk.close(doc);
}

// ---- SQLite ----

void Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
    std::exit(1);
  }
}

sqlite3* SqliteOpenNew(const std::string& path) {
  fs::remove(path);
  fs::remove(path + "-journal");
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Fail("sqlite3_open");
  Exec(db, "PRAGMA synchronous=FULL");
  Exec(db,
       "CREATE TABLE entries(id INTEGER PRIMARY KEY, parent INTEGER, name TEXT, hint TEXT, attr INTEGER,"
       " ctime INTEGER, mtime INTEGER, method INTEGER, size INTEGER);"
       "CREATE TABLE blobs(id INTEGER PRIMARY KEY, data BLOB);");
  return db;
}

void SqliteStore(const std::vector<std::string>& files, bool zlib6) {
  sqlite3* db = SqliteOpenNew(W("store.db"));
  Exec(db, "BEGIN");
  sqlite3_stmt* entry = nullptr;
  sqlite3_stmt* blob = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO entries VALUES(?,?,?,'',0,0,0,?,?)", -1, &entry, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO blobs VALUES(?,?)", -1, &blob, nullptr);
  std::vector<unsigned char> packed;
  char name[32];
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string data = ReadFile(files[i]);
    const void* bytes = data.data();
    int size = int(data.size());
    if (zlib6) {
      uLongf len = compressBound(uLong(data.size()));
      packed.resize(len);
      if (compress2(packed.data(), &len, reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()), 6) != Z_OK)
        Fail("compress2");
      bytes = packed.data();
      size = int(len);
    }
    std::snprintf(name, sizeof name, "f%05zu", i);
    sqlite3_bind_int64(entry, 1, sqlite3_int64(i + 1));
    sqlite3_bind_int64(entry, 2, sqlite3_int64(i / 100));
    sqlite3_bind_text(entry, 3, name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(entry, 4, zlib6 ? 0 : -1);
    sqlite3_bind_int(entry, 5, int(data.size()));
    if (sqlite3_step(entry) != SQLITE_DONE) Fail("insert entry");
    sqlite3_reset(entry);
    sqlite3_bind_int64(blob, 1, sqlite3_int64(i + 1));
    sqlite3_bind_blob(blob, 2, bytes, size, SQLITE_STATIC);
    if (sqlite3_step(blob) != SQLITE_DONE) Fail("insert blob");
    sqlite3_reset(blob);
  }
  sqlite3_finalize(entry);
  sqlite3_finalize(blob);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

void SqliteFolders(int top, int subs) {
  sqlite3* db = SqliteOpenNew(W("folders.db"));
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
      if (sqlite3_step(entry) != SQLITE_DONE) Fail("insert folder");
      sqlite3_reset(entry);
    }
  }
  sqlite3_finalize(entry);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

// The same rows as DvkThreeLevels, ids in the same order.
void SqliteThreeLevels(const std::string& path) {
  sqlite3* db = SqliteOpenNew(path);
  Exec(db, "BEGIN");
  sqlite3_stmt* entry = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO entries VALUES(?,?,?,?,0,0,0,0,0)", -1, &entry, nullptr);
  int64_t id = 1;
  for (int i = 0; i < 10; ++i) {
    const int64_t top = id;
    int64_t sub = 0;
    for (int j = -1; j < 100; ++j)
      for (int k = -1; k < (j < 0 ? 0 : 100); ++k) {
        const int64_t parent = j < 0 ? 0 : k < 0 ? top : sub;
        if (j >= 0 && k < 0) sub = id;
        const std::string name = "item" + std::to_string(k >= 0 ? k : j >= 0 ? j : i);
        const std::string hint =
            "Title of item " + std::to_string(i) + "." + std::to_string(j) + "." + std::to_string(k);
        sqlite3_bind_int64(entry, 1, id++);
        sqlite3_bind_int64(entry, 2, parent);
        sqlite3_bind_text(entry, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(entry, 4, hint.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(entry) != SQLITE_DONE) Fail("insert folder");
        sqlite3_reset(entry);
      }
  }
  sqlite3_finalize(entry);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

void SqliteChangeOne(const std::string& path, int round, double* seconds) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Fail("sqlite3_open");
  Exec(db, "PRAGMA synchronous=FULL");
  // The row of the folder kChangedTop\kChangedSub\kChangedLeaf.
  const int64_t id = 1 + int64_t(kChangedTop) * 10101 + 1 + int64_t(kChangedSub) * 101 + 1 + kChangedLeaf;
  sqlite3_stmt* update = nullptr;
  sqlite3_prepare_v2(db, "UPDATE entries SET hint=? WHERE id=?", -1, &update, nullptr);
  const std::string hint = "Changed title " + std::to_string(round);
  *seconds = Seconds([&] {
    sqlite3_bind_text(update, 1, hint.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(update, 2, id);
    if (sqlite3_step(update) != SQLITE_DONE || sqlite3_changes(db) != 1) Fail("update");
  });
  sqlite3_finalize(update);
  sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef ORLUNE_LIBDVK_PATH
  const char* libPath = argc > 1 ? argv[1] : ORLUNE_LIBDVK_PATH;
#else
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s path/to/libdvk.so [rounds]\n", argv[0]);
    return 2;
  }
  const char* libPath = argv[1];
#endif
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const Dvk dvk = LoadDvk(libPath);
  const char* tmp = std::getenv("TMPDIR");
  g_dir = fs::path(tmp && *tmp ? tmp : "/tmp") / ("orlune_outside_harness_" + std::to_string(::getpid()));
  fs::create_directories(g_dir / "src");

  std::mt19937 rng(1);
  std::vector<std::string> sources;
  for (int i = 0; i < 10000; ++i) {
    sources.push_back((g_dir / "src" / ("f" + std::to_string(i))).string());
    WriteFile(sources.back(), MakeContent(rng, 4096));
  }

  struct Work {
    std::string name;
    std::function<void()> dvk, sqlite;
    bool timesItself = false;  // the work leaves its own time in g_timed
  };
  std::vector<Work> works;
  for (int n : {1000, 10000}) {
    const std::vector<std::string> files(sources.begin(), sources.begin() + n);
    for (int method : {-1, 0}) {
      const std::string name =
          "store " + std::string(n == 1000 ? "1,000" : "10,000") + " x 4 KB, " + (method == 0 ? "zlib 6" : "plain");
      works.push_back({name, [&dvk, files, method] { DvkStore(dvk, files, method); },
                       [files, method] { SqliteStore(files, method == 0); }});
    }
  }
  for (int top : {100, 1000}) {
    const std::string name = "build " + std::string(top == 100 ? "10,100" : "101,000") + " folders and save";
    works.push_back({name, [&dvk, top] { DvkFolders(dvk, top, 100); }, [top] { SqliteFolders(top, 100); }});
  }

  {
    // Only the change and the save are timed: the document stays open in
    // the program between edits, as the database stays open.
    const std::string pkg = W("change.ozt"), db = W("change.db");
    DvkThreeLevels(dvk, pkg);
    SqliteThreeLevels(db);
    works.push_back({"change 1 title of 101,010 folders, save",
                     [&dvk, pkg] {
                       static int round = 0;
                       DvkChangeOne(dvk, pkg, ++round, &g_timed);
                     },
                     [db] {
                       static int round = 0;
                       SqliteChangeOne(db, ++round, &g_timed);
                     },
                     true});
  }

  std::printf("%-40s %10s %10s %8s\n", "work (medians)", "libdvk s", "SQLite s", "dvk/SQL");
  const std::string only = argc > 3 ? argv[3] : "";
  for (const Work& w : works) {
    if (w.name.find(only) == std::string::npos) continue;
    std::vector<double> ours, theirs;
    auto time = [&w](const std::function<void()>& f) {
      const double whole = Seconds(f);
      return w.timesItself ? g_timed : whole;
    };
    for (int r = 0; r < rounds; ++r) {
      if (r % 2 == 0) {
        ours.push_back(time(w.dvk));
        theirs.push_back(time(w.sqlite));
      } else {
        theirs.push_back(time(w.sqlite));
        ours.push_back(time(w.dvk));
      }
    }
    const double a = Median(ours), b = Median(theirs);
    std::printf("%-40s %10.4f %10.4f %8.2f\n", w.name.c_str(), a, b, a / b);
    std::fflush(stdout);
  }
  std::error_code ec;
  fs::remove_all(g_dir, ec);
  return 0;
}
