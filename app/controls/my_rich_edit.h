#pragma once
// The program's rich-text editor: the notes editor, the hidden copy editor
// and the read-only viewers. A QTextEdit that keeps the surface its callers
// know: UTF-16 text with one CR per paragraph end, character positions as a
// rich-edit control counts them (a paragraph end and an embedded object are
// one position each), protected text, URL detection with the press/release
// click rule, find and replace with their own dialogs, undo, and the
// paragraphs as `Lines`, loaded and saved as RTF or plain text.

#include <QFont>
#include <QPoint>
#include <QStringList>
#include <QRect>
#include <QTextCharFormat>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QAction>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/my_para_attributes.h"
#include "controls/my_rich_edit_types.h"
#include "controls/my_text_attributes.h"
#include "controls/wide_strings.h"
#include "platform/color.h"
#include "platform/shift_state.h"

class QImage;
class QMenu;
class QMimeData;
class QPagedPaintDevice;
class QPainter;
class TRichEditPrintLayout;
class TFindDialog;
class TReplaceDialog;
class TObjectPositions;
class TUrlHighlighter;

// Marks the data an editor of this program put on the clipboard (a dynamic
// property of the QMimeData, never offered to other programs).
inline constexpr char kOwnClipDataProperty[] = "orluneOwnClipData";

class TMyCustomRichEdit : public QTextEdit {
  Q_OBJECT

 public:
  using TNotifyEvent = std::function<void(TMyCustomRichEdit* sender)>;
  using TKeyEvent = std::function<void(TMyCustomRichEdit* sender, uint16_t& key, TShiftState shift)>;
  using TMouseEvent =
      std::function<void(TMyCustomRichEdit* sender, TMouseButton button, TShiftState shift, int x, int y)>;
  using TRichEditResizeEvent = std::function<void(TMyCustomRichEdit* sender, const QRect& rect)>;
  using TRichEditProtectChange =
      std::function<void(TMyCustomRichEdit* sender, int startPos, int endPos, bool& allowChange)>;
  using TRichEditProtectChangeEx = std::function<void(TMyCustomRichEdit* sender, const TMessage& message, int startPos,
                                                      int endPos, bool& allowChange)>;
  using TRichEditSaveClipboard =
      std::function<void(TMyCustomRichEdit* sender, int numObjects, int numChars, bool& saveClipboard)>;
  using TRichEditURLClickEvent =
      std::function<void(TMyCustomRichEdit* sender, const std::string& urlText, TMouseButton button)>;
  using TRichEditFindErrorEvent = std::function<void(TMyCustomRichEdit* sender, const std::string& findText)>;
  using TRichEditFindCloseEvent = std::function<void(TMyCustomRichEdit* sender, TFindDialog* dialog)>;

  explicit TMyCustomRichEdit(QWidget* parent = nullptr);
  ~TMyCustomRichEdit() override;

  // ---- attributes and lines ----
  TMyTextAttributes& SelAttributes() { return *selAttributes_; }
  TMyTextAttributes& DefAttributes() { return *defAttributes_; }
  TMyTextAttributes& WordAttributes() { return *wordAttributes_; }
  TMyParaAttributes& ParaAttributes() { return *paraAttributes_; }
  TMyParaAttributes& Paragraph() { return *paraAttributes_; }
  TWideRichEditStrings& Lines() { return *lines_; }
  void SetSelAttributes(const TMyTextAttributes& v) { selAttributes_->Assign(v); }
  void SetDefAttributes(const TMyTextAttributes& v) { defAttributes_->Assign(v); }
  void SetWordAttributes(const TMyTextAttributes& v) { wordAttributes_->Assign(v); }
  void SetRichEditStrings(const TWideStrings& v) { lines_->Assign(v); }

  TRichStreamFormat StreamFormat() const { return lines_->StreamFormat(); }
  void SetStreamFormat(TRichStreamFormat v) { lines_->SetStreamFormat(v); }
  TRichStreamModes StreamMode() const { return lines_->StreamMode(); }
  void SetStreamMode(TRichStreamModes v) { lines_->SetStreamMode(v); }

