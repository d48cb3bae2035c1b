#pragma once
// Writing a rich-text editor's whole text to a file.

#include <string>

#include "controls/my_rich_edit_types.h"

class TMyCustomRichEdit;

// Saves all of the editor's text to the file in the given format, whatever
// the file's extension; the editor's own format is kept. False (after the
// message) when the file could not be written.
bool SaveRichEditToFile(TMyCustomRichEdit* editor, const std::string& file, TRichStreamFormat format);
