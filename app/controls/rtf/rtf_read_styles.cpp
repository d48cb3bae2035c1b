// The style sheet: each paragraph style (\s) and character style (\cs)
// with the words of its formatting. Where a paragraph or a run names a
// style, the style's words (those of the style it is based on first) are
// read there for what the paragraph or run does not name itself, before
// or after the style's number, and the note holds the formatting as its
// own.

#include "controls/rtf/rtf_reader_internal.h"

namespace rtf {
namespace reading {

namespace {

using G = Group;

// The style sheet and the styles paragraphs and runs name.
constexpr NamedKeyword kStyleKeywordTable[] = {
    {"s", {Kw::S, G::Para}},
    {"cs", {Kw::Cs, G::Char}},
    {"sbasedon", {Kw::SBasedOn, G::Style}},
    {"stylesheet", {Kw::StyleSheet, G::Destination}},
};

}  // namespace

std::span<const NamedKeyword> StyleKeywords() { return kStyleKeywordTable; }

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

// The character properties, in the order of CharState's fields.
// clang-format off
enum CharProperty {
  kFont, kSize, kBold, kItalic, kUnderline, kStrike, kVertical, kOffset, kColor, kBack, kPattern, kShading,
  kHidden, kProtect, kCaps, kScaps, kOutline, kShadow, kEmboss, kImprint, kDisabled, kRevised, kRevAuth,
  kAnimation, kSpacing, kKerning, kLang, kAFont, kABold, kAItalic, kASize, kDoubleByte, kCharRtl,
};

enum ParaProperty { kAlign, kLi, kRi, kFi, kSb, kSa, kSl, kSlMult, kHeading, kParaBack, kParaRtl };
// clang-format on

int CharPropertyOf(Kw kw) {
  switch (kw) {
    case Kw::F: return kFont;
    case Kw::Fs: return kSize;
    case Kw::B: return kBold;
    case Kw::I: return kItalic;
    case Kw::Ul:
    case Kw::UlNone:
    case Kw::Uld:
    case Kw::Uldb:
    case Kw::Ulw:
    case Kw::UlWave:
    case Kw::UlOther: return kUnderline;
    case Kw::Strike: return kStrike;
    case Kw::Sub:
    case Kw::Super:
    case Kw::NoSuperSub: return kVertical;
    case Kw::Up:
    case Kw::Dn: return kOffset;
    case Kw::Cf: return kColor;
    case Kw::Cb:
    case Kw::Highlight:
    case Kw::ChCbPat: return kBack;
    case Kw::ChCfPat: return kPattern;
    case Kw::ChShdng: return kShading;
    case Kw::V: return kHidden;
    case Kw::Protect: return kProtect;
    case Kw::Caps: return kCaps;
    case Kw::Scaps: return kScaps;
    case Kw::Outl: return kOutline;
    case Kw::Shad: return kShadow;
    case Kw::Embo: return kEmboss;
    case Kw::Impr: return kImprint;
    case Kw::Disabled: return kDisabled;
    case Kw::Revised: return kRevised;
    case Kw::RevAuth: return kRevAuth;
    case Kw::AnimText: return kAnimation;
    case Kw::Expnd:
    case Kw::Expndtw: return kSpacing;
    case Kw::Kerning: return kKerning;
    case Kw::Lang: return kLang;
    case Kw::Af: return kAFont;
    case Kw::Ab: return kABold;
    case Kw::Ai: return kAItalic;
    case Kw::Afs: return kASize;
    case Kw::Dbch:
    case Kw::Hich:
    case Kw::Loch: return kDoubleByte;
    case Kw::Rtlch:
    case Kw::Ltrch: return kCharRtl;
    default: return -1;
  }
}

int ParaPropertyOf(Kw kw) {
  switch (kw) {
    case Kw::Ql:
    case Kw::Qc:
    case Kw::Qr:
    case Kw::Qj: return kAlign;
    case Kw::Li: return kLi;
    case Kw::Ri: return kRi;
    case Kw::Fi: return kFi;
    case Kw::Sb: return kSb;
    case Kw::Sa: return kSa;
    case Kw::Sl: return kSl;
    case Kw::SlMult: return kSlMult;
    case Kw::OutlineLevel: return kHeading;
    case Kw::CbPat: return kParaBack;
    case Kw::RtlPar:
    case Kw::LtrPar: return kParaRtl;
    default: return -1;
  }
}

}  // namespace

std::uint64_t CharPropertyBit(Kw kw) {
  const int p = CharPropertyOf(kw);
  return p < 0 ? 0 : std::uint64_t(1) << p;
}

std::uint32_t ParaPropertyBit(Kw kw) {
  const int p = ParaPropertyOf(kw);
  return p < 0 ? 0 : std::uint32_t(1) << p;
}

void StyleSheet::BeginEntry() {
  entry_ = Style{};
  number_ = 0;
  isChar_ = false;
  numbered_ = false;
}

void StyleSheet::EntryWord(const Keyword& keyword, int param, bool hasParam) {
  const int n = hasParam ? param : 0;
  switch (keyword.kw) {
    case Kw::S:
    case Kw::Cs:
      number_ = n;
      isChar_ = keyword.kw == Kw::Cs;
      numbered_ = true;
      return;
    case Kw::SBasedOn: entry_.basedOn = n; return;
    default: break;
  }
  if (keyword.group != Group::Char && keyword.group != Group::Para) return;
  if (!TakenFromStyle(keyword.kw) || entry_.words.size() >= kMaxStyleWords) return;
  entry_.words.push_back(StyleWord{keyword.kw, keyword.group, param, hasParam});
}

void StyleSheet::FinishEntry() {
  // An entry without a number is the normal paragraph style, 0.
  auto& styles = isChar_ ? charStyles_ : paraStyles_;
  if (styles.size() >= kMaxStyles) return;
  if (isChar_) {
    // A character style formats characters only.
    auto& w = entry_.words;
    w.erase(std::remove_if(w.begin(), w.end(), [](const StyleWord& s) { return s.group != Group::Char; }), w.end());
  }
  if (!numbered_ && styles.count(0)) return;
  styles[numbered_ ? number_ : 0] = std::move(entry_);
  entry_ = Style{};
}

void StyleSheet::Gather(bool character, int number, int depth, std::vector<StyleWord>& out) const {
  const auto& styles = character ? charStyles_ : paraStyles_;
  const auto it = styles.find(number);
  if (it == styles.end()) return;
  const Style& style = it->second;
  if (style.basedOn >= 0 && style.basedOn != number && depth < kMaxStyleChain)
    Gather(character, style.basedOn, depth + 1, out);
  out.insert(out.end(), style.words.begin(), style.words.end());
}

std::vector<StyleWord> StyleSheet::WordsOf(bool character, int number, std::uint64_t charNamed,
                                           std::uint32_t paraNamed) const {
  std::vector<StyleWord> words;
  Gather(character, number, 0, words);
  words.erase(std::remove_if(words.begin(), words.end(),
                             [&](const StyleWord& w) {
                               return w.group == Group::Char ? (CharPropertyBit(w.kw) & charNamed) != 0
                                                             : (ParaPropertyBit(w.kw) & paraNamed) != 0;
                             }),
              words.end());
  return words;
}

void Reader::StyleSheetDestination() {
  if (cur_.dest != Dest::Text || !wordIsFirst_ || stack_.empty()) {
    SkipRestOfGroup();
    return;
  }
  cur_.Own(Dest::StyleSheet);
  styles_.Open(stack_.size());
}

void Reader::ApplyStyle(bool character, int number) {
  for (const StyleWord& w : styles_.WordsOf(character, number, cur_.charNamed, cur_.paraNamed)) {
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
