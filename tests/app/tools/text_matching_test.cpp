// Matching one item against a find request: titles, notes, attachment names,
// comments and bodies, and the finders underneath.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QTextDocument>
#include <QDir>
#include <chrono>
#include <cstring>
#include <random>
#include <string>

#include "common/my_tools.h"
#include "controls/my_rich_edit.h"
#include "search_fixture.h"
#include "support/scratch_dir.h"
#include "tools/found_list.h"
#include "tools/item_search.h"
#include "tools/text_matching.h"

namespace {

TEST(WideFinders, EdgesOfTextAndPattern) {
  const struct {
    const char* text;
    const char* pattern;
    bool cs;
    int start;
    int first;  // FindWideText
    int last;   // FindWideTextLast
  } cases[] = {
      {"", "a", true, 0, -1, -1},        {"abc", "", true, 0, -1, -1},      {"ab", "abc", true, 0, -1, -1},
      {"abcabc", "abc", true, -5, 0, 3}, {"abcabc", "abc", true, 1, 3, 3},  {"abcabc", "abc", true, 3, 3, 3},
      {"abcabc", "abc", true, 4, -1, 3}, {"abcabc", "bc", true, 4, 4, 4},   {"abcabc", "c", true, 5, 5, 5},
      {"abcabc", "c", true, 6, -1, 5},   {"xyzABC", "abc", false, 0, 3, 3}, {"xyzABC", "abc", true, 0, -1, -1},
      {"Ärger ä", "ä", false, 0, 0, 6},  {"aaaa", "aa", true, 1, 1, 2},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text), pattern = QString::fromUtf8(c.pattern);
    EXPECT_EQ(FindWideText(text, pattern, c.cs, c.start), c.first) << c.text << " / " << c.pattern << " @" << c.start;
    EXPECT_EQ(FindWideTextLast(text, pattern, c.cs), c.last) << c.text << " / " << c.pattern;
  }
  const QString a = "Hello", b = "hELp!";
  EXPECT_EQ(WideStrNCompare(a.constData(), b.constData(), 3, false), 0);
  EXPECT_NE(WideStrNCompare(a.constData(), b.constData(), 3, true), 0);
  EXPECT_NE(WideStrNCompare(a.constData(), b.constData(), 4, false), 0);
}

// The finders skip ahead; they must find what comparing the pattern at every
// position finds, over units that share a low byte, that upper-case outside
// Latin-1 (\u00ff to \u0178, \u00b5 to \u039c) and that have no case.
TEST(WideFinders, SameAsComparingAtEveryPosition) {
  const char16_t alphabet[] = {u'a',      u'A',      u'b',      u'B',      u'\u00ff', u'\u0178',
                               u'\u00b5', u'\u039c', u'\u0161', u'\u0160', u'\u0100', u'1'};
  std::mt19937 random(11);
  auto pick = [&](int length) {
    QString s;
    for (int i = 0; i < length; ++i) s += QChar(alphabet[random() % std::size(alphabet)]);
    return s;
  };
  for (int round = 0; round < 3000; ++round) {
    const QString text = pick(int(random() % 40)), pattern = pick(1 + int(random() % 4));
    const bool cs = random() % 2;
    const int n = int(text.size()), m = int(pattern.size());
    auto at = [&](int i) { return WideStrNCompare(text.constData() + i, pattern.constData(), m, cs) == 0; };
    const int start = int(random() % 45) - 3;
    int first = -1, last = -1;
    for (int i = std::max(start, 0); i <= n - m && first < 0; ++i)
      if (at(i)) first = i;
    for (int i = n - m; i >= 0 && last < 0; --i)
      if (at(i)) last = i;
    ASSERT_EQ(FindWideText(text, pattern, cs, start), first) << round;
    ASSERT_EQ(FindWideTextLast(text, pattern, cs), last) << round;
  }
}

// Latin-1 texts laid flush against an unreadable page, after them or
// before them, so that a finder reading past either end of a text faults.
class TGuardedText {
 public:
  TGuardedText() : page_(size_t(sysconf(_SC_PAGESIZE))) {
    void* map = mmap(nullptr, 3 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) std::abort();
    base_ = static_cast<char*>(map);
    mprotect(base_, page_, PROT_NONE);
    mprotect(base_ + 2 * page_, page_, PROT_NONE);
  }
  ~TGuardedText() { munmap(base_, 3 * page_); }
  QLatin1String Place(const std::string& bytes, bool againstEnd) {
    char* at = base_ + page_ + (againstEnd ? page_ - bytes.size() : 0);
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    return QLatin1String(at, qsizetype(bytes.size()));
  }

 private:
  size_t page_;
  char* base_ = nullptr;
};

