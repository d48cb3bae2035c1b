#include "controls/my_rich_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <unordered_set>
#include <vector>

#include "controls/find_replace_dialogs.h"
#include "controls/long_paragraphs.h"
#include "controls/object_positions.h"
#include "controls/rich_edit_print.h"
#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_object_handler.h"
#include "controls/url_highlighter.h"
#include "controls/wide_strings_rtf.h"
#include "platform/ansi_code_page.h"
#include "platform/prompt_service.h"
#include "platform/tall_text_layout.h"

namespace {

constexpr int kDefaultMaxLength = 0xFFFFFF;
constexpr int kSelectionBarWidth = 8;

// The editor's text form: a rich-edit control ends a paragraph with one CR
// and writes a line break inside a paragraph as 0x0B.
QString FromDocumentText(QString text) {
  for (QChar& c : text) {
    if (c == QChar::ParagraphSeparator || c == QChar('\n'))
      c = QChar('\r');
    else if (c == QChar::LineSeparator)
      c = QChar(0x0B);
  }
  return text;
}

// Has the lines stream only the selection (as rich text when asked) for one
// load or save; mode and format are put back however the scope is left.
class TSelectionStreamScope {
 public:
  TSelectionStreamScope(TWideRichEditStrings& lines, bool richText)
      : lines_(lines), mode_(lines.StreamMode()), format_(lines.StreamFormat()), richText_(richText) {
    lines_.SetStreamMode(mode_ + TRichStreamModes{smSelection});
    if (richText_) lines_.SetStreamFormat(sfRichText);
  }
  ~TSelectionStreamScope() {
    lines_.SetStreamMode(mode_);
    if (richText_) lines_.SetStreamFormat(format_);
  }
  TSelectionStreamScope(const TSelectionStreamScope&) = delete;
  TSelectionStreamScope& operator=(const TSelectionStreamScope&) = delete;

 private:
  TWideRichEditStrings& lines_;
  const TRichStreamModes mode_;
  const TRichStreamFormat format_;
  const bool richText_;
};

}  // namespace

TMyCustomRichEdit::TMyCustomRichEdit(QWidget* parent) : QTextEdit(parent) {
  selAttributes_ = std::make_unique<TMyTextAttributes>(this, atSelected);
  defAttributes_ = std::make_unique<TMyTextAttributes>(this, atDefaultText);
  wordAttributes_ = std::make_unique<TMyTextAttributes>(this, atWord);
  paraAttributes_ = std::make_unique<TMyParaAttributes>(this);
  lines_ = std::make_unique<TWideRichEditStrings>(this);
  screenPixelsPerInch_ = logicalDpiY() > 0 ? logicalDpiY() : 96;
  resize(185, 89);
  setFocusPolicy(Qt::StrongFocus);
  setTabChangesFocus(!wantTabs_);
  setAcceptRichText(true);
  richtext::EnsureObjectHandler(document());
  objectPositions_ = new TObjectPositions(document());  // the document's

  defaultFormat_.setFontFamilies(QStringList{font().family()});
  defaultFormat_.setFontPointSize(font().pointSizeF() > 0 ? font().pointSizeF() : 10.0);
  richtext::SetAutoColor(defaultFormat_);
  defaultFormat_.setProperty(richtext::kCharset, DEFAULT_CHARSET);

  highlighter_ = std::make_unique<TUrlHighlighter>(document());
  highlighter_->rehighlight();  // not later from the event loop, which would notify
  connect(document(), &QTextDocument::contentsChanged, this, [this] { ContentsChanged(); });
  // Each step the history takes in (typing that merges into the last step
  // adds none) can be undone, up to the limit.
  connect(document(), &QTextDocument::undoCommandAdded, this,
          [this] { undoSteps_ = std::min(undoLimit_, undoSteps_ + 1); });
  // Without a step left the history was undone to its start or cleared.
  connect(document(), &QTextDocument::undoAvailable, this, [this](bool available) {
    if (!available) undoSteps_ = 0;
  });
  connect(document(), &QTextDocument::contentsChange, this,
          [this](int position, int, int) { _ForgetLinesFrom(position); });
  connect(this, &QTextEdit::selectionChanged, this, [this] { CheckSelectionChange(); });
  connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
    KeepPieceTypingFormat();
    CheckSelectionChange();
  });
  connect(this, &QTextEdit::currentCharFormatChanged, this, [this] { KeepPieceTypingFormat(); });
  // A note of millions of pixels would freeze Qt's layout otherwise, and
  // one of tens of millions would lose its scroll range.
  KeepLayoutPageHeight(this);
  KeepTallTextScrollRange(this);
  connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
          [this](const QSizeF& size) {
            const QSize s = size.toSize();
            if (s != lastDocSize_) {
              lastDocSize_ = s;
              RequestSize(QRect(QPoint(0, 0), s));
            }
          });
  UpdateScrollBars();
  UpdateSelectionPalette();
  ApplySelectionBar();
}

