#pragma once
// Qt lays out a paragraph as a whole, and laying out one of hundreds of
// thousands of characters takes seconds (without blanks it grows with the
// square of its length): a note that is one huge paragraph never showed.
// Qt lays out many paragraphs lazily, as far as they are shown, so a loaded
// paragraph longer than kSplitFrom is shown as pieces of about kPieceLength
// characters: a blank between two pieces becomes a paragraph end that
// carries kSoftBreak in its character format. It keeps the position of the
// blank it stands for, and everything that reads the content (the store,
// copies and drags, exports, search, the plain text) reads it through
// AsStored (plain text through RestoreBlanks), where it is that blank
// again, so the note is stored as it was
// loaded. Typing, deleting and undo treat it like the blank.
// A run without blanks cannot be cut; the editor then wraps anywhere, which
// Qt does in time that grows with the length only.

#include <QString>
#include <QTextFormat>
#include <memory>

class QTextBlock;
class QTextBlockFormat;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;

namespace long_paragraphs {

inline constexpr int kSplitFrom = 8192;
inline constexpr int kPieceLength = 2048;

// bool, in the character format of a paragraph end: it stands for a blank.
// Above the ids of rich_text_properties.h; never written to a note.
inline constexpr int kSoftBreak = QTextFormat::UserProperty + 300;

// Splits every paragraph longer than kSplitFrom that has a block in the
// positions [from, to] (to -1: the end) at blanks; returns how many
// paragraph ends were made. Run inside the edit block that brought the text,
// so that the layout never sees the whole paragraph and undo takes both
// back as one step. longPieceLeft: whether a piece or paragraph longer than
// kSplitFrom stays there (a run without blanks, a table row).
int Split(QTextDocument* document, bool* longPieceLeft = nullptr, int from = 0, int to = -1);

// Whether the paragraph end in front of block stands for a blank.
bool FollowsSoftBreak(const QTextBlock& block);
// Whether the document ever held such a paragraph end (kept once set).
bool MayHoldSoftBreaks(const QTextDocument* document);

// The document as it is stored, for everything that reads an editor's
// content: document itself when no piece starts in the positions read,
// [from, to] (to -1: the end), else a copy in which each piece is part of
// its paragraph again, every soft paragraph end the blank it stands for, in
// that blank's format. A position means the same character in both.
std::shared_ptr<const QTextDocument> AsStored(const QTextDocument* document, int from = 0, int to = -1);
// The plain-text form of AsStored, without a copy: text, read from the
// document at position from with paragraph ends as U+2029, gets the blank
// back for each soft paragraph end in it.
void RestoreBlanks(const QTextDocument* document, int from, QString& text);

// At the start of a piece the caret is just after the blank that the
// paragraph end stands for, and at the start of an empty paragraph before a
// piece just before it: text typed there gets the blank's format, as it
// would in the whole paragraph (Qt gives it the next character's, or in an
// empty one the paragraph end's own). False where Qt's rule holds.
bool TypingFormatAt(const QTextBlock& block, int position, QTextCharFormat& format);

// The cursor's selection widened to the whole paragraphs it touches, all
// their pieces included: a paragraph's format is set on all of them.
QTextCursor WholeParagraphs(const QTextCursor& cursor);

// The block a paragraph starts with: block itself, or the first piece of
// the paragraph it is a piece of.
QTextBlock ParagraphHead(const QTextBlock& block);

// The format of the paragraph that block is a piece of: a new paragraph
// made inside a piece gets it, as it would in the whole paragraph.
QTextBlockFormat ParagraphFormat(const QTextBlock& block);

}  // namespace long_paragraphs
