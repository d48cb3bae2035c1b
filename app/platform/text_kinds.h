#pragma once
// Which string type belongs where. Text crosses three boundaries in this
// program, and each kind keeps its own type so that a conversion is always
// visible at the place where it happens:
//
// - Document bytes: std::string holding the raw bytes of an entry name, a
//   hint or a file's content, exactly as the storage library gives and
//   takes them. Names written by this program are UTF-8; older documents
//   may hold names in the legacy code page, so bytes are never assumed to
//   be valid UTF-8. Compare and store them as bytes; never hand them to Qt
//   directly.
// - Disk paths: std::string, a POSIX path in UTF-8, as the C library,
//   the configuration and the storage library's file arguments take it.
// - UI text: QString, for everything a widget shows or the user types
//   (captions, hints, messages, dialog results).
//
// The conversions between them go through the helpers below, and only
// through them: a document's bytes become UI text with UiFromDocBytes and
// back with DocBytesFromUi; a path becomes UI text with UiFromPath and a
// path the user chose comes back with PathFromUi. The language texts come
// in both forms from the configuration (GetLangText as UTF-8 bytes for
// messages, GetLangQText as UI text).

#include <QString>
#include <string>
#include <string_view>

#include "platform/ansi_code_page.h"

// An entry name or hint from a document as the user sees it: UTF-8 when it
// is valid UTF-8, else the legacy code page.
inline QString UiFromDocBytes(std::string_view bytes) { return ansi_cp::DecodeName(bytes); }
// A name or hint the user typed, as the document stores it (UTF-8).
inline std::string DocBytesFromUi(const QString& text) { return ansi_cp::EncodeName(text); }
// A disk path as the user sees it.
inline QString UiFromPath(const std::string& path) { return QString::fromStdString(path); }
// A path the user chose or typed, as the disk functions take it.
inline std::string PathFromUi(const QString& text) { return text.toStdString(); }
