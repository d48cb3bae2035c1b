#pragma once
// Builds the editor's document from what the RTF reader gathered: formats
// from the stream's states and tables, lists, pictures and objects.

#include "controls/rtf/rtf_reader_model.h"

class QTextCursor;

namespace rtf {

// Whole document: the cursor stands in an emptied document and the stream's
// last paragraph mark opens no paragraph. Otherwise the paragraphs go in at
// the cursor and the last one joins the text after it.
void BuildDocument(ReadModel& model, QTextCursor& cursor, bool wholeDocument);

// The text BuildDocument would give a whole emptied document, as its
// toRawText() returns it (paragraphs apart by U+2029, a picture or an object
// U+FFFC), without building one: what a search reads of many notes.
QString DocumentRawText(ReadModel& model);

}  // namespace rtf
