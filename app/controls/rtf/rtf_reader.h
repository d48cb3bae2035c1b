#pragma once
// Reads rich text (RTF) into the notes editor's document: the subset that
// rich-edit controls, WordPad and word processors write. Everything the
// document cannot show but must keep (embedded objects, metafile pictures,
// numbering details) is kept in the formats of rich_text_properties.h so the
// writer can give it back.
//
// The input is untrusted: the reader keeps an explicit group stack of bounded
// depth, bounds every length by the input, and loads whatever a damaged or
// unbalanced stream holds up to its end.

#include <QByteArrayView>
#include <QString>

class QTextCursor;
class QTextDocument;

namespace rtf {

// True when the bytes start as rich text ("{\rtf").
bool LooksLikeRtf(QByteArrayView data);

// Replaces the whole content of the document, clears its undo history and
// leaves it unmodified.
// The input ends at its first zero byte. Returns false, leaving the document
// untouched, when the bytes are not rich text.
bool LoadDocument(QTextDocument* document, QByteArrayView data);

// The text LoadDocument would put in a document, as its toRawText() returns
// it, read without building the document. False, text untouched, when the
// bytes are not rich text.
bool LoadRawText(QByteArrayView data, QString& text);

// Replaces the cursor's selection with the rich text, as one undo step. The
// first paragraph continues the paragraph at the cursor; the text after the
// cursor joins the last inserted paragraph. Returns false, changing nothing,
// when the bytes are not rich text.
bool InsertAtCursor(QTextCursor& cursor, QByteArrayView data);

}  // namespace rtf
