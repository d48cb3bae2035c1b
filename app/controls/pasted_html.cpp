#include "controls/pasted_html.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QHash>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <vector>

#include "controls/rich_text_properties.h"
#include "controls/wide_strings_rtf.h"
#include "platform/local_file_read.h"

namespace {

using namespace richtext;

// Hanging indent of a list item's first line, as rich-text lists default to.
constexpr int kListHangTwips = -360;

struct TFormatChange {
  int position, length;
  QTextCharFormat format;
};

// Formats are changed after the walk over the fragments: a change may
// merge fragments under the walk.
void Apply(QTextDocument& doc, const std::vector<TFormatChange>& changes) {
  QTextCursor c(&doc);
  for (const TFormatChange& change : changes) {
    c.setPosition(change.position);
    c.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
    c.setCharFormat(change.format);
  }
}

// Sizes given relative to the default font (headings, <font size>, named
// CSS sizes) or in pixels become the point size they are drawn at.
bool FixFontSize(QTextCharFormat& f) {
  if (!f.hasProperty(QTextFormat::FontSizeAdjustment) && !f.hasProperty(QTextFormat::FontPixelSize)) return false;
  // The format's font is resolved against the document's default font, as
  // the layout draws it.
  const QFont drawn = f.font();
  const qreal points = drawn.pointSizeF() > 0 ? drawn.pointSizeF() : drawn.pixelSize() * 72.0 / 96.0;
  f.clearProperty(QTextFormat::FontSizeAdjustment);
  f.clearProperty(QTextFormat::FontPixelSize);
  if (points > 0) f.setFontPointSize(points);
  return true;
}

void FixFontSizes(QTextDocument& doc) {
  std::vector<TFormatChange> changes;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      QTextCharFormat f = frag.charFormat();
      if (FixFontSize(f)) changes.push_back({frag.position(), frag.length(), f});
    }
    // The paragraph mark's size is that of an empty paragraph.
    QTextCharFormat mark = b.charFormat();
    if (FixFontSize(mark)) QTextCursor(b).setBlockCharFormat(mark);
    const int level = b.blockFormat().headingLevel();
    if (level >= 1 && level <= 9) {
      QTextBlockFormat bf = b.blockFormat();
      bf.setProperty(kHeadingStyle, -(level + 1));
      QTextCursor(b).setBlockFormat(bf);
    }
  }
  Apply(doc, changes);
}

// Qt indents list items and quoted blocks by levels; a note indents by
// margins, which it keeps.
void FixIndents(QTextDocument& doc) {
  std::vector<QTextList*> lists;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    QTextBlockFormat bf = b.blockFormat();
    QTextList* list = b.textList();
    const int levels = bf.indent() + (list ? list->format().indent() : 0);
    if (!list && levels == 0) continue;
    const qreal left = bf.leftMargin() + levels * doc.indentWidth();
    bf.setIndent(0);
    SetIndentsTwips(bf, PxToTwips(left), list ? kListHangTwips : FirstIndentTwips(bf), PxToTwips(bf.rightMargin()),
                    list != nullptr);
    QTextCursor(b).setBlockFormat(bf);
    if (list && std::find(lists.begin(), lists.end(), list) == lists.end()) lists.push_back(list);
  }
  for (QTextList* list : lists) {
    QTextListFormat lf = list->format();
    lf.setProperty(kListLevel, std::max(0, lf.indent() - 1));
    lf.setIndent(0);
    list->setFormat(lf);
  }
}

// Whether the picture at address may be read in: a local file named by a
// page that is itself a local file: a page on the web, or one nobody named,
// does not reach into the user's files.
bool MayReadPicture(const QUrl& address, const QUrl& page) { return page.isLocalFile() && address.isLocalFile(); }