TMyCustomRichEdit::~TMyCustomRichEdit() {
  lastFindDlg_ = nullptr;
  // The dialogs call back into this control; silence them before they go.
  for (TFindDialog* d : {static_cast<TFindDialog*>(findDlg_.get()), static_cast<TFindDialog*>(replaceDlg_.get())})
    if (d) d->OnFind = d->OnClose = d->OnReplace = nullptr;
  // The highlighter is a child of the document, which goes with this
  // control: left to it, the highlighter finds the document gone and skips
  // clearing its formats from every paragraph first, as deleting it now
  // would.
  (void)highlighter_.release();
}

// ---- text ----------------------------------------------------------------------

QString TMyCustomRichEdit::ToDocumentText(const QString& text) {
  QString out(text.size(), Qt::Uninitialized);
  const QChar* in = text.constData();
  const qsizetype n = text.size();
  QChar* to = out.data();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = in[i].unicode();
    if (c == u'\r') {
      if (i + 1 < n && in[i + 1] == u'\n') ++i;
      *to++ = QChar::ParagraphSeparator;
    } else if (c == u'\n') {
      *to++ = QChar::ParagraphSeparator;
    } else if (c == 0x0B) {
      *to++ = QChar::LineSeparator;
    } else {
      *to++ = in[i];
    }
  }
  out.truncate(to - out.constData());
  return out;
}

int TMyCustomRichEdit::GetTextLen() const { return document()->characterCount() - 1; }

int TMyCustomRichEdit::MaxTextLength() const { return maxLength_ > 0 ? maxLength_ : kDefaultMaxLength; }

QString TMyCustomRichEdit::RawDocumentText() const { return long_paragraphs::AsStored(document())->toRawText(); }

QString TMyCustomRichEdit::WideGetText() const { return FromDocumentText(RawDocumentText()); }

std::string TMyCustomRichEdit::AnsiGetText() const { return ansi_cp::Narrow(WideGetText(), codePage_); }

QString TMyCustomRichEdit::RawRange(int start, int end) const {
  const int len = GetTextLen();
  start = std::clamp(start, 0, len);
  end = std::clamp(end, 0, len);
  if (start >= end) return {};
  const std::shared_ptr<const QTextDocument> stored = long_paragraphs::AsStored(document(), start, end);
  QTextCursor c(const_cast<QTextDocument*>(stored.get()));  // only read
  c.setPosition(start);
  c.setPosition(end, QTextCursor::KeepAnchor);
  return FromDocumentText(c.selectedText());
}

QString TMyCustomRichEdit::GetTextRange(int startPos, int endPos) const {
  if (endPos < 0) endPos = GetTextLen();
  return RawRange(startPos, endPos);
}

QString TMyCustomRichEdit::WideGetSelText() const {
  const QTextCursor c = textCursor();
  return RawRange(c.selectionStart(), c.selectionEnd());
}

// Narrowing sizes by the bytes the code page needs, never by the count of
// UTF-16 units: a multi-byte character is never cut.
std::string TMyCustomRichEdit::AnsiGetSelText() const { return ansi_cp::Narrow(WideGetSelText(), codePage_); }

