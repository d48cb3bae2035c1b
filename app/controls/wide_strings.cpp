/*
 * Keeps lists of UTF-16 lines and moves them to and from byte streams, with a registry that picks
 * a converter and a format by file extension. The base list builds its operations on a few
 * primitives (count, get, insert, delete, clear), and its byte-string forms widen or narrow and
 * then call the UTF-16 ones. The rich-edit list maps those primitives to ranges of the editor's
 * document, so a line index becomes a character position before each edit. A file load runs from
 * LoadFromFile through LoadFromFileBytes, which sets the format for the call, to LoadFromStream
 * and LoadBytes. Saving goes the other way: the document becomes RTF or encoded text, then passes
 * through the converter.
 */
#include "controls/wide_strings.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextDocument>
#include <list>

#include "controls/my_rich_edit.h"
#include "controls/rich_text_properties.h"
#include "controls/wide_strings_rtf.h"
#include "platform/ansi_code_page.h"
#include "platform/local_file_read.h"
#include "platform/exception.h"

// ---- conversions -------------------------------------------------------------------

QByteArray TConversion::ConvertReadStream(QIODevice& stream, int maxBytes) { return stream.read(maxBytes); }

// A short write counts as a failure, since the count written must equal the size; writing no bytes
// succeeds when the stream returns 0.
bool TConversion::ConvertWriteStream(QIODevice& stream, const QByteArray& bytes) {
  return stream.write(bytes) == bytes.size();
}

QByteArray TOEMConversion::ConvertReadStream(QIODevice& stream, int maxBytes) {
  // Chunks can be converted one at a time because IBM437 uses one byte per character, so a chunk's
  // edge splits none.
  const QByteArray oem = TConversion::ConvertReadStream(stream, maxBytes);
  return QByteArray::fromStdString(ansi_cp::Narrow(ansi_cp::Widen(oem.toStdString(), ansi_cp::CP_OEMCP)));
}

bool TOEMConversion::ConvertWriteStream(QIODevice& stream, const QByteArray& bytes) {
  const std::string oem = ansi_cp::Narrow(ansi_cp::Widen(bytes.toStdString()), ansi_cp::CP_OEMCP);
  return TConversion::ConvertWriteStream(stream, QByteArray::fromStdString(oem));
}

namespace {

// A std::list keeps its nodes in place, so a pointer from FindConversionFormat stays valid when
// later registrations are pushed to the front.
std::list<TConversionFormat>& Formats() {
  static std::list<TConversionFormat> formats = [] {
    auto plain = [] { return std::make_unique<TConversion>(); };
    return std::list<TConversionFormat>{{plain, "txt", true}, {plain, "rtf", false}};
  }();
  return formats;
}

// Takes what follows the last dot, in lower case: "Notes.old.RTF" gives "rtf", and a name without
// a dot gives an empty string.
std::string LowerExtension(const std::string& fileName) {
  return QFileInfo(QString::fromStdString(fileName)).suffix().toLower().toStdString();
}

// Reads what the converter gives up to the end of the stream.
QByteArray ReadAll(TConversion& converter, QIODevice& stream) {
  QByteArray all;
  // An empty chunk is the only end signal, so a registered converter must not return one while the
  // stream still holds data.
  for (;;) {
    const QByteArray chunk = converter.ConvertReadStream(stream, 65536);
    if (chunk.isEmpty()) break;
    all += chunk;
  }
  return all;
}

}  // namespace

void RegisterConversionFormat(const TConversionFactory& converter, const std::string& ext, bool plain) {
  std::string e = QString::fromStdString(ext).toLower().toStdString();
  // Brings the extension to the form LowerExtension yields, so ".RTF" is stored as "rtf" and
  // compares equal.
  if (!e.empty() && e[0] == '.') e.erase(0, 1);
  Formats().push_front({converter, e, plain});
}

const TConversionFormat* FindConversionFormat(const std::string& fileName) {
  const std::string ext = LowerExtension(fileName);
  for (const TConversionFormat& f : Formats())
    if (f.FileExtension == ext) return &f;
  return nullptr;
}