// The alternative texts of the HTML's pictures by address, in the order
// they stand: the document keeps a picture's address but not its text.
QHash<QString, QStringList> AltTexts(const QString& html) {
  static const QRegularExpression tag(QStringLiteral("<img\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression attribute(
      QStringLiteral("(?<![\\w-])(src|alt)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
      QRegularExpression::CaseInsensitiveOption);
  auto decoded = [](const QString& value) {
    return value.contains(QLatin1Char('&')) ? QTextDocumentFragment::fromHtml(value).toPlainText() : value;
  };
  QHash<QString, QStringList> alts;
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const QString img = it.next().captured(0);
    QString src, alt;
    for (auto a = attribute.globalMatch(img); a.hasNext();) {
      const QRegularExpressionMatch m = a.next();
      const QString value = decoded(m.captured(2) + m.captured(3) + m.captured(4));
      (m.captured(1).compare(QLatin1String("src"), Qt::CaseInsensitive) == 0 ? src : alt) = value;
    }
    alts[src].append(alt.simplified().left(256));
  }
  return alts;
}

// Where a picture is left out, its alternative text or else its address
// stays in its place, so that the note shows that something was there and
// where to find it; an address on the web is a link to it. Addresses of
// no use to a person (data, cid) stand for nothing.
struct TLeftOut {
  int position;
  QString text;
  QTextCharFormat format;
};

TLeftOut LeftOutPicture(int position, const QTextImageFormat& image, const QUrl& address, const QString& alt) {
  QTextCharFormat f = image;
  for (int property : {int(QTextFormat::ObjectType), int(QTextFormat::ImageName), int(QTextFormat::ImageWidth),
                       int(QTextFormat::ImageHeight), int(QTextFormat::ImageQuality)})
    f.clearProperty(property);
  const QString scheme = address.scheme().toLower();
  const bool web =
      scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp");
  QString text = alt;
  if (text.isEmpty() && (web || scheme == QLatin1String("file") || address.isRelative()))
    text = address.toString(QUrl::PreferLocalFile).left(2048);
  // A picture inside a link stays in that link.
  if (web && !f.isAnchor() && !text.isEmpty()) {
    f.setAnchor(true);
    f.setAnchorHref(address.toString(QUrl::FullyEncoded));
  }
  return {position, text, f};
}

// Pictures of a local page whose address is a local file (relative ones
// resolved against the page) are read in; every other one is left out.
void FixPictures(QTextDocument& doc, const TPastedHtml& paste) {
  QHash<QString, QStringList> alts = AltTexts(paste.html);
  std::vector<TLeftOut> dropped;
  std::vector<TFormatChange> changes;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.charFormat().isImageFormat()) continue;
      QTextImageFormat f = frag.charFormat().toImageFormat();
      QUrl address(f.name());
      if (address.isRelative()) address = paste.page.resolved(address);
      QByteArray bytes;
      QImage image;
      if (paste.pictures && MayReadPicture(address, paste.page)) {
        // Only a regular file of a sensible size: a device or a pipe would
        // never end.
        TLocalFileRead read = ReadLocalFile(address.toLocalFile(), kMaxPictureFileBytes);
        if (read.result == TLocalFileRead::kRead) bytes = std::move(read.bytes);
        image.loadFromData(bytes);
      }
      QStringList* altsOfPicture = alts.contains(f.name()) ? &alts[f.name()] : nullptr;
      if (image.isNull()) {
        for (int k = 0; k < frag.length(); ++k) {
          const QString alt = altsOfPicture && !altsOfPicture->isEmpty() ? altsOfPicture->takeFirst() : QString();
          dropped.push_back(LeftOutPicture(frag.position() + k, f, address, alt));
        }
        continue;
      }
      for (int k = 0; altsOfPicture && k < frag.length() && !altsOfPicture->isEmpty(); ++k)
        altsOfPicture->removeFirst();
      const int format = StoredPictureFormat(PictureFormatOf(bytes));
      const QString name = "picture:" + QUuid::createUuid().toString(QUuid::WithoutBraces);
      doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
      f.setName(name);
      if (format) {
        f.setProperty(kPictureFormat, format);
        f.setProperty(kPictureData, bytes);
      }
      f.setProperty(kPictureSizePx, image.size());
      changes.push_back({frag.position(), frag.length(), f});
    }
  }
  Apply(doc, changes);
  QTextCursor c(&doc);
  for (auto at = dropped.rbegin(); at != dropped.rend(); ++at) {
    c.setPosition(at->position);
    c.setPosition(at->position + 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    if (!at->text.isEmpty()) c.insertText(at->text, at->format);
  }
}

