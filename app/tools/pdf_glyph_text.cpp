#include "tools/pdf_glyph_text.h"

#include <QGlyphRun>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtEndian>
#include <algorithm>
#include <vector>

namespace {

QString FromCodePoint(uint c) {
  const char32_t u = c;
  return QString::fromUcs4(&u, 1);
}

quint16 Be16(const QByteArray& table, qsizetype at) {
  return at + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + at) : 0;
}

// A paragraph laid out on one line: glyphs do not depend on where lines
// break, and one line is the cheapest layout.
void LayOut(QTextLayout& layout) {
  layout.beginLayout();
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(1e7);
  }
  layout.endLayout();
}

struct TRunGlyphs {
  QRawFont font;
  QList<quint32> glyphs;
  bool rightToLeft;
};

std::vector<TRunGlyphs> GlyphsOf(const QTextLayout& layout, int from, int length) {
  std::vector<TRunGlyphs> out;
  for (const QGlyphRun& run : layout.glyphRuns(from, length)) out.push_back({run.rawFont(), run.glyphIndexes(), run.isRightToLeft()});
  return out;
}

bool SameGlyphs(const std::vector<TRunGlyphs>& a, const std::vector<TRunGlyphs>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].glyphs != b[i].glyphs || !(a[i].font == b[i].font)) return false;
  return true;
}

}  // namespace

QByteArray PostScriptName(const QRawFont& font) {
  const QByteArray table = font.fontTable("name");
  const quint16 count = Be16(table, 2), strings = Be16(table, 4);
  QByteArray name;
  for (int i = 0; i < count; ++i) {
    const qsizetype record = 6 + qsizetype(i) * 12;
    const quint16 platform = Be16(table, record), nameId = Be16(table, record + 6);
    const quint16 length = Be16(table, record + 8), offset = Be16(table, record + 10);
    if (nameId != 6 || qsizetype(strings) + offset + length > table.size()) continue;
    const QByteArray raw = table.mid(qsizetype(strings) + offset, length);
    if (platform == 3 || platform == 0) {
      // UTF-16BE; a PostScript name is plain ASCII.
      QByteArray ascii;
      for (qsizetype j = 1; j < raw.size(); j += 2) ascii += raw[j];
      name = ascii;
      break;
    }
    if (platform == 1 && name.isEmpty()) name = raw;
  }
  return name.replace(' ', '_');
}

TPdfGlyphText::TFontGlyphs& TPdfGlyphText::Glyphs(const QRawFont& font) {
  const QByteArray name = PostScriptName(font);
  auto it = fonts_.find(name);
  if (it == fonts_.end()) it = fonts_.insert(name, {font, {}});
  return *it;
}

void TPdfGlyphText::AddDocument(const QTextDocument& document) {
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    if (text.isEmpty()) continue;
    QTextLayout layout(text, document.defaultFont());
    QList<QTextLayout::FormatRange> formats;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      formats.append({fragment.position() - block.position(), fragment.length(), fragment.charFormat()});
    }
    layout.setFormats(formats);
    layout.setTextOption(document.defaultTextOption());
    QTextOption option = layout.textOption();
    option.setTextDirection(block.textDirection());
    layout.setTextOption(option);
    LayOut(layout);
    AddLaidOut(layout, text);
  }
}

void TPdfGlyphText::AddLaidOut(const QTextLayout& layout, const QString& text) {
  // Most glyphs are the ones the font's character map gives a character of
  // the paragraph: those read right wherever they are.
  const std::vector<TRunGlyphs> runs = GlyphsOf(layout, -1, -1);
  bool allNominal = true;
  for (const TRunGlyphs& run : runs) {
    TFontGlyphs& known = Glyphs(run.font);
    const QList<quint32> nominal = run.font.glyphIndexesForString(text);
    const QList<uint> chars = text.toUcs4();
    QHash<quint32, QString> byGlyph;
    for (qsizetype i = 0; i < nominal.size() && i < chars.size(); ++i)
      if (nominal[i] && !byGlyph.contains(nominal[i])) byGlyph.insert(nominal[i], FromCodePoint(chars[i]));
    for (quint32 glyph : run.glyphs) {
      const auto it = byGlyph.constFind(glyph);
      if (it == byGlyph.constEnd()) {
        allNominal = false;
      } else if (!known.text.contains(glyph)) {
        known.text.insert(glyph, *it);
      }
    }
  }
  if (allNominal) return;

  // Shaped forms, ligatures: each glyph gets the characters of its cluster,
  // the run of characters that share their glyphs.
  int at = 0;
  while (at < text.size()) {
    const int start = at;
    const auto step = [&text](int i) { return i + 1 < text.size() && text[i].isHighSurrogate() ? 2 : 1; };
    const std::vector<TRunGlyphs> glyphs = GlyphsOf(layout, start, step(start));
    at += step(start);
    while (at < text.size() && SameGlyphs(GlyphsOf(layout, at, step(at)), glyphs)) at += step(at);
    QString cluster = text.mid(start, at - start);
    for (const TRunGlyphs& run : glyphs) {
      TFontGlyphs& known = Glyphs(run.font);
      for (quint32 glyph : run.glyphs) {
        if (cluster.isEmpty()) break;
        // A cluster of several glyphs (a letter and its marks) gives each
        // its nominal character where it has one, the rest to the first.
        QString own = cluster;
        if (run.glyphs.size() > 1) {
          own.clear();
          const QList<uint> chars = cluster.toUcs4();
          for (uint c : chars)
            if (run.font.glyphIndexesForString(FromCodePoint(c)).value(0) == glyph) {
              own = FromCodePoint(c);
              break;
            }
          if (own.isEmpty()) own = cluster;
        }
        cluster.remove(cluster.indexOf(own), own.size());
        // Readers share a glyph's width among its characters from left to
        // right and read a right-to-left line from its right: the
        // characters of one such glyph (lam-alef) go in reverse, so that
        // they read in their order.
        if (run.rightToLeft && own.size() > 1) {
          QList<uint> chars = own.toUcs4();
          std::reverse(chars.begin(), chars.end());
          own = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size());
        }
        if (!known.text.contains(glyph)) known.text.insert(glyph, own);
      }
    }
  }
}

std::optional<QString> TPdfGlyphText::TextOf(const QByteArray& postscriptName, const QString& mapped) const {
  const auto font = fonts_.constFind(postscriptName);
  if (font == fonts_.constEnd() || mapped.isEmpty()) return std::nullopt;
  const QList<quint32> glyph = font->font.glyphIndexesForString(mapped);
  if (glyph.size() != 1 || glyph[0] == 0) return std::nullopt;
  const auto text = font->text.constFind(glyph[0]);
  if (text == font->text.constEnd()) return std::nullopt;
  return *text;
}
