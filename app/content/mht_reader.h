#pragma once
// Web page archives (".mht"): a MIME message whose first HTML part is the
// page and whose other parts are the pictures and style sheets it uses. The
// web view cannot show one as it is, so the page and its parts are unpacked
// into a folder, with the page's references rewritten to the unpacked files.
//
// The archive comes from a document and is not trusted: its size, the number
// of parts, the nesting and each header are bounded, and a part's name
// becomes a disk name only when it is a plain file name (no path, not "." or
// ".."); any other part gets a name of its own.

#include <QString>
#include <cstdint>

struct TMhtLimits {
  int64_t maxArchiveBytes = 64 << 20;    // the archive file
  int64_t maxUnpackedBytes = 128 << 20;  // all parts together, decoded
  int maxParts = 512;
  int maxDepth = 4;               // multipart inside multipart
  int maxHeaderBytes = 64 << 10;  // one part's header block
};

// A file of the unpacked archive that could not be written, and why.
struct TMhtWriteFailure {
  QString file;
  int error = 0;  // errno; 0 when every file was written
};

// Unpacks the archive into folder (which exists) and returns the path of the
// unpacked page; empty when the archive cannot be read or holds no page, or
// when a file could not be written whole (then failure says which). The page
// is written last: it is there only when all its parts are.
QString UnpackMhtPage(const QString& archivePath, const QString& folder, const TMhtLimits& limits = {},
                      TMhtWriteFailure* failure = nullptr);
