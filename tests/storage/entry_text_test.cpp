/*
 * Exercises a text holder that keeps up to 21 characters inline and longer ones on the heap,
 * covering copies, assignment, filling through a raw buffer and the key stored beside the text.
 * Lengths on both sides of the limit reach both kinds of storage.
 */
#include "storage/entry_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(EntryText, KeepsTextsOnBothSidesOfTheInlineLimit) {
  for (size_t n : {0, 1, 20, 21, 22, 23, 300}) {
    SCOPED_TRACE(n);
    const std::string text(n, 'a');
    TEntryText t(text.c_str());
    EXPECT_EQ(std::string(t.c_str()), text);
    EXPECT_EQ(t.Length(), int(n));

    TEntryText copy(t);
    EXPECT_EQ(std::string(copy.c_str()), text);
    EXPECT_NE(copy.c_str(), t.c_str());

    // Switching between an inline and a heap text both ways.
    const std::string other(n > 21 ? 5 : 40, 'b');
    copy = other.c_str();
    EXPECT_EQ(std::string(copy.c_str()), other);
    EXPECT_EQ(copy.Length(), int(other.size()));
    copy = t;
    EXPECT_EQ(std::string(copy.c_str()), text);
  }
}

TEST(EntryText, AssignsAPartOfItself) {
  for (const char* s : {"short name", "a name longer than the inline room"}) {
    SCOPED_TRACE(s);
    TEntryText t(s);
    // The source points into the text's own storage, so it must be read before that storage is
    // overwritten or freed.
    t = t.c_str() + 2;
    EXPECT_EQ(std::string(t.c_str()), std::string(s + 2));
    t = t.c_str();
    EXPECT_EQ(std::string(t.c_str()), std::string(s + 2));
  }
}

TEST(EntryText, FilledTextEndsAtItsFirstZeroAndAChangeDropsTheKey) {
  for (int n : {8, 64}) {
    SCOPED_TRACE(n);
    TEntryText t("old");
    t.SetKey(7);
    char* room = t.Reserve(n);
    for (int i = 0; i < n; ++i) room[i] = 'x';
    // Finish is told n, yet the length becomes 5, the place of this zero.
    room[5] = 0;
    t.Finish(n);
    EXPECT_EQ(std::string(t.c_str()), "xxxxx");
    EXPECT_EQ(t.Length(), 5);
    EXPECT_EQ(t.Key(), 0);
  }
}
