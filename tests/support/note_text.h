#pragma once
// The text a user sees of a stored note: RTF decoded by the program's own
// editor, anything else as it is; and the note stored for a text.

#include <QBuffer>
#include <QTextCursor>
#include <QTextDocument>
#include <string>

#include "controls/my_rich_edit.h"
#include "controls/rtf/rtf_writer.h"

inline std::string NoteTextOf(const std::string& bytes) {
  if (bytes.rfind("{\\rtf", 0) != 0) return bytes;
  TMyRichEdit decoder;
  QByteArray data = QByteArray::fromStdString(bytes);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  decoder.Lines().LoadFromStream(buffer);
  return decoder.WideGetText().toStdString();
}

// The note the program stores for a text typed into an empty note, without
// showing it: its rich-text writer's output for that one document.
inline QByteArray StoredFormOfText(const QString& text) {
  QTextDocument doc;
  QTextCursor(&doc).insertText(text);
  return rtf::WriteDocument(doc);
}