  // ---- text ----
  void WideSetText(const QString& text);
  void AnsiSetText(const std::string& text);
  QString WideGetText() const;
  // The document's text, one character per position, paragraph ends as
  // U+2029 (QTextDocument::toRawText as the note holds it).
  QString RawDocumentText() const;
  std::string AnsiGetText() const;
  QString WideGetSelText() const;
  void WideSetSelText(const QString& text);
  // Replaces the selection with the pieces' texts, as one undo step; a piece
  // with an address is a link to it (written as a hyperlink field), one
  // without is plain text in the format at the selection.
  struct TTextPiece {
    QString text;
    QString address;
  };
  void WideSetSelPieces(const std::vector<TTextPiece>& pieces);
  std::string AnsiGetSelText() const;
  void AnsiSetSelText(const std::string& text);
  QString GetTextRange(int startPos, int endPos) const;
  QString _WordAtCursor() const;
  std::string WordAtCursor() const;
  void Clear();
  int GetTextLen() const;
  // Rich text of the selection; inserting a file at the selection.
  void SetRTFSelText(const std::string& rtf);
  std::string GetRTFSelText();
  void InsertFromFile(const std::string& fileName);
  // Replaces the selection with source's selection, formatting kept, as one
  // undo step, as SetRTFSelText(source.GetRTFSelText()) does, without the
  // round trip through rich text where it can be left out.
  void InsertSelectionOf(const TMyCustomRichEdit& source);
  // Makes a hidden editor a stage that only holds content for another one
  // (a file read before it is inserted): no link highlighting, which the
  // receiving editor does for what it gets, no undo history, and plain text
  // kept as text until InsertSelectionOf hands all of it over.
  void UseAsStage();
  // Whether the file, loaded in place of all the editor holds, fits within
  // its limit; when it does not, says how much would, and the caller loads
  // nothing (a load would keep only its start).
  bool FileFitsWhole(const std::string& fileName, const QByteArray& bytes);

  // ---- selection, lines and positions ----
  CHARRANGE GetSelection() const;
  void SetSelection(int startPos, int endPos, bool scrollCaret);
  int GetSelStart() const;
  int GetSelLength() const;
  void SetSelStart(int value);
  void SetSelLength(int value);
  int SelStart() const { return GetSelStart(); }
  int SelLength() const { return GetSelLength(); }
  TRichSelectionType GetSelectionType() const;
  QPoint GetCaretPos() const;
  QPoint GetCharPos(int charIndex) const;
  // Visual lines, as the control shows them with the current wrapping.
  int LineFromChar(int charIndex) const;
  int GetLineIndex(int line) const;
  int GetLineLength(int charIndex) const;
  int GetLineCount() const;

  // ---- undo and clipboard ----
  int UndoLimit() const { return undoLimit_; }
  // At most this many steps can be undone; 0 keeps no history.
  void SetUndoLimit(int value);
  void ClearUndo();
  void Undo();
  void Redo();
  bool GetCanUndo() const;
  bool GetCanRedo() const;
  bool GetCanPaste() const;
  TUndoName GetUndoName() const;
  TUndoName GetRedoName() const;
  void StopGroupTyping() {}
  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  void ClearSelection();
  void SelectAll() { selectAll(); }

  bool Modified() const;
  bool IsModified() const { return Modified(); }
  void SetModified(bool value);

