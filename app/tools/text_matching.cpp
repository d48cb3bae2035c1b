// Text matching of the outline search.
#include "tools/text_matching.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>
#include <QStringDecoder>

#include "controls/my_rich_edit.h"
#include "controls/rtf/rtf_reader.h"
#include "foundation/find_options.h"
#include "platform/ansi_code_page.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

int WideStrNCompare(const QChar* a, const QChar* b, int n, bool caseSensitive) {
  for (int i = 0; i < n; ++i) {
    const char16_t x = caseSensitive ? a[i].unicode() : a[i].toUpper().unicode();
    const char16_t y = caseSensitive ? b[i].unicode() : b[i].toUpper().unicode();
    if (x != y) return int(x) - int(y);
  }
  return 0;
}

namespace {
// A unit as the comparison sees it: itself, or upper-cased on its own.
// Units below 256 come from a table; they are nearly all of most texts.
struct TUnitCase {
  explicit TUnitCase(bool caseSensitive) : same(caseSensitive) {
    static const auto table = [] {
      std::array<char16_t, 256> t{};
      for (int c = 0; c < 256; ++c) t[size_t(c)] = QChar(char16_t(c)).toUpper().unicode();
      return t;
    }();
    latin1 = &table;
  }
  char16_t operator()(char16_t u) const {
    if (same) return u;
    return u < 256 ? (*latin1)[u] : QChar(u).toUpper().unicode();
  }
  bool same;
  const std::array<char16_t, 256>* latin1;
};

#if defined(__SSE2__)
// Where a pattern may stand in Latin-1 text, 16 windows at a time. In notes
// of short words the Horspool skips are short, so most of the time goes to
// the per-byte loop; looking first at a window's first and last bytes only
// (those two bytes of 16 windows compared at once) leaves few windows to
// compare in full. A compared pattern unit equals one Latin-1 byte, a
// letter's two cases (which differ in bit 0x20 only: 'q' and 'Q', 0xE9 and
// 0xC9), or none (U+0100); so a byte b can be an end when (b | fold) == value.
class TLatin1Ends {
 public:
  TLatin1Ends(const std::vector<char16_t>& pattern, bool caseSensitive) {
    usable_ = !pattern.empty() && Fill(pattern.front(), caseSensitive, first_) &&
              Fill(pattern.back(), caseSensitive, last_);
  }
  // False when an end's forms are not of that kind: the per-unit loop runs.
  bool Usable() const { return usable_; }
  // An end that no Latin-1 byte equals: the pattern stands in no such text.
  bool NeverMatches() const { return none_; }
  // Bit j set when the window at t + j may match (t[j] can be the pattern's
  // first unit and t[j + m - 1] its last), for j below 16 * blocks. Reads
  // t[0, m - 1 + 16 * blocks).
  template <int Blocks>
  uint64_t Candidates(const unsigned char* t, int m) const {
    static_assert(Blocks == 1 || Blocks == 4);
    if constexpr (Blocks == 1) return unsigned(_mm_movemask_epi8(Block(t, m)));
    const __m128i b0 = Block(t, m), b1 = Block(t + 16, m), b2 = Block(t + 32, m), b3 = Block(t + 48, m);
    // Most steps have no candidate: one test for the four blocks.
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(b0, b1), _mm_or_si128(b2, b3))) == 0) return 0;
    return uint64_t(unsigned(_mm_movemask_epi8(b0))) | uint64_t(unsigned(_mm_movemask_epi8(b1))) << 16 |
           uint64_t(unsigned(_mm_movemask_epi8(b2))) << 32 | uint64_t(unsigned(_mm_movemask_epi8(b3))) << 48;
  }

 private:
  struct TForms {
    __m128i fold, value;  // each byte in every lane
  };
  // The bytes whose compared unit is u. False when they are not one byte,
  // two differing in bit 0x20 only, or none.
  bool Fill(char16_t u, bool caseSensitive, TForms& forms) {
    // Every byte beside its upper-cased unit, ordered by that unit.
    static const auto byUpper = [] {
      const TUnitCase upper(false);
      std::array<std::pair<char16_t, unsigned char>, 256> bytes{};
      for (int b = 0; b < 256; ++b) bytes[size_t(b)] = {upper(char16_t(b)), static_cast<unsigned char>(b)};
      std::sort(bytes.begin(), bytes.end());
      return bytes;
    }();
    auto from = byUpper.end(), to = byUpper.end();
    if (!caseSensitive)
      std::tie(from, to) = std::equal_range(byUpper.begin(), byUpper.end(), std::pair{u, static_cast<unsigned char>(0)},
                                            [](const auto& x, const auto& y) { return x.first < y.first; });
    unsigned char fold = 0, value = 0;
    if (caseSensitive ? u >= 256 : from == to) {
      none_ = true;
    } else if (caseSensitive || to - from == 1) {
      value = caseSensitive ? static_cast<unsigned char>(u) : from->second;
    } else if (to - from == 2 && (from[0].second ^ from[1].second) == 0x20) {
      fold = 0x20;
      value = from->second | 0x20;
    } else {
      return false;
    }
    forms = {_mm_set1_epi8(char(fold)), _mm_set1_epi8(char(value))};
    return true;
  }
  // Byte j all ones when the window at t + j may match.
  __m128i Block(const unsigned char* t, int m) const {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + m - 1));
    const __m128i firsts = _mm_cmpeq_epi8(_mm_or_si128(head, first_.fold), first_.value);
    const __m128i lasts = _mm_cmpeq_epi8(_mm_or_si128(tail, last_.fold), last_.value);
    return _mm_and_si128(firsts, lasts);
  }

  bool usable_ = false, none_ = false;
  TForms first_{}, last_{};
};
#endif

