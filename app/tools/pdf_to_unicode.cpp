/*
 * Rewrites the ToUnicode maps of a PDF held in memory, so that its glyph codes give the texts a
 * TGlyphTextSource has for them. RewriteToUnicodeMaps finds the Type0 fonts through the
 * cross-reference table and lets MendedMap combine a font's old map and widths with the drawn
 * texts. The new objects are collected against the old offsets, spliced in together, and the table
 * and startxref are then moved to match. The reading goes by text patterns for one plain layout
 * and is no general PDF parser: what does not match is passed over or ends the work with false.
 */
#include "tools/pdf_to_unicode.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

// One cross-reference entry is 20 bytes: 10-digit offset, space, 5-digit
// generation, space, "n" or "f", two end-of-line bytes.
constexpr int kXrefEntrySize = 20;

struct TXref {
  qsizetype tableAt = -1;  // where "xref" starts
  // The first entry, right after the "0 N" line; the entry of object n starts at entriesAt + 20 *
  // n.
  qsizetype entriesAt = -1;
  std::vector<qsizetype> offsets;  // by object number; -1 for a free entry
};

std::optional<TXref> ReadXref(const QByteArray& pdf) {
  // The last "startxref" counts, as PDF readers start from the end of the file.
  const qsizetype mark = pdf.lastIndexOf("startxref");
  if (mark < 0) return std::nullopt;
  bool ok = false;
  // From "\n12345\n%%EOF" the trim and the split leave "12345"; a text that is no number clears
  // ok.
  const qsizetype at = pdf.mid(mark + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
  if (!ok || at < 0 || at >= mark || pdf.mid(at, 4) != "xref") return std::nullopt;
  // One subsection "0 N".
  static const QRegularExpression head(QStringLiteral("^xref\\s*\\n0 (\\d+)\\s*\\n"));
  const QRegularExpressionMatch m = head.match(QString::fromLatin1(pdf.mid(at, 40)));
  if (!m.hasMatch()) return std::nullopt;
  TXref x;
  x.tableAt = at;
  x.entriesAt = at + m.capturedLength(0);
  const int count = m.captured(1).toInt();
  // The whole table has to fit before "startxref", which bounds the loop below. A count too large
  // for an int reads as 0 and is turned away too.
  if (count <= 0 || x.entriesAt + qsizetype(count) * kXrefEntrySize > mark) return std::nullopt;
  for (int i = 0; i < count; ++i) {
    const QByteArray entry = pdf.mid(x.entriesAt + qsizetype(i) * kXrefEntrySize, kXrefEntrySize);
    // Ten digits, a space, five digits and a space put the type letter at index 17.
    if (entry.size() != kXrefEntrySize || (entry[17] != 'n' && entry[17] != 'f')) return std::nullopt;
    const qsizetype offset = entry.left(10).toLongLong(&ok);
    if (!ok) return std::nullopt;
    // Free entries are kept as -1 so that the index in offsets stays the object number.
    x.offsets.push_back(entry[17] == 'n' ? offset : -1);
  }
  return x;
}

// The object's bytes from "N 0 obj" to after "endobj".
QByteArray ObjectAt(const QByteArray& pdf, qsizetype at, qsizetype limit) {
  // The first "endobj" after at ends the object. The result is empty when there is none or when it
  // ends past limit, which callers set to the start of the cross-reference table.
  const qsizetype end = pdf.indexOf("endobj", at);
  if (end < 0 || end + 6 > limit) return {};
  return pdf.mid(at, end + 6 - at);
}

// "<0041>" as text (UTF-16BE), "" for <0000>.
QString HexText(const QByteArray& hex) {
  QString text;
  // Four digits make one UTF-16 unit, so a character outside the basic plane comes from two
  // groups: "D835DC00" gives one surrogate pair. A rest of fewer than four digits is dropped.
  for (qsizetype i = 0; i + 4 <= hex.size(); i += 4) {
    bool ok = false;
    const ushort unit = hex.mid(i, 4).toUShort(&ok, 16);
    if (ok && unit != 0) text.append(QChar(unit));
  }
  return text;
}

QByteArray TextHex(const QString& text) {
  QByteArray hex;
  for (QChar c : text) hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
  return hex;
}

// Code -> text of a CMap's bfchar and bfrange sections.
std::map<uint, QString> ReadCMap(const QByteArray& cmap) {
  std::map<uint, QString> out;
  static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]*)>"));
  static const QRegularExpression section(QStringLiteral("begin(bfchar|bfrange)(.*?)end\\1"),
                                          QRegularExpression::DotMatchesEverythingOption);
  const QString text = QString::fromLatin1(cmap);
  for (auto s = section.globalMatch(text); s.hasNext();) {
    const QRegularExpressionMatch m = s.next();
    const bool range = m.captured(1) == QLatin1String("bfrange");
    // Entries are told apart by line: a bfchar line needs exactly two hex strings, a bfrange line
    // at least three, and other lines are skipped.
    for (const QString& line : m.captured(2).split('\n')) {
      std::vector<QByteArray> tokens;
      for (auto t = hex.globalMatch(line); t.hasNext();) tokens.push_back(t.next().captured(1).toLatin1());
      if (!range && tokens.size() == 2) {
        out[tokens[0].toUInt(nullptr, 16)] = HexText(tokens[1]);
      } else if (range && tokens.size() >= 3) {
        const uint from = tokens[0].toUInt(nullptr, 16), to = tokens[1].toUInt(nullptr, 16);
        // Leaves out reversed ranges and those of more than 65536 codes, which bounds the loop
        // below.
        if (to < from || to - from > 0xFFFF) continue;
        const bool array = line.contains('[');
        for (uint code = from; code <= to; ++code) {
          if (array) {
            // With <0003> <0005> [<0041> <0042> <0043>], code 4 takes tokens[3], "B". Codes beyond
            // the end of the array get no entry.
            if (2 + (code - from) < tokens.size()) out[code] = HexText(tokens[2 + (code - from)]);
          } else {
            // The last unit counts up with the code.
            QString t = HexText(tokens[2]);
            // HexText drops zero units, so a range that starts at <0000> needs one put back to
            // count from. For <0000> <0003> <0000>, code 0 ends up with an empty text and code 3
            // with U+0003.
            if (t.isEmpty()) t = QString(QChar(0));
            t.back() = QChar(ushort(t.back().unicode() + (code - from)));
            out[code] = t.back().unicode() ? t : QString();
          }
        }
      }
    }
  }
  return out;
}

