// Crash and reopen: a child process imports, changes, saves and compacts a
// package in a loop, logging every state it is about to make durable and
// every state that is; the parent kills it with SIGKILL at seeded random
// moments and reopens the package each time. The file must open to exactly
// the last durable state, or to the one whose save the kill interrupted,
// with every checksum intact.
//
// ORLUNE_KILL_TEST_KILLS sets the number of kills (a bounded few dozen by
// default; scripts/kill_test.sh runs a long one), ORLUNE_KILL_TEST_SEED the
// seed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "storage/file_entry.h"
#include "storage/folder_entry.h"
#include "storage/struct_storage.h"
#include "support/scratch_dir.h"
#include "support/package_state.h"

namespace {

enum Phase : int { kOther = 0, kSaving = 1, kCompacting = 2 };

std::string Digest(const std::string& state) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%016zx", std::hash<std::string>{}(state));
  return buf;
}

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// Appends one line to the log with a single write, so a kill never leaves
// half a line.
void LogLine(int fd, const std::string& line) {
  const std::string l = line + "\n";
  if (::write(fd, l.data(), l.size()) != ssize_t(l.size())) ::_exit(4);
}

[[noreturn]] void ChildLoop(const std::string& pkg, int logFd, const std::vector<std::string>& sources, unsigned seed,
                            volatile int* phase) {
  std::mt19937 rng(seed);
  try {
    auto open = [&] {
      auto doc = std::make_unique<TStructStorageDocument>(pkg.c_str(), false, nullptr);
      doc->SetBuffered(true);
      // What it found is durable.
      LogLine(logFd, "D " + Digest(DescribeTree(doc->GetRoot())));
      return doc;
    };
    std::unique_ptr<TStructStorageDocument> doc = open();
    auto name = [&] {
      const unsigned n = rng() % 12;
      return std::string(n % 3 ? "\\f" : "\\G\\g") + std::to_string(n);
    };
    for (;;) {
      const unsigned op = rng() % 20;
      if (op < 7) {
        doc->ImportFile(name().c_str(), sources[rng() % sources.size()].c_str());
      } else if (op < 9) {
        if (TFileEntry* f = doc->GetFile(name().c_str(), false)) f->MarkRemoved();
      } else if (op < 10) {
        doc->Purge(true);
      } else if (op < 12) {
        if (TFileEntry* f = doc->GetFile(name().c_str(), false)) {
          const std::string content = Noise(int(rng() % 30000), rng());
          TMyMemoryStream src;
          if (!content.empty()) src.write(content.data(), int(content.size()));
          src.SetPosition(0);
          f->ImportStream(src);
        }
      } else if (op < 16) {
        LogLine(logFd, "P " + Digest(DescribeTree(doc->GetRoot())));
        *phase = kSaving;
        doc->update();
        *phase = kOther;
        LogLine(logFd, "D " + Digest(DescribeTree(doc->GetRoot())));
      } else if (op < 19) {
        LogLine(logFd, "P " + Digest(DescribeTree(doc->GetRoot())));
        *phase = kCompacting;
        doc->OptimizeForSize(nullptr, 0);
        *phase = kOther;
        LogLine(logFd, "D " + Digest(DescribeTree(doc->GetRoot())));
      } else {
        doc.reset();  // closed without a save
        doc = open();
      }
    }
  } catch (const EMyLocaleException& e) {
    LogLine(logFd, std::string("E ") + e.Identifier.c_str());
  } catch (...) {
    LogLine(logFd, "E unknown");
  }
  ::_exit(3);
}

struct Expected {
  std::string durable, pending;
  std::string error;
};

// The last durable state in the log and the state a save in progress after
// it was about to make durable.
Expected ReadLog(const std::string& path) {
  Expected e;
  std::istringstream in(ReadWholeFile(path));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("D ", 0) == 0) {
      e.durable = line.substr(2);
      e.pending.clear();
    } else if (line.rfind("P ", 0) == 0) {
      e.pending = line.substr(2);
    } else if (line.rfind("E ", 0) == 0) {
      e.error = line.substr(2);
    }
  }
  return e;
}

TEST(CrashReopen, EveryKillLeavesALoggedState) {
  const int kills = EnvInt("ORLUNE_KILL_TEST_KILLS", 40);
  const unsigned seed = unsigned(EnvInt("ORLUNE_KILL_TEST_SEED", 1));
  TScratchDir dir;
  const std::string pkg = dir.Write("p.ozt", "");
  const std::string log = dir.Write("log.txt", "");
  std::vector<std::string> sources;
  for (int size : {0, 100, 3000, 40000, 200000})
    sources.push_back(dir.Write("s" + std::to_string(size), Noise(size, unsigned(size) + 1)));
  auto* phase = static_cast<volatile int*>(
      ::mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(phase, MAP_FAILED);

  std::mt19937 rng(seed);
  int inSave = 0, inCompaction = 0, elsewhere = 0, survived = 0;
  for (int k = 0; k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    *phase = kOther;
    const int logFd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(logFd, 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ChildLoop(pkg, logFd, sources, seed * 7919u + unsigned(k), phase);
    ::close(logFd);
    // Between 1 and 150 ms: past the open, into the work.
    const long delayUs = 1000 + long(rng() % 149000);
    timespec ts{delayUs / 1000000, (delayUs % 1000000) * 1000};
    ::nanosleep(&ts, nullptr);
    const int at = *phase;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const Expected expected = ReadLog(log);
    ASSERT_EQ(expected.error, "") << "the child failed on its own";
    ASSERT_TRUE(WIFSIGNALED(status));
    (at == kSaving ? inSave : at == kCompacting ? inCompaction : elsewhere)++;
    const std::string state = DescribePackage(pkg);
    EXPECT_EQ(state.find("BAD"), std::string::npos) << state;
    const std::string digest = Digest(state);
    const bool logged = digest == expected.durable || (!expected.pending.empty() && digest == expected.pending);
    EXPECT_TRUE(logged) << state;
    survived += logged && state.find("BAD") == std::string::npos;
  }
  ::munmap(const_cast<int*>(phase), sizeof(int));
  std::printf("kills %d (in a save %d, in a compaction %d, elsewhere %d); reopened to a logged state %d\n", kills,
              inSave, inCompaction, elsewhere, survived);
  EXPECT_EQ(survived, kills);
}

}  // namespace