// ---- TWideStrings --------------------------------------------------------------------

void TWideStrings::Assign(const TWideStrings& source) {
  // Without this test Clear would empty the source before AddStrings could read it.
  if (&source == this) return;
  BeginUpdate();
  Clear();
  AddStrings(source);
  EndUpdate();
}

void TWideStrings::Put(int index, const std::string& s) { WidePut(index, ansi_cp::Widen(s)); }

// Reads the object first, because the delete drops the line it belongs to. For the last line the
// delete leaves index equal to the count, so WideInsert has to accept that index as an append.
void TWideStrings::WidePut(int index, const QString& s) {
  const intptr_t object = GetObject(index);
  Delete(index);
  WideInsertObject(index, s, object);
}

std::string TWideStrings::Get(int index) const { return ansi_cp::Narrow(WideGet(index)); }

std::string TWideStrings::GetText() const { return ansi_cp::Narrow(WideGetText()); }

// Ends each line, the last one too: "a" and "b" give "a\r\nb\r\n", and an empty list gives an
// empty string.
QString TWideStrings::WideGetText() const {
  QString text;
  const int n = GetCount();
  for (int i = 0; i < n; ++i) {
    text += WideGet(i);
    text += QStringLiteral("\r\n");
  }
  return text;
}

void TWideStrings::SetText(const std::string& text) { WideSetText(ansi_cp::Widen(text, GetCodePage())); }

// Stops at the first null character. A line end at the very end starts no further line, so the
// text WideGetText makes comes back as the same lines.
void TWideStrings::WideSetText(const QString& text) {
  BeginUpdate();
  Clear();
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && text.at(i) != QChar(0)) {
    const qsizetype start = i;
    while (i < n && text.at(i) != QChar('\r') && text.at(i) != QChar('\n') && text.at(i) != QChar(0)) ++i;
    WideAdd(text.mid(start, i - start));
    // Taken in this order, "\r\n" is one line end while "\n\r" is two: "a\n\rb" gives "a", "" and
    // "b".
    if (i < n && text.at(i) == QChar('\r')) ++i;
    if (i < n && text.at(i) == QChar('\n')) ++i;
  }
  EndUpdate();
}

void TWideStrings::Exchange(int index1, int index2) {
  BeginUpdate();
  // Both lines and both objects are read before either is written, since the first WidePut
  // overwrites one of them.
  const QString a = WideGet(index1), b = WideGet(index2);
  const intptr_t oa = GetObject(index1), ob = GetObject(index2);
  WidePut(index1, b);
  WidePut(index2, a);
  PutObject(index1, ob);
  PutObject(index2, oa);
  EndUpdate();
}

// newIndex counts in the list after the line is taken out, which is also where the line ends up:
// moving 0 to 2 in a, b, c, d gives b, c, a, d.
void TWideStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  BeginUpdate();
  const QString line = WideGet(curIndex);
  const intptr_t object = GetObject(curIndex);
  Delete(curIndex);
  WideInsertObject(newIndex, line, object);
  EndUpdate();
}

int TWideStrings::Add(const std::string& s) { return WideAdd(ansi_cp::Widen(s, GetCodePage())); }

int TWideStrings::WideAdd(const QString& s) {
  const int n = GetCount();
  WideInsert(n, s);
  return n;
}

int TWideStrings::AddObject(const QString& s, intptr_t object) {
  const int i = WideAdd(s);
  PutObject(i, object);
  return i;
}

void TWideStrings::AddStrings(const TWideStrings& strings) {
  BeginUpdate();
  // Fixing the count before the loop lets a list be added to itself: it doubles instead of growing
  // under the loop.
  const int n = strings.GetCount();
  for (int i = 0; i < n; ++i) AddObject(strings.WideGet(i), strings.GetObject(i));
  EndUpdate();
}

int TWideStrings::IndexOf(const std::string& s) const { return WideIndexOf(ansi_cp::Widen(s)); }

