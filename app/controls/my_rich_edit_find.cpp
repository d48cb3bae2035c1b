// Find and replace of the rich-text editor.

#include <QGuiApplication>
#include <QScreen>
#include <QTextDocument>
#include <algorithm>

#include "controls/find_replace_dialogs.h"
#include "controls/my_rich_edit.h"
#include "platform/ansi_code_page.h"

namespace {

// Finds text in the editor, selects the match and can replace it. The dialogs' buttons, Find Next
// and Replace All go through FindEditText, which turns a dialog's options and the current
// selection into a call of WideFindText. The selection is the shared state: a search starts at its
// edge and leaves the match selected, and that selection is what gets replaced and what the dialog
// moves away from. The dialog searched with last is kept in lastFindDlg_, so Find Next can repeat
// its search.
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == QChar('_'); }

// Looks at the characters just outside the match, not at the match itself; the start and end of
// the text count as word borders. For "cat", the text "(cat)" passes, while "cat_1" fails at the
// underscore.
bool IsWholeWord(const QString& text, qsizetype at, qsizetype length) {
  if (at > 0 && IsWordChar(text.at(at - 1))) return false;
  const qsizetype end = at + length;
  if (end < text.size() && IsWordChar(text.at(end))) return false;
  return true;
}

}  // namespace

int TMyCustomRichEdit::FindText(const std::string& searchStr, int startPos, int length, TRichSearchTypes options) {
  return WideFindText(ansi_cp::Widen(searchStr), startPos, length, options);
}