struct TPiece {
  QString text;
  QTextCharFormat format;
};

// The pieces of a cell's text with their formats, its paragraphs joined by
// blanks and its tabs made blanks, so that tabs separate cells only.
std::vector<TPiece> CellPieces(const QTextTableCell& cell) {
  std::vector<TPiece> pieces;
  bool first = true;
  for (auto it = cell.begin(); !it.atEnd(); ++it) {
    const QTextBlock b = it.currentBlock();
    if (!b.isValid()) continue;
    if (!first) pieces.push_back({QStringLiteral(" "), b.charFormat()});
    first = false;
    for (auto f = b.begin(); !f.atEnd(); ++f) {
      QString text = f.fragment().text();
      text.replace(QLatin1Char('\t'), QLatin1Char(' '));
      pieces.push_back({text, f.fragment().charFormat()});
    }
  }
  return pieces;
}

// The right cell edges of the table as laid out, in twips from its left.
QString CellEdges(QTextDocument& doc, QTextTable* table) {
  QAbstractTextDocumentLayout* layout = doc.documentLayout();
  const QRectF frame = layout->frameBoundingRect(table);
  QStringList edges;
  int last = 0;
  for (int k = 0; k < table->columns(); ++k) {
    qreal right = frame.right();
    if (k + 1 < table->columns())
      right = layout->blockBoundingRect(table->cellAt(0, k + 1).firstCursorPosition().block()).left();
    int twips = PxToTwips(right - frame.left());
    if (twips <= last) twips = last + 1440;
    edges << QString::number(twips);
    last = twips;
  }
  return edges.join(QLatin1Char(' '));
}

// Each table becomes one paragraph per row, its cells parted by tabs, with
// the cell edges that a rich-text table row keeps. Inner tables go first.
void FlattenTables(QTextDocument& doc, qreal width) {
  doc.setTextWidth(width);
  std::vector<QTextTable*> tables;
  std::function<void(QTextFrame*)> collect = [&](QTextFrame* frame) {
    for (QTextFrame* child : frame->childFrames()) {
      if (auto* table = qobject_cast<QTextTable*>(child)) tables.push_back(table);
      collect(child);
    }
  };
  collect(doc.rootFrame());
  std::sort(tables.begin(), tables.end(),
            [](QTextTable* a, QTextTable* b) { return a->firstPosition() > b->firstPosition(); });
  for (QTextTable* table : tables) {
    QTextBlockFormat row;
    row.setProperty(kTableStyle, int(kTableRow));
    row.setProperty(kTableCells, CellEdges(doc, table));
    std::vector<std::vector<TPiece>> rows;
    for (int r = 0; r < table->rows(); ++r) {
      std::vector<TPiece> line;
      for (int k = 0; k < table->columns(); ++k) {
        if (k) line.push_back({QStringLiteral("\t"), QTextCharFormat()});
        const QTextTableCell cell = table->cellAt(r, k);
        // A cell spanning several columns or rows is written once.
        if (cell.row() != r || cell.column() != k) continue;
        for (TPiece& piece : CellPieces(cell)) line.push_back(std::move(piece));
      }
      rows.push_back(std::move(line));
    }
    const int start = table->firstPosition();
    // Removing the table joins the paragraphs around it: the one after it
    // is made again behind the rows, with its own format.
    const QTextBlock after = doc.findBlock(table->lastPosition() + 1);
    // An empty one is the paragraph Qt puts behind every table.
    const bool restoreAfter = after.isValid() && after.length() > 1;
    const QTextBlockFormat afterFormat = after.blockFormat();
    const QTextCharFormat afterMark = after.charFormat();
    // Qt opens a document that starts with a table with an empty paragraph:
    // the first row takes its place.
    bool reuse = start - 1 == 0 && doc.firstBlock().length() == 1;
    table->removeRows(0, table->rows());
    QTextCursor c(&doc);
    c.setPosition(start - 1);
    for (const std::vector<TPiece>& line : rows) {
      if (reuse)
        c.setBlockFormat(row);
      else
        c.insertBlock(row, QTextCharFormat());
      reuse = false;
      for (const TPiece& piece : line) c.insertText(piece.text, piece.format);
    }
    if (restoreAfter) c.insertBlock(afterFormat, afterMark);
  }
}