void TMyCustomRichEdit::WideSetSelText(const QString& text) {
  const QTextCursor c = textCursor();
  ReplaceRange(c.selectionStart(), c.selectionEnd(), text, EM_REPLACESEL);
}

void TMyCustomRichEdit::AnsiSetSelText(const std::string& text) { WideSetSelText(ansi_cp::Widen(text, codePage_)); }

void TMyCustomRichEdit::WideSetText(const QString& text) { LoadPlainText(text); }

void TMyCustomRichEdit::AnsiSetText(const std::string& text) { WideSetText(ansi_cp::Widen(text, codePage_)); }

void TMyCustomRichEdit::Clear() { LoadPlainText(QString()); }

void TMyCustomRichEdit::LoadPlainText(const QString& text) {
  QString t = ToDocumentText(text);
  if (stage_) {
    // A stage keeps plain text as text, whole: the editor it goes to checks
    // that it fits and lays it out once, as the paragraphs the load below
    // would make.
    document()->clear();
    stagedText_ = std::move(t);
    return;
  }
  // A note longer than the editor holds is shown cut, and its owner told
  // so (LoadWasCut), so that the cut text is never stored.
  const bool cut = t.size() > MaxTextLength();
  if (cut) t.truncate(MaxTextLength());
  // Emptying and filling are one change for the owner.
  const bool notify = changeNotification_;
  changeNotification_ = false;
  LoadWhole([&t](QTextDocument* doc) {
    // Emptied and filled in one edit block, the text is new content that
    // the layout lays out as far as it is shown (see rtf::LoadDocument).
    QTextCursor c(doc);
    c.beginEditBlock();
    const QTextFrameFormat page = doc->rootFrame()->frameFormat();
    doc->clear();
    doc->rootFrame()->setFrameFormat(page);  // the selection bar's margin
    c.setBlockCharFormat(QTextCharFormat());
    c.insertText(t, QTextCharFormat());
    c.endEditBlock();
    return true;
  });
  loadWasCut_ = cut;
  changeNotification_ = notify;
  Change();
}

bool TMyCustomRichEdit::LoadWhole(const std::function<bool(QTextDocument*)>& fill) {
  // Left in the document, the editor's cursor moves along with every
  // insertion to the end of the new text, and taking it back to the start
  // then lays out the whole text to find where it was. Qt's own loads take
  // it out the same way.
  const QTextCursor before = textCursor();
  loadWasCut_ = false;
  wholeLoad_ = true;
  setTextCursor(QTextCursor());
  bool loaded = false;
  // Long paragraphs are cut into pieces within the load's one change: the
  // layout, given the change, lays out the first paragraph whole. A stage
  // is never shown and keeps them whole.
  QTextDocument* doc = document();
  const bool undo = doc->isUndoRedoEnabled();
  doc->setUndoRedoEnabled(false);
  QTextCursor change(doc);
  change.beginEditBlock();
  std::optional<QSizeF> page;  // the layout's page while the wrap mode changes
  try {
    loaded = fill(doc);
    if (loaded && !stage_) FitForDisplay(0, -1, true, page);
  } catch (...) {
    change.endEditBlock();
    if (page) doc->setPageSize(*page);
    doc->setUndoRedoEnabled(undo);
    wholeLoad_ = false;
    setTextCursor(QTextCursor(doc));
    throw;
  }
  change.endEditBlock();
  if (page) GivePageBack(*page);
  doc->setUndoRedoEnabled(undo);
  wholeLoad_ = false;
  if (loaded)
    AfterWholeLoad();
  else
    setTextCursor(before);
  return loaded;
}

int TMyCustomRichEdit::FitForDisplay(int from, int to, bool wholeNote, std::optional<QSizeF>& page) {
  QTextDocument* doc = document();
  bool longRun = false;
  const int made = long_paragraphs::Split(doc, &longRun, from, to);
  // Qt looks for a word's end before it breaks a line inside the word: over
  // a run of hundreds of thousands of characters without blanks that takes
  // minutes. Such a note wraps anywhere, as fast as a text of words; the
  // next note loaded wraps at words again.
  const QTextOption::WrapMode wrap = longRun     ? QTextOption::WrapAnywhere
                                     : wholeNote ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                 : wordWrapMode();
  if (wordWrapMode() != wrap) {
    // A new wrap mode lays the text out at once, inside the edit block, and
    // the end of the block lays it out again. Without a page the layout
    // lays nothing out; the page given back after the block lays the note
    // out once.
    if (!page) page = doc->pageSize();
    doc->setPageSize(QSizeF(0, 0));
    setWordWrapMode(wrap);
  }
  return made;
}

