#pragma once
// Writes the notes editor's document as rich text (RTF) in the shape a
// rich-edit control writes: a font and a colour table, then the text with
// only the changes of format written, characters of the code page as \'hh
// and all others as \uN. Objects and pictures that came in opaque go out
// byte for byte.

#include <QByteArray>
#include <QColor>

class QTextCursor;
class QTextDocument;

namespace rtf {

struct WriteOptions {
  int codePage = 1252;  // \ansicpg: the code page of text in fonts of the default character set
  int language = 1033;  // \deflang
  bool objects = true;  // false: objects and pictures are written as blanks
  // The colour of text that carries neither a colour nor the automatic
  // colour flag (the editor's default text colour); invalid means automatic.
  QColor defaultColor;
};

QByteArray WriteDocument(const QTextDocument& document, const WriteOptions& options = {});
// The characters from..to (document positions, to exclusive); a paragraph
// mark inside the range is written as \par.
QByteArray WriteRange(const QTextDocument& document, int from, int to, const WriteOptions& options = {});
QByteArray WriteSelection(const QTextCursor& cursor, const WriteOptions& options = {});

}  // namespace rtf