QByteArray WriteCMap(const std::map<uint, QString>& map) {
  QByteArray s =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // Ranges are not rebuilt: each code with a text becomes its own bfchar row, and codes without
  // one are left out. The std::map hands them over in ascending order.
  std::vector<std::pair<uint, QString>> rows;
  for (const auto& [code, text] : map)
    if (!text.isEmpty()) rows.emplace_back(code, text);
  // A section holds at most 100 entries.
  for (size_t i = 0; i < rows.size(); i += 100) {
    // 250 rows give sections of 100, 100 and 50; the count must be written before the rows.
    const size_t n = std::min<size_t>(100, rows.size() - i);
    s += QByteArray::number(qulonglong(n)) + " beginbfchar\n";
    for (size_t j = i; j < i + n; ++j)
      s += '<' + QByteArray::number(rows[j].first, 16).rightJustified(4, '0').toUpper() + "> <" +
           TextHex(rows[j].second) + ">\n";
    s += "endbfchar\n";
  }
  s += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return s;
}

// A new object for the bytes at..at + oldSize. Both numbers are positions in the PDF as it was
// read, before any other replacement moves them.
struct TReplacement {
  qsizetype at;
  qsizetype oldSize;
  QByteArray bytes;
};

// The advance widths of a CIDFont's /W array by CID: "c [w1 w2 ...]" and
// "c1 c2 w" groups.
std::map<uint, int> ReadWidths(const QByteArray& cidFont) {
  std::map<uint, int> widths;
  const qsizetype at = cidFont.indexOf("/W");
  if (at < 0) return widths;
  const qsizetype open = cidFont.indexOf('[', at);
  if (open < 0) return widths;
  std::vector<QByteArray> tokens;  // numbers, "[" and "]"
  // The outer brackets only steer the depth and are not stored, the inner ones are. "[0 [500 600]
  // 7 9 250]" becomes 0 [ 500 600 ] 7 9 250, which gives CID 0 the width 500, CID 1 600, and CIDs
  // 7 to 9 250.
  int depth = 0;
  QByteArray number;
  for (qsizetype i = open; i < cidFont.size(); ++i) {
    const char c = cidFont[i];
    if ((c >= '0' && c <= '9') || c == '.' || c == '-') {
      number += c;
      continue;
    }
    if (!number.isEmpty()) tokens.push_back(std::exchange(number, {}));
    if (c == '[') {
      if (depth++ > 0) tokens.push_back("[");
    } else if (c == ']') {
      if (--depth == 0) break;
      tokens.push_back("]");
    }
  }
  for (size_t i = 0; i < tokens.size();) {
    const uint first = tokens[i].toUInt();
    if (i + 1 < tokens.size() && tokens[i + 1] == "[") {
      uint code = first;
      // Fractions are cut off, 556.9 to 556, which stays within the tolerance of one unit that
      // TPdfGlyphText::UnmappedTexts allows.
      for (i += 2; i < tokens.size() && tokens[i] != "]"; ++i) widths[code++] = int(tokens[i].toDouble());
      ++i;
    } else if (i + 2 < tokens.size()) {
      const uint last = tokens[i + 1].toUInt();
      // The second condition ends the loop after 65536 codes, whatever the file gives as last.
      for (uint code = first; code <= last && code - first <= 0xFFFF; ++code)
        widths[code] = int(tokens[i + 2].toDouble());
      i += 3;
    } else {
      break;
    }
  }
  return widths;
}