int TWideStrings::WideIndexOf(const QString& s) const {
  const int n = GetCount();
  for (int i = 0; i < n; ++i)
    if (WideGet(i) == s) return i;
  return -1;
}

void TWideStrings::Insert(int index, const std::string& s) { WideInsert(index, ansi_cp::Widen(s)); }

void TWideStrings::LoadFromFile(const std::string& fileName) {
  // The whole file is read before the list is touched, so a failed read throws with the old lines
  // still in place.
  const TLocalFileRead read = ReadLocalFile(QString::fromStdString(fileName), richtext::kMaxTextFileBytes);
  if (read.result != TLocalFileRead::kRead) throw EFileError("'" + fileName + "' cannot be read: " + read.reason + ".");
  LoadFromFileBytes(fileName, read.bytes);
}

void TWideStrings::LoadFromFileBytes(const std::string&, const QByteArray& bytes) {
  // QBuffer needs a modifiable array and keeps a pointer to it, so this copy must outlive the
  // buffer.
  QByteArray held = bytes;
  QBuffer in(&held);
  in.open(QIODevice::ReadOnly);
  LoadFromStream(in);
}

void TWideStrings::LoadFromStream(QIODevice& stream) {
  BeginUpdate();
  const QByteArray bytes = stream.readAll();
  SetText(bytes.toStdString());
  EndUpdate();
}

void TWideStrings::SaveToStream(QIODevice& stream) {
  const std::string text = GetText();
  stream.write(text.data(), qint64(text.size()));
}

// Calls nest, and only the outermost pair reaches SetUpdateState: Assign opens one level,
// AddStrings a second, and the state changes once each way.
void TWideStrings::BeginUpdate() {
  if (updateDepth_ == 0) SetUpdateState(true);
  ++updateDepth_;
}

void TWideStrings::EndUpdate() {
  // An unmatched call is ignored, so the depth never falls below zero.
  if (updateDepth_ <= 0) return;
  if (--updateDepth_ == 0) SetUpdateState(false);
}

// Compares the narrowed lines in order; attached objects play no part.
bool TWideStrings::Equals(const TWideStrings& other) const {
  const int n = GetCount();
  if (n != other.GetCount()) return false;
  for (int i = 0; i < n; ++i)
    if (Get(i) != other.Get(i)) return false;
  return true;
}

