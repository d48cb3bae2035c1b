// The information getters, the error getters and the exports that need no
// document, called directly on the library's objects.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "common/my_file_stream.h"
#include "storage/dvk_api.h"
#include "storage/last_error.h"

namespace {

void FillRecord() { dvk::LastError::Set("A.B", "msg", "W::f()", "P = 1", "C"); }

TEST(DvkInfoGetters, VersionAndTextsLeaveTheRecordAlone) {
  FillRecord();
  EXPECT_EQ(_get_version(), 0x20004);
  EXPECT_NE(std::string(_get_copyright()), "");
  EXPECT_NE(std::string(_get_contactmsg()).find('\n'), std::string::npos);
  EXPECT_STREQ(_get_packname(0), "ZLIB");
  EXPECT_STREQ(_error_getid(), "A.B");
  EXPECT_STREQ(_error_getmsg(), "msg");
  EXPECT_STREQ(_error_getwhere(), "W::f()");
  EXPECT_STREQ(_error_getparameters(), "P = 1");
  EXPECT_STREQ(_error_getcomments(), "C");
}

TEST(DvkInfoGetters, PackNames) {
  const struct {
    int32_t method;
    const char* name;
  } cases[] = {{0, "ZLIB"},     {255, "LZ_TOLVANE 0.1"}, {-1, "NOT COMPRESSED"},
               {-2, "-ERROR-"}, {7, "UNKNOWN/ERROR"},    {1, "UNKNOWN/ERROR"}};
  for (const auto& c : cases) EXPECT_STREQ(_get_packname(c.method), c.name) << c.method;
}

TEST(DvkCompareTime, FieldOrderAndDayOfWeekIgnored) {
  const TEntryTime base{2024, 5, 17, 5, 10, 20, 30, 400};
  auto with = [&](int field, int16_t delta) {
    TEntryTime t = base;
    int16_t* f = &t.year;
    f[field] = int16_t(f[field] + delta);
    return t;
  };
  // Field indexes: 0 year, 1 month, 2 day, 3 day of week, 4..7 time of day.
  for (int field : {0, 1, 2, 4, 5, 6, 7}) {
    const TEntryTime later = with(field, 1);
    EXPECT_EQ(_dvk_comparetime(&later, &base), 1) << field;
    EXPECT_EQ(_dvk_comparetime(&base, &later), -1) << field;
  }
  const TEntryTime otherWeekday = with(3, 2);
  EXPECT_EQ(_dvk_comparetime(&otherWeekday, &base), 0);
  // An earlier year wins over a later month: fields compare in order.
  TEntryTime a = with(0, -1);
  a.month = 12;
  EXPECT_EQ(_dvk_comparetime(&a, &base), -1);
  EXPECT_EQ(_dvk_comparetime(nullptr, &base), 0);
  EXPECT_EQ(_dvk_comparetime(&base, nullptr), 0);
}

TEST(DvkCompareTime, ClearsTheRecord) {
  FillRecord();
  const TEntryTime t{};
  _dvk_comparetime(&t, &t);
  EXPECT_STREQ(_error_getid(), "");
  EXPECT_STREQ(_error_getmsg(), "");
}

TEST(DvkCheckFile, MagicAndSize) {
  const std::string dir = ::testing::TempDir();
  const std::string magic("\x75\x54\x31\x01", 4);
  const struct {
    const char* name;
    std::string content;
    int32_t expected;
  } cases[] = {
      {"probe_128.ozt", magic + std::string(124, '\0'), 1},
      {"probe_127.ozt", magic + std::string(123, '\0'), 0},
      {"probe_wrong.ozt", std::string("\x75\x54\x31\x02", 4) + std::string(200, '\0'), 0},
      {"probe_empty.ozt", "", 0},
  };
  for (const auto& c : cases) {
    const std::string path = dir + "/" + c.name;
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(c.content.data(), 1, c.content.size(), f);
    std::fclose(f);
    EXPECT_EQ(_dvk_checkfile(path.c_str()), c.expected) << c.name;
    std::remove(path.c_str());
  }
  EXPECT_EQ(_dvk_checkfile((dir + "/no_such_file.ozt").c_str()), 0);
  EXPECT_EQ(_dvk_checkfile(dir.c_str()), 0);  // a folder is not a package
  EXPECT_EQ(_dvk_checkfile(nullptr), 0);
}

// A check whose read the system fails is no verdict on the file: the
// record says the read failed, with the system's cause; a named pipe is
// refused and never opened.
TEST(DvkCheckFile, AReadThatFailsIsRecordedAndAPipeIsNeverOpened) {
  const std::string dir = ::testing::TempDir();
  const std::string path = dir + "/probe_failing.ozt";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const std::string content = std::string("\x75\x54\x31\x01", 4) + std::string(124, '\0');
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
  {
    FileFaults::TScope fault(1, FileFaults::kRead, true, path.c_str());
    EXPECT_EQ(_dvk_checkfile(path.c_str()), 0);
    EXPECT_TRUE(FileFaults::Fired());
  }
  EXPECT_STREQ(_error_getid(), "TMyFileStream.ReadErr");
  EXPECT_EQ(std::string(_error_getparameters()),
            "DvkFile = " + path + "\nErrorCode = 5\nReason = Input/output error");
  // The same file read whole is a package, and the record is clear again.
  EXPECT_EQ(_dvk_checkfile(path.c_str()), 1);
  EXPECT_STREQ(_error_getid(), "");
  std::remove(path.c_str());

  const std::string pipe = dir + "/probe_pipe.ozt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(_dvk_checkfile(pipe.c_str()), 0);
  EXPECT_STREQ(_error_getid(), "");
  EXPECT_LT(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK), 0) << "the check opened the pipe";
  EXPECT_EQ(errno, ENXIO);
  std::remove(pipe.c_str());
}

}  // namespace