void TMyCustomRichEdit::GivePageBack(QSizeF page) {
  QTextDocument* doc = document();
  QScrollBar* bar = verticalScrollBar();
  const bool asNeeded = verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded;
  if (!isVisible() || !asNeeded || bar->isVisible() || lineWrapMode() != QTextEdit::WidgetWidth || page.width() <= 0) {
    doc->setPageSize(page);
    return;
  }
  // Laid out without the bar, a note that needs it is laid out once more
  // when the bar comes, and once again when the layout's page gets its
  // height (KeepLayoutPageHeight): a paragraph that is one long run is laid
  // out whole each time. A note surely taller than the view gets the bar
  // first and is laid out once, at the width it is shown at.
  const QFontMetricsF metrics(doc->defaultFont());
  const qreal lines = doc->characterCount() * metrics.averageCharWidth() / page.width();
  if (lines * metrics.lineSpacing() < 2.0 * viewport()->height()) {
    doc->setPageSize(page);
    return;
  }
  holdRelayout_ = true;
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  holdRelayout_ = false;
  page.setWidth(viewport()->width());
  doc->setPageSize(page);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TMyCustomRichEdit::resizeEvent(QResizeEvent* e) {
  // While the bar comes before the page is given back, nothing is laid
  // out: the page follows at the new width.
  if (!holdRelayout_) QTextEdit::resizeEvent(e);
}

void TMyCustomRichEdit::KeepPieceTypingFormat() {
  const QTextCursor c = textCursor();
  QTextCharFormat format;
  if (!c.hasSelection() && long_paragraphs::TypingFormatAt(c.block(), c.position(), format) &&
      c.charFormat() != format)
    setCurrentCharFormat(format);
  // Text typed at a field's placeholder text is the user's own, not the
  // placeholder's.
  format = textCursor().charFormat();
  if (!c.hasSelection() && format.hasProperty(richtext::kFieldPlaceholder)) {
    for (int property :
         {int(richtext::kFieldPlaceholder), int(richtext::kFieldPlaceholderText), int(richtext::kFieldId)})
      format.clearProperty(property);
    setCurrentCharFormat(format);
  }
}

void TMyCustomRichEdit::Change() {
  if (changeNotification_ && OnChange) OnChange(this);
}

void TMyCustomRichEdit::AfterWholeLoad() {
  stagedText_.reset();
  document()->clearUndoRedoStacks();
  document()->setModified(false);
  ApplySelectionBar();
  QTextCursor c(document());
  setTextCursor(c);
  setCurrentCharFormat(c.charFormat());
  ensureCursorVisible();
}

bool TMyCustomRichEdit::TouchesProtected(int start, int end) const {
  QTextDocument* doc = document();
  if (start >= end) {
    QTextCursor c(doc);
    c.setPosition(std::clamp(start, 0, GetTextLen()));
    return richtext::IsProtected(c.charFormat());
  }
  for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (f.position() + f.length() <= start || f.position() >= end) continue;
      if (richtext::IsProtected(f.charFormat())) return true;
    }
  }
  return false;
}

bool TMyCustomRichEdit::AllowEdit(int start, int end, unsigned message) {
  if (!TouchesProtected(start, end)) return true;
  TMessage m;
  m.Msg = message;
  return ProtectChange(m, start, end);
}

