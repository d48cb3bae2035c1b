// The style sheet: each paragraph style (\s) and character style (\cs)
// with the words of its formatting. Where a paragraph or a run names a
// style, the style's words (those of the style it is based on first) are
// read there, so what the stream gives after them still wins, and the note
// holds the formatting as its own.

#include "controls/rtf/rtf_reader_internal.h"

namespace rtf {
namespace reading {

namespace {

constexpr size_t kMaxStyleWords = 256;
constexpr size_t kMaxStyles = 4096;
constexpr int kMaxStyleChain = 16;

// Words that make structure or that a paragraph states for itself when it
// means them: a style's tab stops would stand twice beside the paragraph's
// own, and a style's list would make a list item of a paragraph outside it.
bool TakenFromStyle(Kw kw) {
  switch (kw) {
    case Kw::Plain:
    case Kw::Pard:
    case Kw::Par:
    case Kw::PageBreak:
    case Kw::Intbl:
    case Kw::Trowd:
    case Kw::Cellx:
    case Kw::Cell:
    case Kw::Row:
    case Kw::NestCell:
    case Kw::NestRow:
    case Kw::Tx:
    case Kw::Tb:
    case Kw::Tqr:
    case Kw::Tqc:
    case Kw::Tqdec:
    case Kw::Ls:
    case Kw::Ilvl:
    case Kw::S:
    case Kw::Cs:
    case Kw::Unknown: return false;
    default: return true;
  }
}

}  // namespace

void Reader::BeginStyleEntry() {
  styleCur_ = StyleDef{};
  styleNumber_ = 0;
  styleIsChar_ = false;
  styleNumbered_ = false;
}

void Reader::StyleSheetWord(const Keyword& keyword, const Token& t) {
  if (stack_.size() != styleSheetDepth_ + 1) return;  // not in an entry of its own
  const int n = t.hasParam ? t.param : 0;
  switch (keyword.kw) {
    case Kw::S:
    case Kw::Cs:
      styleNumber_ = n;
      styleIsChar_ = keyword.kw == Kw::Cs;
      styleNumbered_ = true;
      return;
    case Kw::SBasedOn: styleCur_.basedOn = n; return;
    default: break;
  }
  if (keyword.group != Group::Char && keyword.group != Group::Para) return;
  if (!TakenFromStyle(keyword.kw) || styleCur_.words.size() >= kMaxStyleWords) return;
  styleCur_.words.push_back(StyleWord{keyword.kw, keyword.group, t.param, t.hasParam});
}

void Reader::FinishStyleEntry() {
  // An entry without a number is the normal paragraph style, 0.
  auto& styles = styleIsChar_ ? charStyles_ : paraStyles_;
  if (styles.size() >= kMaxStyles) return;
  if (styleIsChar_) {
    // A character style formats characters only.
    auto& w = styleCur_.words;
    w.erase(std::remove_if(w.begin(), w.end(), [](const StyleWord& s) { return s.group != Group::Char; }), w.end());
  }
  if (!styleNumbered_ && styles.count(0)) return;
  styles[styleNumbered_ ? styleNumber_ : 0] = std::move(styleCur_);
  styleCur_ = StyleDef{};
}

void Reader::ApplyStyle(bool character, int number, int depth) {
  const auto& styles = character ? charStyles_ : paraStyles_;
  const auto it = styles.find(number);
  if (it == styles.end()) return;
  const StyleDef& style = it->second;
  if (style.basedOn >= 0 && style.basedOn != number && depth < kMaxStyleChain)
    ApplyStyle(character, style.basedOn, depth + 1);
  for (const StyleWord& w : style.words) {
    Token t;
    t.kind = TokenKind::Word;
    t.param = w.param;
    t.hasParam = w.hasParam;
    if (w.group == Group::Char)
      CharWord(w.kw, t);
    else
      ParaWord(w.kw, t);
  }
}

}  // namespace reading
}  // namespace rtf
