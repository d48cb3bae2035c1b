// The editor's keys: the program's key handlers see each key first, then
// the editor's own rules, then the text widget.
#include "controls/my_rich_edit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include "controls/long_paragraphs.h"

namespace {

// Virtual-key codes of the keys the program's handlers look at.
uint16_t VirtualKeyOf(const QKeyEvent* e) {
  const int k = e->key();
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return uint16_t('A' + (k - Qt::Key_A));
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return uint16_t('0' + (k - Qt::Key_0));
  // Counted from F1: F5 is 0x70 + 4 = 0x74.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return uint16_t(0x70 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; the handlers get the same code for both and tell
    // them apart by the shift state.
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Menu: return 0x5D;
    default: return k > 0 && k < 0x100 ? uint16_t(QChar(k).toUpper().unicode()) : uint16_t(0);
  }
}

}  // namespace

void TMyCustomRichEdit::keyPressEvent(QKeyEvent* e) {
  // A withheld selection is not put on the clipboard, nor cut into it.
  if (SelectionWithheld() && (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut))) {
    e->accept();
    return;
  }
  if (OnKeyDown) {
    uint16_t key = VirtualKeyOf(e);
    OnKeyDown(this, key, ShiftStateOf(e->modifiers(), Qt::NoButton));
    // The code is looked at again after the handler has run: 0 ends the key here, before any of
    // the editor's own rules.
    if (key == 0) {
      e->accept();
      return;
    }
  }
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  if (enter && !wantReturns_ && !(e->modifiers() & Qt::ControlModifier)) {
    // An ignored key goes on to the parent widget, so Enter can serve the window around the
    // editor. Ctrl+Enter is not held back.
    e->ignore();
    return;
  }
  if (isReadOnly()) {
    QTextEdit::keyPressEvent(e);
    return;
  }
  const QTextCursor c = textCursor();
  const int s = c.selectionStart(), en = c.selectionEnd(), p = c.position();
  // from stays -1 for a key that needs no check. Otherwise from and to are the text the key would
  // remove or type over, and message names the kind of edit for AllowEdit.
  int from = -1, to = -1;
  unsigned message = WM_KEYDOWN;
  bool inserts = false;
  if (e == QKeySequence::Cut) {
    if (c.hasSelection()) from = s, to = en, message = WM_CUT;
  } else if (e == QKeySequence::Undo || e == QKeySequence::Redo) {
    // The control's own keys keep the undo limit too.
    if (e == QKeySequence::Undo)
      Undo();
    else
      Redo();
    e->accept();
    return;
  } else if (e == QKeySequence::Paste || e == QKeySequence::Copy || e == QKeySequence::SelectAll) {
    // Paste is checked where the data arrives; the others change no text.
  } else if (e->key() == Qt::Key_Backspace || e == QKeySequence::DeleteStartOfWord) {
    if (c.hasSelection()) {
      from = s, to = en;
    } else {
      // A copy of the cursor is moved only to measure what would go; QTextEdit does the deleting
      // later. In "one two" with the caret at 7, Backspace gives 6 to 7 and Ctrl+Backspace 4 to 7.
      // At the start of the text the range is empty.
      QTextCursor m = c;
      m.movePosition(e->key() == Qt::Key_Backspace && !(e->modifiers() & Qt::ControlModifier)
                         ? QTextCursor::PreviousCharacter
                         : QTextCursor::PreviousWord);
      from = m.position(), to = p;
    }
  } else if (e == QKeySequence::Delete || e == QKeySequence::DeleteEndOfWord || e == QKeySequence::DeleteEndOfLine) {
    if (c.hasSelection()) {
      from = s, to = en;
    } else {
      QTextCursor m = c;
      m.movePosition(e == QKeySequence::Delete            ? QTextCursor::NextCharacter
                     : e == QKeySequence::DeleteEndOfWord ? QTextCursor::NextWord
                                                          : QTextCursor::EndOfLine);
      from = p, to = m.position();
    }
  } else if (enter || (!e->text().isEmpty() && (e->text().at(0).isPrint() || e->text().at(0) == '\t'))) {
    if (e->key() != Qt::Key_Tab || wantTabs_) {
      from = s, to = en, message = WM_CHAR, inserts = true;
    }
  }
  if (from >= 0) {
    // Only typing needs room, and RoomFor counts the selected text as freed: in a full note, a key
    // typed over a selection still goes in.
    if (inserts && !RoomFor(from, to, 1)) {
      e->accept();
      return;
    }
    if (!AllowEdit(from, to, message)) {
      e->accept();
      return;
    }
  }
  // Stands after the checks because this branch edits the text itself and returns without
  // QTextEdit. Shift+Enter is left to QTextEdit, which makes a line break and not a paragraph.
  if (enter && !(e->modifiers() & Qt::ShiftModifier) && long_paragraphs::FollowsSoftBreak(c.block())) {
    // A paragraph made inside a piece of a long paragraph split for display
    // gets the paragraph's format, not the piece's.
    QTextCursor at = textCursor();
    // Begins as the caret's format, as the result of TypingFormatAt is not tested here.
    QTextCharFormat format = at.charFormat();
    long_paragraphs::TypingFormatAt(at.block(), at.position(), format);
    at.insertBlock(long_paragraphs::ParagraphFormat(at.block()), format);
    setTextCursor(at);
    ensureCursorVisible();
    e->accept();
    return;
  }
  QTextEdit::keyPressEvent(e);
}

void TMyCustomRichEdit::inputMethodEvent(QInputMethodEvent* e) {
  // Only committed text is checked; text still being composed is not yet part of the document and
  // passes on.
  if (!e->commitString().isEmpty() && !isReadOnly()) {
    const QTextCursor c = textCursor();
    // Permission is asked first, so a refused edit does not also bring up the message about room.
    // The whole committed string is counted, as one event can bring several characters.
    if (!AllowEdit(c.selectionStart(), c.selectionEnd(), WM_CHAR) ||
        !RoomFor(c.selectionStart(), c.selectionEnd(), e->commitString().size())) {
      e->accept();
      return;
    }
  }
  QTextEdit::inputMethodEvent(e);
}