// Searches [StartPos, StartPos + |Length|] downwards, or upwards for the last
// match that ends at or before StartPos and begins no earlier than
// StartPos - |Length|.
int TMyCustomRichEdit::WideFindText(const QString& searchStr, int startPos, int length, TRichSearchTypes options) {
  QString pattern = searchStr;
  // Each line break in the pattern becomes one \r. The pair has to go first: with \n replaced
  // before it, \r\n would turn into two breaks.
  pattern.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  pattern.replace(QChar('\n'), QChar('\r'));
  if (pattern.isEmpty()) return -1;
  const QString text = WideGetText();
  const int n = int(text.size());
  const int m = int(pattern.size());
  const int span = length < 0 ? -length : length;
  const Qt::CaseSensitivity cs = options.Contains(stMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const bool whole = options.Contains(stWholeWord);
  int found = -1;
  if (!options.Contains(stBackward)) {
    const int lo = std::clamp(startPos, 0, n);
    // Added in 64 bits, since a large length would overflow an int, then cut to the text. With 10
    // characters, start 4 and length 3, hi is 7: a two-character match at 5 fits, one at 6 does
    // not.
    const int hi = int(std::min<qint64>(n, qint64(lo) + span));
    for (qsizetype p = text.indexOf(pattern, lo, cs); p >= 0 && p + m <= hi; p = text.indexOf(pattern, p + 1, cs)) {
      if (!whole || IsWholeWord(text, p, m)) {
        found = int(p);
        break;
      }
    }
  } else {
    const int hi = std::clamp(startPos, 0, n);
    const int lo = std::max(0, hi - span);
    // hi - m is the last start whose match still ends by hi. The test against lo comes before each
    // lastIndexOf because Qt counts a negative start from the end of the text, which would bring
    // back matches beyond hi.
    for (qsizetype p = hi - m; p >= lo; --p) {
      p = text.lastIndexOf(pattern, p, cs);
      if (p < lo) break;
      if (!whole || IsWholeWord(text, p, m)) {
        found = int(p);
        break;
      }
    }
  }
  if (found >= 0 && options.Contains(stSetSelection)) SetSelection(found, found + m, true);
  return found;
}

bool TMyCustomRichEdit::FindEditText(TFindDialog* dialog, bool adjustPos, bool events) {
  if (!dialog) return false;
  TRichSearchTypes options{stSetSelection};
  const int selStart = GetSelStart(), selLength = GetSelLength();
  int startPos, length;
  if (dialog->Options().Contains(frDown)) {
    // Starting at the far edge keeps a match that is still selected from being found again. The
    // extra 1 in the length reaches past the text and is cut off in WideFindText.
    startPos = std::max(selStart, selStart + selLength);
    length = GetTextLen() - startPos + 1;
  } else {
    options << stBackward;
    startPos = std::min(selStart, selStart + selLength);
    length = startPos + 1;
  }
  if (dialog->Options().Contains(frMatchCase)) options << stMatchCase;
  if (dialog->Options().Contains(frWholeWord)) options << stWholeWord;
  const bool found = WideFindText(dialog->WideFindText(), startPos, length, options) >= 0;
  // Remembered even when nothing was found, so Find Next can try again after the text or the caret
  // has changed.
  if (!dialog->WideFindText().isEmpty()) lastFindDlg_ = dialog;
  if (!found && events) TextNotFound(dialog);
  if (found && adjustPos) AdjustFindDialogPosition(dialog);
  return found;
}

TFindDialog* TMyCustomRichEdit::FindDialog(const std::string& searchStr) {
  if (!findDlg_) {
    findDlg_ = std::make_unique<TFindDialog>(this);
    // Only a newly made dialog takes over the other one's search text; after that each keeps its
    // own.
    if (replaceDlg_) findDlg_->SetFindText(replaceDlg_->FindText());
  }
  SetupFindDialog(findDlg_.get(), searchStr, "");
  findDlg_->Execute();
  return findDlg_.get();
}

TReplaceDialog* TMyCustomRichEdit::ReplaceDialog(const std::string& searchStr, const std::string& replaceStr) {
  if (!replaceDlg_) {
    replaceDlg_ = std::make_unique<TReplaceDialog>(this);
    if (findDlg_) replaceDlg_->SetFindText(findDlg_->FindText());
  }
  SetupFindDialog(replaceDlg_.get(), searchStr, replaceStr);
  replaceDlg_->Execute();
  return replaceDlg_.get();
}

void TMyCustomRichEdit::SetupFindDialog(TFindDialog* dialog, const std::string& searchStr,
                                        const std::string& replaceStr) {
  // An empty string leaves what the dialog already holds, so one opened again without a text still
  // shows its last search.
  if (!searchStr.empty()) dialog->SetFindText(searchStr);
  dialog->OnFind = [this](TFindDialog* d) { FindDialogFind(d); };
  dialog->OnClose = [this](TFindDialog* d) { FindDialogClose(d); };
  if (dialog->IsReplaceDialog()) {
    auto* replace = static_cast<TReplaceDialog*>(dialog);
    if (!replaceStr.empty()) replace->SetReplaceText(replaceStr);
    dialog->OnReplace = [this](TFindDialog* d) { ReplaceDialogReplace(d); };
  }
}

// The text is looked at again here because it can have been cleared since the dialog was
// remembered.
bool TMyCustomRichEdit::GetCanFindNext() const { return lastFindDlg_ && !lastFindDlg_->WideFindText().isEmpty(); }

bool TMyCustomRichEdit::FindNext() { return GetCanFindNext() && FindEditText(lastFindDlg_, false, true); }

void TMyCustomRichEdit::AdjustFindDialogPosition(TFindDialog* dialog) {
  if (!dialog || !dialog->isVisible()) return;
  const QPoint topLeft = viewport()->mapToGlobal(GetCharPos(GetSelStart()));
  const QPoint bottomRight = viewport()->mapToGlobal(GetCharPos(GetSelStart() + GetSelLength())) + QPoint(0, 20);
  QRect r = dialog->frameGeometry();
  // The dialog stays put unless it covers one of the two ends of the match.
  if (!r.contains(topLeft) && !r.contains(bottomRight)) return;
  const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
  const int screenHeight = screen ? screen->geometry().height() : 0;
  // Above the match if there is room, else below it, else at the same height. A dialog 200 high
  // with the match at y 500 goes to 280 and ends 20 above it; with the match at 100 it goes to
  // 140, if the screen is higher than 300.
  if (topLeft.y() > r.height() + 20)
    r.moveTop(topLeft.y() - r.height() - 20);
  else if (topLeft.y() + r.height() < screenHeight)
    r.moveTop(topLeft.y() + 40);
  dialog->move(r.topLeft());
}

void TMyCustomRichEdit::TextNotFound(TFindDialog* dialog) {
  if (OnTextNotFound) OnTextNotFound(this, dialog->FindText());
}

void TMyCustomRichEdit::CloseFindDialog(TFindDialog* dialog) {
  if (OnCloseFindDialog) OnCloseFindDialog(this, dialog);
}

void TMyCustomRichEdit::FindDialogFind(TFindDialog* dialog) { FindEditText(dialog, true, true); }

void TMyCustomRichEdit::FindDialogClose(TFindDialog* dialog) { CloseFindDialog(dialog); }

void TMyCustomRichEdit::ReplaceDialogReplace(TFindDialog* dialog) {
  if (dialog->Options().Contains(frReplaceAll)) {
    ReplaceAll(dialog);
  } else if (dialog->Options().Contains(frReplace) && FindEditText(dialog, true, true)) {
    // The search in the condition has just selected the match that WideSetSelText writes over. The
    // cast holds because SetupFindDialog sets OnReplace for replace dialogs only.
    const auto* replace = static_cast<TReplaceDialog*>(dialog);
    WideSetSelText(replace->WideReplaceText());
  }
}

// Every match is replaced as one undo step, with one change and one
// selection notification at the end. Each search continues past the text
// just put in (before it, going upwards), so a replacement that contains the
// search text cannot make the loop run forever.
void TMyCustomRichEdit::ReplaceAll(TFindDialog* dialog) {
  const QString replacement =
      dialog->IsReplaceDialog() ? static_cast<TReplaceDialog*>(dialog)->WideReplaceText() : QString();
  const bool upwards = !dialog->Options().Contains(frDown);
  int count = 0;
  auto savedSelectionChange = std::move(OnSelectionChange);
  // A moved-from handler may still hold something, so it is cleared outright.
  OnSelectionChange = nullptr;
  const bool notify = changeNotification_;
  changeNotification_ = false;
  QTextCursor group(document());
  group.beginEditBlock();
  const qsizetype size = ToDocumentText(replacement).size();
  while (FindEditText(dialog, false, false)) {
    const int s = GetSelStart(), e = s + GetSelLength();
    // Without room for one replacement there is none for the next: the
    // message comes once and the matches replaced so far stay.
    if (!RoomFor(s, e, size)) break;
    if (ReplaceRange(s, e, replacement, EM_REPLACESEL)) {
      ++count;
      // ReplaceRange leaves the caret behind the new text. That suits a downward search; an upward
      // one would run into the new text again.
      if (upwards) SetSelection(s, s, false);
    } else {
      // Refused (protected): step over this match.
      SetSelection(upwards ? s : e, upwards ? s : e, false);
    }
  }
  group.endEditBlock();
  if (count == 0)
    TextNotFound(dialog);
  else
    AdjustFindDialogPosition(dialog);
  // Put back before OnChange is considered, so a caller that had switched change notification off
  // gets none from here either.
  changeNotification_ = notify;
  OnSelectionChange = std::move(savedSelectionChange);
  if (count > 0) {
    if (OnChange && changeNotification_) OnChange(this);
    SelectionChange();
  }
}