// The new bytes of map object `number`, or nothing when it stays.
std::optional<QByteArray> MendedMap(const QByteArray& object, int number, const QByteArray& font,
                                    const std::map<uint, int>& widths, const TGlyphTextSource& drawn) {
  static const QRegularExpression head(QStringLiteral("^\\d+ 0 obj\\s*<<\\s*/Length (\\d+)\\s*>>\\s*stream\\r?\\n"));
  const QRegularExpressionMatch m = head.match(QString::fromLatin1(object.left(80)));
  // Only a dictionary with /Length alone matches. A compressed stream also has a /Filter, so its
  // map is left as it is.
  if (!m.hasMatch()) return std::nullopt;
  const qsizetype start = m.capturedLength(0);
  const qsizetype length = m.captured(1).toLongLong();
  if (start + length > object.size()) return std::nullopt;
  std::map<uint, QString> map = ReadCMap(object.mid(start, length));
  bool changed = false;
  for (auto& [code, text] : map) {
    if (code == 0) continue;  // the missing glyph
    // The old text is the key: the source looks up which glyph the font has for it and answers
    // with what that glyph was drawn for.
    const std::optional<QString> own = drawn.TextOf(font, text);
    if (own && !own->isEmpty() && *own != text) {
      text = *own;
      changed = true;
    }
  }
  // The glyphs the map leaves out, in the order the file numbers them,
  // which is the order they were first drawn.
  QList<uint> unmapped;
  QList<int> unmappedWidths;
  for (const auto& [code, width] : widths) {
    const auto it = map.find(code);
    // A code counts as left out both when the map has no entry for it and when its entry is empty,
    // as <0000> reads.
    if (code != 0 && (it == map.end() || it->second.isEmpty())) {
      unmapped << code;
      unmappedWidths << width;
    }
  }
  if (!unmapped.isEmpty()) {
    const QStringList texts = drawn.UnmappedTexts(font, unmappedWidths);
    // Texts and codes are paired by position alone, so unequal counts mean that nothing is
    // assigned. The source returns an empty list when its glyphs do not fit these widths.
    if (texts.size() == unmapped.size()) {
      for (qsizetype i = 0; i < texts.size(); ++i) {
        if (texts[i].isEmpty()) continue;
        map[unmapped[i]] = texts[i];
        changed = true;
      }
    }
  }
  if (!changed) return std::nullopt;
  const QByteArray cmap = WriteCMap(map);
  // The object keeps its number and ends right at "endobj", as the slice from ObjectAt does, so
  // the bytes that follow still fit. /Length counts the map alone, without the line break before
  // "endstream".
  return QByteArray::number(number) + " 0 obj\n<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap +
         "\nendstream\nendobj";
}

}  // namespace

