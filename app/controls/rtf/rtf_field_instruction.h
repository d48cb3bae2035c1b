#pragma once
// What a field's instruction group says: its text, the address of a
// hyperlink, and what a field without a result shows in its place.

#include <QByteArray>
#include <QString>

#include <utility>

namespace rtf {

// The text of an instruction group as written: keywords and groups
// dropped, escapes decoded in the code page given.
QString InstructionText(const QByteArray& group, int codePage);

// The address of a HYPERLINK field ("#name" for a place in the document);
// empty for any other field.
QString HyperlinkAddress(const QByteArray& group, int codePage);

// What a field without a result shows: a MACROBUTTON's display text (the
// words after the macro's name) with true, else the field's name in braces
// with false.
std::pair<QString, bool> ShownTextOfField(const QByteArray& instruction, int codePage);

}  // namespace rtf
