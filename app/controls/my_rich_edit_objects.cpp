// Pictures and objects in the editor, paste in a chosen format, and the
// object commands. Objects of other programs cannot be activated here: they
// are shown as their picture (or a framed name) and kept unchanged.

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QHelpEvent>
#include <QMimeData>
#include <QTextDocument>
#include <QToolTip>
#include <QUuid>
#include <QVBoxLayout>

#include "controls/my_rich_edit.h"
#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_footnote_text.h"
#include "controls/wide_strings_rtf.h"
#include "platform/local_file_read.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"

// Pictures from a file, the clipboard or a caller of InsertPicture all end in
// InsertPictureAtCaret, which adds the image to the document as a resource and puts a format
// naming it at the caret. Paste special takes two steps: PasteSpecialEntries derives the entries
// from the data on offer, and PasteSpecial accepts an entry only if that same data still yields
// it. The object menu and dialog depend on SelectedObjectType, whose empty answer means that no
// object is selected. These strings are both the text shown in the list and the keys compared
// afterwards.
const QString TMyCustomRichEdit::kPasteRtf = QStringLiteral("Rich Text Format");
const QString TMyCustomRichEdit::kPasteRtfNoObjects = QStringLiteral("Rich Text Format Without Objects");
const QString TMyCustomRichEdit::kPasteText = QStringLiteral("Unformatted text");
const QString TMyCustomRichEdit::kPasteBitmap = QStringLiteral("Bitmap image");

// Inserting replaces the selection, so AllowEdit is asked about the whole selected range and not
// just the caret.
bool TMyCustomRichEdit::InsertPicture(const QImage& image, const QByteArray& encoded, int pictureFormat) {
  if (image.isNull() || isReadOnly() || !allowObjects_) return false;
  const QTextCursor sel = textCursor();
  if (!AllowEdit(sel.selectionStart(), sel.selectionEnd(), WM_PASTE)) return false;
  InsertPictureAtCaret(image, encoded, pictureFormat);
  return true;
}

// Makes no checks of its own: a caller must already have asked AllowEdit, as InsertPicture and
// insertFromMimeData do.
void TMyCustomRichEdit::InsertPictureAtCaret(const QImage& image, const QByteArray& encoded, int pictureFormat) {
  // A new name for each insertion keeps pictures apart; under a shared name, a later image would
  // replace the earlier one wherever it is shown.
  const QString name = "picture:" + QUuid::createUuid().toString(QUuid::WithoutBraces);
  document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
  QTextImageFormat f;
  f.setName(name);
  // The shown size starts at one to one: an image of 640 by 480 pixels gets width 640 and height
  // 480. The pixel size is also stored in a property of its own.
  f.setWidth(image.width());
  f.setHeight(image.height());
  f.setProperty(richtext::kPictureSizePx, image.size());
  // A bitmap from the clipboard comes with no bytes and format 0, so it gets neither property.
  if (!encoded.isEmpty() && pictureFormat) {
    // Saving writes these bytes again instead of re-encoding the image.
    f.setProperty(richtext::kPictureFormat, pictureFormat);
    f.setProperty(richtext::kPictureData, encoded);
  }
  QTextCursor at = textCursor();
  at.insertImage(f);
  // textCursor() returned a copy, so the moved cursor has to be set back to put the editor's caret
  // behind the picture.
  setTextCursor(at);
}

// Tells the user about a file that is too large or unreadable, but returns kNotAPicture silently,
// because the callers differ there: InsertObjectDialog shows a message, while InsertDroppedFiles
// puts in a link.
TMyCustomRichEdit::TPictureFile TMyCustomRichEdit::InsertPictureFromFile(const QString& path) {
  const TLocalFileRead read = ReadLocalFile(path, richtext::kMaxPictureFileBytes);
  if (read.result == TLocalFileRead::kTooLarge) {
    const QLocale locale;
    Prompts().MessageBox(
        "\"" + QFileInfo(path).fileName() + "\" (" +
            locale.formattedDataSize(read.size, 1, QLocale::DataSizeTraditionalFormat) +
            ") is too large to be put into the note as a picture: a picture may have up to " +
            locale.formattedDataSize(richtext::kMaxPictureFileBytes, 0, QLocale::DataSizeTraditionalFormat) + ".",
        "Insert Picture", MB_OK | MB_ICONSTOP);
    return TPictureFile::kTooLarge;
  }
  if (read.result == TLocalFileRead::kFailed) {
    // A read that failed part way is no picture of a few bytes: say why.
    Prompts().MessageBox("'" + path + "' cannot be read: " + QString::fromStdString(read.reason) + ".",
                         "Insert Picture", MB_OK | MB_ICONSTOP);
    return TPictureFile::kUnreadable;
  }
  QImage image;
  // Qt finds the image type from the bytes, not from the file name, so a PNG named .jpg still
  // loads.
  if (read.result != TLocalFileRead::kRead || !image.loadFromData(read.bytes)) return TPictureFile::kNotAPicture;
  // The file's bytes go along only with a non-zero stored format. With 0 they are dropped, and the
  // document holds just the decoded image.
  const int format = richtext::StoredPictureFormat(PictureFormatOf(read.bytes));
  return InsertPicture(image, format ? read.bytes : QByteArray(), format) ? TPictureFile::kInserted
                                                                          : TPictureFile::kNotAPicture;
}

