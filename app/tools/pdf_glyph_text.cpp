#include "tools/pdf_glyph_text.h"

#include <QGlyphRun>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtEndian>
#include <algorithm>
#include <cmath>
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
  for (const QGlyphRun& run : layout.glyphRuns(from, length))
    out.push_back({run.rawFont(), run.glyphIndexes(), run.isRightToLeft()});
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
  if (TFontGlyphs* known = byFont_.value(font)) return *known;
  const QByteArray name = PostScriptName(font);
  auto it = fonts_.find(name);
  if (it == fonts_.end()) it = fonts_.emplace(name, TFontGlyphs{font, {}, {}}).first;
  byFont_.insert(font, &it->second);
  return it->second;
}

void TPdfGlyphText::AddDocument(const QTextDocument& document) {
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    if (text.isEmpty()) continue;
    // The print lays the document out where it is when it can: that layout
    // has the glyphs drawn, and costs nothing more.
    if (const QTextLayout* laidOut = block.layout(); laidOut && laidOut->lineCount() > 0 && laidOut->text() == text) {
      AddLaidOut(*laidOut, text);
      continue;
    }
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

void TPdfGlyphText::AddText(const QString& text, const QFont& font) {
  if (text.isEmpty()) return;
  QTextLayout layout(text, font);
  LayOut(layout);
  AddLaidOut(layout, text);
}

void TPdfGlyphText::AddLaidOut(const QTextLayout& layout, const QString& text) {
  // Most glyphs are the ones the font's character map gives a character of
  // the paragraph: those read right wherever they are.
  const std::vector<TRunGlyphs> runs = GlyphsOf(layout, -1, -1);
  bool allNominal = true;
  for (const TRunGlyphs& run : runs) {
    TFontGlyphs& known = Glyphs(run.font);
    // Past the first paragraphs nearly every glyph is known already.
    if (std::all_of(run.glyphs.begin(), run.glyphs.end(), [&known](quint32 g) { return known.text.contains(g); }))
      continue;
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
  struct TDrawnGlyph {
    TFontGlyphs* known;
    QRawFont font;
    quint32 glyph;
    QString text;
    bool rightToLeft;
    bool nominal;  // the glyph the font's map gives its one character
  };
  std::vector<TDrawnGlyph> drawn;  // in text order
  const auto step = [&text](int i) { return i + 1 < text.size() && text[i].isHighSurrogate() ? 2 : 1; };
  const auto nominalGlyph = [](const QRawFont& font, const QString& c) {
    return font.glyphIndexesForString(c).value(0);
  };
  int at = 0;
  while (at < text.size()) {
    const int start = at;
    const std::vector<TRunGlyphs> glyphs = GlyphsOf(layout, start, step(start));
    at += step(start);
    while (at < text.size() && SameGlyphs(GlyphsOf(layout, at, step(at)), glyphs)) at += step(at);
    QString cluster = text.mid(start, at - start);
    for (const TRunGlyphs& run : glyphs) {
      for (quint32 glyph : run.glyphs) {
        // A cluster of several glyphs (a letter and its marks) gives each
        // its nominal character where it has one, the rest to the first.
        QString own = cluster;
        if (run.glyphs.size() > 1) {
          own.clear();
          for (uint c : cluster.toUcs4())
            if (nominalGlyph(run.font, FromCodePoint(c)) == glyph) {
              own = FromCodePoint(c);
              break;
            }
          if (own.isEmpty()) own = cluster;
        }
        if (!own.isEmpty()) cluster.remove(cluster.indexOf(own), own.size());
        const bool nominal = !own.isEmpty() && own.toUcs4().size() == 1 && nominalGlyph(run.font, own) == glyph;
        drawn.push_back({&Glyphs(run.font), run.font, glyph, own, run.rightToLeft, nominal});
      }
    }
  }
  // A shaped glyph that takes no room (the second half of a lam-alef drawn
  // as two glyphs) lies over the glyph before it; readers that order text
  // by position tear the word there, so its characters go with that glyph.
  for (size_t i = 1; i < drawn.size(); ++i) {
    TDrawnGlyph& g = drawn[i];
    if (g.nominal || g.text.isEmpty() || drawn[i - 1].known != g.known) continue;
    const QList<QPointF> advance = g.font.advancesForGlyphIndexes(QList<quint32>{g.glyph});
    if (advance.isEmpty() || std::abs(advance[0].x()) > 0.01) continue;
    drawn[i - 1].text += g.text;
    drawn[i - 1].nominal = false;
    g.text.clear();
  }
  for (TDrawnGlyph& g : drawn) {
    // Readers share a glyph's width among its characters from left to
    // right and read a right-to-left line from its right: the characters
    // of one such glyph (lam-alef) go in reverse, so that they read in
    // their order.
    if (g.rightToLeft && g.text.size() > 1) {
      QList<uint> chars = g.text.toUcs4();
      std::reverse(chars.begin(), chars.end());
      g.text = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size());
    }
    if (g.known->text.contains(g.glyph)) continue;
    g.known->text.insert(g.glyph, g.text);
    if (!g.nominal) g.known->shaped << g.glyph;
  }
}

std::optional<QString> TPdfGlyphText::TextOf(const QByteArray& postscriptName, const QString& mapped) const {
  const auto found = fonts_.find(postscriptName);
  if (found == fonts_.end() || mapped.isEmpty()) return std::nullopt;
  const TFontGlyphs* font = &found->second;
  const QList<quint32> glyph = font->font.glyphIndexesForString(mapped);
  if (glyph.size() != 1 || glyph[0] == 0) return std::nullopt;
  const auto text = font->text.constFind(glyph[0]);
  if (text == font->text.constEnd()) return std::nullopt;
  return *text;
}

QStringList TPdfGlyphText::UnmappedTexts(const QByteArray& postscriptName, const QList<int>& widths) const {
  const auto found = fonts_.find(postscriptName);
  if (found == fonts_.end() || found->second.shaped.isEmpty()) return {};
  const TFontGlyphs* font = &found->second;
  // The glyphs some character of the font's map has, as the PDF's map is
  // made: from the characters of the Basic Multilingual Plane.
  QString plane;
  plane.reserve(0xF800);
  for (uint c = 1; c < 0x10000; ++c)
    if (c < 0xD800 || c > 0xDFFF) plane.append(QChar(char16_t(c)));
  const QList<quint32> mapped = font->font.glyphIndexesForString(plane);
  const QSet<quint32> reachable(mapped.begin(), mapped.end());
  QList<quint32> glyphs;
  for (quint32 glyph : font->shaped)
    if (!reachable.contains(glyph)) glyphs << glyph;
  if (glyphs.size() != widths.size()) return {};
  // Their advances must be the widths the file gives them, one by one.
  QRawFont units = font->font;
  const qreal em = units.unitsPerEm();
  units.setPixelSize(em);
  const QList<QPointF> advances = units.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
  QStringList texts;
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    if (i >= advances.size() || std::abs(advances[i].x() * 1000.0 / em - widths[i]) > 1.0) return {};
    texts << font->text.value(glyphs[i]);
  }
  return texts;
}
