// The editor's mouse and drag and drop: links under the mouse, clicks on
// them, the selection bar, context menus and what a drag carries.
#include "controls/my_rich_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <memory>

#include "controls/blocks_in_area.h"
#include "controls/file_link_text.h"
#include "controls/long_paragraphs.h"
#include "controls/pasted_html.h"
#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_object_handler.h"
#include "controls/url_highlighter.h"
#include "controls/wide_strings_rtf.h"
#include "platform/ansi_code_page.h"
#include "platform/local_file_read.h"
#include "platform/prompt_service.h"

namespace {

// Enough of a file to tell a picture's kind by.
constexpr qint64 kPictureHeadBytes = 4096;

TMouseButton ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
  }
}

// Qt writes a list item's character style and its paragraph style as two
// style attributes of one <li>, which HTML forbids (readers keep the first
// only): they become one.
QString MergeListItemStyles(const QString& html) {
  static const QRegularExpression item(QStringLiteral("<li\\b[^>]*>"));
  static const QRegularExpression style(QStringLiteral("\\s*style=\"([^\"]*)\""));
  QString out;
  out.reserve(html.size());
  qsizetype done = 0;
  for (QRegularExpressionMatchIterator it = item.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch tag = it.next();
    QString text = tag.captured(0);
    QStringList styles;
    for (QRegularExpressionMatchIterator s = style.globalMatch(text); s.hasNext();) {
      QString one = s.next().captured(1).trimmed();
      while (one.endsWith(QLatin1Char(';'))) one.chop(1);
      if (!one.isEmpty()) styles << one;
    }
    if (styles.size() > 1) {
      text.remove(style);
      text.insert(3, QStringLiteral(" style=\"") + styles.join(QStringLiteral("; ")) + QStringLiteral(";\""));
    }
    out += QStringView(html).mid(done, tag.capturedStart() - done);
    out += text;
    done = tag.capturedEnd();
  }
  out += QStringView(html).mid(done);
  return out;
}

}  // namespace

int TMyCustomRichEdit::CharAt(const QPoint& viewportPos) const {
  const QPointF docPos = QPointF(viewportPos) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
  QAbstractTextDocumentLayout* layout = document()->documentLayout();
  QTextBlock b = blocks_in_area::StartingAtOrAbove(*document(), docPos.y());
  if (QTextFrame* table = blocks_in_area::FrameAround(b)) {
    // Below the table is space; within it, whose cells lie side by side,
    // Qt's hit test is quick.
    if (docPos.y() > layout->frameBoundingRect(table).bottom()) return -1;
    const int hit = layout->hitTest(docPos, Qt::FuzzyHit);
    if (hit < 0) return -1;
    b = document()->findBlock(hit);
  }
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
  const bool files = !DroppedFiles(e->mimeData()).isEmpty();
  droppingFiles_ = files;
  QTextEdit::dropEvent(e);
  droppingFiles_ = false;
  // Files are linked or copied into the note, never moved: a source told
  // that they moved would remove them.
  if (files && e->isAccepted()) e->setDropAction(Qt::CopyAction);
}

QStringList TMyCustomRichEdit::DroppedFiles(const QMimeData* source) {
  QStringList files;
  if (!source || !source->hasUrls()) return files;
  for (const QUrl& url : source->urls()) {
    if (!url.isLocalFile() || url.toLocalFile().isEmpty()) return {};
    files << url.toLocalFile();
  }
  return files;
}

