/*
 * Fills the HTML templates for the load-failure page and the album page, and tells by suffix which
 * files are pictures or pages. The functions work only on the strings they are given: they do not
 * open the files, and they return the page as text for the caller to store or show. Values are
 * escaped as they are put in, while the template's own markup is kept.
 */
#include "content/web_pages.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "platform/html_text.h"

const char* const kLoadFailureText = "<html><body>Can't find the following file or folder:%FILELINK%</body></html>";

namespace {
// Only the part after the last dot counts: "trip.old.PNG" gives "png".
QString Suffix(const QString& name) { return QFileInfo(name).suffix().toLower(); }
}  // namespace

QString LoadFailurePage(const QString& pageTemplate, const QString& path) {
  QString page = pageTemplate;
  // The path is escaped before its blanks are replaced; the other way round, the ampersand of
  // "&nbsp;" would itself be escaped. "a b&c" becomes "a&nbsp;b&amp;c".
  return page.replace("%FILELINK%", HtmlEscaped(path).replace(' ', "&nbsp;"), Qt::CaseInsensitive);
}

QString AlbumPage(const QString& pageTemplate, const TAlbumPicture& picture) {
  const QString fileName = QFileInfo(picture.filePath).fileName();
  QString hint = picture.hint;
  if (!hint.isEmpty()) hint += "  ";
  // The comment "Sea" with the date "5/1/24" gives "Sea  [5/1/24]"; without a comment only the
  // bracketed date is left.
  hint += "[" + picture.dateText + "]";
  const QString title = picture.title.isEmpty() ? fileName : picture.title;
  // One pass, so that a placeholder inside a title stays text.
  static const QRegularExpression placeholder("%PICTURE(FILEPATH|FILENAME|TITLE|HINT)%");
  QString page;
  qsizetype from = 0;
  for (auto it = placeholder.globalMatch(pageTemplate); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    // Copies the template text between the previous placeholder and this one.
    page += pageTemplate.mid(from, match.capturedStart() - from);
    const QString key = match.captured(1);
    const QString& value = key == "FILEPATH"   ? picture.filePath
                           : key == "FILENAME" ? fileName
                           : key == "TITLE"    ? title
                                               : hint;
    page += HtmlEscaped(value);
    from = match.capturedEnd();
  }
  // Adds what follows the last placeholder; a template without placeholders comes back unchanged,
  // as from is still 0.
  return page + pageTemplate.mid(from);
}

bool IsAlbumPicture(const QString& name) {
  const QString suffix = Suffix(name);
  return suffix == "jpg" || suffix == "gif" || suffix == "png";
}

bool IsHtmlPage(const QString& name) {
  const QString suffix = Suffix(name);
  return suffix == "htm" || suffix == "html";
}
