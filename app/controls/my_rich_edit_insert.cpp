// How content enters the editor: typed, pasted, dropped or inserted from a
// file, as plain text, rich text or another editor's selection. Every way
// takes the same two steps: the room check against the editor's limit, and
// EnterContent, which shows the long paragraphs it makes in pieces.
#include <QFileInfo>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <algorithm>
#include <optional>
#include <vector>

#include "controls/long_paragraphs.h"
#include "controls/my_rich_edit.h"
#include "controls/object_positions.h"
#include "controls/rich_text_properties.h"
#include "controls/url_highlighter.h"
#include "controls/wide_strings_rtf.h"
#include "platform/message_box.h"

namespace {

// Inserts text at c as the paragraphs a load of it as plain text makes:
// each of the default paragraph format, the text without a format of its own.
void InsertPlainParagraphs(QTextCursor& c, const QString& text) {
  const qsizetype end = text.indexOf(QChar::ParagraphSeparator);
  c.insertText(end < 0 ? text : text.left(end), QTextCharFormat());
  if (end < 0) return;
  // The first new paragraph gets the plain format; insertText gives every
  // later one the format of the paragraph it starts from, that same plain
  // one, and splits the rest at its separators in one pass.
  c.insertBlock(QTextBlockFormat(), QTextCharFormat());
  c.insertText(QStringView(text).sliced(end + 1).toString(), QTextCharFormat());
}

}  // namespace

bool TMyCustomRichEdit::RoomFor(int start, int end, qsizetype size) {
  const qsizetype room = std::max(0, MaxTextLength() - (GetTextLen() - std::abs(end - start)));
  if (size <= room) return true;
  // Cutting the text to fit would lose its end without a word: nothing goes in.
  const QLocale numbers(QLocale::English);
  ShowAppMessageBox(QStringLiteral("The note has room for %1 more characters, and the text to insert has %2: "
                                   "nothing was inserted. A note holds at most %3 characters.")
                        .arg(numbers.toString(room), numbers.toString(size), numbers.toString(MaxTextLength())),
                    MB_OK | MB_ICONWARNING);
  return false;
}

bool TMyCustomRichEdit::FileFitsWhole(const std::string& fileName, const QByteArray& bytes) {
  // A character takes at least one byte of the file, in any encoding and as
  // rich text: only a file of more bytes than the limit is loaded to count.
  if (bytes.size() <= MaxTextLength()) return true;
  TMyRichEdit stage(window());
  stage.hide();
  stage.UseAsStage();
  stage.Lines().LoadFromFileBytes(fileName, bytes);
  const qsizetype size = stage.stagedText_ ? stage.stagedText_->size() : qsizetype(stage.GetTextLen());
  if (size <= MaxTextLength()) return true;
  const QLocale numbers(QLocale::English);
  ShowAppMessageBox(QStringLiteral("The note has room for %1 characters, and the file to load has %2: nothing was "
                                   "loaded. A note holds at most %1 characters.")
                        .arg(numbers.toString(MaxTextLength()), numbers.toString(size)),
                    MB_OK | MB_ICONWARNING);
  return false;
}

int TMyCustomRichEdit::EnterContent(QTextCursor& c, const std::function<void(QTextCursor&)>& insert) {
  QTextDocument* doc = document();
  const int from = c.selectionStart();
  std::optional<QSizeF> page;  // the layout's page while the wrap mode changes
  c.beginEditBlock();
  int made = 0;
  try {
    insert(c);
    // Within the same edit block: the layout never sees a whole long
    // paragraph, and undo takes the text and its pieces back as one step.
    made = FitForDisplay(from, c.position(), false, page);
  } catch (...) {
    c.endEditBlock();
    if (page) doc->setPageSize(*page);
    throw;
  }
  c.endEditBlock();
  if (page) GivePageBack(*page);
  return made;
}

bool TMyCustomRichEdit::InsertRichText(QTextCursor& c, const QByteArray& rtf) {
  // A character takes at least one byte of rich text: only a longer text
  // than there is room for needs counting.
  const qsizetype room = MaxTextLength() - (GetTextLen() - (c.selectionEnd() - c.selectionStart()));
  if (rtf.size() > room) {
    QTextDocument counted;
    if (!richedit_stream::LoadRtf(&counted, rtf)) return false;
    if (!RoomFor(c.selectionStart(), c.selectionEnd(), counted.characterCount() - 1)) return true;
  }
  bool read = false;
  EnterContent(c, [&](QTextCursor& at) { read = richedit_stream::InsertRtf(at, rtf); });
  return read;
}

