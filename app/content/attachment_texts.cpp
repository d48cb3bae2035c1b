#include "content/attachment_texts.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>

#include "common/my_tools.h"

QString AttachmentRatioText(int64_t size, int64_t packed) {
  if (size == 0) return QStringLiteral("100 %");
  const double stored = std::trunc(double(packed) * 100.0 / double(size));
  return QString::number(100 - int64_t(stored)) + QStringLiteral(" %");
}

QString AttachmentTimeText(const TEntryTime& time) {
  const QDate date(time.year, time.month, time.day);
  const QTime clock(time.hour, time.minute, time.second);
  if (!date.isValid() || !clock.isValid()) return QStringLiteral("errors.");
  // The system's formats, read once: a list shows thousands of times.
  static const QLocale locale = QLocale::system();
  static const QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
  static const QString timeFormat = [] {
    QString format = locale.timeFormat(QLocale::LongFormat);
    // The long format may name the time zone; the stored time has none.
    format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return format.trimmed();
  }();
  // Formatting is slow and the rows of a list share few days and seconds,
  // so each date and each time of day is formatted once. The caches stay
  // small: at most a few thousand entries each.
  constexpr qsizetype kMaxCached = 4096;
  static QHash<qint64, QString> dates, clocks;
  if (dates.size() > kMaxCached) dates.clear();
  if (clocks.size() > kMaxCached) clocks.clear();
  const qint64 day = date.toJulianDay();
  auto dateText = dates.constFind(day);
  if (dateText == dates.constEnd()) dateText = dates.insert(day, locale.toString(date, dateFormat));
  const qint64 second = clock.msecsSinceStartOfDay() / 1000;
  auto clockText = clocks.constFind(second);
  if (clockText == clocks.constEnd()) clockText = clocks.insert(second, locale.toString(clock, timeFormat));
  return *dateText + QLatin1Char(' ') + *clockText;
}

uint32_t AttachmentTimeShape(const TEntryTime& time) {
  if (!QDate::isValid(time.year, time.month, time.day) || !QTime::isValid(time.hour, time.minute, time.second))
    return ~uint32_t(0);
  uint32_t yearDigits = 1;
  for (int year = std::abs(int(time.year)); year >= 10; year /= 10) ++yearDigits;
  const uint32_t weekday = uint32_t(QDate(time.year, time.month, time.day).dayOfWeek());
  return uint32_t(time.year < 0) << 24 | yearDigits << 20 | uint32_t(time.month) << 16 | weekday << 12 | uint32_t(time.day < 10) << 11 |
         uint32_t(time.hour) << 4 | uint32_t(time.minute < 10) << 3 | uint32_t(time.second < 10) << 2;
}

namespace {

// Like the C library's strtod: leading blanks skipped, the conversion stops
// at the first character that does not fit; 0 when nothing fits.
double LeadingNumber(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  const char* p = bytes.constData();
  const char* end = p + bytes.size();
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  if (p < end && *p == '+') ++p;
  double value = 0;
  if (std::from_chars(p, end, value).ec != std::errc()) return 0;
  return value;
}

int Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

// A caption split into the part before its extension and the extension
// (from the last "." behind the last "\" or ":").
std::pair<QString, QString> SplitExtension(const QString& name) {
  const qsizetype dot = name.lastIndexOf('.');
  const qsizetype separator = std::max(name.lastIndexOf('\\'), name.lastIndexOf(':'));
  if (dot < 0 || dot < separator) return {name, QString()};
  return {name.left(dot), name.mid(dot)};
}

int CompareNames(const TAttachmentSortKey& a, const TAttachmentSortKey& b) {
  const int rest = Sign(a.stem.compare(b.stem, Qt::CaseInsensitive));
  return rest != 0 ? rest : Sign(a.extension.compare(b.extension, Qt::CaseInsensitive));
}

int CompareTimes(const TEntryTime& a, const TEntryTime& b) {
  const int16_t fieldsA[] = {a.year, a.month, a.day, a.hour, a.minute, a.second, a.milliseconds};
  const int16_t fieldsB[] = {b.year, b.month, b.day, b.hour, b.minute, b.second, b.milliseconds};
  for (size_t i = 0; i < std::size(fieldsA); ++i)
    if (fieldsA[i] != fieldsB[i]) return fieldsA[i] < fieldsB[i] ? -1 : 1;
  return 0;
}

}  // namespace