bool RewriteToUnicodeMaps(QByteArray& pdf, const TGlyphTextSource& drawn) {
  const std::optional<TXref> xref = ReadXref(pdf);
  if (!xref) return false;
  const std::vector<qsizetype>& offsets = xref->offsets;
  static const QRegularExpression fontDict(
      QStringLiteral(
          "/Subtype\\s*/Type0.*?/BaseFont\\s*/([^\\s/<>\\[\\]]+).*?/DescendantFonts\\s*\\[\\s*(\\d+)\\s+0\\s+R"
          "\\s*\\].*?/ToUnicode\\s+(\\d+)\\s+0\\s+R"),
      QRegularExpression::DotMatchesEverythingOption);
  std::vector<TReplacement> replacements;
  std::vector<size_t> mapsSeen;
  // Object 0 is the head of the free list and never a font.
  for (size_t n = 1; n < offsets.size(); ++n) {
    // Free entries and offsets at or behind the table are skipped, so that every replacement lies
    // before the table.
    if (offsets[n] < 0 || offsets[n] >= xref->tableAt) continue;
    // A font's dictionary is short; a page's content or an embedded font
    // file is not read whole.
    if (!pdf.mid(offsets[n], 512).contains("/Type0")) continue;
    const QByteArray object = ObjectAt(pdf, offsets[n], xref->tableAt);
    const QRegularExpressionMatch m = fontDict.match(QString::fromLatin1(object));
    if (!m.hasMatch()) continue;
    QByteArray font = m.captured(1).toLatin1();
    // A subset tag: six capitals and "+".
    if (font.size() > 7 && font[6] == '+') font = font.mid(7);
    const size_t cidFontNumber = m.captured(2).toULong();
    const size_t mapNumber = m.captured(3).toULong();
    std::map<uint, int> widths;
    // Without readable widths the font still gets its existing entries mended; only the left-out
    // glyphs cannot be added.
    if (cidFontNumber < offsets.size() && offsets[cidFontNumber] >= 0 && offsets[cidFontNumber] < xref->tableAt)
      widths = ReadWidths(ObjectAt(pdf, offsets[cidFontNumber], xref->tableAt));
    if (mapNumber >= offsets.size() || offsets[mapNumber] < 0 || offsets[mapNumber] >= xref->tableAt) continue;
    // A map that two fonts share is not of the layout Qt writes (one map a
    // font): the whole file is left as Qt wrote it.
    if (std::find(mapsSeen.begin(), mapsSeen.end(), mapNumber) != mapsSeen.end()) return false;
    mapsSeen.push_back(mapNumber);
    const QByteArray mapObject = ObjectAt(pdf, offsets[mapNumber], xref->tableAt);
    // Makes sure that the table really points at this object before its bytes are replaced; an
    // empty result from ObjectAt fails here too.
    if (!mapObject.startsWith(QByteArray::number(qulonglong(mapNumber)) + " 0 obj")) continue;
    if (const auto mended = MendedMap(mapObject, int(mapNumber), font, widths, drawn))
      replacements.push_back({offsets[mapNumber], mapObject.size(), *mended});
  }
  if (replacements.empty()) return false;
  // Maps are found in the order of their fonts, but the copy loop below only moves forward through
  // the file.
  std::sort(replacements.begin(), replacements.end(), [](auto& a, auto& b) { return a.at < b.at; });

  // Everything after a replaced object moves by the sum of the size changes
  // before it.
  const auto shifted = [&replacements](qsizetype at) {
    qsizetype by = 0;
    // The comparison is strict, so a replaced object keeps its own start. If the object at 1000
    // grows by 30, 1000 stays 1000 and 1500 becomes 1530.
    for (const TReplacement& r : replacements)
      if (r.at < at) by += r.bytes.size() - r.oldSize;
    return at + by;
  };
  QByteArray out;
  out.reserve(pdf.size() + 4096);
  qsizetype from = 0;
  for (const TReplacement& r : replacements) {
    out += pdf.mid(from, r.at - from);
    out += r.bytes;
    from = r.at + r.oldSize;
  }
  const qsizetype tableAt = shifted(xref->tableAt);
  const qsizetype entriesAt = shifted(xref->entriesAt);
  // The rest carries the table along with its old offsets, which the loop below overwrites in
  // place.
  out += pdf.mid(from);
  for (size_t n = 0; n < offsets.size(); ++n) {
    if (offsets[n] < 0) continue;
    // Padding to ten digits keeps each entry at 20 bytes, so entriesAt holds for the whole loop;
    // generation and type letter stay untouched.
    const QByteArray digits = QByteArray::number(shifted(offsets[n])).rightJustified(10, '0');
    out.replace(entriesAt + qsizetype(n) * kXrefEntrySize, 10, digits);
  }
  const qsizetype mark = out.lastIndexOf("startxref");
  const qsizetype eof = out.indexOf("%%EOF", mark);
  if (mark < 0 || eof < 0) return false;
  // Replaces only the keyword and its number, up to "%%EOF"; the trailer before them stays.
  out.replace(mark, eof - mark, "startxref\n" + QByteArray::number(tableAt) + "\n");
  // Assigned last, so that every return of false leaves the caller's bytes as they were.
  pdf = out;
  return true;
}
