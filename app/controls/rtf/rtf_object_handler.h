#pragma once
// Draws the opaque objects of a note (embedded or linked objects, pictures
// Qt cannot decode): their preview image when the stream gave one, else a
// framed placeholder with the object's class name.

class QTextDocument;

namespace richtext {

// Registers the drawing handler for opaque objects on the document's layout,
// once; call again after replacing the document layout.
void EnsureObjectHandler(QTextDocument* document);

}  // namespace richtext
