/*
 * Checks the small texts that two sides of a drag exchange: the drop notice, the attachment
 * attribute lines and the word on whether dragged files are ready. Each is formatted, parsed back
 * and compared, then spoiled in one way at a time to show that the parser gives no result instead
 * of a partial one. The last test sends a notice through a real exchange folder, where taking it
 * also deletes it.
 */
#include "platform/drag_notice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "platform/exchange_folder.h"
#include "support/scratch_dir.h"

namespace {

// The values sit at the edges: an item id with its top bit set, and a path with a comma, a line
// break and a literal &comma; that must not turn into a comma. The ids are new on each call, so a
// test must keep the notice it wants to compare with.
TDragNotice SampleNotice() {
  TDragNotice notice;
  notice.deleteSource = true;
  notice.itemId = 0xfedcba98;
  notice.processId = 0x7fff1234;
  notice.storagePath = "\\Ventrel\\data\\a,b\r\nc&comma;\\";
  notice.dragId = NewNoticeId();
  notice.instanceId = NewNoticeId();
  notice.kind = TDragKind::Attachments;
  return notice;
}

TEST(DragNoticeTest, RoundTripsEveryKeyAndWritesTheSettingsForm) {
  const TDragNotice notice = SampleNotice();
  const std::string text = FormatDragNotice(notice);
  EXPECT_EQ(ParseDragNotice(text), notice);
  // A line is a dot, the key, two tabs, an equals sign, the value and CRLF. These checks fix the
  // written form, which a round trip alone would not notice changing.
  EXPECT_NE(text.find(".___pls_delsrc\t\t=true\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(".___nodeptr\t\t=0xfedcba98\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(".___processid\t\t=0x7fff1234\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(".___kind\t\t=attachments\r\n"), std::string::npos) << text;
  // Seven lines: the path's line break is escaped, not written.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);

  // The other values of the same fields: false, the second kind, and an item id of zero, which
  // must parse as a value and not as a missing key.
  TDragNotice branch = notice;
  branch.kind = TDragKind::Branch;
  branch.deleteSource = false;
  branch.itemId = 0;
  EXPECT_EQ(ParseDragNotice(FormatDragNotice(branch)), branch);
}

TEST(DragNoticeTest, IdsAreFreshHexOf128Bits) {
  std::set<std::string> ids;
  for (int i = 0; i < 50; ++i) {
    const std::string id = NewNoticeId();
    // 32 hex digits of 4 bits each make the 128 bits.
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 50u);
}

TEST(DragNoticeTest, GarbledOrOversizedNoticesCountAsAbsent) {
  const std::string good = FormatDragNotice(SampleNotice());
  // Makes a single change to a notice that parses, so a refusal can be put down to that change.
  // The first match is the one replaced.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  // The oversized text adds the full limit to a good notice, so it is too long whatever the
  // notice's own length. The binary text gives its length because it holds a zero byte that would
  // otherwise end it.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"binary", std::string("\x01\x02\0\xff", 4)},
      {"oversized", good + std::string(kMaxNoticeBytes, '\n')},
      {"a line without a dot", replaced(".___kind", "___kind")},
      {"a line without the separator", replaced("\t\t=true", " true")},
      {"a key twice", good + ".___kind\t\t=branch\r\n"},
      {"a bool not true or false", replaced("=true", "=1")},
      {"an item id that is a decimal", replaced("=0xfedcba98", "=12345")},
      {"an item id wider than 32 bits", replaced("=0xfedcba98", "=0x1fedcba98")},
      {"an item id with trailing text", replaced("=0xfedcba98", "=0xfedcba98 ")},
      {"no drag id", replaced(".___dragid", ".___other")},
      {"a short drag id", replaced(".___dragid\t\t=", ".___dragid\t\t=ab")},
      {"an unknown kind", replaced("=attachments", "=folder")},
      {"no instance id", replaced(".___instance", ".___unknown")},
  };
  for (const auto& c : cases) EXPECT_FALSE(ParseDragNotice(c.text).has_value()) << c.what;
  // Unknown keys alone do no harm.
  EXPECT_TRUE(ParseDragNotice(good + ".___later\t\t=x\r\n").has_value());
}

TEST(DragNoticeTest, EscapedTextRoundTripsCommasLineBreaksAndAmpersands) {
  for (const std::string text : {"", "plain", "a,b,,c", "line\r\nnext\rx\ny", "&comma; &amp; & &#10;", "&"}) {
    const std::string escaped = EscapeNoticeText(text);
    // Commas separate fields and line breaks separate lines, so neither may survive escaping. The
    // ampersand needs an escape of its own, or the literal text &comma; would come back as a
    // comma.
    EXPECT_EQ(escaped.find_first_of(",\r\n"), std::string::npos) << escaped;
    EXPECT_EQ(UnescapeNoticeText(escaped), text);
  }
  EXPECT_EQ(EscapeNoticeText("a,b"), "a&comma;b");
}

TEST(DragNoticeTest, AttributeLinesStayAlignedWithTheirFiles) {
  // A line is matched to its file by position, so the entry with zeros and an empty text still has
  // to take up a line. The line break in the third text must be escaped, or four entries would
  // give five lines.
  const std::vector<TAttachmentAttrs> list = {
      {0x20, 1, "shortcut, with a comma"},
      {0, 0, ""},
      {0x1, 0x0, "two\r\nlines"},
      {0xffffffff, 0xfffffffe, "&comma;"},
  };
  const std::string text = FormatAttachmentAttrs(list);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
  EXPECT_EQ(FormatAttachmentAttrLine(list[0]), "0x20,0x1,shortcut&comma; with a comma");
  EXPECT_EQ(ParseAttachmentAttrs(text), list);
  // Empty text is a valid list of no entries, unlike the garbled texts below, which give no list
  // at all.
  EXPECT_EQ(ParseAttachmentAttrs(""), std::vector<TAttachmentAttrs>{});

  // In order: a field missing, a number without 0x, a comma too many, a digit that is not hex, a
  // number above 32 bits, and an empty line before a good one.
  for (const std::string bad :
       {"0x20,0x1", "20,0x1,hint", "0x20,0x1,a,b", "0xg,0x1,", "0x20,0x100000000,", "\n0x1,0x1,x"})
    EXPECT_FALSE(ParseAttachmentAttrs(bad).has_value()) << bad;
  // One garbled line makes the whole list untrustworthy.
  EXPECT_FALSE(ParseAttachmentAttrs(text + "junk\n").has_value());
  EXPECT_FALSE(ParseAttachmentAttrs(std::string(kMaxAttachmentAttrsBytes + 1, 'x')).has_value());
}

// The sender's word on a branch written on demand: ready, or failed with a
// reason that may hold line breaks; anything else is no word at all.
TEST(DragNoticeTest, TheWordOnDraggedFilesRoundTripsAndRefusesGarble) {
  // The reason holds a comma, a line break and an ampersand, so it comes back whole only if it is
  // escaped on the way.
  for (const TDragFilesState& state :
       {TDragFilesState{true, {}}, TDragFilesState{false, "disk full,\nreally & truly"}}) {
    const auto parsed = ParseDragFilesState(FormatDragFilesState(state));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->ready, state.ready);
    EXPECT_EQ(parsed->why, state.why);
  }
  EXPECT_EQ(FormatDragFilesState({true, {}}), "ready\n");
  // The closing line break is part of the word, so "ready" cut short before it is refused. A
  // failure needs exactly one reason line: none is too few, and a second means an unescaped break.
  for (const char* garbled : {"", "ready", "READY\n", "failed\n", "failed\na\nb\n", "done\n"})
    EXPECT_FALSE(ParseDragFilesState(garbled)) << garbled;
  EXPECT_FALSE(ParseDragFilesState("failed\n" + std::string(kMaxNoticeBytes, 'x') + "\n"));
}

TEST(DragNoticeTest, TheDropNoticeIsTakenOnlyByItsOwnDrag) {
  TScratchDir scratch;
  const auto folder = TExchangeFolder::Open(scratch / "x");
  ASSERT_TRUE(folder);
  const TDragNotice notice = SampleNotice();
  ASSERT_TRUE(WriteDropNotice(*folder, notice));
  struct stat st;
  ASSERT_EQ(::stat(folder->FilePath(kDropNoticeFileName).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A wrong or empty id must leave the file in place, so that the drag it belongs to can still
  // take it.
  EXPECT_FALSE(TakeDropNotice(*folder, NewNoticeId()));
  EXPECT_FALSE(TakeDropNotice(*folder, ""));
  EXPECT_EQ(::access(folder->FilePath(kDropNoticeFileName).c_str(), F_OK), 0) << "another drag's notice stays";
  // With the right id the notice is returned and its file removed, so asking again with the same
  // id finds nothing.
  EXPECT_EQ(TakeDropNotice(*folder, notice.dragId), notice);
  EXPECT_NE(::access(folder->FilePath(kDropNoticeFileName).c_str(), F_OK), 0) << "a notice is deleted when taken";
  EXPECT_FALSE(TakeDropNotice(*folder, notice.dragId));

  // A garbled notice is absent; an oversized one is not even read.
  ASSERT_TRUE(folder->WriteFile(kDropNoticeFileName, "garbage"));
  EXPECT_FALSE(TakeDropNotice(*folder, notice.dragId));
  ASSERT_TRUE(folder->WriteFile(kDropNoticeFileName, FormatDragNotice(notice) + std::string(kMaxNoticeBytes, '\n')));
  EXPECT_FALSE(TakeDropNotice(*folder, notice.dragId));
}

}  // namespace
