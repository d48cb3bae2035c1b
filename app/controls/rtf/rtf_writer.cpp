/*
 * Turns a range of a document into one RTF byte string. The blocks are written first, because
 * fonts, colours and lists get their numbers only as the text uses them; the head with its tables
 * is then built and the finished body put behind it. The three entry points all end in one Writer
 * made for that single call.
 */
#include "controls/rtf/rtf_writer.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "controls/rtf/rtf_writer_internal.h"

namespace rtf {
namespace writing {

// The fields are joined with a separator character, so a name ending in digits cannot run into the
// charset.
int Writer::FontIndex(const FontKey& key) {
  const QString id = key.name + QChar(1) + QString::number(key.charset) + QChar(1) + QString::number(key.family) +
                     QChar(1) + QString::number(key.pitch);
  auto it = fontIndex_.constFind(id);
  if (it != fontIndex_.constEnd()) return *it;
  fonts_.push_back(key);
  fontIndex_.insert(id, int(fonts_.size() - 1));
  return int(fonts_.size() - 1);
}

// Numbers start at 1, since the colour table opens with an empty entry 0: the first colour gives
// 1. Alpha is dropped.
int Writer::ColorIndex(const QColor& color) {
  const QRgb rgb = color.rgb() | 0xFF000000u;
  auto it = colorIndex_.constFind(rgb);
  if (it != colorIndex_.constEnd()) return *it;
  colors_.push_back(QColor(rgb));
  colorIndex_.insert(rgb, int(colors_.size()));
  return int(colors_.size());
}

QByteArray Writer::Write(int from, int to) {
  from = std::max(0, from);
  to = std::min(to, doc_.characterCount());
  out_.reserve(qsizetype(to - from) * 2 + 256);
  for (QTextBlock b = doc_.findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
    // A block's length counts its mark: "abc" at 0 has length 4 and its mark at 3, so to = 3
    // writes no \par and to = 4 does.
    const int markAt = b.position() + b.length() - 1;
    Block(b, from, to, markAt < to);
  }
  QByteArray head = "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(options_.codePage) + "\\deff0\\deflang" +
                    QByteArray::number(options_.language);
  static const char* const kFamilies[] = {"fnil", "froman", "fswiss", "fmodern", "fscript", "fdecor", "ftech", "fbidi"};
  // From here head holds the body.
  std::swap(out_, head);
  if (namesFonts_) out_ += "{\\fonttbl";
  for (size_t i = 0; namesFonts_ && i < fonts_.size(); ++i) {
    const FontKey& k = fonts_[i];
    out_ += "{\\f" + QByteArray::number(qsizetype(i)) + '\\' + kFamilies[std::clamp(k.family, 0, 7)];
    if (k.pitch) out_ += "\\fprq" + QByteArray::number(k.pitch);
    out_ += "\\fcharset" + QByteArray::number(k.charset);
    // \fcharset was appended without Keyword, so the flag is set by hand.
    afterWord_ = true;
    const int cp = CodePageOfCharset(k.charset, options_.codePage);
    Text(k.name, cp == kSymbolCodePage ? options_.codePage : cp, false);
    out_ += ";}";
  }
  if (namesFonts_) out_ += '}';
  out_ += "\r\n";
  if (!colors_.empty()) {
    out_ += "{\\colortbl ;";
    for (const QColor& c : colors_)
      out_ += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
              QByteArray::number(c.blue()) + ';';
    out_ += "}\r\n";
  }
  ListTable();
  out_ += "\\viewkind4\\uc1";
  out_ += head;
  out_ += "}\r\n";
  return out_;
}

}  // namespace writing

using writing::Writer;

QByteArray WriteDocument(const QTextDocument& document, const WriteOptions& options) {
  return WriteRange(document, 0, document.characterCount(), options);
}

QByteArray WriteRange(const QTextDocument& document, int from, int to, const WriteOptions& options) {
  Writer writer(document, options);
  return writer.Write(from, to);
}

QByteArray WriteSelection(const QTextCursor& cursor, const WriteOptions& options) {
  if (cursor.isNull()) return {};
  return WriteRange(*cursor.document(), cursor.selectionStart(), cursor.selectionEnd(), options);
}

}  // namespace rtf