// The Latin-1 finders look at 16 and 64 windows at a time: matches at the
// ends of a text and across the edges of those blocks, and the characters
// whose cases differ outside Latin-1 (0xB5 to U+039C, 0xFF to U+0178), that
// have no upper case of one unit (0xDF) or that differ from another in bit
// 0x20 only without being its other case ('@' and '`', 0xD7 and 0xF7).
TEST(WideFinders, Latin1EdgesOfBlocksAndCases) {
  const struct {
    int before;        // dots
    const char* word;  // Latin-1
    int after;         // dots
    const char* pattern;
    bool cs;
    int start;
    int first;  // FindWideText
    int last;   // FindWideTextLast
  } cases[] = {
      {0, "abc", 0, "abcd", false, 0, -1, -1},
      {0, "Quokka", 40, "quokka", false, 0, 0, 0},
      {40, "QUOKKA", 0, "quokka", false, 0, 40, 40},
      {40, "quokka", 0, "quokka", false, 41, -1, 40},
      {40, "quokka", 0, "quokka", true, 100, -1, 40},
      {40, "quokka", 0, "quokka", true, -5, 40, 40},
      {100, "quokka", 0, "quokka", true, 0, 100, 100},
      {100, "quokkA", 0, "quokka", true, 0, -1, -1},
      {14, "quokka", 30, "QUOKKA", false, 0, 14, 14},
      {62, "quokka", 70, "quokka", true, 0, 62, 62},
      {0, "quokka....................quokka", 20, "quokka", false, 1, 26, 26},
      {0, "quokka....................quokka", 20, "quokka", false, 27, -1, 26},
      {50, "Q", 50, "q", false, 0, 50, 50},
      {0, "q", 99, "Q", false, 0, 0, 0},
      {99, "q", 0, "q", true, 0, 99, 99},
      {30, "\xB5m", 30, "\u039cM", false, 0, 30, 30},
      {30, "\xB5m", 30, "\u039cm", true, 0, -1, -1},
      {30, "m\xB5", 30, "M\u00b5", false, 0, 30, 30},
      {30, "x\xFF", 30, "X\u0178", false, 0, 30, 30},
      {30, "x\xFF", 30, "x\u0178", true, 0, -1, -1},
      {20, "Stra\xDF" "e", 20, "STRA\u00dfE", false, 0, 20, 20},
      {20, "Stra\xDF" "e", 20, "STRASSE", false, 0, -1, -1},
      {20, "Stra\xDF" "e", 20, "stra\u1e9ee", false, 0, -1, -1},
      {20, "\xE9t\xE9", 20, "\u00c9T\u00c9", false, 0, 20, 20},
      {20, "\xE9t\xE9", 20, "\u00c9T\u00c9", true, 0, -1, -1},
      {20, "`b", 20, "@B", false, 0, -1, -1},
      {20, "`b", 20, "`B", false, 0, 20, 20},
      {20, "\xF7" "2", 20, "\u00d72", false, 0, -1, -1},
      {30, "A", 30, "\u0100", false, 0, -1, -1},
      {30, "xAy", 30, "x\u0100y", false, 0, -1, -1},
  };
  TGuardedText guarded;
  for (const auto& c : cases) {
    const std::string bytes = std::string(size_t(c.before), '.') + c.word + std::string(size_t(c.after), '.');
    const QString pattern = QString::fromUtf8(c.pattern);
    for (bool againstEnd : {true, false}) {
      const QLatin1String text = guarded.Place(bytes, againstEnd);
      EXPECT_EQ(FindWideText(text, pattern, c.cs, c.start), c.first) << c.word << " / " << c.pattern << " @" << c.start;
      EXPECT_EQ(FindWideTextLast(text, pattern, c.cs), c.last) << c.word << " / " << c.pattern;
    }
  }
}