bool IsRow(const QTextBlock& b) { return b.blockFormat().intProperty(kTableStyle) == kTableRow; }

// A row is a paragraph of its own wherever it lands: behind text, a first
// row starts a new paragraph; a last row keeps its paragraph end, which the
// fragment would leave off, so that what follows the paste stays apart.
void KeepRowsApart(QTextDocument& doc, bool atParagraphStart) {
  if (IsRow(doc.lastBlock())) {
    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    end.insertBlock(QTextBlockFormat(), QTextCharFormat());
  }
  if (!atParagraphStart && IsRow(doc.firstBlock())) {
    // The row's text moves into a new block of the row's format; the first
    // block, left empty, joins the text before the paste.
    QTextCursor start(&doc);
    start.insertBlock(doc.firstBlock().blockFormat(), doc.firstBlock().charFormat());
    QTextCursor(doc.firstBlock()).setBlockFormat(QTextBlockFormat());
  }
}

// A clipboard-HTML header ("Version:0.9", "StartHTML:…", "SourceURL:…"), as
// programs that copy the Windows clipboard's HTML write it: its lines up to
// the first tag.
qsizetype HeaderLength(const QString& html) {
  if (!html.startsWith(QLatin1String("Version:"))) return 0;
  const qsizetype tag = html.indexOf(QLatin1Char('<'));
  return tag < 0 ? html.size() : tag;
}

// An address a browser wrote, in UTF-8 or (Mozilla) UTF-16; its first line.
QUrl SourceAddress(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  QString text = bytes.contains('\0')
                     ? QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2)
                     : QString::fromUtf8(bytes);
  text.remove(QChar(0));
  text.remove(QChar(0xFEFF));
  return QUrl(text.section(QLatin1Char('\n'), 0, 0).trimmed());
}

}  // namespace

QUrl PastedHtmlPage(const QMimeData* data) {
  if (!data) return {};
  std::vector<QUrl> sources{SourceAddress(data->data(QStringLiteral("chromium/x-source-url"))),
                            SourceAddress(data->data(QStringLiteral("text/x-moz-url-priv")))};
  const QString html = data->html();
  static const QRegularExpression sourceLine(QStringLiteral("^SourceURL:(.*)$"), QRegularExpression::MultilineOption);
  const QRegularExpressionMatch m = sourceLine.match(html.left(HeaderLength(html)));
  if (m.hasMatch()) sources.push_back(QUrl(m.captured(1).trimmed()));
  QUrl page;
  for (const QUrl& source : sources) {
    if (source.isEmpty()) continue;
    if (!source.isLocalFile()) return source;
    if (page.isEmpty()) page = source;
  }
  return page;
}

QString PastedHtmlText(const QMimeData* data) {
  if (!data) return {};
  const QString html = data->html();
  return html.mid(HeaderLength(html));
}

std::optional<QByteArray> PastedHtmlAsRtf(const TPastedHtml& paste, const QTextCharFormat& defaults) {
  QTextDocument doc;
  doc.setDefaultFont(paste.font);
  // Pictures are read by FixPictures alone: the document loads nothing.
  doc.setBaseUrl(QUrl());
  doc.setHtml(paste.html);
  FixPictures(doc, paste);
  FlattenTables(doc, paste.width);
  KeepRowsApart(doc, paste.atParagraphStart);
  FixFontSizes(doc);
  FixIndents(doc);
  return richedit_stream::SaveRtf(&doc, false, 0, doc.characterCount() - 1, !paste.pictures, defaults);
}