int TWideStrings::IndexOfObject(intptr_t object) const {
  const int n = GetCount();
  for (int i = 0; i < n; ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

void TWideStrings::InsertObject(int index, const std::string& s, intptr_t object) {
  WideInsertObject(index, ansi_cp::Widen(s), object);
}

void TWideStrings::WideInsertObject(int index, const QString& s, intptr_t object) {
  // The line must exist before PutObject can address it by index.
  WideInsert(index, s);
  PutObject(index, object);
}

// ---- TWideRichEditStrings -------------------------------------------------------------
// The lines are the editor's paragraphs; an empty last paragraph (the text
// ends with a paragraph end) is no line.

int TWideRichEditStrings::LineIndex(int line) const {
  // Turns a line number into the document position of its first character, or -1 when there is no
  // such paragraph. An empty last paragraph does have a position here, though GetCount leaves it
  // out.
  if (line < 0) return -1;
  const QTextBlock b = owner_->document()->findBlockByNumber(line);
  return b.isValid() ? b.position() : -1;
}

// Takes a position, not a line number. A block's length includes its paragraph end, so "abc" has
// length 4 and yields 3.
int TWideRichEditStrings::LineLength(int start) const {
  const QTextBlock b = owner_->document()->findBlock(start);
  return b.isValid() ? b.length() - 1 : 0;
}

void TWideRichEditStrings::SetChangeNotification(bool enable) { owner_->SetChangeNotification(enable); }

void TWideRichEditStrings::SetUpdateState(bool updating) {
  owner_->setUpdatesEnabled(!updating);
  if (!updating) owner_->viewport()->update();
}

int TWideRichEditStrings::GetCount() const {
  const QTextDocument* doc = owner_->document();
  const int n = doc->blockCount();
  // An empty block has length 1. A new document is one such block and counts 0 lines; "a" with a
  // paragraph end is two blocks and counts 1.
  return doc->lastBlock().length() <= 1 ? n - 1 : n;
}

QString TWideRichEditStrings::WideGet(int index) const {
  if (index < 0 || index >= GetCount()) return {};
  QString text = owner_->document()->findBlockByNumber(index).text();
  // Qt marks a line break inside a paragraph with U+2028; callers get 0x0B in its place, so the
  // line stays one line.
  text.replace(QChar::LineSeparator, QChar(0x0B));
  return text;
}

void TWideRichEditStrings::WidePut(int index, const QString& s) {
  const int start = LineIndex(index);
  if (start < 0) return;
  // The range stops before the paragraph end, so the following line is not joined to this one.
  owner_->ReplaceRange(start, start + LineLength(start), s, EM_REPLACESEL);
}

void TWideRichEditStrings::WideInsert(int index, const QString& s) {
  if (index < 0) return;
  // If a paragraph stands at index, the line goes in front of it with its own end. Otherwise it is
  // appended behind the last paragraph, with the end put first. With the single paragraph "ab",
  // index 1 has no position, so "\rcd" goes in at position 2.
  int start = LineIndex(index);
  QString text;
  if (start >= 0) {
    text = s + QChar('\r');
  } else {
    start = LineIndex(index - 1);
    if (start < 0) return;
    const int length = LineLength(start);
    // An empty last paragraph is no line, so this index lies past the count and nothing is
    // inserted.
    if (length == 0) return;
    start += length;
    text = QChar('\r') + s;
  }
  // The caret should stand right behind the inserted text. The length is measured in document form
  // because the caret position counts document characters; any other position means the text did
  // not go in as given.
  const int expected = start + int(TMyCustomRichEdit::ToDocumentText(text).size());
  if (!owner_->ReplaceRange(start, start, text, EM_REPLACESEL) || owner_->GetSelStart() != expected)
    throw EOutOfResources("RichEdit line insertion error");
}

void TWideRichEditStrings::Delete(int index) {
  const int start = LineIndex(index);
  if (start < 0) return;
  // Deleting up to the next line's start removes the paragraph end too. The last line has no next
  // one, so only its text goes, and the empty paragraph left behind is not counted.
  int end = LineIndex(index + 1);
  if (end < 0) end = start + LineLength(start);
  owner_->ReplaceRange(start, end, QString(), EM_REPLACESEL);
}

void TWideRichEditStrings::WideSetText(const QString& text) {
  SetChangeNotification(false);
  BeginUpdate();
  // One paragraph per line, each ended; built at once rather than line by
  // line, with the same result.
  QString joined;
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && text.at(i) != QChar(0)) {
    const qsizetype start = i;
    while (i < n && text.at(i) != QChar('\r') && text.at(i) != QChar('\n') && text.at(i) != QChar(0)) ++i;
    joined += text.mid(start, i - start);
    // The final line is ended as well: "a\nb" becomes "a\rb\r", whose empty last paragraph
    // GetCount leaves out, giving 2 lines.
    joined += QChar('\r');
    if (i < n && text.at(i) == QChar('\r')) ++i;
    if (i < n && text.at(i) == QChar('\n')) ++i;
  }
  owner_->LoadPlainText(joined);
  // The lines were added after the control was emptied: the text is new.
  owner_->SetModified(!joined.isEmpty());
  EndUpdate();
  SetChangeNotification(true);
}

// The base's SetText and Add widen their bytes with this code page.
uint16_t TWideRichEditStrings::GetCodePage() const { return owner_->CodePage(); }

void TWideRichEditStrings::Clear() { owner_->Clear(); }

void TWideRichEditStrings::AddStrings(const TWideStrings& strings) {
  // Each added line moves the caret, so the handler is set aside for the whole run and put back on
  // both ways out. The explicit null is needed because a moved-from std::function has an
  // unspecified state.
  auto saved = std::move(owner_->OnSelectionChange);
  owner_->OnSelectionChange = nullptr;
  try {
    TWideStrings::AddStrings(strings);
  } catch (...) {
    owner_->OnSelectionChange = std::move(saved);
    throw;
  }
  owner_->OnSelectionChange = std::move(saved);
}

// False means the bytes could not be taken as rich text, which lets LoadFromStream try them as
// plain text. The plain path ends in true.
bool TWideRichEditStrings::LoadBytes(const QByteArray& input, bool rich, bool unicode, bool selection) {
  if (rich) {
    QByteArray bytes = input;
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) bytes.truncate(zero);
    // White space before the opening brace is tolerated; the trimmed copies serve this test alone.
    if (!bytes.trimmed().startsWith("{\\rtf") && !bytes.trimmed().startsWith("{\\urtf")) return false;
    if (selection) {
      QTextCursor c = owner_->textCursor();
      if (owner_->TouchesProtected(c.selectionStart(), c.selectionEnd())) {
        TMessage m;
        m.Msg = EM_REPLACESEL;
        // A refused change to protected text still returns true; false would make the caller
        // insert the RTF source as plain text.
        if (!owner_->ProtectChange(m, c.selectionStart(), c.selectionEnd())) return true;
      }
      if (!owner_->InsertRichText(c, bytes)) return false;
      owner_->setTextCursor(c);
      return true;
    }
    // Notification is held back during the load and restored to its former state, then Change is
    // called once, and only if the load succeeded.
    const bool notify = owner_->ChangeNotification();
    owner_->SetChangeNotification(false);
    const bool loaded =
        owner_->LoadWhole([&bytes](QTextDocument* doc) { return richedit_stream::LoadRtf(doc, bytes); });
    owner_->SetChangeNotification(notify);
    if (loaded) owner_->Change();
    return loaded;
  }
  QString text;
  if (unicode) {
    QByteArray bytes = input;
    if (bytes.startsWith("\xFF\xFE")) bytes.remove(0, 2);
    text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes);
  } else {
    // Valid UTF-8 (or text with a byte-order mark) is UTF-8; anything else
    // is in the control's code page, or the legacy one.
    QByteArray bytes = input;
    // A UTF-16 mark outranks the code page even when the caller did not ask for Unicode.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
      text = QStringDecoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE)
                 .decode(bytes.mid(2));
    } else {
      if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
      // Cutting at the zero byte comes before the UTF-8 test, so bytes behind it cannot sway the
      // choice of encoding.
      const qsizetype zero = bytes.indexOf('\0');
      if (zero >= 0) bytes.truncate(zero);
      const std::string_view view(bytes.constData(), size_t(bytes.size()));
      const uint16_t cp = owner_->CodePage();
      // The bytes C3 A9 are valid UTF-8 and give one character; a lone E9 at the end is not, so
      // the text is widened from the code page. A code page of 0 selects the legacy one.
      text = ansi_cp::IsValidUtf8(view) ? QString::fromUtf8(bytes)
                                        : ansi_cp::Widen(view, cp ? cp : ansi_cp::LegacyCodePage());
    }
  }
  // The UTF-16 paths have not been cut yet, so a null character ends their text here.
  const qsizetype zero = text.indexOf(QChar(0));
  if (zero >= 0) text.truncate(zero);
  if (selection) {
    const QTextCursor c = owner_->textCursor();
    owner_->ReplaceRange(c.selectionStart(), c.selectionEnd(), text, EM_REPLACESEL);
  } else {
    owner_->LoadPlainText(text);
  }
  return true;
}

