// The editor's options: link detection, the selection's look when the
// editor has no focus, scroll bars, wrapping, tabs, the colour and plain
// text.
#include "controls/my_rich_edit.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextDocument>

#include "controls/url_highlighter.h"

// Each setter stores its option and then brings the widget into line with it. The scroll bar and
// wrapping setters share UpdateScrollBars, which works out both policies from three fields
// together, and the colour and hidden selection share UpdateSelectionPalette, which must run after
// the background is set. Work that changes the document without being an edit runs with
// changeNotification_ off.
void TMyCustomRichEdit::SetAutoURLDetect(bool value) {
  if (value == autoURLDetect_) return;
  autoURLDetect_ = value;
  if (highlighter_) highlighter_->SetDetectLinks(value);
  Rehighlight();
}

// Re-highlighting reports a content change that is none.
void TMyCustomRichEdit::Rehighlight() {
  // The old value is put back rather than true, so a caller that had already turned notification
  // off keeps it off.
  const bool notify = changeNotification_;
  changeNotification_ = false;
  if (highlighter_) highlighter_->rehighlight();
  changeNotification_ = notify;
}

void TMyCustomRichEdit::SetHideSelection(bool value) {
  if (value == hideSelection_) return;
  hideSelection_ = value;
  UpdateSelectionPalette();
}

void TMyCustomRichEdit::UpdateSelectionPalette() {
  QPalette p = palette();
  const QPalette app = QApplication::palette(this);
  if (hideSelection_) {
    // With the background's and the text's own colours, an inactive selection looks like
    // unselected text.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Inactive, QPalette::Base));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Inactive, QPalette::Text));
  } else {
    // These come from the application's palette, because the widget's own may have been
    // overwritten by the branch above.
    p.setColor(QPalette::Inactive, QPalette::Highlight, app.color(QPalette::Inactive, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, app.color(QPalette::Inactive, QPalette::HighlightedText));
  }
  setPalette(p);
}

void TMyCustomRichEdit::SetHideScrollBars(bool value) {
  hideScrollBars_ = value;
  UpdateScrollBars();
}

void TMyCustomRichEdit::SetScrollBars(TScrollStyle value) {
  scrollBars_ = value;
  UpdateScrollBars();
}

void TMyCustomRichEdit::SetWordWrap(bool value) {
  wordWrap_ = value;
  UpdateScrollBars();
}

void TMyCustomRichEdit::UpdateScrollBars() {
  // Hiding means showing a bar only when the text needs it. With ssBoth, wrapping on and hiding
  // off, the vertical bar is always shown and the horizontal one never.
  const Qt::ScrollBarPolicy shown = hideScrollBars_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
  const bool vertical = scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth;
  const bool horizontal =
      (scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth) && !wordWrap_;
  setVerticalScrollBarPolicy(vertical ? shown : Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(horizontal ? shown : Qt::ScrollBarAlwaysOff);
  setLineWrapMode(wordWrap_ ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}
void TMyCustomRichEdit::SetWantTabs(bool value) {
  wantTabs_ = value;
  setTabChangesFocus(!value);
}

void TMyCustomRichEdit::SetColor(TColor value) {
  color_ = value;
  QPalette p = palette();
  p.setColor(QPalette::Base, ToQColor(value));
  setPalette(p);
  // A hidden selection is painted in the Base colour, so without this it would show up in the old
  // one.
  UpdateSelectionPalette();
}

void TMyCustomRichEdit::SetPlainText(bool value) {
  if (value == plainText_) return;
  const bool modified = Modified();
  const bool notify = changeNotification_;
  changeNotification_ = false;
  // Reloading the bare text drops all formatting, and switching back does not restore it. The
  // modified state is saved before this and set again at the end.
  if (value) LoadPlainText(WideGetText());
  plainText_ = value;
  setAcceptRichText(!value);
  changeNotification_ = notify;
  SetModified(modified);
}
