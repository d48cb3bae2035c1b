/*
 * Checks how a package header is stored, refused and guarded by a password. Headers are saved to
 * memory streams and loaded back, with the bytes compared or one byte altered in between. Failures
 * arrive as thrown EMyLocaleException objects, which Catch turns into values the tests can
 * compare. The password test drives CheckPasswd through a plain function callback, so its answer
 * and its call count live in globals.
 */
#include "storage/doc_header.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/my_exception.h"
#include "common/my_memory_stream.h"
#include "storage/calc_pwd_hash.h"

namespace {

// Copies the exception into store, which outlives the handler. When nothing is thrown store keeps
// what the caller put there; exceptions of other types pass through.
EMyLocaleException* Catch(const std::function<void()>& fn, EMyLocaleException* store) {
  try {
    fn();
  } catch (const EMyLocaleException& e) {
    *store = e;
    return store;
  }
  return nullptr;
}

}  // namespace

TEST(DocHeader, RoundTripAndLayout) {
  TDvkDocHeader h;
  h.fatOffset = 1000;
  h.fatEnd = 1234;
  h.packMethod = 255;
  h.packLevel = 9;
  h.pwdHash = -5;
  h.lockFlag = 1;
  h.lockHash = 77;
  h.blockCount = 3;
  h.removedFileCount = 2;
  TMyMemoryStream s;
  h._SaveToStream(s);
  ASSERT_EQ(s.GetSize(), 128);
  const std::string b(s.GetMemory(), 128);
  // The length is given because the literal holds zero bytes. Numbers lie low byte first:
  // fatOffset 1000 is 0x3E8, so bytes 9 to 12 are E8 03 00 00.
  EXPECT_EQ(b.substr(0, 9), std::string("\x75\x54\x31\x01\x01\x80\0\0\0", 9));
  EXPECT_EQ(b.substr(9, 4), std::string("\xE8\x03\0\0", 4));
  EXPECT_EQ(b[29], 1);
  EXPECT_EQ(b.substr(58, 4), std::string("\x02\0\0\0", 4));
  EXPECT_EQ(b.substr(62), std::string(66, '\0'));

  // Loading starts at the stream position, which saving left at the end.
  s.SetPosition(0);
  TDvkDocHeader r;
  r._LoadFromStream(s, "x.ozt");
  EXPECT_EQ(r.fatOffset, 1000);
  EXPECT_EQ(r.fatEnd, 1234);
  EXPECT_EQ(r.packMethod, 255);
  EXPECT_EQ(r.pwdHash, -5);
  EXPECT_EQ(r.lockHash, 77);
  EXPECT_EQ(r.removedFileCount, 2);
  EXPECT_EQ(s.GetPosition(), 128);
}

TEST(DocHeader, WrongMagicAndLaterVersion) {
  struct Case {
    size_t at;
    char value;
    const char* id;
    const char* parameters;
  };
  // Raising the first byte from 0x75 to 0x76 raises the low-first id by one, from 20010101 to
  // 20010102. Byte 4 holds the version.
  const Case cases[] = {
      {0, '\x76', "TDvkDocHeader.WrongDocHeader", "DocHeaderID = 20010102\nWantedDocID = 20010101\nDvkFile = doc.ozt"},
      {4, 2, ".MeetLaterVerStream", "StreamVer = 2"},
  };
  for (const Case& c : cases) {
    TMyMemoryStream good;
    TDvkDocHeader()._SaveToStream(good);
    std::string b(good.GetMemory(), 128);
    b[c.at] = c.value;
    TMyMemoryStream s;
    s.write(b.data(), 128);
    s.SetPosition(0);
    EMyLocaleException e("", "", "", "", "");
    ASSERT_TRUE(Catch([&] { TDvkDocHeader()._LoadFromStream(s, "doc.ozt"); }, &e));
    EXPECT_STREQ(e.Identifier.c_str(), c.id);
    EXPECT_STREQ(e.Parameters.c_str(), c.parameters);
  }
}

namespace {
int g_asked = 0;
const char* g_reply = nullptr;
const char* Prompt(const char* name, const char* caption, int32_t kind) {
  ++g_asked;
  EXPECT_STREQ(name, "doc.ozt");
  EXPECT_STREQ(caption, "");
  EXPECT_EQ(kind, 1);
  return g_reply;
}
}  // namespace

TEST(DocHeader, DocumentPasswordPrompt) {
  pwd_hash_testing::SetDelayMs(0);
  TDvkDocHeader h;
  h.pwdHash = CalcPwdHash("open sesame");
  struct Case {
    GetPasswdCallback prompt;
    const char* reply;
    const char* id;
  };
  const Case cases[] = {
      {Prompt, nullptr, ".Process.Cancelled"},
      {Prompt, "Open Sesame", "TDvkDocHeader.IncorrectDocPasswd"},
      {Prompt, "open sesame", ""},
      {nullptr, nullptr, "TDvkDocHeader.IncorrectDocPasswd"},
  };
  for (const Case& c : cases) {
    g_reply = c.reply;
    EMyLocaleException e("", "", "", "", "");
    // The result is ignored: for the right password e stays as built, and its empty Identifier
    // matches the empty id expected.
    Catch([&] { h.CheckPasswd(c.prompt, "doc.ozt"); }, &e);
    EXPECT_STREQ(e.Identifier.c_str(), c.id);
    if (std::string(c.id) == "TDvkDocHeader.IncorrectDocPasswd") {
      EXPECT_STREQ(e.Parameters.c_str(), "DvkFile = doc.ozt");  // never the password or the hash
    }
  }
  // Three cases pass Prompt; the fourth has no callback and fails without asking.
  EXPECT_EQ(g_asked, 3);
  pwd_hash_testing::SetDelayMs(-1);
}
