// What the clipboard monitor makes of clipboard data.
#include "mainform/clip_data.h"

#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

namespace {

constexpr int kTitleLength = 80;

// Cuts code units up to U+0020 from both ends, so control characters go but a no-break space
// stays. A line of nothing else gives an empty text.
QString TrimmedLine(const QString& line) {
  qsizetype from = 0, to = line.size();
  while (from < to && line.at(from).unicode() <= ' ') ++from;
  while (to > from && line.at(to - 1).unicode() <= ' ') --to;
  return line.mid(from, to - from);
}

}  // namespace

bool IsFileListData(const QMimeData& data) {
  if (data.hasFormat(QStringLiteral("x-special/gnome-copied-files"))) return true;
  if (!data.hasUrls()) return false;
  const QList<QUrl> urls = data.urls();
  // all_of is true for an empty list, hence the separate test. A single remote URL makes the data
  // no file list.
  return !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

bool IsCapturableData(const QMimeData& data) { return !IsFileListData(data) && (data.hasText() || data.hasImage()); }

size_t ClipFingerprint(const QMimeData& data) {
  size_t hash = qHash(data.text());
  if (data.hasImage()) {
    const QImage image = qvariant_cast<QImage>(data.imageData());
    // The size goes in as the seed, so that equal bytes in another shape, 2 by 8 instead of 4 by 4
    // pixels, hash differently.
    hash ^= qHashBits(image.constBits(), size_t(image.sizeInBytes()), size_t(image.width()) * 31 + image.height());
  }
  return hash;
}

// For "ab\n  Hello  \nmore" the first line is too short and the result is "Hello".
QString ClipTitle(const QString& text) {
  static const QRegularExpression lineBreak(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}\\x{000B}]"));
  for (const QString& line : text.split(lineBreak)) {
    QString title = TrimmedLine(line);
    if (title.size() <= 4) continue;
    if (title.size() > kTitleLength) {
      // Never half a character.
      title.truncate(title.at(kTitleLength - 1).isHighSurrogate() ? kTitleLength - 1 : kTitleLength);
    }
    return title;
  }
  return QStringLiteral("Untitled clip");
}
