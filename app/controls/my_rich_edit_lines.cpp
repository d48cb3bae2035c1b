// The editor's visual lines: line numbers from positions and back, counted
// with the current wrapping, and the screen positions of characters.
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <climits>

#include "controls/my_rich_edit.h"

void TMyCustomRichEdit::_ForgetLinesFrom(int position) {
  const int block = document()->findBlock(position).blockNumber();
  if (block >= 0 && size_t(block) + 1 < linesBefore_.size()) linesBefore_.resize(size_t(block) + 1);
}

void TMyCustomRichEdit::_CountLines(int lastBlock, int lastLine) const {
  const QTextDocument* doc = document();
  // An edit forgets the counts from its paragraph on (_ForgetLinesFrom);
  // the counts in front of it stay, so typing far down a note of many
  // paragraphs does not count them all again at every key.
  const TLineCountKey key{doc->textWidth(), doc->defaultFont(), int(lineWrapMode()) * 16 + int(wordWrapMode())};
  if (!(key == linesKey_)) {
    linesBefore_.clear();
    linesKey_ = key;
  }
  if (linesBefore_.empty()) linesBefore_.push_back(0);
  int k = int(linesBefore_.size()) - 1;  // the next block to count
  if (k > lastBlock || linesBefore_.back() > lastLine) return;
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  for (QTextBlock b = doc->findBlockByNumber(k); b.isValid(); b = b.next(), ++k) {
    layout->blockBoundingRect(b);  // lays the block out
    const QTextLayout* l = b.layout();
    linesBefore_.push_back(linesBefore_.back() + std::max(1, l ? l->lineCount() : 1));
    if (k >= lastBlock || linesBefore_.back() > lastLine) break;
  }
}

bool TMyCustomRichEdit::FindVisualLine(int line, QTextBlock& block, int& lineInBlock) const {
  if (line < 0) return false;
  _CountLines(INT_MAX, line);
  if (linesBefore_.back() <= line) return false;
  const auto after = std::upper_bound(linesBefore_.begin(), linesBefore_.end(), line);
  const int k = int(after - linesBefore_.begin()) - 1;
  block = document()->findBlockByNumber(k);
  lineInBlock = line - linesBefore_[size_t(k)];
  return block.isValid();
}

int TMyCustomRichEdit::LineFromChar(int charIndex) const {
  if (charIndex < 0) charIndex = GetSelStart();
  charIndex = std::clamp(charIndex, 0, GetTextLen());
  const QTextBlock target = document()->findBlock(charIndex);
  const int n = std::max(0, target.blockNumber());
  _CountLines(n - 1, INT_MAX);
  const int count = linesBefore_[std::min(size_t(n), linesBefore_.size() - 1)];
  document()->documentLayout()->blockBoundingRect(target);
  const QTextLayout* l = target.layout();
  if (!l || l->lineCount() == 0) return count;
  const QTextLine line = l->lineForTextPosition(charIndex - target.position());
  return count + (line.isValid() ? line.lineNumber() : l->lineCount() - 1);
}

int TMyCustomRichEdit::GetLineIndex(int line) const {
  if (line < 0) line = LineFromChar(GetSelStart());
  QTextBlock b;
  int k = 0;
  if (!FindVisualLine(line, b, k)) return -1;
  QTextLayout* l = b.layout();
  if (!l || l->lineCount() == 0) return b.position();
  return b.position() + l->lineAt(k).textStart();
}

int TMyCustomRichEdit::GetLineLength(int charIndex) const {
  if (charIndex < 0) charIndex = GetSelStart();
  QTextBlock b;
  int k = 0;
  if (!FindVisualLine(LineFromChar(charIndex), b, k)) return 0;
  QTextLayout* l = b.layout();
  if (!l || l->lineCount() == 0) return b.length() - 1;
  const QTextLine line = l->lineAt(k);
  int n = line.textLength();
  // A line ended by a line break does not count the break.
  const QString text = b.text();
  const int end = line.textStart() + n;
  if (n > 0 && end <= text.size() && text.at(end - 1) == QChar::LineSeparator) --n;
  return n;
}

int TMyCustomRichEdit::GetLineCount() const { return LineFromChar(GetTextLen()) + 1; }

QPoint TMyCustomRichEdit::GetCharPos(int charIndex) const {
  QTextCursor c(document());
  c.setPosition(std::clamp(charIndex, 0, GetTextLen()));
  return cursorRect(c).topLeft();
}

QPoint TMyCustomRichEdit::GetCaretPos() const {
  const int cpMax = textCursor().selectionEnd();
  const int line = LineFromChar(cpMax);
  return QPoint(cpMax - GetLineIndex(line), line);
}