// On this system "insert object" inserts a picture from a file.
bool TMyCustomRichEdit::InsertObjectDialog() {
  if (!allowObjects_ || isReadOnly()) return false;
  TFileDialogRequest request;
  // Objects of other programs cannot be embedded on this system: say so
  // where the user chooses what to insert.
  request.title = "Insert Picture (objects of other programs cannot be embedded on Linux)";
  request.filter = "Pictures (*.png *.jpg *.jpeg *.bmp *.gif);;All files (*)";
  const QStringList files = Prompts().OpenFiles(request, false);
  if (files.isEmpty()) return false;
  // Opening a named pipe would wait for a writer for good.
  if (LocalFileKindOf(files.first()) != TLocalFileKind::kRegular) {
    Prompts().MessageBox(
        "'" + files.first() + "' is not a regular file (a named pipe, a device or a socket): it is not read.",
        "Insert Picture", MB_OK | MB_ICONSTOP);
    return false;
  }
  const TPictureFile inserted = InsertPictureFromFile(files.first());
  // The other failures were already reported by InsertPictureFromFile; going on with them would
  // show a second message.
  if (inserted != TPictureFile::kNotAPicture) return inserted == TPictureFile::kInserted;
  Prompts().MessageBox("\"" + QFileInfo(files.first()).fileName() + "\" is not a picture this program can show.",
                       "Insert Picture", MB_OK | MB_ICONSTOP);
  return false;
}

// The order matters, as the dialog preselects the first entry: rich text comes before plain text,
// and the bitmap is last. Data with RTF and text gives three entries; in plain text mode the same
// data gives only kPasteText.
QStringList TMyCustomRichEdit::PasteSpecialEntries(const QMimeData* data) const {
  QStringList entries;
  if (!data) return entries;
  if (!plainText_ && richedit_stream::HasRtf(data)) entries << kPasteRtf << kPasteRtfNoObjects;
  if (data->hasText()) entries << kPasteText;
  if (!plainText_ && allowObjects_ && data->hasImage()) entries << kPasteBitmap;
  return entries;
}

bool TMyCustomRichEdit::PasteSpecial(const QMimeData* data, const QString& entry) {
  if (!data || isReadOnly() || !PasteSpecialEntries(data).contains(entry)) return false;
  const QTextCursor sel = textCursor();
  if (entry == kPasteText) return ReplaceRange(sel.selectionStart(), sel.selectionEnd(), data->text(), WM_PASTE);
  if (entry == kPasteBitmap) return InsertPicture(qvariant_cast<QImage>(data->imageData()), {}, 0);
  // Only the two rich text entries get this far, and they need the edit allowed before any RTF is
  // inserted.
  if (!AllowEdit(sel.selectionStart(), sel.selectionEnd(), WM_PASTE)) return false;
  QByteArray rtf = richedit_stream::GetRtf(data);
  // Both rich text entries are offered even where objects are not allowed, so the plain one must
  // lose its objects here too.
  if (entry == kPasteRtfNoObjects || !allowObjects_) {
    rtf = RtfWithoutObjects(rtf);
    // Stopping here leaves the selection as it was when the RTF could not be read or written
    // again.
    if (rtf.isEmpty()) return false;
  }
  QTextCursor at = textCursor();
  if (!richedit_stream::InsertRtf(at, rtf)) return false;
  setTextCursor(at);
  ensureCursorVisible();
  return true;
}

// The separate document keeps the note and its undo history out of the conversion. An empty result
// means that loading or saving failed, so callers must test for it.
QByteArray TMyCustomRichEdit::RtfWithoutObjects(const QByteArray& rtf) const {
  // Read it aside and write it again with its objects as blanks.
  QTextDocument aside;
  if (!richedit_stream::LoadRtf(&aside, rtf)) return {};
  return richedit_stream::SaveRtf(&aside, false, 0, -1, true, defaultFormat_).value_or(QByteArray());
}

