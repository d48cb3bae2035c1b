#pragma once
// Files dropped from other programs while OLE drag is off.

#include <QString>
#include <QStringList>

class QMimeData;

// The dropped local files; a remote address has no file here and is left
// out. What is not a regular file (a FIFO or a device would hang the window
// or fill the document) is never opened: attaching skips it and names it,
// as Add attachments does, and a document is opened only from a regular file.
QStringList DroppedLocalFiles(const QMimeData& data);

// The name is a document's: its last ".ozt", in any case, ends it.
bool IsDocumentFileName(const QString& name);
