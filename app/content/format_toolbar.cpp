// The formatting toolbar above the notes editor: font name and size, colour
// with its menu, bold, italic and underline, alignment, bullets and
// numbering, indents and line spacing; and the toolbar brought in line with
// the selection after every change of it.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTextCursor>
#include <QToolButton>
#include <cmath>

#include "controls/my_rich_edit.h"
#include "forms/panel.h"
#include "foundation/config_options.h"
#include "mainform/main_form.h"
#include "platform/font.h"

namespace {

struct TColorRow {
  const char* caption;
  TColor color;
};

// The colour menu, in menu order.
constexpr TColorRow kFontColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080}, {"Navy", 0x800000},
    {"Purple", 0x800080}, {"Teal", 0x808000},    {"Red", 0x0000FF},   {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"Gray", 0xC0C0C0},  {"Dark Gray", 0x808080},
};

// The swatch of a colour item: a black frame around the colour.
QIcon SwatchIcon(TColor color) {
  QPixmap pixmap(16, 10);
  pixmap.fill(Qt::black);
  QPainter painter(&pixmap);
  painter.fillRect(1, 1, 14, 8, ToQColor(color));
  return QIcon(pixmap);
}

// The styles that the whole selection has: a style only part of it has is
// not set.
TFontStyles WholeSelectionStyle(TMyTextAttributes& attributes) {
  TCharFormat2 cf;
  attributes.GetAttributes(cf);
  TFontStyles styles = 0;
  auto has = [&](uint32_t mask, uint32_t effect) { return (cf.dwMask & mask) && (cf.dwEffects & effect); };
  if (has(CFM_BOLD, CFE_BOLD)) styles |= fsBold;
  if (has(CFM_ITALIC, CFE_ITALIC)) styles |= fsItalic;
  if (has(CFM_UNDERLINE, CFE_UNDERLINE)) styles |= fsUnderline;
  if (has(CFM_STRIKEOUT, CFE_STRIKEOUT)) styles |= fsStrikeOut;
  return styles;
}

void ToggleStyle(TMyRichEdit* editor, TFontStyles style) {
  TMyTextAttributes& attributes = editor->SelAttributes();
  TFontStyles styles = WholeSelectionStyle(attributes);
  styles = (styles & style) ? styles & ~style : styles | style;
  attributes.SetStyle(styles);
}

void SelectEntry(QComboBox* box, const QString& text) {
  const int index = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (box->currentIndex() != index || index < 0) box->setCurrentIndex(index);
}

void SetDown(QToolButton* button, bool down) {
  if (button->isChecked() != down) button->setChecked(down);
}

// The format of the character the toolbar speaks of: the caret's, or the
// selection's first.
QTextCharFormat FirstSelectedFormat(const QTextEdit& edit) {
  QTextCursor c = edit.textCursor();
  if (c.hasSelection()) c.setPosition(c.selectionStart() + 1);
  return c.charFormat();
}

}  // namespace

void TMainForm::BindFormatToolbar() {
  Btn_FontColor->setMenu(PopMenu_FontColor);
  Btn_FontColor->setProperty("Tag", int(0));
  connect(PopMenu_FontColor, &QMenu::aboutToShow, this,
          [this] { Guarded([&] { PopMenu_FontColorPopup(PopMenu_FontColor); }); });
  const std::pair<QToolButton*, int> tags[] = {{Btn_AlignLeft, 0},  {Btn_AlignCenter, 1}, {Btn_AlignRight, 2},
                                               {Btn_LineSpace1, 0}, {Btn_LineSpace15, 1}, {Btn_LineSpace2, 2}};
  for (const auto& [button, tag] : tags) button->setProperty("Tag", tag);
  // Line spacing is set, not shown: its buttons are push buttons.
  for (QToolButton* b : {Btn_LineSpace1, Btn_LineSpace15, Btn_LineSpace2}) b->setCheckable(false);
  // The toggles show the selection's state; a click only runs the command.
  for (QToolButton* b : {Btn_FontBold, Btn_FontItalic, Btn_FontUnderline, Btn_AlignLeft, Btn_AlignCenter,
                         Btn_AlignRight, Btn_Bullet, Btn_Arabic})
    connect(b, &QToolButton::clicked, this, [this] { UpdateFormatToolbar(); });
}