bool TMyCustomRichEdit::PasteSpecialDialog() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  const QStringList entries = PasteSpecialEntries(data);
  if (!GetCanPaste() || entries.isEmpty()) return false;
  // The widgets made with new below need no delete: the layout gives them to the dialog, which
  // destroys them when it goes out of scope.
  QDialog dialog(this);
  dialog.setWindowTitle("Paste Special");
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel("&As:");
  layout->addWidget(label);
  auto* list = new QListWidget;
  // The label is the list's key (Alt+A); without its buddy it would show
  // the ampersand.
  label->setBuddy(list);
  list->addItems(entries);
  list->setCurrentRow(0);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  if (Prompts().ExecDialog(dialog, "pastespecial") != QDialog::Accepted || !list->currentItem()) return false;
  // The clipboard is asked again, since it may have changed while the dialog was open and the
  // earlier pointer may no longer be valid. PasteSpecial then refuses an entry that the new data
  // lacks.
  return PasteSpecial(QGuiApplication::clipboard()->mimeData(), list->currentItem()->text());
}

QString TMyCustomRichEdit::SelectedObjectType() const {
  if (GetSelectionType() != TRichSelectionType{stObject}) return {};
  QTextCursor c(document());
  // A cursor's charFormat() describes the character before it, hence the 1: for an object at
  // position 7 the cursor goes to 8.
  c.setPosition(GetSelStart() + 1);
  const QTextCharFormat f = c.charFormat();
  if (richtext::IsOpaqueObject(f)) {
    const QString name = f.stringProperty(richtext::kObjectClass);
    return name.isEmpty() ? QStringLiteral("Object") : name;
  }
  return QStringLiteral("Picture");
}

QMenu* TMyCustomRichEdit::GetPopupMenu() {
  // The actions added last time are removed first, or each call would add another pair to the
  // owner's menu. A QPointer is null if its action is already gone, and deleting null does
  // nothing.
  for (const QPointer<QAction>& a : objectMenuActions_) delete a.data();
  objectMenuActions_.clear();
  if (!popupMenu_) return nullptr;
  const QString type = SelectedObjectType();
  if (autoVerbMenu_ && !type.isEmpty()) {
    // The separator is recorded along with the command so that the next call takes both away.
    objectMenuActions_.push_back(popupMenu_->addSeparator());
    QAction* properties = popupMenu_->addAction(type + " Properties");
    connect(properties, &QAction::triggered, this, [this] { ObjectPropertiesDialog(); });
    objectMenuActions_.push_back(properties);
  }
  return popupMenu_;
}

// Objects cannot be opened or changed here; the dialog says so plainly.
bool TMyCustomRichEdit::ObjectPropertiesDialog() {
  const QString type = SelectedObjectType();
  if (type.isEmpty()) return false;
  const QString text =
      type == "Picture"
          ? QStringLiteral("This picture is part of the note. It has no properties that can be changed here.")
          : "This " + type +
                " object was made by another program. It is kept unchanged in the note, but it cannot be "
                "opened, edited or converted on this system.";
  Prompts().MessageBox(text, type + " Properties", MB_OK | MB_ICONINFORMATION);
  return false;
}

// Only tooltip events are handled here, to show a footnote's text when the mouse is over its mark;
// all others go to QTextEdit.
bool TMyCustomRichEdit::viewportEvent(QEvent* e) {
  if (e->type() != QEvent::ToolTip) return QTextEdit::viewportEvent(e);
  const auto* help = static_cast<QHelpEvent*>(e);
  const int at = CharAt(help->pos());
  QString text;
  if (at >= 0) {
    QTextCursor c(document());
    c.setPosition(at + 1);
    const QTextCharFormat f = c.charFormat();
    if (richtext::IsOpaqueObject(f) && f.intProperty(richtext::kObjectKind) == richtext::kObjectFootnote)
      text = rtf::FootnoteText(f.property(richtext::kObjectRtf).toByteArray());
  }
  if (text.isEmpty()) {
    // Hides a tip left from another place. Returning true ends the handling here, so QTextEdit
    // does not see the event.
    QToolTip::hideText();
    e->ignore();
    return true;
  }
  // Shown as text, whatever it holds, in lines of a readable length (a
  // tooltip left to wrap itself wraps short texts in narrow lines); a long
  // footnote is cut.
  constexpr qsizetype kShownChars = 2000, kLineChars = 72;
  if (text.size() > kShownChars) text = text.left(kShownChars) + QChar(0x2026);
  QStringList lines;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      // The 1 is the blank before the word: a line of 66 characters takes a word of 5, making 72,
      // but not one of 6. A word longer than the limit stands uncut on its own line, because an
      // empty line is never broken.
      if (!line.isEmpty() && line.size() + 1 + word.size() > kLineChars) {
        lines << line;
        line.clear();
      }
      line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // Adds the rest of the paragraph; an empty paragraph adds an empty line, so blank lines
    // survive.
    lines << line;
  }
  // The p element makes Qt read the tip as rich text and keep the line breaks, so the footnote's
  // own text must be escaped, or a "<" in it would be taken for markup.
  QToolTip::showText(help->globalPos(), "<p style='white-space:pre'>" + lines.join('\n').toHtmlEscaped() + "</p>",
                     viewport());
  return true;
}
