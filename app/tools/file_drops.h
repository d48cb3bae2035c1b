#pragma once
// Files dropped from other programs while OLE drag is off.

#include <QString>
#include <QStringList>

class QMimeData;

// The dropped files that can be read whole: local regular files only. A
// FIFO or a device would hang the window or fill the document, and a remote
// address has no file here; such entries are skipped.
QStringList DroppedLocalFiles(const QMimeData& data);

// The name is a document's: its last ".ozt", in any case, ends it.
bool IsDocumentFileName(const QString& name);
