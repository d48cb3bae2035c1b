/*
 * Passes rich text between the editor, the rtf reader and writer, and the clipboard. Loading and
 * inserting go straight to the reader, while saving first gets a stored form of the document from
 * long_paragraphs and writes from that. The clipboard functions share one list of MIME names, so
 * that testing for rich text and fetching it agree.
 */
#include "controls/wide_strings_rtf.h"

#include <QMimeData>
#include <algorithm>
#include <memory>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

#include "controls/long_paragraphs.h"
#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_reader.h"
#include "controls/rtf/rtf_writer.h"

namespace richedit_stream {

namespace {
const QStringList& RtfMimeTypes() {
  // The order is the order of preference: HasRtf and GetRtf both stop at the first name the data
  // offers.
  static const QStringList types{"text/rtf", "application/rtf", "text/richtext"};
  return types;
}
}  // namespace

bool LoadRtf(QTextDocument* document, const QByteArray& bytes) { return rtf::LoadDocument(document, bytes); }

bool InsertRtf(QTextCursor& cursor, const QByteArray& bytes) { return rtf::InsertAtCursor(cursor, bytes); }

std::optional<QByteArray> SaveRtf(const QTextDocument* document, bool whole, int from, int to, bool noObjects,
                                  const QTextCharFormat& defaults) {
  rtf::WriteOptions options;
  // The default colour is set only when the format is not marked automatic and carries a real
  // foreground brush; otherwise the writer's own default stays.
  options.objects = !noObjects;
  // Text without a colour of its own shows the editor's default colour.
  if (!defaults.boolProperty(richtext::kAutoColor) && defaults.hasProperty(QTextFormat::ForegroundBrush) &&
      defaults.foreground().style() != Qt::NoBrush)
    options.defaultColor = defaults.foreground().color();
  const std::shared_ptr<const QTextDocument> stored =
      whole ? long_paragraphs::AsStored(document) : long_paragraphs::AsStored(document, from, to);
  // characterCount() includes the final paragraph separator, so a document holding "abc" counts 4
  // and its last usable position is 3. With that length, from = -2 and to = 10 become 0 and 3, and
  // a negative to means the end of the text.
  const int length = stored->characterCount() - 1;
  if (whole) return rtf::WriteDocument(*stored, options);
  return rtf::WriteRange(*stored, std::clamp(from, 0, length), to < 0 ? length : std::clamp(to, 0, length), options);
}

bool HasRtf(const QMimeData* data) {
  for (const QString& t : RtfMimeTypes())
    if (data->hasFormat(t)) return true;
  return false;
}

QByteArray GetRtf(const QMimeData* data) {
  for (const QString& t : RtfMimeTypes())
    if (data->hasFormat(t)) return data->data(t);
  // An empty result can also mean empty data under a known name; HasRtf tells the two apart.
  return {};
}

void PutRtf(QMimeData* data, const QByteArray& rtf) {
  data->setData("text/rtf", rtf);
  data->setData("application/rtf", rtf);
}

}  // namespace richedit_stream