// The Latin-1 finders and the notes search over Latin-1 text find what
// comparing the pattern at every position finds, forward from any start and
// backward, with patterns taken from the text (in either case) and made up.
TEST(WideFinders, Latin1SameAsComparingAtEveryPosition) {
  const char bytes[] = "aAbBqQzZ09 .@`\xB5\xDF\xE9\xC9\xFF\xD7\xF7";
  const char16_t wide[] = {u'\u039c', u'\u0178', u'\u0100', u'\u1e9e', u'\u00c9', u'\u00e9'};
  std::mt19937 random(29);
  TGuardedText guarded;
  for (int round = 0; round < 20000; ++round) {
    std::string bytesOfText(random() % 301, ' ');
    // Few distinct bytes in a text make partial matches and matches common.
    const int kinds = 2 + int(random() % (std::size(bytes) - 2));
    for (char& b : bytesOfText) b = bytes[random() % size_t(kinds)];
    const QLatin1String text = guarded.Place(bytesOfText, round % 2 == 0);
    const QString wideText = QString::fromLatin1(text.data(), text.size());
    const int n = int(text.size()), m = 1 + int(random() % 20);
    QString pattern;
    if (random() % 3 != 0 && m <= n) {
      pattern = wideText.mid(random() % size_t(n - m + 1), m);
      if (random() % 2) pattern = random() % 2 ? pattern.toUpper() : pattern.toLower();
    } else {
      for (int k = 0; k < m; ++k)
        pattern += random() % 8 ? QChar(char16_t(static_cast<unsigned char>(bytes[random() % size_t(kinds)])))
                                : QChar(wide[random() % std::size(wide)]);
    }
    if (pattern.size() == 0) continue;
    const int pm = int(pattern.size());
    const bool cs = random() % 2;
    auto at = [&](int i) { return WideStrNCompare(wideText.constData() + i, pattern.constData(), pm, cs) == 0; };
    auto firstFrom = [&](int from) {
      for (int i = std::max(from, 0); i <= n - pm; ++i)
        if (at(i)) return i;
      return -1;
    };
    auto lastEndingBy = [&](int end) {
      for (int i = std::min(end, n) - pm; i >= 0; --i)
        if (at(i)) return i;
      return -1;
    };
    const int start = int(random() % (size_t(n) + 8)) - 3;
    ASSERT_EQ(FindWideText(text, pattern, cs, start), firstFrom(start)) << round;
    ASSERT_EQ(FindWideTextLast(text, pattern, cs), lastEndingBy(n)) << round;
    // The notes search: forward behind a selection, upward before it.
    const int selStart = int(random() % (size_t(n) + 1)), selLength = int(random() % 8);
    for (int direction : {__TFindOptions::kDown, __TFindOptions::kUp}) {
      __TFindOptions request(pattern.toUtf8().constData(), __TFindOptions::kInEditor,
                             cs ? __TFindOptions::kCaseSens : 0, direction);
      const int expected = direction == __TFindOptions::kUp ? lastEndingBy(selStart) : firstFrom(selStart + selLength);
      ASSERT_EQ(SearchRichText(text, selStart, selLength, request), expected >= 0) << round;
      if (expected >= 0) {
        ASSERT_EQ(request.Found.CurMatch.x, expected) << round;
      }
    }
  }
}

TEST(FileBodies, OnlyRegularFilesAreRead) {
  TScratchDir dir;
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(MyTools::FindBytesInFile(fifo.c_str(), "a", true), -1);
  EXPECT_EQ(MyTools::FindBytesInFile("/dev/zero", "a", true), -1);
  EXPECT_EQ(MyTools::FindBytesInFile(dir.Path().c_str(), "a", true), -1) << "a folder";
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5)) << "nothing waited for input";
}

