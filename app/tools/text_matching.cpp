// Text matching of the outline search.
#include "tools/text_matching.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>
#include <QStringDecoder>
#include <QTextDocument>

#include "controls/my_rich_edit.h"
#include "controls/rtf/rtf_reader.h"
#include "foundation/find_options.h"
#include "platform/ansi_code_page.h"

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

// Horspool's search over the compared units: at each window the unit under
// the pattern's end decides how far the pattern can move without passing a
// match. Skips are kept per low byte of a unit, each the least of the units
// sharing it, so no match is ever skipped. Finds the same positions as
// comparing the pattern at every position (WideStrNCompare).
class TUnitSearch {
 public:
  TUnitSearch(const QString& pattern, bool caseSensitive, bool fromEnd) : unit_(caseSensitive), fromEnd_(fromEnd) {
    const int m = int(pattern.size());
    pattern_.resize(size_t(m));
    for (int k = 0; k < m; ++k) pattern_[size_t(k)] = unit_(pattern[k].unicode());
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

 private:
  TUnitCase unit_;
  bool fromEnd_;
  std::vector<char16_t> pattern_;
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
    QTextDocument document;
    if (rtf::LoadDocument(&document, upToZero)) return document.toRawText();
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