// Horspool's search over the compared units: at each window the unit under
// the pattern's end decides how far the pattern can move without passing a
// match. Skips are kept per low byte of a unit, each the least of the units
// sharing it, so no match is ever skipped. Finds the same positions as
// comparing the pattern at every position (WideStrNCompare). Latin-1 text
// is filtered block by block first where the processor allows.
class TUnitSearch {
 public:
  TUnitSearch(const QString& pattern, bool caseSensitive, bool fromEnd)
      : unit_(caseSensitive),
        fromEnd_(fromEnd),
        pattern_(Compared(pattern, unit_))
#if defined(__SSE2__)
        ,
        ends_(pattern_, caseSensitive)
#endif
  {
    const int m = int(pattern_.size());
    skip_.fill(m);
    // Forward, the window's last unit decides; backward, its first.
    for (int k = 0; k < m - 1; ++k) {
      const int at = fromEnd ? m - 1 - k : k;
      skip_[pattern_[size_t(at)] & 0xFF] = m - 1 - k;
    }
  }
  // Units are char16_t (UTF-16) or unsigned char (Latin-1).
  template <typename Unit>
  bool MatchesAt(const Unit* t) const {
    for (size_t k = 0; k < pattern_.size(); ++k)
      if (unit_(t[k]) != pattern_[k]) return false;
    return true;
  }
  // The first window at or after start (the last one at or before it when
  // searching from the end) that matches, within n units; -1 when none.
  template <typename Unit>
  int Find(const Unit* t, int n, int start) const {
#if defined(__SSE2__)
    if constexpr (std::is_same_v<Unit, unsigned char>)
      if (ends_.Usable()) return FindLatin1(t, n, start);
#endif
    return FindUnitByUnit(t, n, start);
  }

