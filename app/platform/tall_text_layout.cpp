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

// The foot of the text laid out so far, read without laying out more: the
// layout lays paragraphs out from the first one on, and a paragraph it has
// not reached, or has to lay out again, holds no lines.
qreal LaidOutHeight(const QTextDocument* doc) {
  auto laidOut = [doc](int block) { return doc->findBlockByNumber(block).layout()->lineCount() > 0; };
  if (!laidOut(0)) return 0;
  int last = 0, above = doc->blockCount();
  while (above - last > 1) {
    const int mid = last + (above - last) / 2;
    (laidOut(mid) ? last : above) = mid;
  }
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

}  // namespace

void KeepLayoutPageHeight(QTextEdit* view) {
  // The layout reports a change of the page before it lays anything out.
  QObject::connect(view->document()->documentLayout(), &QAbstractTextDocumentLayout::update, view, [view] {
    QTextDocument* doc = view->document();
    if (doc->pageSize().height() < 0) doc->setPageSize(QSizeF(doc->pageSize().width(), kLayoutPageHeight));
  });
}

void KeepTallTextScrollRange(QTextEdit* view) { view->setVerticalScrollBar(new TTallTextScrollBar(view)); }