// Each file lands at the drop point as a picture, where the note can hold
// one and the file is a picture, or else as a link to it, set off by blanks
// from the text around it and from each other.
void TMyCustomRichEdit::InsertDroppedFiles(const QStringList& files) {
  const QTextDocument* doc = document();
  auto blankAt = [doc](int pos) { return pos < 0 || doc->characterAt(pos).isSpace(); };
  bool blankBefore = blankAt(textCursor().position() - 1);
  // Text goes in in the format of the text at the drop point, never in that
  // of a picture beside it.
  QTextCharFormat text = textCursor().charFormat();
  if (text.isImageFormat() || richtext::IsOpaqueObject(text)) text = defaultFormat_;
  for (const QString& file : files) {
    setCurrentCharFormat(text);
    if (!blankBefore) WideSetSelPieces({{QStringLiteral(" "), QString()}});
    // Told by its first bytes, read as any picked file is: a device or a
    // pipe is never opened.
    const bool picture = !plainText_ && allowObjects_ &&
                         !PictureFormatOf(ReadLocalFileHead(file, kPictureHeadBytes).bytes).isEmpty() &&
                         InsertPictureFromFile(file) == TPictureFile::kInserted;
    setCurrentCharFormat(text);
    if (!picture) {
      const QString link = MakeFileLinkText(file);
      WideSetSelPieces({{link, link}});
    }
    blankBefore = false;
  }
  if (!blankAt(textCursor().position())) {
    const int after = textCursor().position();
    WideSetSelPieces({{QStringLiteral(" "), QString()}});
    // The caret stays behind what was dropped.
    QTextCursor caret = textCursor();
    caret.setPosition(after);
    setTextCursor(caret);
  }
}

bool TMyCustomRichEdit::canInsertFromMimeData(const QMimeData* source) const {
  if (source->hasText() || !DroppedFiles(source).isEmpty()) return true;
  if (plainText_) return false;
  return richedit_stream::HasRtf(source) || source->hasHtml() || (allowObjects_ && source->hasImage());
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
  text.remove(QChar::ObjectReplacementCharacter);
  data->setText(text);
  if (!plainText_) {
    const QTextCursor c = textCursor();
    // Read as stored, once for both: a long paragraph shown in pieces is one
    // paragraph.
    const std::shared_ptr<const QTextDocument> stored =
        long_paragraphs::AsStored(document(), c.selectionStart(), c.selectionEnd());
    const std::optional<QByteArray> rtf =
        richedit_stream::SaveRtf(stored.get(), false, c.selectionStart(), c.selectionEnd(), false, defaultFormat_);
    if (rtf) richedit_stream::PutRtf(data, *rtf);
    QTextCursor range(const_cast<QTextDocument*>(stored.get()));  // only read
    range.setPosition(c.selectionStart());
    range.setPosition(c.selectionEnd(), QTextCursor::KeepAnchor);
    data->setHtml(MergeListItemStyles(QTextDocumentFragment(range).toHtml()));
  }
  return data;
}

void TMyCustomRichEdit::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly()) return;
  const QTextCursor c = textCursor();
  const int s = c.selectionStart(), e = c.selectionEnd();
  if (!AllowEdit(s, e, WM_PASTE)) return;
  if (droppingFiles_) {
    InsertDroppedFiles(DroppedFiles(source));
    return;
  }
  if (!plainText_) {
    QByteArray rtf = richedit_stream::GetRtf(source);
    // Objects already in a note stay; new ones are refused when not allowed.
    if (!rtf.isEmpty() && !allowObjects_) rtf = RtfWithoutObjects(rtf);
    if (!rtf.isEmpty()) {
      QTextCursor at = textCursor();
      if (InsertRichText(at, rtf)) {
        setTextCursor(at);
        return;
      }
    }
    if (source->hasHtml()) {
      // Taken in as the rich text the note will store, so that it shows now
      // as it will when loaded again.
      TPastedHtml paste;
      paste.html = PastedHtmlText(source);
      paste.page = PastedHtmlPage(source);
      paste.font = document()->defaultFont();
      paste.pictures = allowObjects_;
      paste.width = std::max(100, viewport()->width() - 2 * int(document()->documentMargin()));
      QTextCursor start(document());
      start.setPosition(s);
      paste.atParagraphStart = start.atBlockStart();
      const std::optional<QByteArray> rtf = PastedHtmlAsRtf(paste, defaultFormat_);
      QTextCursor at = textCursor();
      if (rtf && InsertRichText(at, *rtf)) {
        setTextCursor(at);
        return;
      }
    }
    if (allowObjects_ && source->hasImage() && !source->hasText()) {
      const QImage image = qvariant_cast<QImage>(source->imageData());
      if (!image.isNull()) {
        if (RoomFor(s, e, 1)) InsertPictureAtCaret(image, {}, 0);
        return;
      }
    }
  }
  if (source->hasText()) ReplaceRange(s, e, source->text(), WM_PASTE);
}
