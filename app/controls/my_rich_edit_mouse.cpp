// The editor's mouse and drag and drop: links under the mouse, clicks on
// them, the selection bar, context menus and what a drag carries.
#include "controls/my_rich_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_object_handler.h"
#include "controls/url_highlighter.h"
#include "controls/wide_strings_rtf.h"
#include "platform/ansi_code_page.h"
#include "platform/prompt_service.h"

namespace {

constexpr QChar kObjectChar(0xFFFC);

TMouseButton ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
  }
}

}  // namespace

int TMyCustomRichEdit::CharAt(const QPoint& viewportPos) const {
  const QPointF docPos = QPointF(viewportPos) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
  QAbstractTextDocumentLayout* layout = document()->documentLayout();
  const int hit = layout->hitTest(docPos, Qt::FuzzyHit);
  if (hit < 0) return -1;
  const QTextBlock b = document()->findBlock(hit);
  QTextLayout* l = b.layout();
  if (!l) return -1;
  const QPointF lp = docPos - layout->blockBoundingRect(b).topLeft();
  int index = -1;
  for (int i = 0; i < l->lineCount(); ++i) {
    const QTextLine line = l->lineAt(i);
    const QRectF r = line.naturalTextRect();
    if (lp.y() >= line.y() && lp.y() < line.y() + line.height() && lp.x() >= r.left() && lp.x() < r.right()) {
      index = line.xToCursor(lp.x(), QTextLine::CursorOnCharacter);
      break;
    }
  }
  return index < 0 || index >= b.length() - 1 ? -1 : b.position() + index;
}

CHARRANGE TMyCustomRichEdit::LinkAt(const QPoint& viewportPos) const {
  const CHARRANGE none{-1, -1};
  const int pos = CharAt(viewportPos);
  if (pos < 0) return none;
  const QTextBlock b = document()->findBlock(pos);
  const int index = pos - b.position();
  // Text the program or the note's writer made a link comes first: its
  // run of characters of the same link, though its text holds an address.
  auto linkFormat = [&](int at) {
    QTextCursor k(document());
    k.setPosition(at + 1);
    return k.charFormat();
  };
  const QTextCharFormat hitFormat = linkFormat(pos);
  if (hitFormat.boolProperty(richtext::kLink)) {
    auto sameLink = [&](int at) {
      if (at < b.position() || at >= b.position() + b.length() - 1) return false;
      const QTextCharFormat f = linkFormat(at);
      return f.boolProperty(richtext::kLink) && f.anchorHref() == hitFormat.anchorHref() &&
             f.intProperty(richtext::kFieldId) == hitFormat.intProperty(richtext::kFieldId);
    };
    int from = pos, to = pos + 1;
    while (sameLink(from - 1)) --from;
    while (sameLink(to)) ++to;
    return {from, to};
  }
  if (autoURLDetect_) {
    for (const TUrlHighlighter::Range& r : TUrlHighlighter::FindLinks(b.text()))
      if (index >= r.start && index < r.start + r.length)
        return {b.position() + r.start, b.position() + r.start + r.length};
  }
  return none;
}

QString TMyCustomRichEdit::LinkAddress(const CHARRANGE& link) const {
  QTextCursor c(document());
  c.setPosition(link.cpMin + 1);
  const QTextCharFormat f = c.charFormat();
  if (f.boolProperty(richtext::kLink) && !f.anchorHref().isEmpty()) return f.anchorHref();
  return GetTextRange(link.cpMin, link.cpMax);
}

void TMyCustomRichEdit::mousePressEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) {
    const CHARRANGE link = LinkAt(pos);
    linkClickRange_ = link;
    linkClickButton_ = ButtonOf(e->button());
  }
  const qreal docX = pos.x() + horizontalScrollBar()->value();
  if (selectionBar_ && e->button() == Qt::LeftButton && docX < document()->rootFrame()->frameFormat().leftMargin()) {
    // A click in the selection bar selects the line beside it.
    QTextCursor c = cursorForPosition(pos);
    c.movePosition(QTextCursor::StartOfLine);
    c.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    if (c.atBlockEnd() && c.block().next().isValid())
      c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    setTextCursor(c);
    e->accept();
  } else {
    QTextEdit::mousePressEvent(e);
  }
  if (OnMouseDown)
    OnMouseDown(this, ButtonOf(e->button()), ShiftStateOf(e->modifiers(), e->buttons()), pos.x(), pos.y());
}

