#include "controls/rich_edit_print.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>

#include "controls/list_numbers.h"
#include "controls/my_rich_edit.h"
#include "controls/rtf/rtf_footnotes.h"
#include "controls/rtf/rtf_object_handler.h"
#include "platform/tall_text_layout.h"

namespace {
constexpr qreal kTwipsPerInch = 1440.0;
constexpr qreal kDocDpi = 96.0;
constexpr const char* kPrintOnly = "orlunePrintOnly";

// The page has its own margins; an editor's selection bar and frame margin
// are not printed. Only what differs is set: each change lays the text out
// again.
void DropEditorMargins(QTextDocument* doc) {
  if (doc->documentMargin() != 0) doc->setDocumentMargin(0);
  QTextFrameFormat root = doc->rootFrame()->frameFormat();
  if (root.leftMargin() != 0) {
    root.setLeftMargin(0);
    doc->rootFrame()->setFrameFormat(root);
  }
}
}  // namespace

void MakePrintOnlyDocument(QTextDocument* document) {
  document->setProperty(kPrintOnly, true);
  DropEditorMargins(document);
}

TRichEditPrintLayout::TRichEditPrintLayout(const QTextDocument& source, qreal widthPx)
    // A print-only document is laid out where it is, unless its footnotes
    // are still to be listed: the print's own copy takes those, so the
    // document stays as it was composed.
    : copy_(source.property(kPrintOnly).toBool() && !rtf::HasUnlistedFootnotes(source) ? nullptr : source.clone()),
      doc_(copy_ ? copy_.get() : const_cast<QTextDocument*>(&source)),
      widthPx_(widthPx),
      length_(source.characterCount() - 1) {
  richtext::EnsureObjectHandler(doc_);
  DropEditorMargins(doc_);
  // Footnotes print their texts after the note; the copy takes them, the
  // editor's text stays as it is.
  if (copy_) length_ = rtf::ListFootnotesForPrint(*doc_, 0, length_);
  QAbstractTextDocumentLayout* layout = doc_->documentLayout();
  // A print-only document belongs to a hidden editor, which would set the
  // text width back to its own as soon as it heard of the new size. Qt
  // tells of it not only now: a layout that ends outside a change of the
  // text reports its size later, from the event loop, which runs between
  // two printed pages and between two paints of the preview. The editor
  // then laid a long text out at its own width under pages broken at the
  // print's, and every line after the first page ran off the paper. It
  // stays deaf for as long as the pages are drawn from this layout.
  if (!copy_) {
    editorDeaf_ = layout;
    editorWasDeaf_ = layout->blockSignals(true);
  }
  // It is laid out with the fonts' own metrics, as a copy is, not with
  // those of that editor's window.
  if (layout->paintDevice()) layout->setPaintDevice(nullptr);
  // A page as tall as the layout can count (platform/tall_text_layout.h).
  doc_->setPageSize(QSizeF(widthPx, kLayoutPageHeight));
  for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next()) {
    const QRectF br = layout->blockBoundingRect(b);
    QTextLayout* l = b.layout();
    const int blockEnd = std::min(b.position() + b.length(), length_);
    const int n = l ? l->lineCount() : 0;
    if (n == 0) {
      lines_.push_back({b.position(), blockEnd, br.top(), br.bottom()});
      continue;
    }
    for (int i = 0; i < n; ++i) {
      const QTextLine line = l->lineAt(i);
      const int start = b.position() + line.textStart();
      const int end = i + 1 < n ? b.position() + l->lineAt(i + 1).textStart() : blockEnd;
      lines_.push_back({start, std::max(start, end), br.top() + line.y(), br.top() + line.y() + line.height()});
    }
  }
}

TRichEditPrintLayout::~TRichEditPrintLayout() {
  if (editorDeaf_) editorDeaf_->blockSignals(editorWasDeaf_);
}

int TRichEditPrintLayout::Format(QPainter* painter, const QRectF& target, qreal heightPx, int cpMin, int cpMax) {
  if (cpMax < 0 || cpMax > length_) cpMax = length_;
  cpMin = std::clamp(cpMin, 0, length_);
  if (cpMin >= cpMax && cpMin >= length_) {
    return length_;
  }
  // The line that holds cpMin.
  // Lines are in text order, so their ends ascend: a binary search finds it
  // and a page costs its own lines, wherever it lies in the text.
  auto first = std::partition_point(lines_.begin(), lines_.end(), [&](const Line& l) { return l.end <= cpMin; });
  if (first == lines_.end()) return length_;
  const qreal top = first->top;
  auto last = first;
  for (auto it = first; it != lines_.end() && it->start < cpMax; ++it) {
    if (it != first && it->bottom - top > heightPx) break;
    last = it;
  }
  const int next = std::min(last->end, cpMax);
  const qreal used = std::min(last->bottom - top, std::max(heightPx, last->bottom - top));
  if (painter) {
    painter->save();
    painter->translate(target.topLeft());
    const qreal sx = painter->device() ? painter->device()->logicalDpiX() / kDocDpi : 1.0;
    const qreal sy = painter->device() ? painter->device()->logicalDpiY() / kDocDpi : 1.0;
    painter->scale(sx, sy);
    // Only the lines placed here are drawn: the next page starts below them.
    const QRectF clip(0, 0, widthPx_, std::min(used, target.height() / sy));
    painter->setClipRect(clip);
    painter->translate(0, -top);
    // A paragraph that an earlier page began: its lines here are drawn
    // one by one, the layout draws the page from the next paragraph on.
    auto rest = DrawParagraphTail(painter, first, last);
    if (rest != lines_.end() && rest <= last) {
      QAbstractTextDocumentLayout::PaintContext ctx;
      // The layout draws whole lines, also those that only touch the clip's
      // edges; those belong to the pages before and after and must not
      // reach this one, not even hidden by the painter's clip (a PDF keeps
      // their text). The lines drawn are chosen by a clip from the middle
      // of the first line to draw to the middle of the last.
      const qreal from = (rest->top + rest->bottom) / 2, to = (last->top + last->bottom) / 2;
      ctx.clip = QRectF(0, from, widthPx_, std::max<qreal>(0.5, to - from));
      ctx.palette.setColor(QPalette::Text, Qt::black);
      doc_->documentLayout()->draw(painter, ctx);
      list_numbers::Draw(painter, doc_, ctx.clip, ctx.palette);
    }
    painter->restore();
  }
  return next;
}

