#include "platform/tall_text_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

namespace {

// The number of the last paragraph laid out so far, found without laying
// out more: the layout lays paragraphs out from the first one on, and a
// paragraph it has not reached, or has to lay out again, holds no lines.
int LastLaidOutBlock(const QTextDocument* doc) {
  auto laidOut = [doc](int block) { return doc->findBlockByNumber(block).layout()->lineCount() > 0; };
  if (!laidOut(0)) return -1;
  int last = 0, above = doc->blockCount();
  while (above - last > 1) {
    const int mid = last + (above - last) / 2;
    (laidOut(mid) ? last : above) = mid;
  }
  return last;
}

// The foot of the text laid out so far.
qreal LaidOutHeight(const QTextDocument* doc) {
  const int last = LastLaidOutBlock(doc);
  if (last < 0) return 0;
  const QTextLayout* layout = doc->findBlockByNumber(last).layout();
  return layout->position().y() + layout->boundingRect().bottom() + doc->rootFrame()->frameFormat().bottomMargin();
}

// The view sets its range of nothing for a text past the height it can
// count; the bar puts the range of the laid-out height in its place before
// that range takes effect, so that the view keeps its place and its bar
// and does not lay the text out again.
class TTallTextScrollBar : public QScrollBar {
 public:
  explicit TTallTextScrollBar(QTextEdit* view) : QScrollBar(Qt::Vertical), view_(view) {}

 protected:
  void sliderChange(SliderChange change) override {
    // Called before the value is bounded by the new range.
    if (change == SliderRangeChange && !correcting_ && minimum() == 0 && maximum() == 0) {
      const qreal height = LaidOutHeight(view_->document());
      if (height > kViewRangeHeight) {
        correcting_ = true;
        setRange(0, std::max(0, int(std::min<qreal>(std::ceil(height), INT_MAX)) - view_->viewport()->height()));
        correcting_ = false;
      }
    }
    QScrollBar::sliderChange(change);
  }

 private:
  QTextEdit* view_;
  bool correcting_ = false;
};

// Whether the paragraphs laid out, looked at in 256 places of the root
// frame, each start below the one before.
bool SampledTopsClimb(const QTextDocument* doc) {
  const int count = doc->blockCount();
  constexpr int kPlaces = 256;
  qreal above = -1;
  for (int place = 0; place <= kPlaces; ++place) {
    const QTextBlock block = doc->findBlockByNumber(int(qint64(count - 1) * place / kPlaces));
    // A paragraph of a table is placed within its cell, and one not laid
    // out yet holds no lines.
    if (doc->frameAt(block.position()) != doc->rootFrame() || block.layout()->lineCount() == 0) continue;
    const qreal top = block.layout()->position().y();
    if (top < 0 || top < above) return false;
    above = top;
  }
  return true;
}

// The height the whole text will take, from the share of its characters
// laid out so far, as the view works out its range.
qreal ForeseenHeight(const QTextDocument* doc) {
  const int last = LastLaidOutBlock(doc);
  if (last < 0) return 0;
  const QTextBlock block = doc->findBlockByNumber(last);
  const qreal share = qreal(block.position() + block.length()) / std::max(1, doc->characterCount());
  return LaidOutHeight(doc) / std::max<qreal>(share, 1e-9);
}

}  // namespace

bool PastLayoutDepth(const QTextDocument* doc) {
  if (!SampledTopsClimb(doc)) return true;
  if (ForeseenHeight(doc) <= kViewRangeHeight) return false;
  doc->documentLayout()->blockBoundingRect(doc->lastBlock());  // lays the rest out
  return !SampledTopsClimb(doc);
}

void KeepLayoutPageHeight(QTextEdit* view) {
  // The layout reports a change of the page before it lays anything out.
  QObject::connect(view->document()->documentLayout(), &QAbstractTextDocumentLayout::update, view, [view] {
    QTextDocument* doc = view->document();
    if (doc->pageSize().height() < 0) doc->setPageSize(QSizeF(doc->pageSize().width(), kLayoutPageHeight));
  });
}

void KeepTallTextScrollRange(QTextEdit* view) { view->setVerticalScrollBar(new TTallTextScrollBar(view)); }
