/*
 * Draws a flat panel with a one-line caption and rations its immediate repaints. The setters
 * change the state, and paintEvent() strips, shortens and draws the caption from it. RepaintNow()
 * paints without waiting for the event loop; its timing state is kept at file level, so all panels
 * share one interval.
 */
#include "forms/panel.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <chrono>
#include <utility>

#include "controls/row_text_delegate.h"

QString StripAccelerators(const QString& caption) {
  QString out;
  out.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      // "&Save && E&xit" becomes "Save & Exit": the extra ++i consumes a pair whole, while a lone
      // "&" is skipped, also at the very end.
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

TPanel::TPanel(QWidget* parent, const QString& name) : QFrame(parent) {
  if (!name.isEmpty()) setObjectName(name);
  setFrameShape(QFrame::NoFrame);
}

void TPanel::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

QString TPanel::DisplayedCaption() const { return StripAccelerators(caption_); }

void TPanel::SetBevelOuter(TBevel bevel) {
  bevel_ = bevel;
  switch (bevel) {
    case bvNone: setFrameStyle(QFrame::NoFrame); break;
    case bvLowered: setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    case bvRaised: setFrameStyle(QFrame::Panel | QFrame::Raised); break;
  }
  setLineWidth(1);
}

void TPanel::SetAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

void TPanel::SetCaptionColor(const QColor& color) {
  QPalette p = palette();
  if (p.color(QPalette::WindowText) == color) return;
  p.setColor(QPalette::WindowText, color);
  setPalette(p);
}

QColor TPanel::CaptionColor() const { return palette().color(QPalette::WindowText); }

namespace {
using TSteadyClock = std::chrono::steady_clock;
// Fast enough that a text shown during a long operation reads as immediate.
int immediateIntervalMs = 30;
TSteadyClock::time_point lastImmediate{};
// A repaint at once happened and the event loop has not run since.
bool loopBlocked = false;
}  // namespace

int TPanel::ImmediateRepaintInterval() { return immediateIntervalMs; }

int TPanel::SetImmediateRepaintInterval(int ms) { return std::exchange(immediateIntervalMs, ms); }

void TPanel::RepaintNow() {
  // At 30 ms, a call 10 ms after the last immediate repaint only schedules one, and a call 35 ms
  // after it paints. Once the loop has cleared the flag, the next call paints however little time
  // has passed.
  if (loopBlocked && TSteadyClock::now() - lastImmediate < std::chrono::milliseconds(immediateIntervalMs)) {
    update();
    return;
  }
  repaint();
  // Taken after painting, so a slow repaint does not use up the interval.
  lastImmediate = TSteadyClock::now();
  if (!loopBlocked && QCoreApplication::instance()) {
    loopBlocked = true;
    // Runs as soon as the loop handles events again, and so paints too.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { loopBlocked = false; }, Qt::QueuedConnection);
  }
}

void TPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  const QString text = DisplayedCaption();
  if (text.isEmpty()) return;
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  QRect r = contentsRect().adjusted(2, 0, -2, 0);
  // A left-aligned caption ends where the panel's own buttons begin.
  if (alignment_ & Qt::AlignLeft) {
    for (const QObject* o : children()) {
      const auto* w = qobject_cast<const QWidget*>(o);
      // Each match pulls the edge further left, so the leftmost qualifying child decides. In an
      // unframed panel 200 pixels wide r spans 2 to 197, and a child at x 150 moves the edge to
      // 148. Children at x 10 or less are passed over, as they would leave the text no room.
      if (w && w->isVisible() && w->x() > r.left() + 8 && w->x() - 2 < r.right()) r.setRight(w->x() - 2);
    }
  }
  painter.drawText(r, int(alignment_ | Qt::AlignVCenter) | Qt::TextSingleLine,
                   painter.fontMetrics().elidedText(TRowTextDelegate::RowText(text), Qt::ElideRight, r.width()));
}

void TPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (OnResize) OnResize(this);
}

void TPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  // A handled double click stops here; without a handler, or with another mouse button, it goes on
  // to the base class.
  if (OnDblClick && event->button() == Qt::LeftButton) {
    OnDblClick(this);
    return;
  }
  QFrame::mouseDoubleClickEvent(event);
}