void TMyCustomRichEdit::mouseReleaseEvent(QMouseEvent* e) {
  QTextEdit::mouseReleaseEvent(e);
  if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return;
  const CHARRANGE pressed = linkClickRange_;
  const TMouseButton button = ButtonOf(e->button());
  linkClickRange_ = {-1, -1};
  if (pressed.cpMin < 0 || button != linkClickButton_) return;
  if (LinkAt(e->position().toPoint()) == pressed) URLClick(ansi_cp::Narrow(LinkAddress(pressed)), button);
}

void TMyCustomRichEdit::mouseMoveEvent(QMouseEvent* e) {
  QTextEdit::mouseMoveEvent(e);
  if (e->buttons() != Qt::NoButton) return;
  const QPoint pos = e->position().toPoint();
  const qreal docX = pos.x() + horizontalScrollBar()->value();
  if (LinkAt(pos).cpMin >= 0)
    viewport()->setCursor(Qt::PointingHandCursor);
  else if (selectionBar_ && docX < document()->rootFrame()->frameFormat().leftMargin())
    viewport()->setCursor(Qt::ArrowCursor);
  else
    viewport()->setCursor(Qt::IBeamCursor);
}

void TMyCustomRichEdit::contextMenuEvent(QContextMenuEvent* e) {
  // Qt's own menu is never shown; the owner's menu, when there is one.
  if (QMenu* menu = GetPopupMenu()) Prompts().PopupMenu(*menu, e->globalPos());
  e->accept();
}

void TMyCustomRichEdit::dropEvent(QDropEvent* e) {
  if (!isReadOnly()) {
    const int at = cursorForPosition(e->position().toPoint()).position();
    const QTextCursor c = textCursor();
    const bool moveOut = e->source() == this && e->dropAction() == Qt::MoveAction && c.hasSelection();
    if (!AllowEdit(at, at, WM_PASTE) || (moveOut && !AllowEdit(c.selectionStart(), c.selectionEnd(), WM_CUT))) {
      e->ignore();
      return;
    }
  }
  QTextEdit::dropEvent(e);
}

bool TMyCustomRichEdit::canInsertFromMimeData(const QMimeData* source) const {
  if (source->hasText()) return true;
  if (plainText_) return false;
  return richedit_stream::HasRtf(source) || (allowObjects_ && source->hasImage());
}

bool TMyCustomRichEdit::SelectionWithheld() const { return WithholdSelection && WithholdSelection(); }

// Every way the selection leaves the editor (copy, cut, dragging, the
// primary selection) takes its data from here.
QMimeData* TMyCustomRichEdit::createMimeDataFromSelection() const {
  auto* data = new QMimeData;
  data->setProperty(kOwnClipDataProperty, true);
  if (SelectionWithheld()) return data;
  QString text = WideGetSelText();
  text.replace(QChar(0x0B), QChar('\n'));
  text.replace(QChar('\r'), QChar('\n'));
  text.remove(kObjectChar);
  data->setText(text);
  if (!plainText_) {
    const QTextCursor c = textCursor();
    const std::optional<QByteArray> rtf =
        richedit_stream::SaveRtf(document(), false, c.selectionStart(), c.selectionEnd(), false, defaultFormat_);
    if (rtf) richedit_stream::PutRtf(data, *rtf);
    data->setHtml(QTextDocumentFragment(c).toHtml());
  }
  return data;
}

void TMyCustomRichEdit::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly()) return;
  const QTextCursor c = textCursor();
  const int s = c.selectionStart(), e = c.selectionEnd();
  if (!AllowEdit(s, e, WM_PASTE)) return;
  if (!plainText_) {
    QByteArray rtf = richedit_stream::GetRtf(source);
    // Objects already in a note stay; new ones are refused when not allowed.
    if (!rtf.isEmpty() && !allowObjects_) rtf = RtfWithoutObjects(rtf);
    if (!rtf.isEmpty()) {
      QTextCursor at = textCursor();
      if (richedit_stream::InsertRtf(at, rtf)) {
        setTextCursor(at);
        return;
      }
    }
    if (source->hasHtml()) {
      QTextCursor at = textCursor();
      at.insertFragment(QTextDocumentFragment::fromHtml(source->html()));
      setTextCursor(at);
      return;
    }
    if (allowObjects_ && source->hasImage() && !source->hasText()) {
      const QImage image = qvariant_cast<QImage>(source->imageData());
      if (!image.isNull()) {
        InsertPictureAtCaret(image, {}, 0);
        return;
      }
    }
  }
  if (source->hasText()) ReplaceRange(s, e, source->text(), WM_PASTE);
}
