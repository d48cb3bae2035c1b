#pragma once
// Text files into and out of a rich-text editor.

#include <QByteArray>
#include <string>

#include "controls/my_rich_edit_types.h"

class TMyCustomRichEdit;

// Saves all of the editor's text to the file in the given format, whatever
// the file's extension; the editor's own format is kept. False (after the
// message) when the file could not be written.
bool SaveRichEditToFile(TMyCustomRichEdit* editor, const std::string& file, TRichStreamFormat format);

// Replaces the editor's selection with the bytes read from the text or
// rich-text file, its formatting kept, as one undo step. Fails like loading
// the file does.
void InsertTextFile(TMyCustomRichEdit* editor, const std::string& file, const QByteArray& bytes);
