// Find in both directions, the dialogs' search, replace and replace-all.

#include <gtest/gtest.h>

#include "controls/find_replace_dialogs.h"
#include "controls/my_rich_edit.h"
#include "platform/prompt_service.h"
#include "platform/scripted_prompts.h"
#include "support/rich_edit_fixture.h"

namespace {

// One search and its result. start and length bound the range: downwards it runs from start to
// start + length, upwards from start back to start - length. expected is the position of the
// match's first character, or -1 for no match.
struct FindCase {
  const char* what;
  int start;
  int length;
  TRichSearchTypes options;
  int expected;
};

//                      0         1         2         3
//                      0123456789012345678901234567890123456
const char kText[] = "Cat catalog cat\rconcat CAT category";

// Positions count from 0, and the paragraph break takes one, so the second line starts at 16. The
// whole match has to lie in the range: "cat" at 12 ends at 15, so from 5 a length of 10 finds it
// and a length of 5 does not. Upwards from 15, a length of 3 reaches back to 12 and finds it,
// while 2 stops at 13. A range may run past the end of the text.
TEST(FindText, Table) {
  const FindCase cases[] = {
      {"cat", 0, 100, {}, 0},
      {"cat", 1, 100, {}, 4},
      {"cat", 1, 100, {stMatchCase}, 4},
      {"CAT", 1, 100, {stMatchCase}, 23},
      {"cat", 1, 100, {stWholeWord}, 12},
      {"cat", 13, 100, {stWholeWord}, 23},
      {"cat", 5, 5, {}, -1},  // the match must end inside the range
      {"cat", 5, 10, {}, 12},
      {"cat\rcon", 0, 100, {}, 12},
      {"cat", 27, 100, {}, 27},
      {"dog", 0, 100, {}, -1},
      {"", 0, 100, {}, -1},
      // Upwards: the last match that ends at or before the start.
      {"cat", 15, 16, {stBackward}, 12},
      {"cat", 14, 15, {stBackward}, 4},
      {"cat", 3, 4, {stBackward}, 0},
      {"cat", 2, 3, {stBackward}, -1},
      {"cat", 36, 37, {stBackward, stWholeWord}, 23},
      {"cat", 36, 37, {stBackward, stMatchCase}, 27},
      {"cat", 15, 3, {stBackward}, 12},
      {"cat", 15, 2, {stBackward}, -1},
  };
  EditorFixture f;
  f->WideSetText(kText);
  for (const FindCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << " from " << c.start << " length " << c.length << " options "
                                    << c.options.Bits());
    EXPECT_EQ(f->FindText(c.what, c.start, c.length, c.options), c.expected);
  }
  // Puts the caret at 0, so the selection checked below can only come from stSetSelection. Its end
  // is exclusive: "catalog" has 7 letters, 4 to 11.
  f->SetSelection(0, 0, false);
  EXPECT_EQ(f->FindText("catalog", 0, 100, {stSetSelection}), 4);
  EXPECT_EQ(f->GetSelection(), (CHARRANGE{4, 11}));
}

// "one" stands at 0, 8 and 16. Each search goes on from the selection the last one left, and does
// not wrap round at either end.
TEST(FindDialog, SearchesOnFromTheSelectionBothWays) {
  EditorFixture f;
  f->WideSetText("one two one two one");
  std::vector<std::string> notFound;
  f->OnTextNotFound = [&](TMyCustomRichEdit*, const std::string& s) { notFound.push_back(s); };
  EXPECT_FALSE(f->FindNext());  // before any search

  TFindDialog* d = f->FindDialog("");
  EXPECT_FALSE(f->FindNext());  // an empty search text does not count
  d->SetFindText("one");
  d->SetOptions({frDown});
  f->SetSelection(0, 0, false);
  d->ClickFindNext();
  EXPECT_EQ(f->GetSelection(), (CHARRANGE{0, 3}));
  EXPECT_TRUE(f->FindNext());
  EXPECT_EQ(f->GetSelection(), (CHARRANGE{8, 11}));
  EXPECT_TRUE(f->FindNext());
  EXPECT_FALSE(f->FindNext());
  // Only the search that ran past the last match is reported; the two refused calls before any
  // search text was set stay silent.
  EXPECT_EQ(notFound, std::vector<std::string>{"one"});

  // The open dialog's options are read again at each FindNext, so no new click is needed to turn
  // round. The failed search left the match at 16 selected, so the next one upwards is at 8.
  d->SetOptions({});  // upwards
  EXPECT_TRUE(f->FindNext());
  EXPECT_EQ(f->GetSelection(), (CHARRANGE{8, 11}));
  EXPECT_TRUE(f->FindNext());
  EXPECT_EQ(f->GetSelection(), (CHARRANGE{0, 3}));
  EXPECT_FALSE(f->FindNext());
  d->CloseDialog();
}