 private:
#if defined(__SSE2__)
  // Blocks of 16 windows through the ends filter; the same positions as
  // FindUnitByUnit. Four blocks a step keep more of the text's memory reads
  // under way at once. The last windows (fewer than 16) are a block that
  // overlaps the ones looked at, their bits cleared; a text too short for a
  // block goes unit by unit.
  int FindLatin1(const unsigned char* t, int n, int start) const {
    if (ends_.NeverMatches()) return -1;
    const int m = int(pattern_.size());
    int i = start, found = -1;
    if (!fromEnd_) {
      if ((found = Forward<4>(t, n, i)) >= 0 || (found = Forward<1>(t, n, i)) >= 0) return found;
      const int base = n - m - 15;  // the windows i .. n - m are left
      if (i > n - m) return -1;
      if (base < 0) return FindUnitByUnit(t, n, i);
      return Lowest(t, base, ends_.Candidates<1>(t + base, m) & (~uint64_t(0) << (i - base)));
    }
    if ((found = Backward<4>(t, i)) >= 0 || (found = Backward<1>(t, i)) >= 0) return found;
    if (i < 0) return -1;  // the windows 0 .. i are left
    if (n < m + 15) return FindUnitByUnit(t, n, i);
    return Highest(t, 0, ends_.Candidates<1>(t, m) & ((uint64_t(1) << (i + 1)) - 1));
  }
  // Windows i .. i + 16 * blocks - 1 while the last of them ends inside the
  // text; i is left at the first window not looked at.
  template <int Blocks>
  int Forward(const unsigned char* t, int n, int& i) const {
    const int m = int(pattern_.size()), width = 16 * Blocks;
    for (; i <= n - m - (width - 1); i += width)
      if (const int found = Lowest(t, i, ends_.Candidates<Blocks>(t + i, m)); found >= 0) return found;
    return -1;
  }
  // Windows i - 16 * blocks + 1 .. i while the first of them is in the text;
  // none reads past the window at i.
  template <int Blocks>
  int Backward(const unsigned char* t, int& i) const {
    const int m = int(pattern_.size()), width = 16 * Blocks;
    for (; i >= width - 1; i -= width)
      if (const int found = Highest(t, i - (width - 1), ends_.Candidates<Blocks>(t + i - (width - 1), m)); found >= 0)
        return found;
    return -1;
  }
  // The lowest, or the highest, window base + j of the candidates c that
  // matches; -1 when none.
  int Lowest(const unsigned char* t, int base, uint64_t c) const {
    for (; c != 0; c &= c - 1)
      if (MatchesAt(t + base + std::countr_zero(c))) return base + std::countr_zero(c);
    return -1;
  }
  int Highest(const unsigned char* t, int base, uint64_t c) const {
    for (; c != 0;) {
      const int j = std::bit_width(c) - 1;
      if (MatchesAt(t + base + j)) return base + j;
      c ^= uint64_t(1) << j;
    }
    return -1;
  }
#endif
  static std::vector<char16_t> Compared(const QString& pattern, const TUnitCase& unit) {
    std::vector<char16_t> units(size_t(pattern.size()));
    for (size_t k = 0; k < units.size(); ++k) units[k] = unit(pattern[qsizetype(k)].unicode());
    return units;
  }
  template <typename Unit>
  int FindUnitByUnit(const Unit* t, int n, int start) const {
    const int m = int(pattern_.size());
    if (!fromEnd_) {
      for (int i = start; i <= n - m;) {
        const char16_t last = unit_(t[i + m - 1]);
        if (last == pattern_[size_t(m - 1)] && MatchesAt(t + i)) return i;
        i += skip_[last & 0xFF];
      }
    } else {
      for (int i = start; i >= 0;) {
        const char16_t first = unit_(t[i]);
        if (first == pattern_[0] && MatchesAt(t + i)) return i;
        i -= skip_[first & 0xFF];
      }
    }
    return -1;
  }

  TUnitCase unit_;
  bool fromEnd_;
  std::vector<char16_t> pattern_;
#if defined(__SSE2__)
  TLatin1Ends ends_;
#endif
  std::array<int, 256> skip_;
};
}  // namespace

int FindWideText(const QString& text, const QString& pattern, bool caseSensitive, int start) {
  if (start < 0) start = 0;
  const int n = int(text.size());
  const int m = int(pattern.size());
  if (n == 0 || m == 0 || start > n - m) return -1;
  return TUnitSearch(pattern, caseSensitive, false).Find(text.utf16(), n, start);
}

int FindWideText(QLatin1String text, const QString& pattern, bool caseSensitive, int start) {
  if (start < 0) start = 0;
  const int n = int(text.size());
  const int m = int(pattern.size());
  if (n == 0 || m == 0 || start > n - m) return -1;
  return TUnitSearch(pattern, caseSensitive, false).Find(reinterpret_cast<const unsigned char*>(text.data()), n, start);
}

