/*
 * Copies, clears and updates the find request and the record of what one search step found. Copy
 * constructors delegate to the assignments, which empty the target's lists before refilling them
 * entry by entry. AddHistory and AddMatchedFile both refuse empty texts and keep their lists free
 * of duplicates.
 */
#include "foundation/find_options.h"

#include "common/text_helpers.h"

__TFindOptions::__TFindOptions(const char* text, int32_t scope, int32_t options, int32_t direction)
    : FindText(text), Scope(scope), Options(options), Direction(direction), History(true) {}

// History gets its case-sensitive mode here, since the assignment copies only its entries.
__TFindOptions::__TFindOptions(const __TFindOptions& other) : History(true) { *this = other; }

__TFindOptions& __TFindOptions::operator=(const __TFindOptions& other) {
  // Without this test, clearing History below would empty the source as well.
  if (&other == this) return *this;
  FindText = other.FindText;
  Scope = other.Scope;
  Options = other.Options;
  Direction = other.Direction;
  History.Clear();
  for (int i = 0; i < other.History.Count(); ++i) History.AddText(other.History.Text(i));
  MaxHistory = other.MaxHistory;
  Found = other.Found;
  return *this;
}

// With a maximum of 3 and the history a, b, c, adding b at the top removes the old b, finds 2
// entries left and gives b, a, c. Removing the equal entry first means that repeating a search
// pushes out no other text.
bool __TFindOptions::AddHistory(const char* text, bool atTop) {
  if (IsEmptyStr(text)) return false;
  const int same = History.IndexOfText(text);
  if (same >= 0) History.DeleteAt(same);
  // One entry per addition, and only from a list that has one: a maximum
  // of 0 or less then keeps just the text added.
  if (History.Count() > 0 && History.Count() >= MaxHistory) History.DeleteAt(History.Count() - 1);
  if (atTop)
    History.InsertText(0, text);
  else
    History.AddText(text);
  return true;
}

__TFoundNode::__TFoundNode() { Clear(); }

__TFoundNode::__TFoundNode(const __TFoundNode& other) { *this = other; }

__TFoundNode& __TFoundNode::operator=(const __TFoundNode& other) {
  if (&other == this) return *this;
  Clear();
  LookFor = other.LookFor;
  // Only the pointer is copied; the item still belongs to the outline.
  Node = other.Node;
  NodePath = other.NodePath;
  TitleMatch = other.TitleMatch;
  CurMatch = other.CurMatch;
  for (int i = 0; i < other.Matches.Count(); ++i) Matches.Push(other.Matches.GetData()[i]);
  for (int i = 0; i < other.MatchedFiles.Count(); ++i) MatchedFiles.AddText(other.MatchedFiles.Text(i));
  return *this;
}

__TFoundNode::~__TFoundNode() { Clear(); }

void __TFoundNode::Clear() {
  LookFor = "";
  Node = nullptr;
  NodePath = "";
  TitleMatch = false;
  CurMatch = kNoMatch;
  Matches.Clear();
  MatchedFiles.Clear();
}

bool __TFoundNode::AddMatchedFile(const char* path) {
  // MatchedFiles ignores case, so a path differing only in case counts as present.
  if (IsEmptyStr(path) || MatchedFiles.IndexOfText(path) >= 0) return false;
  MatchedFiles.AddText(path);
  return true;
}