// start is where the caret stands before the run. hits decides which notifications are expected:
// with none, only the not-found one.
struct ReplaceAllCase {
  const char* text;
  const char* find;
  const char* replace;
  bool down;
  int start;
  const char* expected;
  int hits;
};

// Replacing "a" by "aa" puts the search text into the result, so a run that searched its own
// output would not end. Upwards, a match counts only if it ends at or before the caret: from 5 the
// one at 4 is replaced, from 4 it is not.
TEST(ReplaceAll, EndsInBothDirectionsWithOneNotification) {
  const ReplaceAllCase cases[] = {
      {"a b a b a", "a", "aa", true, 0, "aa b aa b aa", 3},
      {"a b a b a", "a", "aa", false, 9, "aa b aa b aa", 3},
      {"a b a b a", "a", "aa", false, 5, "aa b aa b a", 2},
      {"a b a b a", "a", "aa", false, 4, "aa b a b a", 1},
      {"xx", "x", "", true, 0, "", 2},
      {"Hello hello", "hello", "bye", true, 0, "bye bye", 2},
      {"none here", "zzz", "y", true, 0, "none here", 0},
  };
  for (const ReplaceAllCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " / " << c.find << " -> " << c.replace << (c.down ? " down" : " up"));
    EditorFixture f;
    f->WideSetText(c.text);
    f->SetSelection(c.start, c.start, false);
    int changes = 0, selections = 0, notFound = 0;
    // The handlers are attached after the text and caret are set, so only the run itself is
    // counted.
    f->OnChange = [&](TMyCustomRichEdit*) { ++changes; };
    f->OnSelectionChange = [&](TMyCustomRichEdit*) { ++selections; };
    f->OnTextNotFound = [&](TMyCustomRichEdit*, const std::string&) { ++notFound; };
    TReplaceDialog* d = f->ReplaceDialog(c.find, c.replace);
    d->SetOptions(c.down ? TFindOptions{frDown, frReplaceAll} : TFindOptions{frReplaceAll});
    f->ReplaceAll(d);
    EXPECT_EQ(f->WideGetText(), c.expected);
    EXPECT_EQ(changes, c.hits > 0 ? 1 : 0);
    EXPECT_EQ(selections, c.hits > 0 ? 1 : 0);
    EXPECT_EQ(notFound, c.hits > 0 ? 0 : 1);
    if (c.hits > 0) {
      // One undo step takes all of it back.
      f->Undo();
      EXPECT_EQ(f->WideGetText(), c.text);
    }
  }
}

// At the note's limit the matches that fit are replaced, and the first that
// does not ends the run with one message, not one for each match left.
TEST(ReplaceAll, StopsWithOneMessageWhereTheNoteHasNoRoomLeft) {
  EditorFixture f;
  TScriptedPrompts prompts;
  TScopedPromptService scope(prompts);
  // The text has 13 characters and each replacement adds one, so two fit into 15. The third finds
  // the note full: only the one character it would replace makes room, and it needs 2.
  f->SetMaxLength(15);
  f->WideSetText("a b a b a b a");
  f->SetSelection(0, 0, false);
  TReplaceDialog* d = f->ReplaceDialog("a", "aa");
  d->SetOptions(TFindOptions{frDown, frReplaceAll});
  f->ReplaceAll(d);
  EXPECT_EQ(f->WideGetText(), "aa b aa b a b a");
  // Stops the test here if nothing was asked, as the next line reads the first entry.
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(prompts.asked[0].text.contains("room for 1 more characters, and the text to insert has 2")) << prompts.asked[0].text.toStdString();
}

TEST(ReplaceDialog, ButtonsReplaceOnceOrAll) {
  EditorFixture f;
  f->WideSetText("red green red");
  TReplaceDialog* d = f->ReplaceDialog("red", "blue");
  f->SetSelection(0, 0, false);
  // One click both finds and replaces, although nothing was selected beforehand.
  d->ClickReplace();
  EXPECT_EQ(f->WideGetText(), "blue green red");
  d->ClickReplaceAll();
  EXPECT_EQ(f->WideGetText(), "blue green blue");
  // The two dialogs share the search text when one is made after the other.
  TFindDialog* find = f->FindDialog("");
  EXPECT_EQ(find->FindText(), "red");
}

}  // namespace
