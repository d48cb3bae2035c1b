#pragma once
// What the clipboard monitor makes of clipboard data: whether it captures it
// at all, the data's fingerprint for recognising a repeated announcement,
// and the title of a captured clip.

#include <QString>
#include <cstddef>

class QMimeData;

// A list of files copied in a file manager: a URI list of local files, or
// a file manager's copied-files type. Such data is never captured, even
// when it also offers text.
bool IsFileListData(const QMimeData& data);

// Text or a picture that is not a file list.
bool IsCapturableData(const QMimeData& data);

// Equal for the same text and picture.
size_t ClipFingerprint(const QMimeData& data);

// The title of a clip: its first line that is longer than 4 characters once
// blanks and control characters are trimmed from both ends, cut to 80
// characters; "Untitled clip" when no line is.
QString ClipTitle(const QString& text);
