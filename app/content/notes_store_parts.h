#pragma once
// What storing a note into the document and writing it back into an
// outside file share.

#include <QByteArray>
#include <string>

class TMyRichEdit;

namespace notes_store {

// Whether a file name ends in ".rtf", in any letter case.
bool HasRtfExtension(const std::string& name);

// What a message about a failed store adds: where the text is and what to do.
std::string KeptInEditorText();

// The editor's content in the stream format asked for.
QByteArray RenderEditor(TMyRichEdit* editor, bool rich);

}  // namespace notes_store
