#pragma once
// The editor's link to the rich-text reader and writer and to rich text on
// the clipboard.

#include <QByteArray>
#include <QTextCharFormat>
#include <optional>

class QMimeData;
class QTextCursor;
class QTextDocument;

namespace richedit_stream {

// Whole content: false, changing nothing, when the bytes are not rich text.
bool LoadRtf(QTextDocument* document, const QByteArray& bytes);
// Replaces the cursor's selection; false when the bytes are not rich text.
bool InsertRtf(QTextCursor& cursor, const QByteArray& bytes);
// The rich text of the whole document, or of [from, to) as a fragment to insert
// elsewhere (no closing paragraph end of its own); objects as blanks when
// `noObjects`. Nothing when it cannot be written.
std::optional<QByteArray> SaveRtf(const QTextDocument* document, bool whole, int from, int to, bool noObjects,
                                  const QTextCharFormat& defaults);

bool HasRtf(const QMimeData* data);
QByteArray GetRtf(const QMimeData* data);
void PutRtf(QMimeData* data, const QByteArray& rtf);

}  // namespace richedit_stream
