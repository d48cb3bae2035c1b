#pragma once
// The pages the web view shows in place of a missing file and around a
// picture: templates from the program folder with their placeholders filled.
// Everything put into a page is escaped for HTML first.

#include <QString>

// The built-in load-failure page, used when the program folder has none.
extern const char* const kLoadFailureText;

// The load-failure template with every "%FILELINK%" (any letter case)
// replaced by the escaped path, each blank of it written "&nbsp;".
QString LoadFailurePage(const QString& pageTemplate, const QString& path);

struct TAlbumPicture {
  QString filePath;  // the exported picture
  QString title;     // the item's title; the file name when empty
  QString hint;      // the picture's comment; may be empty
  QString dateText;  // the short date of its modify time; may be empty
};
// The album template with its four placeholders filled.
QString AlbumPage(const QString& pageTemplate, const TAlbumPicture& picture);

// ".jpg", ".gif" and ".png" in any letter case: what the album page wraps.
bool IsAlbumPicture(const QString& name);
// ".htm" and ".html" in any letter case.
bool IsHtmlPage(const QString& name);
