#include "controls/wide_strings_rtf.h"

#include <QMimeData>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

namespace richedit_stream {

namespace {
const QStringList& RtfMimeTypes() {
  static const QStringList types{"text/rtf", "application/rtf", "text/richtext"};
  return types;
}
}  // namespace

bool LoadRtf(QTextDocument* document, const QByteArray& bytes) { return false; }

bool InsertRtf(QTextCursor& cursor, const QByteArray& bytes) { return false; }

std::optional<QByteArray> SaveRtf(const QTextDocument* document, int from, int to, bool noObjects,
                                  const QTextCharFormat& defaults) {
  return std::nullopt;
}

bool HasRtf(const QMimeData* data) {
  for (const QString& t : RtfMimeTypes())
    if (data->hasFormat(t)) return true;
  return false;
}

QByteArray GetRtf(const QMimeData* data) {
  for (const QString& t : RtfMimeTypes())
    if (data->hasFormat(t)) return data->data(t);
  return {};
}

void PutRtf(QMimeData* data, const QByteArray& rtf) {
  data->setData("text/rtf", rtf);
  data->setData("application/rtf", rtf);
}

}  // namespace richedit_stream
