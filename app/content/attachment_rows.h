#pragma once
// Where a row of the attachment list keeps what its texts do not show.

#include <Qt>

// Column 0, QByteArray: the entry's name as the document's bytes (the
// caption is only its display form).
constexpr int kAttachmentNameRole = Qt::UserRole;
// Column 0, int: the state image, -1 for an ordinary file, 0 for a shortcut
// whose target exists, 1 for one whose target is missing.
constexpr int kAttachmentStateRole = Qt::UserRole + 1;
