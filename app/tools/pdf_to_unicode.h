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
#include <functional>
#include <optional>

// The text a glyph of the font named baseFont (its PostScript name, without
// a subset tag) was drawn for, given what the file maps it to now; nothing
// where the printer does not know better.
using TGlyphTextLookup = std::function<std::optional<QString>(const QByteArray& baseFont, const QString& mapped)>;

// True when some map changed; pdf then holds the whole rewritten file, with
// its cross-reference table moved along.
bool RewriteToUnicodeMaps(QByteArray& pdf, const TGlyphTextLookup& textOf);
