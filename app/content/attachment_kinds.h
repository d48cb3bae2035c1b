#pragma once
// Which way an attachment is looked at inside the window, by its file
// name's extension (from its last ".", letter case ignored): web pages and
// pictures in the web view, text files in the editor.

#include <string_view>

// ".html", ".htm" and ".mht".
bool IsWebPageFile(std::string_view name);
// ".jpg", ".gif" and ".png".
bool IsPictureFile(std::string_view name);
// ".txt", ".rtf", ".html", ".htm" and ".ini".
bool IsTextFile(std::string_view name);
// The kinds the editor opens without asking whether the file is textual:
// the text files and the usual source, data and log files. name may be a
// path written with "/", "\\" or ":".
bool IsEditorTextFile(std::string_view name);
// ".mht": a web page archive, unpacked before it is shown.
bool IsWebArchiveFile(std::string_view name);

// Where a double click on an attachment shows it: web pages and pictures in
// the web view, then text files in the editor, anything else in the
// program the desktop has for it. A page is a web page first.
enum class TAttachmentView { WebView, Editor, DefaultProgram };
TAttachmentView AttachmentViewOf(std::string_view name);