std::vector<TRichEditPrintLayout::Line>::const_iterator TRichEditPrintLayout::DrawParagraphTail(
    QPainter* painter, std::vector<Line>::const_iterator first, std::vector<Line>::const_iterator last) const {
  const QTextBlock block = doc_->findBlock(first->start);
  QTextLayout* layout = block.layout();
  // Qt draws a paragraph from the line before the first that meets the
  // clip, so a paragraph that goes on from the page before would bring its
  // last line there along: hidden by the clip, but in a PDF's text twice.
  // Paragraphs in tables are left to the layout, which places their cells.
  if (!layout || first->start == block.position() || QTextCursor(block).currentFrame() != doc_->rootFrame())
    return first;
  const int blockEnd = block.position() + block.length();
  auto after = first;
  while (after != lines_.end() && after <= last && after->start < blockEnd) ++after;
  const QPointF at = layout->position();
  const QTextBlockFormat format = block.blockFormat();
  if (format.hasProperty(QTextFormat::BackgroundBrush)) {
    const QRectF box = layout->boundingRect();
    const qreal bottom = std::prev(after)->bottom;
    painter->fillRect(QRectF(at.x() + box.left(), first->top, box.width(), bottom - first->top), format.background());
  }
  painter->setPen(Qt::black);
  for (int i = 0; i < layout->lineCount(); ++i) {
    const QTextLine line = layout->lineAt(i);
    const int start = block.position() + line.textStart();
    if (start >= first->start && start < (after == lines_.end() ? blockEnd : std::min(after->start, blockEnd)))
      line.draw(painter, at);
  }
  return after;
}

// ---- the editor's side ------------------------------------------------------------

void TMyCustomRichEdit::ClearFormatCache() { printLayout_.reset(); }

int TMyCustomRichEdit::FormatRange(QPainter* painter, const QRect& rcTwips, const QRect& rcPageTwips, int cpMin,
                                   int cpMax, bool render) {
  // The text is laid out in document pixels at the rectangle's width; the
  // page rectangle adds nothing to that.
  (void)rcPageTwips;
  const qreal widthPx = rcTwips.width() * kDocDpi / kTwipsPerInch;
  if (!printLayout_ || printLayout_->WidthPx() != widthPx)
    printLayout_ = std::make_unique<TRichEditPrintLayout>(*document(), widthPx);
  const qreal heightPx = rcTwips.height() * kDocDpi / kTwipsPerInch;
  QRectF target;
  if (painter && painter->device()) {
    const qreal dx = painter->device()->logicalDpiX() / kTwipsPerInch;
    const qreal dy = painter->device()->logicalDpiY() / kTwipsPerInch;
    target = QRectF(rcTwips.left() * dx, rcTwips.top() * dy, rcTwips.width() * dx, rcTwips.height() * dy);
  }
  return printLayout_->Format(render ? painter : nullptr, target, heightPx, cpMin, cpMax);
}

int TMyCustomRichEdit::PrintTo(QPagedPaintDevice& device, const std::function<bool(int done, int total)>& pageDone) {
  QPainter painter;
  if (!painter.begin(&device)) return 0;
  const qreal dpiX = device.logicalDpiX(), dpiY = device.logicalDpiY();
  QRect rc;
  if (PrintRect.isEmpty())
    rc = QRect(0, 0, int(device.width() * kTwipsPerInch / dpiX), int(device.height() * kTwipsPerInch / dpiY));
  else
    rc = QRect(QPoint(int(PrintRect.left() * kTwipsPerInch / dpiX), int(PrintRect.top() * kTwipsPerInch / dpiY)),
               QPoint(int(PrintRect.right() * kTwipsPerInch / dpiX), int(PrintRect.bottom() * kTwipsPerInch / dpiY)));
  ClearFormatCache();
  int maxLen = GetTextLen();
  int pages = 0;
  int last = 0;
  do {
    const int next = FormatRange(&painter, rc, rc, last, -1, true);
    // The print copy may be longer: it lists the footnotes' texts.
    if (printLayout_) maxLen = printLayout_->Length();
    ++pages;
    if (next <= last && next < maxLen) break;  // no progress: never loop
    last = next;
    if (pageDone && !pageDone(last == -1 ? maxLen : std::min(last, maxLen), maxLen)) break;
    if (last < maxLen && last != -1) device.newPage();
  } while (last < maxLen && last != -1);
  painter.end();
  ClearFormatCache();
  return pages;
}

void TMyCustomRichEdit::Print(const std::string& caption) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromStdString(caption));
  PrintTo(printer);
}
