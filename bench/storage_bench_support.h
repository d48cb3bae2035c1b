#pragma once
// What the storage comparison's rows share: the work folder and its files,
// fresh private folders for read-back, the clock, and the table of medians
// printed after the Google Benchmark report.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace storage_bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline fs::path& WorkDir() {
  static fs::path dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    fs::path d = fs::path(tmp && *tmp ? tmp : "/tmp") / ("orlune_storage_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

inline std::string W(const std::string& name) { return (WorkDir() / name).string(); }

// Text-like content, so zlib has something to do (about 3:1).
inline std::string MakeContent(std::mt19937& rng, size_t size) {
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

inline void WriteFile(const std::string& path, const std::string& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
}

inline std::string ReadFile(const std::string& path) {
  std::string out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) std::abort();
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

// ---- the table printed at the end ----

struct Row {
  std::string work;
  std::vector<double> dvk, sqlite, copy;
};
inline std::vector<Row>& Rows() {
  static std::vector<Row> rows;
  return rows;
}
inline Row& RowFor(const std::string& work) {
  for (Row& r : Rows())
    if (r.work == work) return r;
  Rows().push_back(Row{work, {}, {}, {}});
  return Rows().back();
}
inline void Record(const std::string& work, const std::string& who, double seconds) {
  Row& r = RowFor(work);
  (who == "dvk" ? r.dvk : who == "sqlite" ? r.sqlite : r.copy).push_back(seconds);
}
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A fresh folder of mode 0700 inside the work folder's private folder, as
// the program makes one per export; removed when the scope ends (outside
// the timed part).
class TFreshFolder {
 public:
  TFreshFolder() {
    static int serial = 0;
    const fs::path priv = WorkDir() / "private";
    ::mkdir(priv.c_str(), 0700);
    path_ = priv / ("op" + std::to_string(++serial));
    if (::mkdir(path_.c_str(), 0700) != 0) std::abort();
  }
  ~TFreshFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// "f" and the number, the name each read-back file gets.
inline std::string FileName(int64_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "f%lld", static_cast<long long>(n));
  return buf;
}

// Creates a new file and writes data, as a program writing a file directly.
inline void CreateAndWrite(const std::string& path, const void* data, size_t size) {
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0 || ::write(fd, data, size) != ssize_t(size)) std::abort();
  ::close(fd);
}

// ---- timing ----

inline double Seconds(const std::function<void()>& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

inline void PrintTable() {
  std::printf("\nmedians\n%-52s %10s %10s %9s %10s %9s\n", "work", "libdvk s", "SQLite s", "dvk/SQL", "floor s",
              "dvk/floor");
  for (const Row& r : Rows()) {
    const double dvk = Median(r.dvk), sqlite = Median(r.sqlite), copy = Median(r.copy);
    auto cell = [](double v) {
      char buf[32];
      if (v <= 0) return std::string("-");
      std::snprintf(buf, sizeof buf, v < 0.001 ? "%.6f" : "%.4f", v);
      return std::string(buf);
    };
    auto ratio = [](double a, double b) {
      char buf[32];
      if (a <= 0 || b <= 0) return std::string("-");
      std::snprintf(buf, sizeof buf, "%.2f", a / b);
      return std::string(buf);
    };
    std::printf("%-52s %10s %10s %9s %10s %9s\n", r.work.c_str(), cell(dvk).c_str(), cell(sqlite).c_str(),
                ratio(dvk, sqlite).c_str(), cell(copy).c_str(), ratio(dvk, copy).c_str());
  }
}

}  // namespace storage_bench