void TAttachmentSortKey::Prepare() {
  for (int column : {kColSize, kColPacked, kColRatio, kColPackLevel}) numbers[column] = LeadingNumber(cells[column]);
  std::tie(stem, extension) = SplitExtension(cells[kColName]);
}

int CompareAttachmentRows(const TAttachmentSortKey& a, const TAttachmentSortKey& b, int columnId, bool descending) {
  int result = 0;
  switch (columnId) {
    case kColSize:
    case kColPacked:
    case kColRatio:
    case kColPackLevel: result = a.numbers[columnId] > b.numbers[columnId] ? 1 : -1; break;
    case kColModify:
    case kColCreate: {
      const int which = columnId == kColModify ? 0 : 1;
      result = a.times[which] && b.times[which] ? CompareTimes(*a.times[which], *b.times[which]) : 0;
      break;
    }
    case kColType: result = Sign(a.cells[columnId].compare(b.cells[columnId], Qt::CaseSensitive)); break;
    case kColPackMethod:
    case kColComment:
    case kColLinkTo:
      result = Sign(a.cells[columnId].compare(b.cells[columnId], Qt::CaseInsensitive));
      if (result == 0) result = CompareNames(a, b);
      break;
    case kColName: result = CompareNames(a, b); break;
    default: return 0;
  }
  return descending ? -result : result;
}

std::vector<int> MergeSortIndexes(int count, const std::function<int(int, int)>& compare) {
  std::vector<int> order(size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i) order[size_t(i)] = i;
  std::vector<int> merged(order.size());
  // Bottom-up: each pass merges neighbouring runs of width w. Every element
  // is taken exactly once whatever compare answers.
  for (size_t width = 1; width < order.size(); width *= 2) {
    for (size_t left = 0; left < order.size(); left += 2 * width) {
      const size_t mid = std::min(left + width, order.size());
      const size_t right = std::min(left + 2 * width, order.size());
      size_t i = left, j = mid, out = left;
      while (i < mid && j < right) merged[out++] = compare(order[j], order[i]) < 0 ? order[j++] : order[i++];
      while (i < mid) merged[out++] = order[i++];
      while (j < right) merged[out++] = order[j++];
    }
    order.swap(merged);
  }
  return order;
}

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Offset of the first occurrence of pattern in text, ASCII case folded;
// npos when none.
size_t FindNoCase(std::string_view text, std::string_view pattern) {
  if (pattern.empty() || pattern.size() > text.size()) return std::string_view::npos;
  for (size_t i = 0; i + pattern.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < pattern.size() && Lower(text[i + k]) == Lower(pattern[k])) ++k;
    if (k == pattern.size()) return i;
  }
  return std::string_view::npos;
}

// Blanks and control characters.
size_t SkipBlanks(std::string_view text, size_t pos) {
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= ' ') ++pos;
  return pos;
}

constexpr size_t kMaxLinkLength = 260;
// An occurrence must be followed by more than this many characters.
constexpr int64_t kTailLength = 23;

}  // namespace

int CollectHtmlLinks(std::string_view text, std::string_view attr, std::vector<std::string>& names) {
  if (text.empty() || attr.empty()) return 0;
  size_t pos = 0;
  for (;;) {
    const std::string_view rest = text.substr(pos);
    const size_t found = FindNoCase(rest, attr);
    if (found == std::string_view::npos || found == 0) break;
    if (int64_t(found) >= int64_t(rest.size()) - int64_t(attr.size()) - kTailLength) break;
    pos = SkipBlanks(text, pos + found + attr.size());
    if (pos >= text.size()) break;
    if (text[pos] != '=') continue;
    pos = SkipBlanks(text, pos + 1);
    if (pos >= text.size()) break;
    const bool quoted = text[pos] == '"';
    if (quoted) ++pos;
    size_t end = pos;
    while (end < text.size() && text[end] != '"' && text[end] != '>' && (quoted || text[end] != ' ')) ++end;
    const std::string value(text.substr(pos, end - pos));
    pos = end;
    if (value.size() >= kMaxLinkLength) continue;
    if (MyTools::IsValidFileName(value.c_str()) && std::find(names.begin(), names.end(), value) == names.end())
      names.push_back(value);
  }
  return int(names.size());
}