int FindWideTextLast(const QString& text, const QString& pattern, bool caseSensitive) {
  const int n = int(text.size());
  const int m = int(pattern.size());
  if (n == 0 || m == 0 || m > n) return -1;
  return TUnitSearch(pattern, caseSensitive, true).Find(text.utf16(), n, n - m);
}

int FindWideTextLast(QLatin1String text, const QString& pattern, bool caseSensitive) {
  const int n = int(text.size());
  const int m = int(pattern.size());
  if (n == 0 || m == 0 || m > n) return -1;
  return TUnitSearch(pattern, caseSensitive, true).Find(reinterpret_cast<const unsigned char*>(text.data()), n, n - m);
}

namespace {
// The searcher of the last find text, kept: a search step asks the same for
// every item it visits.
const TUnitSearch& SearcherFor(const __TFindOptions& request, bool fromEnd, int& patternLength) {
  struct TKept {
    std::string text;
    bool caseSensitive = false, fromEnd = false;
    int length = 0;
    std::optional<TUnitSearch> search;
  };
  static TKept kept;
  const bool cs = request.CaseSens();
  if (!kept.search || kept.text != request.FindText.c_str() || kept.caseSensitive != cs || kept.fromEnd != fromEnd) {
    const QString pattern = QString::fromUtf8(request.FindText.c_str());
    kept.text = request.FindText.c_str();
    kept.caseSensitive = cs;
    kept.fromEnd = fromEnd;
    kept.length = int(pattern.size());
    kept.search.emplace(pattern, cs, fromEnd);
  }
  patternLength = kept.length;
  return *kept.search;
}

const ushort* UnitsOf(const QString& text) { return text.utf16(); }
const unsigned char* UnitsOf(QLatin1String text) { return reinterpret_cast<const unsigned char*>(text.data()); }

template <typename Text>
bool SearchRichTextOf(Text text, int selStart, int selLength, __TFindOptions& request) {
  const int n = int(text.size());
  selStart = std::clamp(selStart, 0, n);
  const bool backward = request.SearchUp() && !request.InSubNodes();
  int m = 0;
  const TUnitSearch& search = SearcherFor(request, backward, m);
  int p = -1;
  if (backward) {
    // The last match that ends at or before the selection start.
    if (m > 0 && m <= selStart) p = search.Find(UnitsOf(text), selStart, selStart - m);
  } else {
    const int from = std::max(selStart + std::max(selLength, 0), 0);
    if (m > 0 && n > 0 && from <= n - m) p = search.Find(UnitsOf(text), n, from);
  }
  if (p < 0) return false;
  request.Found.CurMatch = {p, p + m};
  return true;
}
}  // namespace

bool SearchRichText(const QString& text, int selStart, int selLength, __TFindOptions& request) {
  return SearchRichTextOf<const QString&>(text, selStart, selLength, request);
}

bool SearchRichText(QLatin1String text, int selStart, int selLength, __TFindOptions& request) {
  return SearchRichTextOf<QLatin1String>(text, selStart, selLength, request);
}

QString NotesSearchText(const QByteArray& input) {
  // The same choices as the editor's loading of a notes file.
  const qsizetype zero = input.indexOf('\0');
  const QByteArray upToZero = zero >= 0 ? input.left(zero) : input;
  if (upToZero.trimmed().startsWith("{\\rtf")) {
    // The document's text without the document: building one costs
    // several times the reading.
    QString text;
    if (rtf::LoadRawText(upToZero, text)) return text;
  }
  QString text;
  if (input.startsWith("\xFF\xFE") || input.startsWith("\xFE\xFF")) {
    text = QStringDecoder(input.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE)
               .decode(input.mid(2));
  } else {
    QByteArray bytes = input;
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    text = ansi_cp::IsValidUtf8(view) ? QString::fromUtf8(bytes) : ansi_cp::Widen(view, ansi_cp::LegacyCodePage());
  }
  const qsizetype nul = text.indexOf(QChar(0));
  if (nul >= 0) text.truncate(nul);
  return TMyCustomRichEdit::ToDocumentText(text);
}
