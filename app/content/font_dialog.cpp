/*
 * Lets the user put together one character format and shows it on a sample. The controls
 * themselves hold the state: SetFont loads a font into them and Font reads them back. Changes to
 * the controls lead to UpdateSample, which itself goes through Font, so the sample shows what the
 * caller would get. A caller sets the font, runs the dialog and, once it is accepted, reads Font
 * while the dialog still exists.
 */
#include "content/font_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// The red part of a colour sits in the lowest byte: Red is 0x0000FF and Blue is 0xFF0000.
struct TNamedColor {
  const char* name;
  TColor color;
};

// The 16 standard colours.
constexpr TNamedColor kStandardColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
};

QIcon Swatch(TColor color) {
  QPixmap pixmap(16, 10);
  pixmap.fill(Qt::black);
  QPainter painter(&pixmap);
  // One pixel of the black ground stays visible on each side, a frame that keeps White apart from
  // a light list.
  painter.fillRect(1, 1, 14, 8, ToQColor(color));
  return QIcon(pixmap);
}

}  // namespace

TFontDialog::TFontDialog(QWidget* owner) : QDialog(owner) {
  setObjectName("FontDialog1");
  setWindowTitle("Font");
  // The layout and the controls get Qt parents and are deleted with the dialog, so there is no
  // destructor to keep in step.
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  ComboBox_Name = new QFontComboBox(this);
  ComboBox_Name->setObjectName("ComboBox_Name");
  form->addRow("&Font:", ComboBox_Name);
  ComboBox_Size = new QComboBox(this);
  ComboBox_Size->setObjectName("ComboBox_Size");
  // Editable, so a size that is not in the list can be typed; Font checks what was entered.
  ComboBox_Size->setEditable(true);
  for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    ComboBox_Size->addItem(QString::number(size));
  form->addRow("&Size:", ComboBox_Size);
  auto check = [&](const char* name, const char* caption) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(name);
    form->addRow(QString(), box);
    // The slot captures only the dialog, because name and box are locals that are gone when the
    // box is toggled.
    connect(box, &QCheckBox::toggled, this, [this] { UpdateSample(); });
    return box;
  };
  CheckBox_Bold = check("CheckBox_Bold", "&Bold");
  CheckBox_Italic = check("CheckBox_Italic", "&Italic");
  CheckBox_Underline = check("CheckBox_Underline", "&Underline");
  CheckBox_StrikeOut = check("CheckBox_StrikeOut", "Stri&keout");
  ComboBox_Color = new QComboBox(this);
  ComboBox_Color->setObjectName("ComboBox_Color");
  // The colour is stored as the item's data. SetFont searches by it and Font reads it, so the
  // names are for display only.
  for (const TNamedColor& c : kStandardColors) ComboBox_Color->addItem(Swatch(c.color), c.name, int(c.color));
  form->addRow("&Color:", ComboBox_Color);
  Label_Sample = new QLabel("AaBbYyZz", this);
  Label_Sample->setObjectName("Label_Sample");
  Label_Sample->setMinimumHeight(48);
  Label_Sample->setFrameShape(QFrame::StyledPanel);
  Label_Sample->setAlignment(Qt::AlignCenter);
  form->addRow("Sample:", Label_Sample);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Connected after the lists are filled: a first item changes the current index, and UpdateSample
  // would then read controls that do not exist yet.
  connect(ComboBox_Name, &QFontComboBox::currentFontChanged, this, [this] { UpdateSample(); });
  connect(ComboBox_Size, &QComboBox::currentTextChanged, this, [this] { UpdateSample(); });
  connect(ComboBox_Color, &QComboBox::currentIndexChanged, this, [this] { UpdateSample(); });
}

void TFontDialog::SetFont(const TFont& font) {
  ComboBox_Name->setCurrentFont(QFont(QString::fromStdString(font.name)));
  // The face as the note names it, also when this system lacks it.
  ComboBox_Name->setEditText(QString::fromStdString(font.name));
  ComboBox_Size->setCurrentText(QString::number(font.size));
  CheckBox_Bold->setChecked(font.style & fsBold);
  CheckBox_Italic->setChecked(font.style & fsItalic);
  CheckBox_Underline->setChecked(font.style & fsUnderline);
  CheckBox_StrikeOut->setChecked(font.style & fsStrikeOut);
  // findData gives -1 for a colour that is not in the list.
  int index = ComboBox_Color->findData(int(font.color));
  if (index < 0) {
    // A colour outside the standard ones is offered as it is.
    ComboBox_Color->addItem(Swatch(font.color), "Custom", int(font.color));
    // The added item is the last one: after the 16 standard colours at 0 to 15, the first custom
    // one gets index 16.
    index = ComboBox_Color->count() - 1;
  }
  ComboBox_Color->setCurrentIndex(index);
  // The setters above signal only a real change, so a font equal to what the controls already show
  // would leave the sample undrawn without this call.
  UpdateSample();
}

TFont TFontDialog::Font() const {
  TFont font;
  font.name = ComboBox_Name->currentText().toStdString();
  bool ok = false;
  const int size = ComboBox_Size->currentText().trimmed().toInt(&ok);
  // An empty field, "abc", "10.5", 0 and negative numbers all give size 9, also while the user is
  // still typing, so the sample has a usable size throughout.
  font.size = ok && size > 0 ? size : 9;
  font.style = (CheckBox_Bold->isChecked() ? fsBold : 0) | (CheckBox_Italic->isChecked() ? fsItalic : 0) |
               (CheckBox_Underline->isChecked() ? fsUnderline : 0) |
               (CheckBox_StrikeOut->isChecked() ? fsStrikeOut : 0);
  font.color = TColor(ComboBox_Color->currentData().toInt());
  return font;
}

void TFontDialog::UpdateSample() {
  const TFont font = Font();
  Label_Sample->setFont(ToQFont(font));
  // Works on a copy of the palette, so the change shows only once it is set back on the label.
  QPalette palette = Label_Sample->palette();
  palette.setColor(QPalette::WindowText, ToQColor(font.color));
  Label_Sample->setPalette(palette);
}
