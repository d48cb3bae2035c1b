// Pictures, paste in a chosen format and the object commands.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QFile>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>

#include "controls/my_rich_edit.h"
#include "platform/message_box.h"
#include "platform/scripted_prompts.h"
#include "support/rich_edit_fixture.h"
#include "support/widget_shots.h"

namespace {

// The picture is encoded in memory so that a test can write these exact bytes to a file and later
// look for them in the editor's rich text.
QByteArray PngBytes() {
  QImage image(12, 8, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Goes through plain text, rich text with text, and a bare picture. The entries follow from the
// formats present, and a picture is offered only while objects are allowed.
TEST(PasteSpecial, OffersOnlyWhatTheDataHolds) {
  EditorFixture f;
  QMimeData text;
  text.setText("plain");
  EXPECT_EQ(f->PasteSpecialEntries(&text), QStringList{TMyCustomRichEdit::kPasteText});

  QMimeData rich;
  rich.setText("x");
  rich.setData("text/rtf", "{\\rtf1 x}");
  EXPECT_EQ(f->PasteSpecialEntries(&rich),
            (QStringList{TMyCustomRichEdit::kPasteRtf, TMyCustomRichEdit::kPasteRtfNoObjects,
                         TMyCustomRichEdit::kPasteText}));

  QMimeData picture;
  picture.setImageData(QImage(4, 4, QImage::Format_RGB32));
  EXPECT_EQ(f->PasteSpecialEntries(&picture), QStringList{TMyCustomRichEdit::kPasteBitmap});
  f->SetAllowObjects(false);
  EXPECT_TRUE(f->PasteSpecialEntries(&picture).isEmpty());

  // The caret stands between the brackets at position 1, so the result shows both what was pasted
  // and where: "[x]" and no markup.
  f->WideSetText("[]");
  f->SetSelection(1, 1, false);
  EXPECT_TRUE(f->PasteSpecial(&rich, TMyCustomRichEdit::kPasteText));
  EXPECT_EQ(f->WideGetText(), "[x]");
  // Asking for a format that the data lacks is refused with false.
  EXPECT_FALSE(f->PasteSpecial(&text, TMyCustomRichEdit::kPasteRtf));
}

// The list's label names its key: "As:" with A underlined, not "&As:".
TEST(PasteSpecial, DialogLabelIsTheListsKey) {
  EditorFixture f;
  QGuiApplication::clipboard()->setText("plain");
  TScriptedPrompts prompts;
  TScopedPromptService scope(prompts);
  QString labelText;
  QWidget* buddy = nullptr;
  QWidget* list = nullptr;
  // The answer is set up before the dialog is opened, because the lambda is the test's only look
  // at its widgets. Label text and pointers are carried out of it, and the pointers are afterwards
  // only compared, never followed.
  prompts.AnswerDialog(QDialog::Rejected, [&](QDialog& dialog) {
    dialog.adjustSize();
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
      labelText = label->text();
      buddy = label->buddy();
    }
    list = dialog.findChild<QListWidget*>();
    dialog.grab().save(ScreenshotPath("paste_special_dialog.png"));
  });
  EXPECT_FALSE(f->PasteSpecialDialog());
  EXPECT_EQ(labelText, "&As:");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(buddy, list) << "without a buddy the label shows its ampersand";
}

TEST(Pictures, InsertedFromAFileAndWrittenBackUnchanged) {
  QTemporaryDir dir;
  const QString path = dir.filePath("p.png");
  const QByteArray png = PngBytes();
  {
    // The inner block closes the file at its end, so the bytes are on disk before the editor reads
    // them.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
  }
  EditorFixture f;
  f->WideSetText("ab");
  f->SetSelection(1, 1, false);
  TScriptedPrompts prompts;
  TScopedPromptService scope(prompts);
  prompts.AnswerFiles({path});
  ASSERT_TRUE(f->InsertObjectDialog());
  // A picture counts as one character: "a", the picture and "b" make 3, and the selection from 1
  // to 2 is the picture alone.
  EXPECT_EQ(f->GetTextLen(), 3);
  f->SetSelection(1, 2, false);
  EXPECT_EQ(f->GetSelectionType(), TRichSelectionType{stObject});
  const std::string rtf = f->GetRTFSelText();
  EXPECT_NE(rtf.find("\\pngblip"), std::string::npos);
  // Rich text holds the picture as hex digits. The first 64 digits stand for 32 bytes of the file,
  // enough to show that the PNG was stored as it was and not encoded anew.
  EXPECT_NE(rtf.find(png.toHex().left(64).toStdString()), std::string::npos);

  // The object commands say plainly what cannot be done here.
  prompts.AnswerMessageBox(IDOK);
  EXPECT_FALSE(f->ObjectPropertiesDialog());
  // Two prompts have been asked by now: the file choice at index 0 and this message at index 1.
  ASSERT_EQ(prompts.asked.size(), 2u);
  EXPECT_EQ(prompts.asked[1].caption, "Picture Properties");
  // With no menu set by the owner there is nothing to extend, so the result is null even though a
  // picture is selected.
  EXPECT_EQ(f->GetPopupMenu(), nullptr);

  // The owner's menu gains the properties item while the object is selected.
  QMenu menu;
  menu.addAction("Own item");
  f->SetPopupMenu(&menu);
  ASSERT_EQ(f->GetPopupMenu(), &menu);
  // One item of the owner's, a separator and the properties item make 3.
  ASSERT_EQ(menu.actions().size(), 3);
  EXPECT_TRUE(menu.actions()[1]->isSeparator());
  EXPECT_EQ(menu.actions()[2]->text(), "Picture Properties");
  f->SetSelection(0, 1, false);
  // Called for its effect on the menu: with only "a" selected it takes the two added entries out
  // again, leaving the owner's one.
  f->GetPopupMenu();
  EXPECT_EQ(menu.actions().size(), 1);
  // The menu is a local declared after the editor and so is destroyed before it; it is detached
  // here so that the editor is not left holding it.
  f->SetPopupMenu(nullptr);

  f->SetAllowObjects(false);
  prompts.AnswerFiles({path});
  EXPECT_FALSE(f->InsertObjectDialog());
  // The file answer is still waiting, which proves that the command gave up before asking for a
  // file.
  EXPECT_EQ(prompts.Pending(), 1);
}

TEST(Objects, OpaqueObjectSurvivesLoadAndSave) {
  const QByteArray object =
      "{\\object\\objemb\\objw600\\objh400{\\*\\objclass Paint.Picture}{\\*\\objdata 0105000002000000}"
      "{\\result{\\pict\\wmetafile8\\picw100\\pich100 0100090000}}}";
  const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard before " + object + " after\\par\r\n}";
  EditorFixture f;
  f->SetStreamFormat(sfRichText);
  QBuffer in;
  in.setData(rtf);
  in.open(QIODevice::ReadOnly);
  f->Lines().LoadFromStream(in);
  // The editor's text shows an object as the single character U+FFFC, so counting that character
  // counts objects.
  EXPECT_EQ(f->WideGetText().count(QChar(0xFFFC)), 1);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  f->Lines().SaveToStream(out);
  // The object's source must come back byte for byte, class name, data and result picture
  // included.
  EXPECT_TRUE(out.data().contains(object)) << out.data().toStdString();

  // Where objects are not allowed, pasted ones become blanks; the one in the
  // note stays.
  f->SetAllowObjects(false);
  QMimeData data;
  data.setData("text/rtf", rtf);
  f->SetSelection(0, 0, false);
  ASSERT_TRUE(f->PasteSpecial(&data, TMyCustomRichEdit::kPasteRtf));
  // One object is left, the loaded one, while "before" is found twice: the pasted text arrived and
  // only its object was dropped.
  EXPECT_EQ(f->WideGetText().count(QChar(0xFFFC)), 1);
  EXPECT_EQ(f->WideGetText().count("before"), 2);
}

}  // namespace

