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

QString TMyCustomRichEdit::RawDocumentText() const {
  QString text = document()->toRawText();
  long_paragraphs::RestoreBlanks(document(), 0, text);
  return text;
}

QString TMyCustomRichEdit::WideGetText() const { return FromDocumentText(RawDocumentText()); }

std::string TMyCustomRichEdit::AnsiGetText() const { return ansi_cp::Narrow(WideGetText(), codePage_); }

QString TMyCustomRichEdit::RawRange(int start, int end) const {
  const int len = GetTextLen();
  start = std::clamp(start, 0, len);
  end = std::clamp(end, 0, len);
  if (start >= end) return {};
  QTextCursor c(document());
  c.setPosition(start);
  c.setPosition(end, QTextCursor::KeepAnchor);
  QString text = c.selectedText();
  long_paragraphs::RestoreBlanks(document(), start, text);
  return FromDocumentText(text);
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

// ---- options -----------------------------------------------------------------------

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