void TMainForm::PopMenu_FontColorPopup(QObject*) {
  PopMenu_FontColor->clear();
  for (const TColorRow& row : kFontColors) {
    QAction* item = PopMenu_FontColor->addAction(SwatchIcon(row.color), QString::fromLatin1(row.caption));
    item->setData(int(row.color));
    connect(item, &QAction::triggered, this, [this, item] { Guarded([&] { FontColorItemClick(item); }); });
  }
}

void TMainForm::FontColorItemClick(QObject* sender) {
  CheckReadOnly();
  const auto* item = qobject_cast<QAction*>(sender);
  if (!item) return;
  const TColor color = TColor(item->data().toInt());
  MyRichEdit1->SelAttributes().SetColor(color);
  Btn_FontColor->setProperty("Tag", int(color));
  SetFontColorGlyph(color);
}

void TMainForm::SetFontColorGlyph(int32_t color) {
  const QIcon icon = Btn_FontColor->icon();
  if (icon.isNull()) return;
  QPixmap glyph = icon.pixmap(Btn_FontColor->iconSize().isValid() ? Btn_FontColor->iconSize() : QSize(16, 16));
  glyph.setDevicePixelRatio(1);
  QPainter painter(&glyph);
  painter.fillRect(QRect(3, 3, 10, 10), ToQColor(color));
  painter.end();
  Btn_FontColor->setIcon(QIcon(glyph));
}

void TMainForm::Btn_FontColorClick(QObject*) {
  CheckReadOnly();
  MyRichEdit1->SelAttributes().SetColor(TColor(Btn_FontColor->property("Tag").toInt()));
}

// A font picked or typed in a box is applied, and the keys go to the note
// again, as the Enter of the box does.
void TMainForm::CBox_FontNameChange(QObject*) {
  CheckReadOnly();
  MyRichEdit1->SelAttributes().SetName(CBox_FontName->currentText().toStdString());
  if (MyRichEdit1->isVisible()) MyRichEdit1->setFocus();
}

// Every size of 1 point or more is applied, the smallest listed one too.
void TMainForm::CBox_FontSizeChange(QObject*) {
  CheckReadOnly();
  bool ok = false;
  int size = CBox_FontSize->currentText().trimmed().toInt(&ok);
  if (!ok) size = 9;
  if (size >= 1) MyRichEdit1->SelAttributes().SetSize(size);
  if (MyRichEdit1->isVisible()) MyRichEdit1->setFocus();
}

void TMainForm::Btn_FontBoldClick(QObject*) {
  CheckReadOnly();
  ToggleStyle(MyRichEdit1, fsBold);
}

void TMainForm::Btn_FontItalicClick(QObject*) {
  CheckReadOnly();
  ToggleStyle(MyRichEdit1, fsItalic);
}

void TMainForm::Btn_FontUnderlineClick(QObject*) {
  CheckReadOnly();
  ToggleStyle(MyRichEdit1, fsUnderline);
}

void TMainForm::Btn_AlignmentClick(QObject* sender) {
  CheckReadOnly();
  static constexpr TParaAlignment kByTag[] = {paLeftJustify, paCenter, paRightJustify, paJustify};
  const int tag = sender ? sender->property("Tag").toInt() : -1;
  if (tag >= 0 && tag < 4) MyRichEdit1->Paragraph().SetAlignment(kByTag[tag]);
}