namespace {

TEST(Clipboard, CopyCarriesRichTextAndPasteKeepsIt) {
  EditorFixture from, to;
  from->WideSetText("keep bold");
  // In "keep bold" the word "bold" takes positions 5 to 9, the end not included.
  from->SetSelection(5, 9, false);
  from->SelAttributes().SetStyle(fsBold);
  from->SetSelection(0, 9, false);
  from->CopyToClipboard();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), "keep bold");
  EXPECT_TRUE(data->hasFormat("text/rtf"));

  int changes = 0;
  to->OnChange = [&](TMyCustomRichEdit*) { ++changes; };
  to->WideSetText("[]");
  EXPECT_EQ(changes, 1);  // emptying and filling are one change
  to->SetSelection(1, 1, false);
  to->PasteFromClipboard();
  EXPECT_EQ(to->WideGetText(), "[keep bold]");
  // The bracket moves everything by one, so "bold" is now at 6 to 10 and "keep" at 1 to 5.
  // Checking both shows that the style neither got lost nor spread.
  to->SetSelection(6, 10, false);
  EXPECT_EQ(to->SelAttributes().Style(), TFontStyles(fsBold));
  to->SetSelection(1, 5, false);
  EXPECT_EQ(to->SelAttributes().Style(), TFontStyles(0));
}

}  // namespace