// The caller declares own and must keep it alive as long as it uses the reference, which may point
// into it.
TConversion& TWideRichEditStrings::StreamConverter(std::unique_ptr<TConversion>& own) {
  if (streamConverter_) return *streamConverter_;
  own = std::make_unique<TConversion>();
  return *own;
}

bool TWideRichEditStrings::StreamsRichText() const {
  // The default format follows the editor: rich text unless the editor is in plain-text mode.
  return streamFormat_ == sfRichText || (streamFormat_ == sfDefault && !owner_->PlainText());
}

void TWideRichEditStrings::LoadFromStream(QIODevice& stream) {
  std::unique_ptr<TConversion> own;
  TConversion* converter = &StreamConverter(own);
  // The whole stream is read first, so line ends are normalised over all of
  // it and a retry in the other format needs no rewinding.
  const QByteArray bytes = ReadAll(*converter, stream);
  const bool rich = StreamsRichText();
  const bool selection = streamMode_.Contains(smSelection);
  // Whatever is not rich text loads as plain text.
  bool ok = LoadBytes(bytes, rich, !rich && streamMode_.Contains(smUnicode), selection);
  // A plain load returns true, so this second try happens only after a failed rich one. It passes
  // no Unicode flag, leaving the encoding to the byte-order mark and the UTF-8 test.
  if (!ok) ok = LoadBytes(bytes, !rich, false, selection);
  if (!ok) throw EOutOfResources("Failed to Load Stream");
  // After a whole load the caret goes to the start; a load into the selection leaves it where the
  // insertion put it.
  if (!selection) owner_->SetSelection(0, 0, true);
}