void TMainForm::Btn_ArabicClick(QObject*) {
  CheckReadOnly();
  TMyParaAttributes& paragraph = MyRichEdit1->Paragraph();
  if (paragraph.Numbering() != nsArabicNumbers) {
    paragraph.SetNumbering(nsArabicNumbers);
    paragraph.SetNumberingStart(1);
  } else {
    paragraph.SetNumbering(nsNone);
  }
}

void TMainForm::Btn_BulletClick(QObject*) {
  CheckReadOnly();
  TMyParaAttributes& paragraph = MyRichEdit1->Paragraph();
  paragraph.SetNumbering(paragraph.Numbering() == nsBullet ? nsNone : nsBullet);
}

// The limits compare points with the editor's width in pixels, as they always
// have: the indent stops at four fifths of the width.
void TMainForm::Btn_IndentClick(QObject*) {
  CheckReadOnly();
  TMyParaAttributes& paragraph = MyRichEdit1->Paragraph();
  const int n = std::max(0, int(std::trunc(paragraph.FirstIndent() + ConfigOptions.editor.IndentStep)));
  if (n > 0 && n < MyRichEdit1->viewport()->width() * 4 / 5)
    paragraph.SetFirstIndent(n);
  else
    QApplication::beep();
}

void TMainForm::Btn_DedentClick(QObject*) {
  CheckReadOnly();
  TMyParaAttributes& paragraph = MyRichEdit1->Paragraph();
  const int n = std::max(0, int(std::trunc(paragraph.FirstIndent() - ConfigOptions.editor.IndentStep)));
  if (n < MyRichEdit1->viewport()->width())
    paragraph.SetFirstIndent(n);
  else
    QApplication::beep();
}

void TMainForm::Btn_LineSpaceClick(QObject* sender) {
  CheckReadOnly();
  static constexpr double kFactors[] = {1.0, 1.5, 2.0};
  const int tag = sender ? sender->property("Tag").toInt() : -1;
  if (tag >= 0 && tag < 3) MyRichEdit1->Paragraph().SetLineSpacing(lsMultiple, kFactors[tag]);
}

void TMainForm::UpdateFormatToolbar() {
  if (!MyRichEdit1 || !CBox_FontName) return;
  TMyTextAttributes& attributes = MyRichEdit1->SelAttributes();
  // A family that is not installed is named as the family drawn for it,
  // which its format's kind (serif, monospace) decides.
  QString family = QString::fromStdString(attributes.Name());
  if (!family.isEmpty() && CBox_FontName->findText(family, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) {
    QFont drawn = FirstSelectedFormat(*MyRichEdit1).font();
    drawn.setFamilies({family});
    family = InstalledFamily(drawn);
  }
  SelectEntry(CBox_FontName, family);
  SelectEntry(CBox_FontSize, QString::number(attributes.Size()));
  const TFontStyles styles = WholeSelectionStyle(attributes);
  SetDown(Btn_FontBold, styles & fsBold);
  SetDown(Btn_FontItalic, styles & fsItalic);
  SetDown(Btn_FontUnderline, styles & fsUnderline);
  TMyParaAttributes& paragraph = MyRichEdit1->Paragraph();
  const TParaAlignment alignment = paragraph.Alignment();
  SetDown(Btn_AlignLeft, alignment == paLeftJustify);
  SetDown(Btn_AlignCenter, alignment == paCenter);
  SetDown(Btn_AlignRight, alignment == paRightJustify);
  const TMyNumbering numbering = paragraph.Numbering();
  SetDown(Btn_Arabic, numbering == nsArabicNumbers);
  SetDown(Btn_Bullet, numbering == nsBullet);
  const CHARRANGE selection = MyRichEdit1->GetSelection();
  const int caret = selection.cpMax;
  const int line = MyRichEdit1->LineFromChar(caret);
  const int column = caret - MyRichEdit1->GetLineIndex(line);
  Panel_EditorStat->SetCaption(QString::number(line + 1) + " : " + QString::number(column + 1));
}