QString TMyCustomRichEdit::_WordAtCursor() const {
  const int len = GetTextLen();
  const int p = GetSelStart();
  int start = p;
  if (p == 0) {
    start = 0;
  } else if (IsWordDelimiter(p)) {
    // Back over the delimiters, then to the start of the word before them.
    start = p;
    while (start > 0 && IsWordDelimiter(start - 1)) --start;
    while (start > 0 && !IsWordDelimiter(start - 1)) --start;
  } else {
    while (start > 0 && !IsWordDelimiter(start - 1)) --start;
  }
  while (start < len && IsWordDelimiter(start)) ++start;
  int end = p;
  while (end < len && !IsWordDelimiter(end)) ++end;
  return GetTextRange(start, std::max(start, end));
}

std::string TMyCustomRichEdit::WordAtCursor() const { return ansi_cp::Narrow(_WordAtCursor()); }

bool TMyCustomRichEdit::IsWordDelimiter(int pos) const {
  const QChar c = document()->characterAt(pos);
  // A no-break space holds a word together.
  return (c.isSpace() && c != QChar::Nbsp) || c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c.isNull();
}

// ---- rich text of the selection --------------------------------------------------

void TMyCustomRichEdit::SetRTFSelText(const std::string& rtf) {
  QByteArray bytes(rtf.data(), qsizetype(rtf.size()));
  bytes.append('\0');
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  TSelectionStreamScope scope(*lines_, true);
  lines_->LoadFromStream(buffer);
}

std::string TMyCustomRichEdit::GetRTFSelText() {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    TSelectionStreamScope scope(*lines_, true);
    lines_->SaveToStream(buffer);
  }
  const QByteArray& data = buffer.data();
  const qsizetype zero = data.indexOf('\0');
  return (zero >= 0 ? data.left(zero) : data).toStdString();
}

void TMyCustomRichEdit::UseAsStage() {
  stage_ = true;
  highlighter_.reset();
  document()->setUndoRedoEnabled(false);
}

void TMyCustomRichEdit::InsertFromFile(const std::string& fileName) {
  TSelectionStreamScope scope(*lines_, false);
  lines_->LoadFromFile(fileName);
}

// ---- selection, lines and positions ------------------------------------------------

CHARRANGE TMyCustomRichEdit::GetSelection() const {
  const QTextCursor c = textCursor();
  return {c.selectionStart(), c.selectionEnd()};
}

void TMyCustomRichEdit::SetSelection(int startPos, int endPos, bool scrollCaret) {
  const int len = GetTextLen();
  QTextCursor c = textCursor();
  if (startPos < 0) {
    // No selection: the caret stays where the selection ended.
    c.clearSelection();
  } else {
    if (endPos < 0) endPos = len;
    c.setPosition(std::clamp(startPos, 0, len));
    c.setPosition(std::clamp(endPos, 0, len), QTextCursor::KeepAnchor);
  }
  setTextCursor(c);
  if (scrollCaret) ensureCursorVisible();
}

int TMyCustomRichEdit::GetSelStart() const { return textCursor().selectionStart(); }
int TMyCustomRichEdit::GetSelLength() const {
  const QTextCursor c = textCursor();
  return c.selectionEnd() - c.selectionStart();
}
void TMyCustomRichEdit::SetSelStart(int value) { SetSelection(value, value, false); }
void TMyCustomRichEdit::SetSelLength(int value) {
  const int start = GetSelStart();
  SetSelection(start, start + value, true);
}

TRichSelectionType TMyCustomRichEdit::GetSelectionType() const {
  TRichSelectionType type;
  const QTextCursor c = textCursor();
  if (!c.hasSelection()) return type;
  const int objects = objectPositions_->CountIn(c.selectionStart(), c.selectionEnd());
  const int chars = c.selectionEnd() - c.selectionStart() - objects;
  if (chars > 0) type << stText;
  if (chars > 1) type << stMultiChar;
  if (objects > 0) type << stObject;
  if (objects > 1) type << stMultiObject;
  return type;
}

// ---- undo and clipboard --------------------------------------------------------------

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

// ---- options -----------------------------------------------------------------------

void TMyCustomRichEdit::SetAutoURLDetect(bool value) {
  if (value == autoURLDetect_) return;
  autoURLDetect_ = value;
  if (highlighter_) highlighter_->SetDetectLinks(value);
  Rehighlight();
}

