#include "controls/long_paragraphs.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <vector>

#include "controls/rich_text_properties.h"

namespace long_paragraphs {

namespace {

// A dynamic property of the document: set once it was split.
constexpr char kSplitProperty[] = "orluneSoftBreaks";

// A blank that can stand as a paragraph end: not inside a field, a field's
// placeholder or a link (their groups would be closed and opened again
// around it), not protected (a paragraph end is no text the protection
// check sees).
bool CanBreakAt(const QTextCharFormat& f) {
  return !f.hasProperty(richtext::kFieldInstruction) && !f.hasProperty(richtext::kFieldPlaceholder) &&
         !f.boolProperty(richtext::kLink) && !f.isAnchor() && !richtext::IsProtected(f) && !f.isImageFormat() &&
         f.objectType() == QTextFormat::NoObject;
}

struct TBreak {
  int position;
  QTextCharFormat format;  // of the blank
};

// Where the paragraph is cut: the last usable blank of each piece's second
// half, or when there is none the first one after the piece; the last piece
// is never shorter than half a piece. Returns whether a piece stays longer
// than kSplitFrom (a run without blanks).
bool FindBreaks(const QTextBlock& block, std::vector<TBreak>& breaks) {
  struct TRun {
    int from, to;
    QTextCharFormat format;
    bool usable;
  };
  std::vector<TRun> runs;
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    const int from = f.position() - block.position();
    runs.push_back({from, from + f.length(), f.charFormat(), CanBreakAt(f.charFormat())});
  }
  const QString text = block.text();
  const int n = int(text.size());
  auto usableAt = [&](int i) -> const TRun* {
    if (text.at(i) != QLatin1Char(' ')) return nullptr;
    const auto run = std::upper_bound(runs.begin(), runs.end(), i, [](int v, const TRun& r) { return v < r.to; });
    return run != runs.end() && run->from <= i && run->usable ? &*run : nullptr;
  };
  int start = 0;
  bool longPiece = false;
  while (n - start > kPieceLength + kPieceLength / 2) {
    int cut = -1;
    const TRun* run = nullptr;
    for (int i = start + kPieceLength; i > start + kPieceLength / 2 && cut < 0; --i)
      if ((run = usableAt(i))) cut = i;
    for (int i = start + kPieceLength + 1; i < n - kPieceLength / 2 && cut < 0; ++i)
      if ((run = usableAt(i))) cut = i;
    if (cut < 0) break;
    breaks.push_back({block.position() + cut, run->format});
    longPiece = longPiece || cut - start > kSplitFrom;
    start = cut + 1;
  }
  return longPiece || n - start > kSplitFrom;
}

}  // namespace

int Split(QTextDocument* document, bool* longPieceLeft, int from, int to) {
  if (longPieceLeft) *longPieceLeft = false;
  std::vector<QTextBlock> longOnes;
  QTextBlock last = to < 0 ? document->lastBlock() : document->findBlock(to);
  if (!last.isValid()) last = document->lastBlock();
  const QTextBlock end = last.next();
  for (QTextBlock b = document->findBlock(from); b.isValid() && b != end; b = b.next()) {
    if (b.length() <= kSplitFrom) continue;
    if (b.blockFormat().hasProperty(richtext::kTableStyle)) {
      if (longPieceLeft) *longPieceLeft = true;
      continue;
    }
    longOnes.push_back(b);
  }
  if (longOnes.empty()) return 0;
  int made = 0;
  QTextCursor c(document);
  c.beginEditBlock();
  // From the end: a cut keeps the positions in front of it, and blocks
  // found before stay valid.
  for (auto b = longOnes.rbegin(); b != longOnes.rend(); ++b) {
    std::vector<TBreak> breaks;
    if (FindBreaks(*b, breaks) && longPieceLeft) *longPieceLeft = true;
    QTextBlockFormat piece = b->blockFormat();
    // A piece continues the paragraph: no list number, first-line indent,
    // space above or page break of its own.
    piece.clearProperty(QTextFormat::ObjectIndex);
    piece.clearProperty(QTextFormat::PageBreakPolicy);
    piece.setTextIndent(0);
    piece.setTopMargin(0);
    for (auto k = breaks.rbegin(); k != breaks.rend(); ++k) {
      QTextCharFormat mark = k->format;
      mark.setProperty(kSoftBreak, true);
      c.setPosition(k->position);
      c.setPosition(k->position + 1, QTextCursor::KeepAnchor);
      c.insertBlock(piece, mark);
      ++made;
    }
  }
  c.endEditBlock();
  if (made) document->setProperty(kSplitProperty, true);
  return made;
}

