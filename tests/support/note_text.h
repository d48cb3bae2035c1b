#pragma once
// The text a user sees of a stored note: RTF decoded by the program's own
// editor, anything else as it is.

#include <QBuffer>
#include <string>

#include "controls/my_rich_edit.h"

inline std::string NoteTextOf(const std::string& bytes) {
  if (bytes.rfind("{\\rtf", 0) != 0) return bytes;
  TMyRichEdit decoder;
  QByteArray data = QByteArray::fromStdString(bytes);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  decoder.Lines().LoadFromStream(buffer);
  return decoder.WideGetText().toStdString();
}