  // ---- options ----
  bool GetAutoURLDetect() const { return autoURLDetect_; }
  void SetAutoURLDetect(bool value);
  bool GetWordSelection() const { return wordSelection_; }
  void SetWordSelection(bool value) { wordSelection_ = value; }
  TRichLangOptions GetLangOptions() const { return langOptions_; }
  void SetLangOptions(TRichLangOptions value) { langOptions_ = value; }
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool value);
  bool HideScrollBars() const { return hideScrollBars_; }
  void SetHideScrollBars(bool value);
  bool SelectionBar() const { return selectionBar_; }
  void SetSelectionBar(bool value);
  bool AllowObjects() const { return allowObjects_; }
  void SetAllowObjects(bool value) { allowObjects_ = value; }
  bool AllowInPlace() const { return allowInPlace_; }
  void SetAllowInPlace(bool value) { allowInPlace_ = value; }
  bool AutoVerbMenu() const { return autoVerbMenu_; }
  void SetAutoVerbMenu(bool value) { autoVerbMenu_ = value; }
  bool PlainText() const { return plainText_; }
  virtual void SetPlainText(bool value);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int value) { maxLength_ = value < 0 ? 0 : value; }
  // The most characters the editor holds (MaxLength, or its default).
  int MaxTextLength() const;
  // The last whole load of plain text was longer than the editor holds and
  // shows only its start.
  bool LoadWasCut() const { return loadWasCut_; }
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle value);
  bool WantTabs() const { return wantTabs_; }
  void SetWantTabs(bool value);
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool value) { wantReturns_ = value; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool value) { setReadOnly(value); }
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& value) { title_ = value; }
  uint16_t CodePage() const { return codePage_; }
  void SetCodePage(uint16_t value) { codePage_ = value; }
  QMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }
  QRect PrintRect;
  int ScreenPixelsPerInch() const { return screenPixelsPerInch_; }

  // ---- printing ----
  // Formats [cpMin, cpMax) (cpMax -1: to the end) into the rectangle rcTwips
  // of the painter's device, drawing when `render`; returns the first
  // position that did not fit. At least one line is always placed.
  int FormatRange(QPainter* painter, const QRect& rcTwips, const QRect& rcPageTwips, int cpMin, int cpMax, bool render);
  void ClearFormatCache();
  // Prints the whole text page after page; returns the number of pages.
  // After each page pageDone (when given) learns how many characters of how
  // many are printed, and stops the job by answering false.
  int PrintTo(QPagedPaintDevice& device, const std::function<bool(int done, int total)>& pageDone = {});
  void Print(const std::string& caption);

  // ---- pictures and objects ----
  // Objects of other programs are shown and kept but cannot be activated:
  // the verb menu stays empty and the object calls do nothing.
  bool InsertPicture(const QImage& image, const QByteArray& encoded, int pictureFormat);
  // A picture file at the caret. One larger than richtext::kMaxPictureFileBytes
  // is not read: the user is told, naming the file and its size.
  // kTooLarge and kUnreadable have been said to the user.
  enum class TPictureFile { kInserted, kNotAPicture, kTooLarge, kUnreadable };
  TPictureFile InsertPictureFromFile(const QString& path);
  bool InsertObjectDialog();
  // The formats the data can be pasted as, in the order offered.
  QStringList PasteSpecialEntries(const QMimeData* data) const;
  bool PasteSpecial(const QMimeData* data, const QString& entry);
  bool PasteSpecialDialog();
  // Rich text with its objects and pictures written as blanks; empty when it
  // is not rich text. Used where objects are not allowed.
  QByteArray RtfWithoutObjects(const QByteArray& rtf) const;
  bool ObjectPropertiesDialog();
  // The owner's menu, with "<type> Properties" added while one object is
  // selected; objects have no verbs here.
  QMenu* GetPopupMenu();
  // What the selected object is: its class name, "Picture", or empty.
  QString SelectedObjectType() const;
  void CloseObjects() {}
  void UpdateHostNames() {}
  static const QString kPasteRtf, kPasteRtfNoObjects, kPasteText, kPasteBitmap;

  // ---- find and replace ----
  int FindText(const std::string& searchStr, int startPos, int length, TRichSearchTypes options);
  int WideFindText(const QString& searchStr, int startPos, int length, TRichSearchTypes options);
  TFindDialog* FindDialog(const std::string& searchStr);
  TReplaceDialog* ReplaceDialog(const std::string& searchStr, const std::string& replaceStr);
  void SetupFindDialog(TFindDialog* dialog, const std::string& searchStr, const std::string& replaceStr);
  bool FindEditText(TFindDialog* dialog, bool adjustPos, bool events);
  bool GetCanFindNext() const;
  bool FindNext();
  void AdjustFindDialogPosition(TFindDialog* dialog);
  virtual void TextNotFound(TFindDialog* dialog);
  virtual void CloseFindDialog(TFindDialog* dialog);
  void ReplaceAll(TFindDialog* dialog);

  // ---- notifications ----
  virtual void SelectionChange();
  virtual void RequestSize(const QRect& rect);
  virtual bool ProtectChange(const TMessage& message, int startPos, int endPos);
  virtual bool SaveClipboard(int numObjects, int numChars);
  virtual void URLClick(const std::string& urlText, TMouseButton button);
  void SetChangeNotification(bool enable) { changeNotification_ = enable; }
  // Raises OnChange once, when change notifications are on.
  void Change();
  bool ChangeNotification() const { return changeNotification_; }

  TNotifyEvent OnChange;
  TKeyEvent OnKeyDown;
  TMouseEvent OnMouseDown;
  TNotifyEvent OnSelectionChange;
  TRichEditResizeEvent OnResizeRequest;
  TRichEditProtectChange OnProtectChange;
  TRichEditProtectChangeEx OnProtectChangeEx;
  TRichEditSaveClipboard OnSaveClipboard;
  TRichEditURLClickEvent OnURLClick;
  TRichEditFindErrorEvent OnTextNotFound;
  TRichEditFindCloseEvent OnCloseFindDialog;
  // True while the selection may not leave the editor: copy, cut, dragging
  // out and the primary selection then carry nothing.
  std::function<bool()> WithholdSelection;
  bool SelectionWithheld() const;

  // ---- used by the attribute classes and the line list ----
  TCharFormat2 GetCharFormat(TMyAttributeType type) const;
  void SetCharFormat(TMyAttributeType type, const TCharFormat2& format);
  void SetParaFormat(const TParaFormat2& format);
  const QTextCharFormat& DefaultCharFormat() const { return defaultFormat_; }
  // Replaces [start, end) with text (CR, LF or CR LF end paragraphs) in the
  // insertion format, after the protection check for `message`, as one undo
  // step (only whole loads leave no undo history). Returns false when refused.
  bool ReplaceRange(int start, int end, const QString& text, unsigned message);
  // Replaces the whole content with plain text in the default format; not
  // undoable and not modified.
  void LoadPlainText(const QString& text);
  // Replaces the whole content by fill (false: it changed nothing); then
  // AfterWholeLoad. The editor's cursor is out of the document meanwhile.
  bool LoadWhole(const std::function<bool(QTextDocument*)>& fill);
  // Called after a whole load: selection to the start, undo cleared.
  void AfterWholeLoad();
  // Text of the document positions [start, end): CR per paragraph end.
  QString RawRange(int start, int end) const;
  // Whether [start, end) holds protected text (for an empty range: whether
  // text typed there would be protected).
  bool TouchesProtected(int start, int end) const;
  // The link (detected or marked) under a viewport point; {-1, -1} if none.
  CHARRANGE LinkAt(const QPoint& viewportPos) const;
  // The character drawn at the point, or -1 between and beside the text.
  int CharAt(const QPoint& viewportPos) const;
  // What a click on the link opens: a link field's address, else the
  // address the text itself is.
  QString LinkAddress(const CHARRANGE& link) const;
  // Converts CR LF, CR and LF to paragraph ends and 0x0B to a line break.
  static QString ToDocumentText(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  // A footnote's mark shows the footnote's text as its tooltip.
  bool viewportEvent(QEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  friend class TWideRichEditStrings;
  void FindDialogFind(TFindDialog* dialog);
  void FindDialogClose(TFindDialog* dialog);
  void ReplaceDialogReplace(TFindDialog* dialog);
  void CheckSelectionChange();
  // Text typed at the start of a piece of a long paragraph split for
  // display gets the format the whole paragraph would give it.
  void KeepPieceTypingFormat();
  void ContentsChanged();
  void ApplyDefaultFormat();
  void UpdateScrollBars();
  void UpdateSelectionPalette();
  bool AllowEdit(int start, int end, unsigned message);
  // Whether `size` characters fit in place of [start, end) within the
  // editor's limit; when they do not, says how many would, and the caller
  // inserts nothing.
  bool RoomFor(int start, int end, qsizetype size);
  // The one way content enters the document: insert puts it at c (its
  // selection replaced) within one edit block, in which the long paragraphs
  // it made are also cut into pieces for display and a run without blanks
  // makes the note wrap anywhere. Returns how many paragraph ends the cuts
  // made.
  int EnterContent(QTextCursor& c, const std::function<void(QTextCursor&)>& insert);
  // Rich text in place of c's selection, through EnterContent after the room
  // check; false only when the bytes are not rich text.
  bool InsertRichText(QTextCursor& c, const QByteArray& rtf);
  // Inside the edit block that brought content to [from, to] (to -1: the
  // end): the long paragraphs there shown in pieces, and the wrap mode for
  // what stays long; for a whole note, back to wrapping at words when
  // nothing does. A wrap mode changed takes the page away (page keeps it)
  // until the edit block has ended. Returns the paragraph ends made.
  int FitForDisplay(int from, int to, bool wholeNote, std::optional<QSizeF>& page);
  // Gives the layout the page FitForDisplay took away, after the edit block.
  void GivePageBack(QSizeF page);
  bool holdRelayout_ = false;  // the viewport changes size while GivePageBack lays nothing out
  bool IsWordDelimiter(int pos) const;
  // The local files the data names; empty when it names anything else too.
  static QStringList DroppedFiles(const QMimeData* source);
  void InsertDroppedFiles(const QStringList& files);
  // Puts image into the document at the caret; encoded bytes (with their
  // picture format) are kept for saving when given.
  void InsertPictureAtCaret(const QImage& image, const QByteArray& encoded, int pictureFormat);
  void ApplySelectionBar();
  void Rehighlight();
  // The visual line holding a position: its block and its line in the block.
  bool FindVisualLine(int line, QTextBlock& block, int& lineInBlock) const;
  // Visual lines in front of blocks, counted once and kept until the width,
  // the wrapping or the font changes or an edit reaches them, so that line
  // numbers cost the same wherever the caret is in a long note.
  // linesBefore_[k] counts the lines of blocks 0..k-1.
  struct TLineCountKey {
    qreal width = -1;
    QFont font;
    int wrap = -1;
    bool operator==(const TLineCountKey&) const = default;
  };
  mutable std::vector<int> linesBefore_;
  mutable TLineCountKey linesKey_;
  // Counts blocks until block number lastBlock is counted or the lines
  // counted pass lastLine, or every block is.
  void _CountLines(int lastBlock, int lastLine) const;
  void _ForgetLinesFrom(int position);

  std::unique_ptr<TMyTextAttributes> selAttributes_, defAttributes_, wordAttributes_;
  std::unique_ptr<TMyParaAttributes> paraAttributes_;
  std::unique_ptr<TWideRichEditStrings> lines_;
  std::unique_ptr<TUrlHighlighter> highlighter_;
  TObjectPositions* objectPositions_ = nullptr;  // owned by the document
  std::unique_ptr<TRichEditPrintLayout> printLayout_;
  std::unique_ptr<TFindDialog> findDlg_;
  std::unique_ptr<TReplaceDialog> replaceDlg_;
  TFindDialog* lastFindDlg_ = nullptr;

  QTextCharFormat defaultFormat_;
  // The default format as read by GetCharFormat, made when first asked for
  // after a change: every note shown reads it to compare it with the
  // settings, and converting it looks at every property.
  mutable std::optional<TCharFormat2> defaultRead_;
  bool hideScrollBars_ = true, selectionBar_ = true, autoURLDetect_ = true, wordSelection_ = true, plainText_ = false;
  int screenPixelsPerInch_ = 96;
  int undoLimit_ = 100;
  int undoSteps_ = 0;  // the steps Undo may take back: at most undoLimit_
  bool hideSelection_ = true;
  TRichLangOptions langOptions_{rlAutoFont};
  CHARRANGE linkClickRange_{-1, -1};
  TMouseButton linkClickButton_ = mbLeft;
  bool allowObjects_ = true, autoVerbMenu_ = true, allowInPlace_ = true;
  std::string title_;
  uint16_t codePage_ = 0;
  int maxLength_ = 0;
  bool loadWasCut_ = false;
  TScrollStyle scrollBars_ = TScrollStyle::ssBoth;
  bool wantTabs_ = false, wantReturns_ = true, wordWrap_ = true;
  TColor color_ = clWindow;
  QMenu* popupMenu_ = nullptr;
  std::vector<QPointer<QAction>> objectMenuActions_;
  bool changeNotification_ = true;
  // A stage (UseAsStage) holds a text file read as plain text here, in
  // place of its document.
  bool stage_ = false;
  std::optional<QString> stagedText_;
  int lastAnchor_ = 0, lastPosition_ = 0;
  bool wholeLoad_ = false;
  bool droppingFiles_ = false;  // a drop of files is being inserted
  QSize lastDocSize_;
};

// Adds nothing but the published surface.
class TMyRichEdit : public TMyCustomRichEdit {
  Q_OBJECT
 public:
  using TMyCustomRichEdit::TMyCustomRichEdit;
};
