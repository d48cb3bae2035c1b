// The independent decoder in tools/kpz_decode.py reads what the encoder
// writes: a second reader written from the stream layout alone.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/outside_tool.h"
#include "tests/storage/lz_test_util.h"

// Handed to posix_spawn so that the child runs with the environment of the test.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The python3 on PATH, or empty.
std::string FindPython() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The comparison includes the size so that an empty entry at the end is visited too. In
  // "/usr/bin:/bin" the entries start at 0 and 9, and the next start, 14, is past the size of 13.
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / "python3";
    // An empty entry yields a bare "python3" without a parent path and is skipped, so the current
    // directory is not searched.
    if (!candidate.parent_path().empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// Runs the program with an argument list (no shell); returns its exit status.
int RunProgram(const std::vector<std::string>& args) {
  // The pointers borrow the characters of args, which outlive the call, and the list has to end
  // with a null pointer.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so the first argument must be a full path such as FindPython
  // returns. It reports failure as a nonzero return value.
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A child ended by a signal has no exit status and counts as -1, like one that could not be
  // started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the tool opens it.
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& p) {
  // A file that does not exist reads as an empty string, which the test of the damaged stream
  // relies on.
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class LzPythonDecoder : public ::testing::Test {
 protected:
  void SetUp() override {
    python_ = FindPython();
    if (python_.empty()) SKIP_WITHOUT_OUTSIDE_TOOL("python3");
    char pattern[] = "/tmp/lz_pydec_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The directory name is still empty if SetUp ended before creating it, and then nothing is
    // removed.
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // Exit status of the tool decoding packed; the output file's bytes in out.
  int Decode(const std::string& packed, std::string& out) {
    WriteFile(dir_ / "in.kpz", packed);
    const int status = RunProgram(
        {python_, ORLUNE_SOURCE_DIR "/tools/kpz_decode.py", (dir_ / "in.kpz").string(), (dir_ / "out.bin").string()});
    out = ReadFile(dir_ / "out.bin");
    // Removed after every run so that a later decode that writes nothing cannot pick up old
    // output.
    fs::remove(dir_ / "out.bin");
    return status;
  }

  std::string python_;
  fs::path dir_;
};

TEST_F(LzPythonDecoder, DecodesWhatTheEncoderWrote) {
  struct Case {
    const char* name;
    std::string input;
  };
  const Case cases[] = {
      {"empty", ""},
      {"abcabcabcabc", "abcabcabcabc"},
      {"text across window refills", lztest::StructuredText(100000, 21)},
      {"random bytes", lztest::RandomBytes(40000, 22)},
      {"zeros", std::string(70000, '\0')},
  };
  for (const auto& c : cases) {
    // The lowest and the highest level stand for the rest, as every decode starts a new process.
    for (int level : {0, 9}) {
      std::string out;
      ASSERT_EQ(Decode(lztest::Compress(c.input, level), out), 0) << c.name << " level " << level;
      EXPECT_EQ(out, c.input) << c.name << " level " << level;
    }
  }
}

TEST_F(LzPythonDecoder, RefusesADamagedStream) {
  std::string packed = lztest::Compress("abcabcabcabc", 6);
  packed[packed.size() - 2] = static_cast<char>(packed[packed.size() - 2] ^ 0x10);  // inside the checksum
  std::string out;
  // The tool must exit with 1, which also tells a refusal from the -1 of a program that did not
  // run, and it must leave no output.
  EXPECT_EQ(Decode(packed, out), 1);
  EXPECT_TRUE(out.empty());
}

}  // namespace