bool FollowsSoftBreak(const QTextBlock& block) {
  return block.isValid() && block.position() > 0 && block.charFormat().boolProperty(kSoftBreak);
}

bool MayHoldSoftBreaks(const QTextDocument* document) { return document->property(kSplitProperty).toBool(); }

std::shared_ptr<const QTextDocument> AsStored(const QTextDocument* document, int from, int to) {
  // Not owned: the reader reads the document itself.
  const std::shared_ptr<const QTextDocument> itself(std::shared_ptr<void>(), document);
  if (!MayHoldSoftBreaks(document)) return itself;
  bool read = false;  // whether a piece starts where the reader reads
  for (QTextBlock b = document->findBlock(from); b.isValid() && (to < 0 || b.position() <= to) && !read; b = b.next())
    read = FollowsSoftBreak(b);
  if (!read) return itself;
  std::vector<QTextBlock> pieces;
  for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
    if (FollowsSoftBreak(b)) pieces.push_back(b);
  std::shared_ptr<QTextDocument> stored(document->clone());
  stored->setUndoRedoEnabled(false);
  QTextCursor c(stored.get());
  c.beginEditBlock();
  // From the end, so the blocks found keep their positions. Removing the
  // paragraph end joins the piece to the block in front of it, whose format
  // the paragraph keeps: the head's, once all are joined.
  for (auto b = pieces.rbegin(); b != pieces.rend(); ++b) {
    QTextCharFormat blank = b->charFormat();
    blank.clearProperty(kSoftBreak);
    c.setPosition(b->position() - 1);
    c.setPosition(b->position(), QTextCursor::KeepAnchor);
    c.insertText(QStringLiteral(" "), blank);
  }
  c.endEditBlock();
  return stored;
}

void RestoreBlanks(const QTextDocument* document, int from, QString& text) {
  if (!MayHoldSoftBreaks(document) || text.isEmpty()) return;
  const int to = from + int(text.size());
  for (QTextBlock b = document->findBlock(from + 1); b.isValid() && b.position() <= to; b = b.next()) {
    const int at = b.position() - 1 - from;
    if (at >= 0 && at < text.size() && text.at(at) == QChar::ParagraphSeparator && FollowsSoftBreak(b))
      text[at] = QLatin1Char(' ');
  }
}

bool TypingFormatAt(const QTextBlock& block, int position, QTextCharFormat& format) {
  if (position != block.position()) return false;
  // Just after the blank, text takes the blank's format; at the start of an
  // empty paragraph that a blank continues, the format of that blank.
  if (FollowsSoftBreak(block))
    format = block.charFormat();
  else if (block.length() == 1 && FollowsSoftBreak(block.next()))
    format = block.next().charFormat();
  else
    return false;
  format.clearProperty(kSoftBreak);
  return true;
}

QTextBlock ParagraphHead(const QTextBlock& block) {
  QTextBlock head = block;
  while (FollowsSoftBreak(head)) head = head.previous();
  return head;
}

QTextBlockFormat ParagraphFormat(const QTextBlock& block) { return ParagraphHead(block).blockFormat(); }

QTextCursor WholeParagraphs(const QTextCursor& cursor) {
  QTextDocument* doc = cursor.document();
  if (!doc || !MayHoldSoftBreaks(doc)) return cursor;
  QTextBlock last = doc->findBlock(cursor.selectionEnd());
  while (FollowsSoftBreak(last.next())) last = last.next();
  QTextCursor whole(doc);
  whole.setPosition(ParagraphHead(doc->findBlock(cursor.selectionStart())).position());
  whole.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
  return whole;
}

}  // namespace long_paragraphs
