/*
 * Covers a stream kept in memory, where seeking clamps to the stored bytes instead of failing or
 * leaving a gap. The cases follow position and size through writes, resizes and a clear, and end
 * with many one-byte writes that force repeated growth.
 */
#include "common/my_memory_stream.h"

#include <gtest/gtest.h>

#include <string>

TEST(MyMemoryStream, SeekTable) {
  TMyMemoryStream s(8);
  EXPECT_EQ(s.write("abc", 3), 3);
  EXPECT_EQ(s.GetSize(), 3);
  EXPECT_EQ(s.GetPosition(), 3);
  // The rows run in order on three bytes, so origin 1 starts from the position the row before
  // left. Origin 2 subtracts the offset from the end: 1 gives 3 - 1 = 2, 9 is clamped to 0, and -4
  // would be 7 and is clamped to 3.
  const struct {
    int offset, origin, position;
  } cases[] = {{1, 2, 2}, {-5, 0, 0}, {10, 0, 3}, {-1, 1, 2}, {5, 1, 3}, {0, 2, 3}, {-4, 2, 3}, {9, 2, 0}};
  for (const auto& c : cases) EXPECT_EQ(s.seek(c.offset, c.origin), c.position) << c.offset << "," << c.origin;
  EXPECT_THROW(s.seek(0, 3), int);
}

TEST(MyMemoryStream, SizeAndPositionRules) {
  TMyMemoryStream s(8);
  s.write("abc", 3);
  s.seek(1, 2);
  // The position was 2, behind the new end, and is pulled back to 1.
  EXPECT_EQ(s._SetSize(1), 1);
  EXPECT_EQ(s.GetPosition(), 1);
  EXPECT_EQ(s._SetSize(6), 6);  // growing keeps the position
  EXPECT_EQ(s.GetPosition(), 1);
  EXPECT_EQ(s._SetSize(0), 0);
  EXPECT_EQ(s.GetSize(), 0);
  // Size 0 gives the memory up, so a caller has to expect a null pointer from an empty stream.
  EXPECT_EQ(s.GetMemory(), nullptr);

  char buf[4];
  EXPECT_EQ(s._read(buf, 4), 0);  // empty
  EXPECT_EQ(s._write(nullptr, 4), 0);
  EXPECT_EQ(s._write(buf, 0), 0);
  s.write("hello", 5);
  s.SetPosition(3);
  // Two of the five bytes lie behind position 3, so a request for four is cut to 2.
  EXPECT_EQ(s._read(buf, 4), 2);
  EXPECT_EQ(std::string(buf, 2), "lo");
  s.SetPosition(1);
  s.write("EL", 2);  // overwriting inside keeps the size
  EXPECT_EQ(s.GetSize(), 5);
  EXPECT_EQ(std::string(s.GetMemory(), 5), "hELlo");
  s.Clear();
  EXPECT_EQ(s.GetSize(), 0);
  EXPECT_EQ(s.GetPosition(), 0);
  EXPECT_STREQ(s.GetName(), "TMyMemoryStream Instance");
}

TEST(MyMemoryStream, ManySmallWritesKeepEveryByte) {
  TMyMemoryStream s(1);  // the smallest step still grows geometrically
  std::string expected;
  for (int i = 0; i < 200000; ++i) {
    const char c = char('a' + i % 26);
    s.write(&c, 1);
    expected += c;
  }
  ASSERT_EQ(s.GetSize(), 200000);
  EXPECT_EQ(std::string(s.GetMemory(), 200000), expected);
}