// The notes search sees the text the editor shows, position for position,
// for every document of the rich-text corpus.
TEST(NotesText, PositionsAreTheEditorsOverTheCorpus) {
  const QDir corpus(QStringLiteral(ORLUNE_SOURCE_DIR "/tests/app/controls/rtf/corpus"));
  const QStringList files = corpus.entryList({"*.rtf"}, QDir::Files);
  ASSERT_FALSE(files.isEmpty());
  TMyRichEdit editor(nullptr);
  for (const QString& name : files) {
    QFile file(corpus.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.seek(0);
    editor.SetStreamFormat(sfRichText);
    try {
      editor.Lines().LoadFromStream(file);
    } catch (...) {
      continue;  // the editor refuses it too
    }
    EXPECT_EQ(NotesSearchText(bytes), editor.document()->toRawText()) << name.toStdString();
  }
  for (const char* plain : {"line one\r\nline two\rthree\n", "caf\xC3\xA9", "caf\xE9 \xFF"}) {
    QBuffer in;
    in.setData(plain);
    in.open(QIODevice::ReadOnly);
    editor.SetStreamFormat(sfRichText);
    editor.Lines().LoadFromStream(in);
    EXPECT_EQ(NotesSearchText(plain), editor.document()->toRawText()) << plain;
  }
}

std::string Utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

class ItemMatchTest : public SearchTest {
 protected:
  TMainForm& OpenSample() {
    return OpenBuilt([](TDocBuilder& doc) {
      doc.Item("0").Title("Annual Report").Notes("abcabc");
      doc.Item("1").Title("Repeats").Notes("aaaa");
      doc.Item("2")
          .Title("Files")
          .Attach("Plan.doc", "nothing here", DVK_PACK_ZLIB, "budget")
          .Attach("wide.txt", Utf16("the budget"), DVK_PACK_STORED)
          .Attach("narrow.txt", std::string(40000, '.') + "the budget", DVK_PACK_ZLIB)
          .Attach("budget.txt", "budget", DVK_PACK_STORED)
          .RemovedFile("old.txt", "budget");
      doc.Item("2\\0").Title("Child").Notes(FormattedNote("rich budget"));
      doc.Item("3").Title("Empty").Notes("");
    });
  }
};

// The item's search as the walk runs it, with the matches and files found.
TEST_F(ItemMatchTest, TableOfScopesAndOptions) {
  OpenSample();
  ShowFoundListPanel(true);  // found-list mode asks to cancel when the list is hidden
  const int kTitle = F::kInOutline, kNotes = F::kInEditor, kNames = F::kInFileName, kBodies = F::kInFileBody;
  const struct {
    const char* item;
    const char* text;
    int scope;
    int options;
    int direction;
    bool removedShown;
    bool matched;
    const char* matches;
    const char* files;
  } cases[] = {
      {"0", "report", kTitle, 0, F::kDown, false, true, "", ""},
      {"0", "report", kTitle, F::kCaseSens, F::kDown, false, false, "", ""},
      {"0", "Report", kTitle, F::kCaseSens, F::kDown, false, true, "", ""},
      {"0", "abc", kNotes, F::kFoundList, F::kDown, false, true, "(0,3)(3,6)", ""},
      {"0", "abc", kNotes, F::kFoundList, F::kUp, false, true, "(3,6)(0,3)", ""},
      {"0", "abc", kNotes, 0, F::kDown, false, true, "(0,3)", ""},
      {"0", "abc", kNotes | F::kInSubNodes, F::kFoundList, F::kUp, false, true, "(0,3)(3,6)", ""},
      {"1", "aa", kNotes, F::kFoundList, F::kDown, false, true, "(0,2)(2,4)", ""},
      {"2", "budget", kNames, 0, F::kDown, false, true, "", "Plan.doc,budget.txt"},
      {"2", "budget", kBodies, 0, F::kDown, false, true, "", "narrow.txt,budget.txt"},
      {"2", "budget", kNames | kBodies, 0, F::kDown, false, true, "", "Plan.doc,budget.txt,narrow.txt"},
      {"2", "BUDGET", kBodies, 0, F::kDown, false, true, "", "narrow.txt,budget.txt"},
      {"2", "BUDGET", kBodies, F::kCaseSens, F::kDown, false, false, "", ""},
      {"2", "budget", kBodies, 0, F::kDown, true, true, "", "narrow.txt,budget.txt,old.txt.~.1"},
      {"2\\0", "budget", kNotes, 0, F::kDown, false, true, "(30,36)", ""},
      {"3", "a", kNotes, 0, F::kDown, false, false, "", ""},
  };
  for (const auto& c : cases) {
    ConfigOptions.DataSafe.DisplayRemoved = c.removedShown;
    F request(c.text, c.scope, c.options, c.direction);
    TItemSearch search(*form_, request);
    TTreeNode* item = Item(c.item);
    ASSERT_NE(item, nullptr) << c.item;
    EXPECT_EQ(search.SearchInNode(item), c.matched) << c.item << " " << c.text;
    EXPECT_EQ(MatchList(request.Found), c.matches) << c.item << " " << c.text;
    std::string files = FileList(request.Found);
    EXPECT_EQ(files, c.files) << c.item << " " << c.text;
    if (c.matched) {
      EXPECT_EQ(request.Found.NodePath.c_str(), kDocRoot + c.item + "\\");
    }
  }
  EXPECT_TRUE(prompts_.asked.empty()) << Asked();  // an empty notes file is no error to show
}

TEST_F(ItemMatchTest, SelectedItemIsSearchedFromTheCaret) {
  TMainForm& form = OpenSample();
  ASSERT_TRUE(form.SelectNode(Item("0")));
  form.MyRichEdit1->SetSelection(4, 4, false);  // inside the second "abc"
  F up("abc", F::kInEditor, 0, F::kUp);
  TItemSearch search(form, up);
  EXPECT_TRUE(search.FindDvkTextFile(Item("0"), true));
  EXPECT_EQ(MatchList(up.Found), "(0,3)");
  // Forward from a selection continues behind it, with the unsaved text.
  form.MyRichEdit1->LoadPlainText("xabcx abc");
  form.MyRichEdit1->SetSelection(1, 4, false);
  F down("abc", F::kInEditor, 0, F::kDown);
  TItemSearch again(form, down);
  EXPECT_TRUE(again.FindDvkTextFile(Item("0"), true));
  EXPECT_EQ(MatchList(down.Found), "(6,9)");
}

}  // namespace
