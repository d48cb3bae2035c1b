#pragma once
// The style sheet of one stream: each paragraph style (\s) and character
// style (\cs) with the words of its formatting, read from the sheet's
// entries and given to the paragraphs and runs that name a style.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "controls/rtf/rtf_reader_keywords.h"

namespace rtf {
namespace reading {

// One word a style gives, replayed where a paragraph or a run names it.
struct StyleWord {
  Kw kw = Kw::Unknown;
  Group group = Group::Text;
  int param = 0;
  bool hasParam = false;
};

// The property a character or paragraph word sets, one bit each; 0 for a
// word that sets none. Words that set one property share its bit (\ql and
// \qc, \ul and \ulnone).
std::uint64_t CharPropertyBit(Kw kw);
std::uint32_t ParaPropertyBit(Kw kw);

class StyleSheet {
 public:
  // The sheet's group opens at this depth of the group stack; its entries
  // are the groups one deeper.
  void Open(size_t depth) { depth_ = depth; }
  bool IsEntry(size_t depth) const { return depth == depth_ + 1; }
  void BeginEntry();
  void EntryWord(const Keyword& keyword, int param, bool hasParam);
  void FinishEntry();
  // The words of the style, those of the styles it is based on first,
  // leaving out what the run (charNamed) or the paragraph (paraNamed)
  // named itself.
  std::vector<StyleWord> WordsOf(bool character, int number, std::uint64_t charNamed, std::uint32_t paraNamed) const;

 private:
  struct Style {
    int basedOn = -1;
    std::vector<StyleWord> words;
  };
  void Gather(bool character, int number, int depth, std::vector<StyleWord>& out) const;

  std::unordered_map<int, Style> paraStyles_, charStyles_;
  size_t depth_ = 0;
  Style entry_;
  int number_ = 0;
  bool isChar_ = false, numbered_ = false;
};

}  // namespace reading
}  // namespace rtf
