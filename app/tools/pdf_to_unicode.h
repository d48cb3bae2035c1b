#pragma once
// Rewrites the text maps (ToUnicode CMaps) of the fonts in a PDF that the
// print engine wrote. That engine maps each glyph back to the first
// character the font's own character map gives for it, so a glyph that two
// characters share reads as the wrong one (a CJK radical for the ideograph,
// an Arabic presentation form for the letter, "ﬁ" for "fi"); the printer
// knows what each glyph was drawn for, and these maps get that instead.
//
// Only the layout that engine writes is taken on: one cross-reference table
// after the objects, each font map an uncompressed stream with a direct
// length. Anything else is left as it is.

#include <QByteArray>
#include <QString>
#include <QList>
#include <QStringList>
#include <optional>

// What the printer knows of the glyphs of a font, named by its PostScript
// name without a subset tag.
class TGlyphTextSource {
 public:
  virtual ~TGlyphTextSource() = default;
  // The text a glyph was drawn for, given what the file maps it to now;
  // nothing where the printer does not know better.
  virtual std::optional<QString> TextOf(const QByteArray& font, const QString& mapped) const = 0;
  // The texts of the glyphs that the file leaves unmapped (no character of
  // the font's map has them: shaped forms, parts of ligatures), in the
  // order they were first drawn, given their advance widths in thousandths
  // of the em in that order; empty where they do not match what was drawn.
  virtual QStringList UnmappedTexts(const QByteArray& font, const QList<int>& widths) const = 0;
};

// True when some map changed; pdf then holds the whole rewritten file, with
// its cross-reference table moved along.
bool RewriteToUnicodeMaps(QByteArray& pdf, const TGlyphTextSource& drawn);