// Re-highlighting reports a content change that is none.
void TMyCustomRichEdit::Rehighlight() {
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
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Inactive, QPalette::Base));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Inactive, QPalette::Text));
  } else {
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
  const Qt::ScrollBarPolicy shown = hideScrollBars_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
  const bool vertical = scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth;
  const bool horizontal =
      (scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth) && !wordWrap_;
  setVerticalScrollBarPolicy(vertical ? shown : Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(horizontal ? shown : Qt::ScrollBarAlwaysOff);
  setLineWrapMode(wordWrap_ ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void TMyCustomRichEdit::SetSelectionBar(bool value) {
  if (value == selectionBar_) return;
  selectionBar_ = value;
  ApplySelectionBar();
}

// The selection bar is a strip left of the text where a click selects the
// line; it lives in the root frame's left margin so that it scrolls with the
// text and is painted as the text background.
void TMyCustomRichEdit::ApplySelectionBar() {
  QTextFrame* root = document()->rootFrame();
  QTextFrameFormat f = root->frameFormat();
  const qreal left = document()->documentMargin() + (selectionBar_ ? kSelectionBarWidth : 0);
  if (f.leftMargin() != left) {
    f.setLeftMargin(left);
    const bool modified = document()->isModified();
    const bool undo = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    root->setFrameFormat(f);
    document()->setUndoRedoEnabled(undo);
    document()->setModified(modified);
  }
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
  UpdateSelectionPalette();
}

void TMyCustomRichEdit::SetPlainText(bool value) {
  if (value == plainText_) return;
  const bool modified = Modified();
  const bool notify = changeNotification_;
  changeNotification_ = false;
  if (value) LoadPlainText(WideGetText());
  plainText_ = value;
  setAcceptRichText(!value);
  changeNotification_ = notify;
  SetModified(modified);
}

// ---- formats ------------------------------------------------------------------------

TCharFormat2 TMyCustomRichEdit::GetCharFormat(TMyAttributeType type) const {
  if (type == atDefaultText) {
    if (!defaultRead_) defaultRead_ = CharFormatFromQt(defaultFormat_, defaultFormat_);
    return *defaultRead_;
  }
  const QTextCursor c = textCursor();
  if (!c.hasSelection()) return CharFormatFromQt(c.charFormat(), defaultFormat_);
  const int s = c.selectionStart(), e = c.selectionEnd();
  bool first = true;
  TCharFormat2 result;
  // A selection of many paragraphs has few formats: each is read once.
  std::unordered_set<int> formatsRead;
  for (QTextBlock b = document()->findBlock(s); b.isValid() && b.position() < e; b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (f.position() + f.length() <= s || f.position() >= e) continue;
      if (!formatsRead.insert(f.charFormatIndex()).second) continue;
      const TCharFormat2 cf = CharFormatFromQt(f.charFormat(), defaultFormat_);
      if (first) {
        result = cf;
        first = false;
      } else {
        NarrowConsistentMask(result, cf);
      }
    }
  }
  // A selection of paragraph ends only reads as the format there.
  if (first) return CharFormatFromQt(c.charFormat(), defaultFormat_);
  return result;
}

void TMyCustomRichEdit::SetCharFormat(TMyAttributeType type, const TCharFormat2& format) {
  if (type == atDefaultText) {
    defaultRead_.reset();
    ApplyCharFormat(defaultFormat_, format);
    ApplyDefaultFormat();
    return;
  }
  QTextCursor c = textCursor();
  if (type == atWord && !c.hasSelection()) c.select(QTextCursor::WordUnderCursor);
  if (!c.hasSelection()) {
    QTextCharFormat f = c.charFormat();
    ApplyCharFormat(f, format);
    setCurrentCharFormat(f);
    return;
  }
  const int s = c.selectionStart(), e = c.selectionEnd();
  // Changing only the protection itself is always allowed.
  if (format.dwMask != CFM_PROTECTED && TouchesProtected(s, e)) {
    TMessage m;
    m.Msg = EM_SETCHARFORMAT;
    if (!ProtectChange(m, s, e)) return;
  }
  struct Run {
    int from, to;
    QTextCharFormat format;
  };
  std::vector<Run> runs;
  for (QTextBlock b = document()->findBlock(s); b.isValid() && b.position() < e; b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const int from = std::max(s, f.position()), to = std::min(e, f.position() + f.length());
      if (from >= to) continue;
      QTextCharFormat cf = f.charFormat();
      ApplyCharFormat(cf, format);
      runs.push_back({from, to, cf});
    }
  }
  QTextCursor edit(document());
  edit.beginEditBlock();
  for (const Run& p : runs) {
    edit.setPosition(p.from);
    edit.setPosition(p.to, QTextCursor::KeepAnchor);
    edit.setCharFormat(p.format);
  }
  edit.endEditBlock();
}

void TMyCustomRichEdit::ApplyDefaultFormat() {
  QFont f = font();
  const QTextCharFormat& d = defaultFormat_;
  const TCharFormat2 cf = CharFormatFromQt(d, d);
  if (!cf.szFaceName.isEmpty()) f.setFamilies(QStringList{cf.szFaceName});
  if (cf.yHeight > 0) f.setPointSizeF(cf.yHeight / 20.0);
  f.setWeight(QFont::Weight(std::clamp<int>(cf.wWeight ? cf.wWeight : 400, 100, 900)));
  if (cf.dwEffects & CFE_BOLD && f.weight() < QFont::DemiBold) f.setWeight(QFont::Bold);
  f.setItalic(cf.dwEffects & CFE_ITALIC);
  f.setUnderline(cf.dwEffects & CFE_UNDERLINE);
  f.setStrikeOut(cf.dwEffects & CFE_STRIKEOUT);
  setFont(f);
  document()->setDefaultFont(f);
  QPalette p = palette();
  const QColor text = cf.dwEffects & CFE_AUTOCOLOR
                          ? ToQColor(clWindowText)
                          : QColor(GetRValue(cf.crTextColor), GetGValue(cf.crTextColor), GetBValue(cf.crTextColor));
  p.setColor(QPalette::Active, QPalette::Text, text);
  p.setColor(QPalette::Inactive, QPalette::Text, text);
  setPalette(p);
  UpdateSelectionPalette();
  // Text of the automatic colour keeps the window-text colour even when the
  // default text is drawn in another one.
  const QColor automatic = ToQColor(clWindowText);
  if (highlighter_) highlighter_->SetAutoColor(text != automatic ? automatic : QColor());
  Rehighlight();
}

void TMyCustomRichEdit::SetParaFormat(const TParaFormat2& format) {
  ApplyParaFormat(long_paragraphs::WholeParagraphs(textCursor()), format);
}

// ---- notifications ------------------------------------------------------------------

void TMyCustomRichEdit::ContentsChanged() {
  if (changeNotification_ && OnChange) OnChange(this);
}

void TMyCustomRichEdit::CheckSelectionChange() {
  if (wholeLoad_) return;
  const QTextCursor c = textCursor();
  if (c.anchor() == lastAnchor_ && c.position() == lastPosition_) return;
  lastAnchor_ = c.anchor();
  lastPosition_ = c.position();
  SelectionChange();
}

void TMyCustomRichEdit::SelectionChange() {
  if (OnSelectionChange) OnSelectionChange(this);
}

void TMyCustomRichEdit::RequestSize(const QRect& rect) {
  if (OnResizeRequest) OnResizeRequest(this, rect);
}

bool TMyCustomRichEdit::ProtectChange(const TMessage& message, int startPos, int endPos) {
  bool allow = false;
  if (OnProtectChangeEx)
    OnProtectChangeEx(this, message, startPos, endPos, allow);
  else if (OnProtectChange)
    OnProtectChange(this, startPos, endPos, allow);
  return allow;
}

bool TMyCustomRichEdit::SaveClipboard(int numObjects, int numChars) {
  bool save = true;
  if (OnSaveClipboard) OnSaveClipboard(this, numObjects, numChars, save);
  return save;
}

void TMyCustomRichEdit::URLClick(const std::string& urlText, TMouseButton button) {
  if (OnURLClick) OnURLClick(this, urlText, button);
}

// ---- input --------------------------------------------------------------------------
