#pragma once
// Footnotes on paper. A footnote is kept as its stream group in one object
// character (rich_text_properties.h); a print shows its text. The print's
// own copy of the text gets numbers for the marks and the footnotes' texts
// after the note: what is stored never changes.

#include <QTextFormat>

class QTextCharFormat;
class QTextDocument;

namespace rtf {

// Set on a footnote mark of a print copy: the number it prints as.
constexpr int kFootnotePrintNumber = QTextFormat::UserProperty + 190;

// Fills target with the footnote's text, its character formats kept; false
// when the format is no footnote or its text is empty.
bool LoadFootnoteText(QTextDocument* target, const QTextCharFormat& footnote);

// Numbers the footnotes in the positions [from, to) of a print copy 1, 2, ...
// (marks numbered before are left alone) and lists their texts after the
// paragraph that holds `to`, each behind its number, below a short rule.
// Returns the position after the list (to when there are no footnotes).
int ListFootnotesForPrint(QTextDocument& doc, int from, int to);

// Whether the document holds a footnote mark that ListFootnotesForPrint has
// not numbered yet.
bool HasUnlistedFootnotes(const QTextDocument& doc);

}  // namespace rtf
