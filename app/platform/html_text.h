#pragma once
// Text put into a page the program writes (an exported page, an album or
// load-failure page, a folder listing). Titles, names and notes come from
// documents and disks the user does not control.

#include <QString>

// text for HTML element content and quoted attribute values: '<', '>', '&'
// and '"' escaped, and every control character but tab, line feed and
// carriage return replaced by U+FFFD, so that no raw control byte reaches a
// page.
QString HtmlEscaped(const QString& text);
