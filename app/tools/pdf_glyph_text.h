#pragma once
// What each glyph of a print was drawn for: the text of the printed
// document laid out as the print lays it out, glyph run by glyph run, so
// that a PDF's text maps can give every glyph its own characters
// (tools/pdf_to_unicode.h) instead of the first that the font maps to it.

#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <map>
#include <optional>

#include "tools/pdf_to_unicode.h"

class QFont;
class QTextDocument;
class QTextLayout;

class TPdfGlyphText : public TGlyphTextSource {
 public:
  // Every paragraph of document, with its character formats.
  void AddDocument(const QTextDocument& document);
  // One line drawn in font (a header or footer text).
  void AddText(const QString& text, const QFont& font);

  // The text a glyph was drawn for, found by the text a PDF maps it to now
  // (the glyph is the one that text has in the font's character map);
  // nothing where no glyph of that font drew other characters.
  std::optional<QString> TextOf(const QByteArray& postscriptName, const QString& mapped) const override;
  QStringList UnmappedTexts(const QByteArray& postscriptName, const QList<int>& widths) const override;

 private:
  struct TFontGlyphs {
    QRawFont font;
    QHash<quint32, QString> text;  // glyph index -> the characters drawn with it
    QList<quint32> shaped;         // glyphs no character was drawn with alone, in the order first met
  };
  void AddLaidOut(const QTextLayout& layout, const QString& text);
  TFontGlyphs& Glyphs(const QRawFont& font);

  std::map<QByteArray, TFontGlyphs> fonts_;  // by PostScript name; its nodes stay where they are
  QHash<QRawFont, TFontGlyphs*> byFont_;     // the same, by each size and style met
};

// A font's PostScript name as a PDF writer names it (its "name" table's
// record 6, blanks as "_"); empty when it has none.
QByteArray PostScriptName(const QRawFont& font);
