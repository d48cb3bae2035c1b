#pragma once
// Page-by-page layout of the editor's text on any paint device (a printer, a
// PDF writer, an image): format a range of text into a rectangle and report
// where it stopped, as a rich-edit control's range formatting does.

#include <QPointer>
#include <QRect>
#include <QTextDocument>
#include <memory>
#include <vector>

class QAbstractTextDocumentLayout;
class QPainter;

// Makes document one that only holds text to print and is never shown (the
// print dialog's staging document): it has no margins of its own, and the
// print layout lays it out where it is instead of on a copy, which for a
// long composed text costs nearly as much as the layout and twice the
// memory. Any other document is copied first, so printing never disturbs an
// editor on the screen.
void MakePrintOnlyDocument(QTextDocument* document);

// The editor's text laid out once at one width; the lines with their
// positions and heights, in document pixels (96 to the inch).
class TRichEditPrintLayout {
 public:
  TRichEditPrintLayout(const QTextDocument& source, qreal widthPx);
  ~TRichEditPrintLayout();
  TRichEditPrintLayout(const TRichEditPrintLayout&) = delete;
  TRichEditPrintLayout& operator=(const TRichEditPrintLayout&) = delete;

  qreal WidthPx() const { return widthPx_; }
  int Length() const { return length_; }
  // Lays out from cpMin and draws with `painter` (null: measure only) into
  // the device rectangle `target`, at most `heightPx` document pixels tall.
  // Places at least one line; returns the first position not placed.
  int Format(QPainter* painter, const QRectF& target, qreal heightPx, int cpMin, int cpMax);

 private:
  struct Line {
    int start;  // first position of the line
    int end;    // first position after it (its paragraph end included)
    qreal top;
    qreal bottom;
  };
  // Draws the lines from first on (to last at most) of a paragraph that
  // starts before first; returns the first line not drawn, first itself
  // when the page starts with a paragraph (or a table's).
  std::vector<Line>::const_iterator DrawParagraphTail(QPainter* painter, std::vector<Line>::const_iterator first,
                                                      std::vector<Line>::const_iterator last) const;

  std::unique_ptr<QTextDocument> copy_;  // null for a print-only document
  QTextDocument* doc_;                   // the document laid out
  // A print-only document's layout, kept from telling its editor of the
  // new size while this layout is in use; null for a copy.
  QPointer<QAbstractTextDocumentLayout> editorDeaf_;
  bool editorWasDeaf_ = false;
  std::vector<Line> lines_;
  qreal widthPx_;
  int length_;
};
