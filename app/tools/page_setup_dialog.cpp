/*
 * Lets the user choose what to print and how, then starts printing, export, preview or printer
 * setup. The constructor builds the tabs, connects the controls to handlers that write straight
 * into ConfigOptions.print, and only then fills the controls from those same settings and
 * translates the captions. Nothing waits for an OK button, so Cancel closes the dialog without
 * undoing a change. Settings that alter the composed text, such as the range, indent step and
 * outline font, also call ClearStagingDocument, while page numbers, margins and the header and
 * footer leave the staging editor as it is.
 */
#include "tools/page_setup_dialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <climits>

#include "common/my_tools.h"
#include "content/font_dialog.h"
#include "content/text_viewer.h"
#include "controls/my_rich_edit.h"
#include "controls/rich_edit_print.h"
#include "foundation/config_options.h"
#include "foundation/font_text.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "tools/print_preview.h"

namespace {

// The tab shown last, for the rest of the process.
int gLastTab = 0;

// The box is made without a parent; the layout it is added to later hands it to the tab, which
// then owns it. The other small makers below rely on the same rule. The range starts at 0, so
// callers that count from 1 raise the minimum themselves.
QSpinBox* NumberEdit(const char* name, int maximum) {
  auto* edit = new QSpinBox;
  edit->setObjectName(name);
  edit->setRange(0, maximum);
  return edit;
}

QLabel* Label(const char* name, const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text));
  label->setObjectName(name);
  return label;
}

// The object name is more than a debugging aid: Caption builds the translation key from it, so
// renaming a control also changes the key its text is looked up under. A null hint leaves the
// button without one.
QPushButton* Button(const char* name, const char* text, const char* hint) {
  auto* button = new QPushButton(QString::fromUtf8(text));
  button->setObjectName(name);
  if (hint) SetControlHint(button, QString::fromUtf8(hint));
  return button;
}

QLineEdit* TextEdit(const char* name, const char* hint) {
  auto* edit = new QLineEdit;
  edit->setObjectName(name);
  if (hint) SetControlHint(edit, QString::fromUtf8(hint));
  return edit;
}

// Joins prefix, object name and ".Caption", so Btn_Print with the prefix "DlgBox_PageSetup." is
// looked up as "DlgBox_PageSetup.Btn_Print.Caption". The text passed in is the control's present
// one, which serves as the fallback.
QString Caption(const char* prefix, const QObject* control, const QString& text) {
  const std::string key = std::string(prefix) + control->objectName().toStdString() + ".Caption";
  return ConfigOptions.GetLangQText(key.c_str(), text);
}

}  // namespace

// Connects a spin box to a setter by two routes, and both may fire for one keystroke, so the
// setter must bear being called twice with the same number. Each connection holds its own copy of
// the setter and ends with the spin box. What the setter refers to must live as long as the box
// does.
void BindNumberEdit(QSpinBox* edit, int emptyValue, std::function<void(int)> store) {
  QObject::connect(edit, &QSpinBox::valueChanged, edit, [store](int value) { store(value); });
  // A spin box never reports a cleared text as a value: read the text.
  if (auto* line = edit->findChild<QLineEdit*>())
    QObject::connect(line, &QLineEdit::textEdited, edit, [store, emptyValue](const QString& text) {
      // The field's text is converted with emptyValue as the default. Clearing a top margin of 12
      // therefore stores 0, and clearing the "From" page stores 1, although the spin box itself
      // has reported no new value.
      store(MyTools::TextToInt(text.toStdString().c_str(), emptyValue));
    });
}