void TMyCustomRichEdit::WideSetSelPieces(const std::vector<TTextPiece>& pieces) {
  const QTextCursor selection = textCursor();
  const int start = selection.selectionStart(), end = selection.selectionEnd();
  if (!AllowEdit(start, end, EM_REPLACESEL)) return;
  std::vector<QString> texts;
  qsizetype size = 0;
  for (const TTextPiece& piece : pieces) {
    texts.push_back(ToDocumentText(piece.text));
    size += texts.back().size();
  }
  if (!RoomFor(start, end, size)) return;
  QTextCursor c = textCursor();
  EnterContent(c, [&](QTextCursor& at) {
    at.removeSelectedText();
    // Text put beside a link does not join it.
    QTextCharFormat plain = at.charFormat();
    for (int property : {int(richtext::kLink), int(richtext::kFieldInstruction), int(richtext::kFieldId),
                         int(richtext::kFieldPlaceholder), int(richtext::kFieldPlaceholderText),
                         int(QTextFormat::AnchorHref), int(QTextFormat::IsAnchor), long_paragraphs::kSoftBreak})
      plain.clearProperty(property);
    for (size_t k = 0; k < pieces.size(); ++k) {
      QTextCharFormat f = plain;
      if (!pieces[k].address.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(pieces[k].address);
        f.setProperty(richtext::kLink, true);
      }
      at.insertText(texts[k], f);
    }
    at.setCharFormat(plain);
  });
  setTextCursor(c);
}

bool TMyCustomRichEdit::ReplaceRange(int start, int end, const QString& text, unsigned message) {
  const int len = GetTextLen();
  start = std::clamp(start, 0, len);
  end = std::clamp(end, 0, len);
  if (start > end) std::swap(start, end);
  if (!AllowEdit(start, end, message)) return false;
  const QString t = ToDocumentText(text);
  if (!RoomFor(start, end, t.size())) return false;
  QTextCursor c = textCursor();
  c.setPosition(start);
  c.setPosition(end, QTextCursor::KeepAnchor);
  EnterContent(c, [&t](QTextCursor& at) {
    QTextCharFormat format;
    if (long_paragraphs::TypingFormatAt(at.block(), at.position(), format))
      at.insertText(t, format);
    else
      at.insertText(t);
  });
  setTextCursor(c);
  return true;
}

void TMyCustomRichEdit::InsertSelectionOf(const TMyCustomRichEdit& source) {
  const QTextCursor from = source.textCursor();
  QTextCursor c = textCursor();
  const qsizetype size = source.stagedText_ ? source.stagedText_->size() : from.selectionEnd() - from.selectionStart();
  if (!RoomFor(c.selectionStart(), c.selectionEnd(), size)) return;
  // Pictures belong to the source's document, which a fragment does not
  // carry along: those go through rich text.
  if (!source.stagedText_ && source.objectPositions_->CountIn(from.selectionStart(), from.selectionEnd()) > 0) {
    SetRTFSelText(const_cast<TMyCustomRichEdit&>(source).GetRTFSelText());
    return;
  }
  if (TouchesProtected(c.selectionStart(), c.selectionEnd())) {
    TMessage m;
    m.Msg = EM_REPLACESEL;
    if (!ProtectChange(m, c.selectionStart(), c.selectionEnd())) return;
  }
  if (!source.stagedText_) {
    EnterContent(c, [&from](QTextCursor& at) {
      at.removeSelectedText();
      at.insertFragment(from.selection());
    });
    setTextCursor(c);
    return;
  }
  // Plain text gets no format the highlighter keeps: of its paragraphs only
  // those that may hold an address need it, besides the two it joins at the
  // ends. When most may, the highlighter goes over all of them as usual.
  const QString& text = *source.stagedText_;
  int first = 0, last = 0;
  std::vector<int> mayLink;  // paragraphs of text, counted from the first
  int paragraphs = 0;
  bool paused = false;
  if (highlighter_) {
    constexpr size_t kSeparately = 256;
    for (qsizetype from = 0; mayLink.size() <= kSeparately; ++paragraphs) {
      const qsizetype end = text.indexOf(QChar::ParagraphSeparator, from);
      const QStringView paragraph = QStringView(text).sliced(from, (end < 0 ? text.size() : end) - from);
      if (highlighter_->DetectsLinks() && TUrlHighlighter::MayHoldLinks(paragraph)) mayLink.push_back(paragraphs);
      if (end < 0) {
        ++paragraphs;
        break;
      }
      from = end + 1;
    }
    paused = mayLink.size() <= kSeparately && highlighter_->Pause();
  }
  const int pieces = EnterContent(c, [&](QTextCursor& at) {
    at.removeSelectedText();
    first = at.blockNumber();
    InsertPlainParagraphs(at, text);
  });
  last = c.blockNumber();
  if (paused) {
    highlighter_->Resume();
    QTextDocument* doc = document();
    if (pieces > 0 || last - first + 1 != paragraphs) {
      // Paragraphs shown in pieces, or characters that also break
      // paragraphs, made more of them: all over.
      for (QTextBlock b = doc->findBlockByNumber(first); b.isValid() && b.blockNumber() <= last; b = b.next())
        highlighter_->rehighlightBlock(b);
    } else {
      highlighter_->rehighlightBlock(doc->findBlockByNumber(first));
      for (int k : mayLink)
        if (k > 0 && first + k < last) highlighter_->rehighlightBlock(doc->findBlockByNumber(first + k));
      if (last != first) highlighter_->rehighlightBlock(doc->findBlockByNumber(last));
    }
  }
  setTextCursor(c);
}
