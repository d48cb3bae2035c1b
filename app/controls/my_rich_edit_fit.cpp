// A loaded note fitted for display: long paragraphs cut into pieces, a
// wrap mode that stays fast over long runs without blanks, and the page and
// scroll bar given back so the note is laid out once.
#include "controls/my_rich_edit.h"

#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextDocument>

#include "controls/long_paragraphs.h"

int TMyCustomRichEdit::FitForDisplay(int from, int to, bool wholeNote, std::optional<QSizeF>& page) {
  QTextDocument* doc = document();
  bool longRun = false;
  const int made = long_paragraphs::Split(doc, &longRun, from, to);
  // Qt looks for a word's end before it breaks a line inside the word: over
  // a run of hundreds of thousands of characters without blanks that takes
  // minutes. Such a note wraps anywhere, as fast as a text of words; the
  // next note loaded wraps at words again.
  const QTextOption::WrapMode wrap = longRun     ? QTextOption::WrapAnywhere
                                     : wholeNote ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                 : wordWrapMode();
  if (wordWrapMode() != wrap) {
    // A new wrap mode lays the text out at once, inside the edit block, and
    // the end of the block lays it out again. Without a page the layout
    // lays nothing out; the page given back after the block lays the note
    // out once.
    if (!page) page = doc->pageSize();
    doc->setPageSize(QSizeF(0, 0));
    setWordWrapMode(wrap);
  }
  return made;
}

void TMyCustomRichEdit::GivePageBack(QSizeF page) {
  QTextDocument* doc = document();
  QScrollBar* bar = verticalScrollBar();
  const bool asNeeded = verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded;
  if (!isVisible() || !asNeeded || bar->isVisible() || lineWrapMode() != QTextEdit::WidgetWidth || page.width() <= 0) {
    doc->setPageSize(page);
    return;
  }
  // Laid out without the bar, a note that needs it is laid out once more
  // when the bar comes, and once again when the layout's page gets its
  // height (KeepLayoutPageHeight): a paragraph that is one long run is laid
  // out whole each time. A note surely taller than the view gets the bar
  // first and is laid out once, at the width it is shown at.
  const QFontMetricsF metrics(doc->defaultFont());
  const qreal lines = doc->characterCount() * metrics.averageCharWidth() / page.width();
  if (lines * metrics.lineSpacing() < 2.0 * viewport()->height()) {
    doc->setPageSize(page);
    return;
  }
  holdRelayout_ = true;
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  holdRelayout_ = false;
  page.setWidth(viewport()->width());
  doc->setPageSize(page);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TMyCustomRichEdit::resizeEvent(QResizeEvent* e) {
  // While the bar comes before the page is given back, nothing is laid
  // out: the page follows at the new width.
  if (!holdRelayout_) QTextEdit::resizeEvent(e);
}