void TWideRichEditStrings::SaveToStream(QIODevice& stream) {
  std::unique_ptr<TConversion> own;
  TConversion* converter = &StreamConverter(own);
  const bool rich = StreamsRichText();
  const bool selection = streamMode_.Contains(smSelection);
  int from = 0, to = owner_->GetTextLen();
  if (selection) {
    const QTextCursor c = owner_->textCursor();
    from = c.selectionStart();
    to = c.selectionEnd();
  }
  QByteArray bytes;
  if (rich) {
    const std::optional<QByteArray> rtf = richedit_stream::SaveRtf(
        owner_->document(), !selection, from, to, streamMode_.Contains(smNoObjects), owner_->DefaultCharFormat());
    if (!rtf) throw EOutOfResources("Failed to Save Stream");
    bytes = *rtf;
  } else {
    QString text = owner_->GetTextRange(from, to);
    // This character stands for an embedded object, which has no plain-text form.
    text.remove(QChar::ObjectReplacementCharacter);
    // A line break inside a paragraph is written as a line end, like a
    // paragraph end: other programs show 0x0B as nothing at all.
    text.replace(QChar(0x0B), QChar('\r'));
    // Must follow the 0x0B replacement, so that both kinds of break get the full pair: "a", 0x0B,
    // "b", "\r", "c" becomes "a\r\nb\r\nc".
    text.replace(QChar('\r'), QStringLiteral("\r\n"));
    if (streamMode_.Contains(smUnicode)) {
      // No byte-order mark is written; a load with smUnicode set accepts the text with or without
      // one.
      bytes = QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    } else {
      bytes = QByteArray::fromStdString(ansi_cp::Narrow(text, owner_->CodePage()));
    }
  }
  if (!converter->ConvertWriteStream(stream, bytes)) throw EOutOfResources("Failed to Save Stream");
}

void TWideRichEditStrings::InFileFormat(const std::string& fileName, const std::function<void()>& io) {
  const TConversionFormat* format = FindConversionFormat(fileName);
  if (!streamConverter_ && format) streamConverter_ = format->ConverterClass();
  const TRichStreamFormat saved = streamFormat_;
  // With the built-in entries "a.txt" is plain and "a.rtf" rich; an extension not in the list
  // leaves the stream format as the owner set it.
  if (format) streamFormat_ = format->IsPlainText ? sfPlainText : sfRichText;
  try {
    io();
  } catch (...) {
    streamFormat_ = saved;
    throw;
  }
  streamFormat_ = saved;
}

void TWideRichEditStrings::LoadFromFileBytes(const std::string& fileName, const QByteArray& bytes) {
  // The base wraps the bytes in a buffer and calls the virtual LoadFromStream, which comes back to
  // this class and reads the format set for the call.
  InFileFormat(fileName, [&] { TWideStrings::LoadFromFileBytes(fileName, bytes); });
}

