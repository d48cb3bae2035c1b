/*
 * Finds, adds, removes and rewrites undirected links between outline items. The link methods
 * compare and edit a single pair of paths; the list methods walk the slots, skip null ones and set
 * changed only when something really changed. Edits should therefore go through the list methods,
 * as changing a link directly leaves the flag as it was.
 */
#include "foundation/folder_links.h"

#include "common/ascii_case.h"

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && ascii::EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// Replacing "Root\Old\" by "Root\New\" turns "root\old\x\" into "Root\New\x\": the match ignores
// case and the tail keeps its spelling.
bool ReplaceEnd(std::string& end, std::string_view oldPrefix, std::string_view newPrefix) {
  // An empty prefix is found nowhere: rewriting every link is never meant.
  if (oldPrefix.empty() || !StartsWithNoCase(end, oldPrefix)) return false;
  end = std::string(newPrefix) + end.substr(oldPrefix.size());
  return true;
}

}  // namespace

bool __TFolderLink::Involves(std::string_view path) const {
  return ascii::EqualNoCase(path1, path) || ascii::EqualNoCase(path2, path);
}

// An empty path would be a prefix of every end, and RemoveLinksUnder would then drop all links.
// Pass the path with its closing '\', so that "Root\A\" does not also match "Root\AB\".
bool __TFolderLink::IsUnder(std::string_view path) const {
  if (path.empty()) return false;
  return StartsWithNoCase(path1, path) || StartsWithNoCase(path2, path);
}

bool __TFolderLink::ReplacePathPrefix(std::string_view oldPrefix, std::string_view newPrefix) {
  // Both ends are rewritten before the results are joined; calling the second inside the "||"
  // would skip it whenever the first succeeded.
  const bool first = ReplaceEnd(path1, oldPrefix, newPrefix);
  const bool second = ReplaceEnd(path2, oldPrefix, newPrefix);
  return first || second;
}

bool __TFolderLink::SameLink(const __TFolderLink& other) const {
  return (ascii::EqualNoCase(path1, other.path1) && ascii::EqualNoCase(path2, other.path2)) ||
         (ascii::EqualNoCase(path1, other.path2) && ascii::EqualNoCase(path2, other.path1));
}

int __TFolderLinks::IndexOf(const __TFolderLink* link) const {
  if (!link) return -1;
  for (int i = 0; i < Count(); ++i) {
    const __TFolderLink* l = Item(i);
    if (l && l->SameLink(*link)) return i;
  }
  return -1;
}

int __TFolderLinks::FindLinks(std::string_view path, TDynaDataArrayBase<int>* out) const {
  // A null out gives 0. Otherwise the result also counts what out held before the call.
  if (!out) return 0;
  for (int i = 0; i < Count(); ++i) {
    const __TFolderLink* l = Item(i);
    if (l && l->Involves(path)) out->Push(i);
  }
  return out->Count();
}

// When the link is already listed, in either direction, its stored spelling and the changed flag
// stay untouched.
int __TFolderLinks::AddLink(std::string_view path1, std::string_view path2) {
  const __TFolderLink probe(path1, path2);
  const int found = IndexOf(&probe);
  if (found >= 0) return found;
  changed = true;
  return AddItem(new __TFolderLink(path1, path2));
}

bool __TFolderLinks::DeleteLink(int index) {
  if (!DeleteAt(index)) return false;
  changed = true;
  return true;
}

int __TFolderLinks::RemoveLinksUnder(std::string_view path) {
  int removed = 0;
  // Walks backwards, because a deletion shifts the later slots down and a forward walk would skip
  // the next link.
  for (int i = Count() - 1; i >= 0; --i) {
    const __TFolderLink* l = Item(i);
    if (l && l->IsUnder(path) && DeleteAt(i)) ++removed;
  }
  if (removed) changed = true;
  return removed;
}

// A link with both ends rewritten counts once.
int __TFolderLinks::ReplacePathPrefix(std::string_view oldPrefix, std::string_view newPrefix) {
  int rewritten = 0;
  for (int i = 0; i < Count(); ++i)
    if (__TFolderLink* l = Item(i); l && l->ReplacePathPrefix(oldPrefix, newPrefix)) ++rewritten;
  if (rewritten) changed = true;
  return rewritten;
}