// The order of the three stages matters. While the controls are built nothing is connected, so
// range changes and added tabs cannot overwrite stored settings. The handlers are connected next,
// and loading comes after them because it counts on them to store corrected values.
TDlgBox_PageSetup::TDlgBox_PageSetup(TMainForm* owner) : QDialog(owner), window_(owner) {
  setObjectName("DlgBox_PageSetup");
  setWindowTitle("Print...");
  auto* layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget;
  PageControl1->setObjectName("PageControl1");
  layout->addWidget(PageControl1);

  // General: the print range and the pages.
  TabSheet_General = new QWidget;
  TabSheet_General->setObjectName("TabSheet_General");
  {
    auto* tab = new QVBoxLayout(TabSheet_General);
    RadioGroup_Range = new QGroupBox(" Range ");
    RadioGroup_Range->setObjectName("RadioGroup_Range");
    auto* range = new QVBoxLayout(RadioGroup_Range);
    // The position in this list is the value kept in PrintSel and the number in the translation
    // key, so reordering the items would change the meaning of settings already stored.
    const char* items[4] = {"Print everything", "Print current branch -- nodes and notes",
                            "Print current text in editor -- default notes or loaded text",
                            "Print outline items only -- current branch without notes"};
    // The four buttons share the group box as parent, which makes Qt keep just one of them
    // checked. The page buttons below sit in a group box of their own, so the two choices do not
    // disturb each other.
    for (int i = 0; i < 4; ++i) {
      RangeItems[i] = new QRadioButton(items[i]);
      RangeItems[i]->setObjectName(QStringLiteral("RadioGroup_Range.Item%1").arg(i));
      range->addWidget(RangeItems[i]);
    }
    tab->addWidget(RadioGroup_Range);
    GroupBox_Pages = new QGroupBox(" Page ");
    GroupBox_Pages->setObjectName("GroupBox_Pages");
    auto* pages = new QGridLayout(GroupBox_Pages);
    RadioButton_AllPages = new QRadioButton("All pages");
    RadioButton_AllPages->setObjectName("RadioButton_AllPages");
    RadioButton_Portion = new QRadioButton("Portion");
    RadioButton_Portion->setObjectName("RadioButton_Portion");
    Label_From = Label("Label_From", "From");
    Label_To = Label("Label_To", "To");
    Edit_From = NumberEdit("Edit_From", 10000);
    // Raising the minimum moves the box from its initial 0 to 1. No handler is connected yet, so
    // the stored first page is untouched by this.
    Edit_From->setMinimum(1);
    Edit_To = NumberEdit("Edit_To", 10000);
    Edit_To->setMinimum(1);
    pages->addWidget(RadioButton_AllPages, 0, 0, 1, 4);
    pages->addWidget(RadioButton_Portion, 1, 0);
    pages->addWidget(Label_From, 1, 1);
    pages->addWidget(Edit_From, 1, 2);
    pages->addWidget(Label_To, 1, 3);
    pages->addWidget(Edit_To, 1, 4);
    tab->addWidget(GroupBox_Pages);
    tab->addStretch();
  }
  PageControl1->addTab(TabSheet_General, "General");

  // Margin: four distances in mm.
  TabSheet_Margin = new QWidget;
  TabSheet_Margin->setObjectName("TabSheet_Margin");
  {
    auto* grid = new QGridLayout(TabSheet_Margin);
    Label_Top = Label("Label_Top", "Top");
    Label_Left = Label("Label_Left", "Left");
    Label_Right = Label("Label_Right", "Right");
    Label_Bottom = Label("Label_Bottom", "Bottom");
    Label_Units = Label("Label_Units", "( Unit: mm )");
    Edit_TopMargin = NumberEdit("Edit_TopMargin", 1000);
    Edit_LeftMargin = NumberEdit("Edit_LeftMargin", 1000);
    Edit_RightMargin = NumberEdit("Edit_RightMargin", 1000);
    Edit_BottomMargin = NumberEdit("Edit_BottomMargin", 1000);
    grid->addWidget(Label_Top, 0, 2);
    grid->addWidget(Edit_TopMargin, 0, 3);
    grid->addWidget(Label_Left, 1, 0);
    grid->addWidget(Edit_LeftMargin, 1, 1);
    grid->addWidget(Label_Right, 1, 4);
    grid->addWidget(Edit_RightMargin, 1, 5);
    grid->addWidget(Label_Bottom, 2, 2);
    grid->addWidget(Edit_BottomMargin, 2, 3);
    grid->addWidget(Label_Units, 3, 0, 1, 6, Qt::AlignCenter);
    grid->setRowStretch(4, 1);
  }
  PageControl1->addTab(TabSheet_Margin, "Margin");

  // Outline: the indent step and the title font.
  TabSheet_Outline = new QWidget;
  TabSheet_Outline->setObjectName("TabSheet_Outline");
  {
    auto* grid = new QGridLayout(TabSheet_Outline);
    Label_IndentStep = Label("Label_IndentStep", "Outline indent step");
    Edit_IndentStep = NumberEdit("Edit_IndentStep", 10000);
    Label_NodeFont = Label("Label_NodeFont", "Outline item font");
    Edit_OutlineFont = TextEdit("Edit_OutlineFont", nullptr);
    Btn_OutlineFont = Button("Btn_OutlineFont", "...", "Select font|Open font dialog box");
    grid->addWidget(Label_IndentStep, 0, 0);
    grid->addWidget(Edit_IndentStep, 0, 1);
    grid->addWidget(Label_NodeFont, 1, 0);
    grid->addWidget(Edit_OutlineFont, 1, 1);
    grid->addWidget(Btn_OutlineFont, 1, 2);
    grid->setRowStretch(2, 1);
  }
  PageControl1->addTab(TabSheet_Outline, "Outline");

  TabSheet_Header = new QWidget;
  TabSheet_Header->setObjectName("TabSheet_Header");
  BuildBandTab(TabSheet_Header, Header, "header");
  PageControl1->addTab(TabSheet_Header, "Header");
  TabSheet_Footer = new QWidget;
  TabSheet_Footer->setObjectName("TabSheet_Footer");
  BuildBandTab(TabSheet_Footer, Footer, "footer");
  PageControl1->addTab(TabSheet_Footer, "Footer");
  // One button serves both band tabs; it moves to the one shown.
  Btn_MacroList = Button("Btn_MacroList", "? Macro names...", "Macro names list|View predefined macro names");
  // The button is in no layout, so it needs a parent set by hand. PageControl1Change later places
  // it and moves it between the two tabs.
  Btn_MacroList->setParent(TabSheet_Header);

  auto* buttons = new QHBoxLayout;
  Btn_PrinterSetup = Button("Btn_PrinterSetup", "Printer...", "Printer setup|Change printer");
  Btn_Print = Button("Btn_Print", "Print...", "Start printing|Print selected pages");
  Btn_Export = Button("Btn_Export", "Export...", "Export text|Save the printing text to external file");
  Btn_Preview = Button("Btn_Preview", "Preview", "View on screen|Preview the printing text on screen");
  CancelBtn = Button("CancelBtn", "Cancel", "|Close this dialog box");
  // In a dialog, push buttons are auto-default unless told otherwise, and Enter in a text field
  // could then press one. Switching this off keeps Enter from starting a print or an export.
  for (QPushButton* b : {Btn_PrinterSetup, Btn_Print, Btn_Export, Btn_Preview, CancelBtn}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);

  // Every control writes its setting at once.
  auto& print = ConfigOptions.print;
  for (int i = 0; i < 4; ++i)
    connect(RangeItems[i], &QRadioButton::toggled, this, [this, i](bool on) {
      // Going from item 0 to item 2 fires toggled twice, once for the button going off and once
      // for the one going on. Only the second may store, which leaves PrintSel at 2 and clears the
      // staging document once.
      if (!on) return;
      ConfigOptions.print.PrintSel = int8_t(i);
      ClearStagingDocument();
    });
  // One connection covers both page buttons: checking "Portion" unchecks "All pages", and that
  // toggle stores false.
  connect(RadioButton_AllPages, &QRadioButton::toggled, this,
          [this] { ConfigOptions.print.AllPages = RadioButton_AllPages->isChecked(); });
  BindNumberEdit(Edit_From, 1, [](int v) { ConfigOptions.print.PageFrom = v; });
  BindNumberEdit(Edit_To, 1, [](int v) { ConfigOptions.print.PageTo = v; });
  // Margins act when pages are laid out: the document stays composed.
  BindNumberEdit(Edit_LeftMargin, 0, [](int v) { ConfigOptions.print.PageMargin.left = v; });
  BindNumberEdit(Edit_TopMargin, 0, [](int v) { ConfigOptions.print.PageMargin.top = v; });
  BindNumberEdit(Edit_RightMargin, 0, [](int v) { ConfigOptions.print.PageMargin.right = v; });
  BindNumberEdit(Edit_BottomMargin, 0, [](int v) { ConfigOptions.print.PageMargin.bottom = v; });
  BindNumberEdit(Edit_IndentStep, 0, [this](int v) {
    ConfigOptions.print.IndentStep = v;
    ClearStagingDocument();
  });
  // textChanged also fires when the program sets the text, which textEdited would not. That is how
  // a font picked in ChooseFont reaches the setting without being stored there separately.
  connect(Edit_OutlineFont, &QLineEdit::textChanged, this, [this](const QString& text) {
    ConfigOptions.print.NodeFont = text.toStdString().c_str();
    ClearStagingDocument();
  });
  connect(Btn_OutlineFont, &QPushButton::clicked, this, [this] { ChooseFont(Edit_OutlineFont); });
  BindBand(Header, print.header);
  BindBand(Footer, print.footer);
  connect(Btn_MacroList, &QPushButton::clicked, this, [this] { window_->Guarded([this] { Btn_MacroListClick(); }); });
  // Connected after the tabs were added, because adding the first tab already changes the current
  // index and would have reset the remembered tab to 0.
  connect(PageControl1, &QTabWidget::currentChanged, this, &TDlgBox_PageSetup::PageControl1Change);
  connect(Btn_PrinterSetup, &QPushButton::clicked, this,
          [this] { window_->Guarded([this] { Btn_PrinterSetupClick(); }); });
  connect(Btn_Print, &QPushButton::clicked, this, [this] { window_->Guarded([this] { Btn_PrintClick(); }); });
  connect(Btn_Export, &QPushButton::clicked, this, [this] { window_->Guarded([this] { Btn_ExportClick(); }); });
  connect(Btn_Preview, &QPushButton::clicked, this, [this] { window_->Guarded([this] { Btn_PreviewClick(); }); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  LoadPrintSettingsToControls();
  ApplyPageSetupTexts();
}

TDlgBox_PageSetup::~TDlgBox_PageSetup() = default;

// Fills one set of band controls for either the header or the footer. Any band name other than
// "header" yields the footer. The controls are only created and laid out here; BindBand connects
// them afterwards.
void TDlgBox_PageSetup::BuildBandTab(QWidget* tab, TBandControls& c, const char* band) {
  const bool header = std::string(band) == "header";
  const char* p = header ? "h" : "f";
  // Puts the object names together from a stem, a band part and a field. For the header this gives
  // "Label_hleft" and "Edit_HeadLeft", for the footer "Label_fleft" and "Edit_FootLeft". The
  // captions are translated by these label names.
  auto name = [](const char* a, const char* b) { return std::string(a) + b; };
  const std::string of = header ? " of header" : " of footer";
  c.Label_left = Label(name("Label_", p).append("left").c_str(), "Left");
  c.Label_center = Label(name("Label_", p).append("center").c_str(), "Center");
  c.Label_right = Label(name("Label_", p).append("right").c_str(), "Right");
  c.Label_font = Label(name("Label_", p).append("font").c_str(), "Font");
  c.Label_spacing = Label(name("Label_", p).append("spacing").c_str(), "Spacing");
  c.Label_mm = Label(header ? "Label15" : "Label21", "( mm )");
  const char* Band = header ? "Head" : "Foot";
  c.Edit_Left = TextEdit(name("Edit_", Band).append("Left").c_str(), ("Left text" + of).c_str());
  c.Edit_Center = TextEdit(name("Edit_", Band).append("Center").c_str(), ("Center text" + of).c_str());
  c.Edit_Right = TextEdit(name("Edit_", Band).append("Right").c_str(), ("Right text" + of).c_str());
  c.Edit_Font = TextEdit(name("Edit_", Band).append("Font").c_str(), header ? "Header text font" : "Footer text font");
  c.Btn_Font = Button(name("Btn_", Band).append("Font").c_str(), "...", "Select font|Open font dialog box");
  c.Edit_Margin = NumberEdit(name("Edit_", Band).append("Margin").c_str(), 10000);
  SetControlHint(c.Edit_Margin, "Distance from text");
  auto* grid = new QGridLayout(tab);
  grid->addWidget(c.Label_left, 0, 0);
  grid->addWidget(c.Edit_Left, 0, 1, 1, 2);
  grid->addWidget(c.Label_center, 1, 0);
  grid->addWidget(c.Edit_Center, 1, 1, 1, 2);
  grid->addWidget(c.Label_right, 2, 0);
  grid->addWidget(c.Edit_Right, 2, 1, 1, 2);
  grid->addWidget(c.Label_font, 3, 0);
  grid->addWidget(c.Edit_Font, 3, 1);
  grid->addWidget(c.Btn_Font, 3, 2);
  grid->addWidget(c.Label_spacing, 4, 0);
  auto* spacing = new QHBoxLayout;
  spacing->addWidget(c.Edit_Margin);
  spacing->addWidget(c.Label_mm);
  spacing->addStretch();
  grid->addLayout(spacing, 4, 1);
  // Room for the macro list button below the fields.
  grid->setRowMinimumHeight(5, 36);
  grid->setRowStretch(6, 1);
}

// The handlers keep references to the band's fields and run long after this method has returned.
// The band passed in must therefore outlive the dialog, as the two in ConfigOptions.print do; a
// local copy would leave the references dangling.
void TDlgBox_PageSetup::BindBand(TBandControls& c, __TPageHeadFoot& band) {
  auto text = [this](QLineEdit* edit, TMyString& setting) {
    connect(edit, &QLineEdit::textChanged, this,
            [&setting](const QString& value) { setting = value.toStdString().c_str(); });
  };
  text(c.Edit_Left, band.left);
  text(c.Edit_Center, band.center);
  text(c.Edit_Right, band.right);
  text(c.Edit_Font, band.font);
  QLineEdit* font = c.Edit_Font;
  connect(c.Btn_Font, &QPushButton::clicked, this, [this, font] { ChooseFont(font); });
  // An emptied distance field stores 1, unlike the page margins, which store 0. A typed 0 is still
  // within the range of the box.
  BindNumberEdit(c.Edit_Margin, 1, [&band](int v) { band.distance = v; });
}

// Runs once, from the constructor, and a second call would create another staging editor. That
// editor comes first because filling the controls below fires their handlers, some of which call
// ClearStagingDocument.
void TDlgBox_PageSetup::LoadPrintSettingsToControls() {
  // The staging editor: hidden, on the editor's default font, without undo
  // (a composed document is never edited).
  staging_ = new TMyRichEdit(this);
  staging_->setObjectName("StagingRichEdit");
  staging_->hide();
  staging_->document()->setUndoRedoEnabled(false);
  // The editor lays out what is composed at its width, though printing lays
  // the text out anew in pages; a wide editor makes few lines of it.
  staging_->resize(2000, 200);
  const auto& e = ConfigOptions.editor;
  QFont font(QString::fromUtf8(e.DefFontName.c_str()));
  // Qt accepts only point sizes above zero, so a stored size of 0 or less leaves the font at its
  // own default size.
  if (e.DefFontSize > 0) font.setPointSize(e.DefFontSize);
  font.setBold(e.DefFontBold);
  font.setUnderline(e.DefFontUnderline);
  staging_->document()->setDefaultFont(font);
  staging_->SetSelectionBar(false);
  MakePrintOnlyDocument(staging_->document());
  staging_->Clear();

  auto& print = ConfigOptions.print;
  // A stored choice outside 0 to 3 falls back to item 0. With 7 stored, item 0 is checked below,
  // its handler fires, and PrintSel becomes 0 as well.
  const int range = print.PrintSel >= 0 && print.PrintSel < 4 ? print.PrintSel : 0;
  RangeItems[range]->setChecked(true);
  (print.AllPages ? RadioButton_AllPages : RadioButton_Portion)->setChecked(true);
  // A stored number outside an up-down's range shows clamped, and the shown
  // number is stored back, as its change handler does.
  auto show = [](QSpinBox* edit, int& setting) {
    // The explicit store is needed because a spin box signals only a real change. With PageFrom
    // stored as 0, the box already stands at 1, setValue(0) is clamped to 1, no signal comes, and
    // only the next line corrects the setting.
    edit->setValue(setting);
    setting = edit->value();
  };
  show(Edit_From, print.PageFrom);
  show(Edit_To, print.PageTo);
  show(Edit_TopMargin, print.PageMargin.top);
  show(Edit_LeftMargin, print.PageMargin.left);
  show(Edit_RightMargin, print.PageMargin.right);
  show(Edit_BottomMargin, print.PageMargin.bottom);
  show(Edit_IndentStep, print.IndentStep);
  show(Header.Edit_Margin, print.header.distance);
  show(Footer.Edit_Margin, print.footer.distance);
  const TMyString nodeFont = print.NodeFont;
  Edit_OutlineFont->setText(QString::fromUtf8(nodeFont.c_str()));
  // Each pair holds a copy of its band. The handlers fired by setText write into the real settings
  // while the loop goes on reading from the copy. The distances are absent here since they were
  // loaded above.
  for (auto [c, band] : {std::pair{&Header, print.header}, std::pair{&Footer, print.footer}}) {
    c->Edit_Left->setText(QString::fromUtf8(band.left.c_str()));
    c->Edit_Center->setText(QString::fromUtf8(band.center.c_str()));
    c->Edit_Right->setText(QString::fromUtf8(band.right.c_str()));
    c->Edit_Font->setText(QString::fromUtf8(band.font.c_str()));
  }
  // The clamp keeps the index valid whatever the last dialog left behind. If it is 0, that tab is
  // already current and no change is signalled, so the handler is called directly on the next
  // line.
  PageControl1->setCurrentIndex(std::clamp(gLastTab, 0, PageControl1->count() - 1));
  PageControl1Change(PageControl1->currentIndex());
}

// Runs after the controls exist with their built-in English texts, as each lookup passes the
// present text along as the fallback. A control left out of the lists, such as the "( mm )" label
// of the bands, keeps its built-in text.
void TDlgBox_PageSetup::ApplyPageSetupTexts() {
  ConfigOptions.ApplyFormFont(this);
  setWindowTitle(ConfigOptions.GetLangQText("PageSetup.Caption", windowTitle()));
  const char* prefix = "DlgBox_PageSetup.";
  for (QWidget* tab : {TabSheet_General, TabSheet_Margin, TabSheet_Outline, TabSheet_Header, TabSheet_Footer}) {
    // A tab's title belongs to the tab widget and not to the page, so the page is first turned
    // into its index.
    const int i = PageControl1->indexOf(tab);
    PageControl1->setTabText(i, Caption(prefix, tab, PageControl1->tabText(i)));
  }
  for (QPushButton* b : {Btn_PrinterSetup, Btn_Print, Btn_Export, Btn_Preview, Btn_MacroList}) {
    b->setText(Caption(prefix, b, b->text()));
  }
  for (QPushButton* b : {Btn_PrinterSetup, Btn_Print, Btn_Export, Btn_Preview}) {
    const std::string key = prefix + b->objectName().toStdString() + ".Hint";
    SetControlHint(b, ConfigOptions.GetLangQText(key.c_str(), ControlHint(b)));
  }
  for (QGroupBox* g : {RadioGroup_Range, GroupBox_Pages}) g->setTitle(Caption(prefix, g, g->title()));
  for (QRadioButton* r : {RadioButton_AllPages, RadioButton_Portion}) r->setText(Caption(prefix, r, r->text()));
  for (QLabel* l : {Label_From, Label_To, Label_Left, Label_Top, Label_Right, Label_Bottom, Label_Units,
                    Label_IndentStep, Label_NodeFont, Header.Label_left, Header.Label_center, Header.Label_right,
                    Header.Label_font, Header.Label_spacing, Footer.Label_left, Footer.Label_center, Footer.Label_right,
                    Footer.Label_font, Footer.Label_spacing})
    l->setText(Caption(prefix, l, l->text()));
  // This key has no dialog prefix, unlike the keys of the other buttons.
  CancelBtn->setText(ConfigOptions.GetLangQText("CancelBtn", CancelBtn->text()));
  for (int i = 0; i < 4; ++i) {
    // The range items have keys of their own form, without ".Caption" at the end: the first is
    // "DlgBox_PageSetup.RadioGroup_Range.Item0".
    const std::string key = std::string(prefix) + "RadioGroup_Range.Item" + std::to_string(i);
    RangeItems[i]->setText(ConfigOptions.GetLangQText(key.c_str(), RangeItems[i]->text()));
  }
}

// The font travels as text: the field is parsed into a TFont, with Verdana, size 13 and colour 0
// as the defaults, and the accepted choice is written back as text. That last step fires the
// field's textChanged handler, which stores the setting. Cancelling leaves both field and setting
// as they were.
void TDlgBox_PageSetup::ChooseFont(QLineEdit* edit) {
  const std::string text = edit->text().toStdString();
  TFont font;
  font.name = FontNameFromText(text.c_str(), "Verdana");
  font.size = FontSizeFromText(text.c_str(), 13);
  font.color = TColor(FontColorFromText(text.c_str(), 0));
  font.style = FontStylesFromText(text.c_str());
  TFontDialog dialog(this);
  dialog.SetFont(font);
  if (Prompts().ExecDialog(dialog, "font") != QDialog::Accepted) return;
  const TFont chosen = dialog.Font();
  edit->setText(QString::fromStdString(FontToText(chosen.name.c_str(), chosen.size, chosen.color, chosen.style)));
}

// Remembers the shown tab for the next dialog and brings the macro button along when a band tab is
// shown. It works from the page widget and not the index, so the order of the tabs can change
// freely. An index without a page gives a null widget and ends at the check below.
void TDlgBox_PageSetup::PageControl1Change(int index) {
  gLastTab = index;
  QWidget* tab = PageControl1->widget(index);
  if (tab != TabSheet_Header && tab != TabSheet_Footer) return;
  Btn_MacroList->setParent(tab);
  TBandControls& c = tab == TabSheet_Header ? Header : Footer;
  Btn_MacroList->adjustSize();
  const QRect below = c.Edit_Margin->geometry();
  // Placed by hand, aligned with the left text field and 8 pixels below the distance field. If
  // that field starts at 120 and is 22 high, its bottom is 141 and the button goes to 149.
  // BuildBandTab keeps an empty row for it.
  Btn_MacroList->move(c.Edit_Left->geometry().left(), below.bottom() + 8);
  // Changing a widget's parent hides it, so it must be shown again after each move.
  Btn_MacroList->show();
}

// Any answer but Yes ends the command before printing starts. "All pages" is passed on as the
// range from 1 to INT_MAX, so the number of pages need not be known here.
void TDlgBox_PageSetup::Btn_PrintClick() {
  const QString question = ConfigOptions.GetLangQText("DlgBox_PageSetup.PromptReadyPrint",
                                                      "This will print the selected pages. Are you ready?");
  if (ShowAppMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  const auto& print = ConfigOptions.print;
  if (print.AllPages)
    RunPrintJob(1, INT_MAX);
  else
    RunPrintJob(print.PageFrom, print.PageTo);
}

// Only the starting page is handed over: with a portion of 5 to 9 the preview opens at page 5, and
// with all pages at page 1.
void TDlgBox_PageSetup::Btn_PreviewClick() {
  const auto& print = ConfigOptions.print;
  TDlgBox_PreviewForm preview(this, print.AllPages ? 1 : print.PageFrom);
  Prompts().ExecDialog(preview, "preview");
}

void TDlgBox_PageSetup::Btn_PrinterSetupClick() { window_->Menu_PrinterSetupClick(this); }

// Prefers the list in the language's own subfolder of the program folder, provided that file
// exists. With no language set, a name that is not plain, or no such file, it returns the path of
// the common list, without testing whether that one exists.
std::string TDlgBox_PageSetup::MacroListFile() {
  const std::string folder = ConfigOptions.programFolder;
  const char* abbr = ConfigOptions.Language.abbr3.c_str();
  // The language name becomes a folder name: a plain name only.
  if (*abbr && TConfigOptions::IsPlainLanguageName(abbr)) {
    const std::string file = MyTools::CombinePath(MyTools::CombinePath(folder, abbr), "macrolist.txt");
    if (QFileInfo(QString::fromStdString(file)).isFile()) return file;
  }
  return MyTools::CombinePath(folder, "macrolist.txt");
}

void TDlgBox_PageSetup::Btn_MacroListClick() { ShowTextViewer(MacroListFile(), "Macro names help file"); }
