// The editor's history and clipboard: the undo limit, undo and redo,
// cut, copy, paste and clear of the selection, and the modified flag.
#include "controls/my_rich_edit.h"

#include <QTextDocument>

void TMyCustomRichEdit::SetUndoLimit(int value) {
  if (value == undoLimit_) return;
  undoLimit_ = std::max(0, value);
  document()->setUndoRedoEnabled(undoLimit_ > 0);
  undoSteps_ = std::min(undoSteps_, undoLimit_);
}

void TMyCustomRichEdit::ClearUndo() {
  document()->clearUndoRedoStacks();
  undoSteps_ = 0;
}
// Qt's history has no limit of its own: the steps past the limit stay in it
// but are never undone.
void TMyCustomRichEdit::Undo() {
  if (!GetCanUndo()) return;
  --undoSteps_;  // before: undoing the last step says that none is left
  undo();
}
void TMyCustomRichEdit::Redo() {
  if (!GetCanRedo()) return;
  redo();
  undoSteps_ = std::min(undoLimit_, undoSteps_ + 1);
}
bool TMyCustomRichEdit::GetCanUndo() const { return undoSteps_ > 0 && document()->isUndoAvailable(); }
bool TMyCustomRichEdit::GetCanRedo() const { return document()->isRedoAvailable(); }
bool TMyCustomRichEdit::GetCanPaste() const { return canPaste(); }
TUndoName TMyCustomRichEdit::GetUndoName() const { return unUnknown; }
TUndoName TMyCustomRichEdit::GetRedoName() const { return unUnknown; }

void TMyCustomRichEdit::CutToClipboard() {
  const QTextCursor c = textCursor();
  if (isReadOnly() || !c.hasSelection() || SelectionWithheld() ||
      !AllowEdit(c.selectionStart(), c.selectionEnd(), WM_CUT))
    return;
  cut();
}

void TMyCustomRichEdit::CopyToClipboard() {
  if (!SelectionWithheld()) copy();
}
void TMyCustomRichEdit::PasteFromClipboard() {
  if (!isReadOnly()) paste();
}

void TMyCustomRichEdit::ClearSelection() {
  const QTextCursor c = textCursor();
  if (isReadOnly() || !c.hasSelection()) return;
  ReplaceRange(c.selectionStart(), c.selectionEnd(), QString(), WM_CLEAR);
}

// Qt also clears the flag when undo returns to the state last marked
// unmodified; a rich-edit control kept it set. Callers only ever ask whether
// there is something to store, so the difference does no harm.
bool TMyCustomRichEdit::Modified() const { return document()->isModified(); }
void TMyCustomRichEdit::SetModified(bool value) { document()->setModified(value); }
