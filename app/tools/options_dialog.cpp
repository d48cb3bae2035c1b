// The options dialog.
#include "tools/options_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <charconv>

#include "content/font_dialog.h"
#include "foundation/config_options.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"

// Lets the user edit the program's options on five tabbed pages, working on copies that reach the
// settings object when OK is pressed. The constructor builds the widgets, gives them their texts
// in the chosen language and loads the settings, in that order, since each step works on what the
// one before made. Check boxes are tied to their settings through one table of pointers, while
// colours and fonts live in three preview records that the colour and font choosers change and the
// preview panels show. OK copies table, records and save interval back; Cancel drops them. The two
// history buttons are the exception, acting at once on the settings. The index below is static, so
// a later dialog can open on the page where the last accepted one was left.
int TDlgBox_Options::LastPageIndex = 0;

// Reads a number from the start of the text, independent of the user's locale, and ignores what
// follows it: " 12.5 min" gives 12.5 and "1,5" gives 1, because the decimal sign is a point. Empty
// text or text that starts with no number gives 0.
double ParseIntervalText(const QString& text) {
  const std::string s = text.toStdString();
  const char* p = s.c_str();
  const char* end = p + s.size();
  while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  bool negative = false;
  // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by
  // hand; the sign is remembered and applied to the result at the end.
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  double value = 0;
  // Only the error code is checked, not where parsing stopped, which is why trailing text does no
  // harm. A value too large for a double, such as "1e999", is reported as an error too and so
  // gives 0.
  if (std::from_chars(p, end, value, std::chars_format::general).ec != std::errc()) return 0;
  return negative ? -value : value;
}

// Writes the fewest digits that still read back as the same double, for example "10" for 10.0 and
// "2.5" for 2.5. The C locale keeps the decimal point that ParseIntervalText expects; a user
// locale with a decimal comma would lose the fraction on the way back.
QString IntervalText(double minutes) { return QLocale::c().toString(minutes, 'g', QLocale::FloatingPointShortest); }

// The options pointer is kept, not copied, so the object has to outlive the dialog. It may be
// null: the form then still opens, but nothing is loaded from or written to settings.
TDlgBox_Options::TDlgBox_Options(QWidget* owner, TConfigOptions* options) : QDialog(owner), FOptions(options) {
  BuildForm();
  ApplyLanguageTexts();
  SettingsToControls();
}

// Appends the box to the page's layout, so the page must already have one, and the order of calls
// is the order on screen. The object name matters beyond debugging: ApplyLanguageTexts builds the
// lookup key of the caption from it.
QCheckBox* TDlgBox_Options::AddCheck(QWidget* page, const char* name, const char* caption) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), page);
  box->setObjectName(name);
  page->layout()->addWidget(box);
  return box;
}

// Unlike AddCheck this leaves the button out of any layout; the caller places it in a row of its
// own.
QPushButton* TDlgBox_Options::AddButton(QWidget* page, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption), page);
  button->setObjectName(name);
  // Push buttons in a QDialog are auto-default unless told otherwise, and one with the focus would
  // take over the Enter key from OK.
  button->setAutoDefault(false);
  return button;
}

// The panel is a plain label whose own text serves as the sample; ShowPreview later gives it the
// colours and font. Placing it is left to the caller.
QLabel* TDlgBox_Options::AddPreview(QWidget* page, const char* name, const char* caption) {
  auto* panel = new QLabel(QString::fromUtf8(caption), page);
  panel->setObjectName(name);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setAlignment(Qt::AlignCenter);
  // Without this the label would not paint its own background, and the window colour set in
  // ShowPreview would not be seen.
  panel->setAutoFillBackground(true);
  panel->setMinimumSize(220, 90);
  return panel;
}

// Creates the widgets with English captions and connects the buttons, but reads no settings.
// Object names are set along the way because the translation step depends on them.
void TDlgBox_Options::BuildForm() {
  setObjectName("DlgBox_Options");
  setWindowTitle("Options");
  auto* layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  PageControl1->setUsesScrollButtons(false);  // all five tabs in sight
  layout->addWidget(PageControl1);
  // Makes a tab page with an empty vertical layout, which AddCheck and the rows below rely on. The
  // page starts without a parent; addTab hands it to the tab widget, which then owns it.
  auto page = [&](const char* name, const char* caption) {
    auto* p = new QWidget;
    p->setObjectName(name);
    new QVBoxLayout(p);
    PageControl1->addTab(p, QString::fromUtf8(caption));
    return p;
  };
  // A preview panel with its two buttons beside it.
  auto previewRow = [&](QWidget* p, QLabel* panel, QPushButton* font, QPushButton* color) {
    auto* row = new QHBoxLayout;
    row->addWidget(panel, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(font);
    buttons->addWidget(color);
    buttons->addStretch();
    row->addLayout(buttons);
    // layout() returns the base QLayout, which has no addLayout. The cast holds because the page
    // helper gives each page a QVBoxLayout.
    static_cast<QVBoxLayout*>(p->layout())->addLayout(row);
  };

  // Pages get their index from the order of creation, General being 0 and Advanced 4.
  // LastPageIndex remembers that number, so it refers to a position and not to a particular page.
  TabSheet_General = page("TabSheet_General", "General");
  CheckBox_LoadLast = AddCheck(TabSheet_General, "CheckBox_LoadLast", "Load last document on startup");
  CheckBox_LocateLast = AddCheck(TabSheet_General, "CheckBox_LocateLast", "Locate last item after loading");
  CheckBox_BrowseOffline = AddCheck(TabSheet_General, "CheckBox_BrowseOffline", "Browse offline");
  CheckBox_BrowseSilent = AddCheck(TabSheet_General, "CheckBox_BrowseSilent", "Browse silent without prompt");
  CheckBox_ErrDetails = AddCheck(TabSheet_General, "CheckBox_ErrDetails", "Display details when exception occurs");
  CheckBox_TrayIcon = AddCheck(TabSheet_General, "CheckBox_TrayIcon", "Display icon on system tray (right-bottom)");
  Btn_ClearReopenFiles = AddButton(TabSheet_General, "Btn_ClearReopenFiles", "Clear reopen history");
  Btn_PurgeFindStrings = AddButton(TabSheet_General, "Btn_PurgeFindStrings", "Clear find history");
  {
    auto* row = new QHBoxLayout;
    row->addWidget(Btn_ClearReopenFiles);
    row->addWidget(Btn_PurgeFindStrings);
    row->addStretch();
    static_cast<QVBoxLayout*>(TabSheet_General->layout())->addLayout(row);
  }

  TabSheet_Outline = page("TabSheet_Outline", "Outline");
  CheckBox_OutlineLines = AddCheck(TabSheet_Outline, "CheckBox_OutlineLines", "Show hierarchy lines");
  CheckBox_OutlineIcon = AddCheck(TabSheet_Outline, "CheckBox_OutlineIcon", "Show icons");
  CheckBox_OutlineToolTips = AddCheck(TabSheet_Outline, "CheckBox_OutlineToolTips", "Tool tips");
  CheckBox_OutlineRowSelect = AddCheck(TabSheet_Outline, "CheckBox_OutlineRowSelect", "Row select");
  CheckBox_OutlineHotTrack = AddCheck(TabSheet_Outline, "CheckBox_OutlineHotTrack", "Hot track");
  Panel_OutlineBkcolor = AddPreview(TabSheet_Outline, "Panel_OutlineBkcolor", "Outline Area Preview");
  Btn_OutlineFont = AddButton(TabSheet_Outline, "Btn_OutlineFont", "Outline font ...");
  Btn_OutlineBkColor = AddButton(TabSheet_Outline, "Btn_OutlineBkColor", "Background ...");
  previewRow(TabSheet_Outline, Panel_OutlineBkcolor, Btn_OutlineFont, Btn_OutlineBkColor);

  TabSheet_Text = page("TabSheet_Text", "Text");
  CheckBox_EditorURLDetect = AddCheck(TabSheet_Text, "CheckBox_EditorURLDetect", "URL detection");
  CheckBox_URLMenu = AddCheck(TabSheet_Text, "CheckBox_URLMenu", "Action menu on clicking URL");
  CheckBox_EditorAllowObjects = AddCheck(TabSheet_Text, "CheckBox_EditorAllowObjects", "Allow objects");
  CheckBox_EditorObjInplace = AddCheck(TabSheet_Text, "CheckBox_EditorObjInplace", "Allow editing objects in place");
  CheckBox_EditorPlainText =
      AddCheck(TabSheet_Text, "CheckBox_EditorPlainText", "Plain text (no formats and no objects)");
  CheckBox_EditorWantReturns = AddCheck(TabSheet_Text, "CheckBox_EditorWantReturns", "Want Returns");
  CheckBox_EditorWantTabs = AddCheck(TabSheet_Text, "CheckBox_EditorWantTabs", "Want Tabs");
  CheckBox_EditorWordSel = AddCheck(TabSheet_Text, "CheckBox_EditorWordSel", "Word selection");
  CheckBox_EditorWordWrap = AddCheck(TabSheet_Text, "CheckBox_EditorWordWrap", "Word wrap");
  Panel_EditorBkColor = AddPreview(TabSheet_Text, "Panel_EditorBkColor", "Editor Area Preview");
  Btn_DefTextFont = AddButton(TabSheet_Text, "Btn_DefTextFont", "Default Font ...");
  Btn_EditorBkColor = AddButton(TabSheet_Text, "Btn_EditorBkColor", "Background ...");
  previewRow(TabSheet_Text, Panel_EditorBkColor, Btn_DefTextFont, Btn_EditorBkColor);

  TabSheet_Attachment = page("TabSheet_Attachment", "Attachment");
  CheckBox_AttachmentShowGrid = AddCheck(TabSheet_Attachment, "CheckBox_AttachmentShowGrid", "Show grid lines");
  CheckBox_AttachmentHotTrack = AddCheck(TabSheet_Attachment, "CheckBox_AttachmentHotTrack", "Hot track");
  CheckBox_AttachmentRowSel = AddCheck(TabSheet_Attachment, "CheckBox_AttachmentRowSel", "Row select");
  CheckBox_AttachmentIcons = AddCheck(TabSheet_Attachment, "CheckBox_AttachmentIcons", "Extracting file icons");
  CheckBox_AttachmentAutoHide = AddCheck(TabSheet_Attachment, "CheckBox_AttachmentAutoHide", "Show/Hide automatically");
  CheckBox_AttachmentAutoBrowse =
      AddCheck(TabSheet_Attachment, "CheckBox_AttachmentAutoBrowse", "View browseable attachment if no notes");
  Panel_AttachmentBkColor = AddPreview(TabSheet_Attachment, "Panel_AttachmentBkColor", "Attachment Area Preview");
  Btn_ListviewFont = AddButton(TabSheet_Attachment, "Btn_ListviewFont", "List view font ...");
  Btn_AttachmentBkColor = AddButton(TabSheet_Attachment, "Btn_AttachmentBkColor", "Background ...");
  previewRow(TabSheet_Attachment, Panel_AttachmentBkColor, Btn_ListviewFont, Btn_AttachmentBkColor);

  TabSheet_Advanced = page("TabSheet_Advanced", "Advanced");
  CheckBox_ForceFlush = AddCheck(TabSheet_Advanced, "CheckBox_ForceFlush", "Force to flush data stream after saving");
  CheckBox_PurgeOnSave = AddCheck(TabSheet_Advanced, "CheckBox_PurgeOnSave", "Empty recycle bin while saving");
  CheckBox_FastMirror = AddCheck(TabSheet_Advanced, "CheckBox_FastMirror", "Fast make mirror without checkout");
  CheckBox_BackupOnOpen =
      AddCheck(TabSheet_Advanced, "CheckBox_BackupOnOpen", "Backup document automatically while loading");
  CheckBox_BackupOnOptimize =
      AddCheck(TabSheet_Advanced, "CheckBox_BackupOnOptimize", "Backup document automatically while optimizing");
  CheckBox_CheckIntegrity = AddCheck(TabSheet_Advanced, "CheckBox_CheckIntegrity", "Always check data integrity");
  CheckBox_IncludeAllFiles =
      AddCheck(TabSheet_Advanced, "CheckBox_IncludeAllFiles", "Include recycled files while copying branch");
  CheckBox_IncludeAllBranches =
      AddCheck(TabSheet_Advanced, "CheckBox_IncludeAllBranches", "Include recycled branches while copying branch");
  CheckBox_AutoSave = AddCheck(TabSheet_Advanced, "CheckBox_AutoSave", "Auto-save document periodically");
  {
    auto* row = new QHBoxLayout;
    Label_SaveInterval = new QLabel("Interval ( in minutes )", TabSheet_Advanced);
    Label_SaveInterval->setObjectName("Label_SaveInterval");
    Edit_AutoSaveInterval = new QLineEdit(TabSheet_Advanced);
    Edit_AutoSaveInterval->setObjectName("Edit_AutoSaveInterval");
    Edit_AutoSaveInterval->setMaximumWidth(80);
    // The buddy lets a mnemonic in the label's text, should a translation contain one, move the
    // focus to the edit field.
    Label_SaveInterval->setBuddy(Edit_AutoSaveInterval);
    row->addSpacing(20);
    row->addWidget(Label_SaveInterval);
    row->addWidget(Edit_AutoSaveInterval);
    row->addStretch();
    static_cast<QVBoxLayout*>(TabSheet_Advanced->layout())->addLayout(row);
  }
  // The stretch has to come after all other items of a page; it takes up the spare height and
  // keeps the controls together at the top.
  for (QWidget* p : {TabSheet_General, TabSheet_Outline, TabSheet_Text, TabSheet_Attachment, TabSheet_Advanced})
    static_cast<QVBoxLayout*>(p->layout())->addStretch();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);

  // The settings are written before accept() closes the dialog, so whoever waits for the result
  // finds them already updated.
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    OKBtnClick();
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(Btn_OutlineBkColor, &QPushButton::clicked, this, [this] { Btn_OutlineBkColorClick(); });
  connect(Btn_EditorBkColor, &QPushButton::clicked, this, [this] { Btn_EditorBkColorClick(); });
  connect(Btn_AttachmentBkColor, &QPushButton::clicked, this, [this] { Btn_AttachmentBkColorClick(); });
  connect(Btn_OutlineFont, &QPushButton::clicked, this, [this] { Btn_OutlineFontClick(); });
  connect(Btn_DefTextFont, &QPushButton::clicked, this, [this] { Btn_DefTextFontClick(); });
  connect(Btn_ListviewFont, &QPushButton::clicked, this, [this] { Btn_ListviewFontClick(); });
  connect(Btn_ClearReopenFiles, &QPushButton::clicked, this, [this] { Btn_ClearReopenFilesClick(); });
  connect(Btn_PurgeFindStrings, &QPushButton::clicked, this, [this] { Btn_PurgeFindStringsClick(); });
}

// Takes its texts from the global ConfigOptions and not from FOptions, so it also works when the
// dialog was given no options. It needs the finished form, because it finds the widgets by
// searching the children.
void TDlgBox_Options::ApplyLanguageTexts() {
  const TConfigOptions& texts = ConfigOptions;
  // The form font is set before SettingsToControls runs, since ShowPreview starts from the font
  // the panel has at that moment and changes only parts of it.
  texts.ApplyFormFont(this);
  setWindowTitle(texts.GetLangQText("DlgBox_Options.Caption", windowTitle()));
  // Builds the key from the object name, so CheckBox_LoadLast is looked up as
  // "DlgBox_Options.CheckBox_LoadLast.Caption". The present caption goes along as the second
  // argument. Renaming a widget therefore changes its key as well.
  auto caption = [&](const QString& name, const QString& current) {
    return texts.GetLangQText(("DlgBox_Options." + name + ".Caption").toUtf8().constData(), current);
  };
  for (QCheckBox* box : findChildren<QCheckBox*>()) box->setText(caption(box->objectName(), box->text()));
  // OK and Cancel are left out because their keys, used further down, carry no dialog prefix.
  for (QPushButton* button : findChildren<QPushButton*>())
    if (button != OKBtn && button != CancelBtn) button->setText(caption(button->objectName(), button->text()));
  for (QLabel* label : findChildren<QLabel*>()) label->setText(caption(label->objectName(), label->text()));
  // A tab's caption belongs to the tab widget and not to the page, so it is set by index while the
  // key still comes from the page's object name.
  for (int i = 0; i < PageControl1->count(); ++i) {
    QWidget* p = PageControl1->widget(i);
    PageControl1->setTabText(i, caption(p->objectName(), PageControl1->tabText(i)));
  }
  OKBtn->setText(texts.GetLangQText("OKBtn", OKBtn->text()));
  CancelBtn->setText(texts.GetLangQText("CancelBtn", CancelBtn->text()));
}

// Fills the check table and the three preview records from the settings, then shows them. With
// null options the table is not filled here, but the previews and the page selection below still
// run.
void TDlgBox_Options::SettingsToControls() {
  if (FOptions) {
    TConfigOptions& o = *FOptions;
    // Each row pairs a box with the address of its setting, such as CheckBox_LoadLast with
    // reopen.LoadLast. Loading and saving both walk this table, so a new check box needs one row
    // here and no code in OKBtnClick. The addresses point into *FOptions and hold only while that
    // object stays in place.
    checks_ = {
        {CheckBox_LoadLast, &o.reopen.LoadLast},
        {CheckBox_LocateLast, &o.reopen.LocateLast},
        {CheckBox_BrowseOffline, &o.BrowseInplace.offline},
        {CheckBox_BrowseSilent, &o.BrowseInplace.silent},
        {CheckBox_ErrDetails, &o.ErrMsgBox.details},
        {CheckBox_TrayIcon, &o.trayicon.enabled},
        {CheckBox_OutlineLines, &o.TreeView.ShowLines},
        {CheckBox_OutlineIcon, &o.TreeView.icons},
        {CheckBox_OutlineToolTips, &o.TreeView.ToolTips},
        {CheckBox_OutlineRowSelect, &o.TreeView.RowSelect},
        {CheckBox_OutlineHotTrack, &o.TreeView.HotTrack},
        {CheckBox_EditorURLDetect, &o.editor.URLDetect},
        {CheckBox_URLMenu, &o.editor.URLClickMenu},
        {CheckBox_EditorAllowObjects, &o.editor.AllowObjects},
        {CheckBox_EditorObjInplace, &o.editor.AllowInplace},
        {CheckBox_EditorPlainText, &o.editor.PlainText},
        {CheckBox_EditorWantReturns, &o.editor.WantReturns},
        {CheckBox_EditorWantTabs, &o.editor.WantTabs},
        {CheckBox_EditorWordSel, &o.editor.WordSelection},
        {CheckBox_EditorWordWrap, &o.editor.WordWrap},
        {CheckBox_AttachmentShowGrid, &o.ListView.GridLines},
        {CheckBox_AttachmentHotTrack, &o.ListView.HotTrack},
        {CheckBox_AttachmentRowSel, &o.ListView.RowSelect},
        {CheckBox_AttachmentIcons, &o.FileIcon.visible},
        {CheckBox_AttachmentAutoHide, &o.ListView.AutoHide},
        {CheckBox_AttachmentAutoBrowse, &o.BrowseInplace.AutoSelect},
        {CheckBox_ForceFlush, &o.DataSafe.ForceFlush},
        {CheckBox_PurgeOnSave, &o.DataSafe.PurgeOnSave},
        {CheckBox_FastMirror, &o.DataSafe.FastMirror},
        {CheckBox_BackupOnOpen, &o.DataSafe.BackupOnOpen},
        {CheckBox_BackupOnOptimize, &o.DataSafe.BackupOnOptimize},
        {CheckBox_CheckIntegrity, &o.DataSafe.IntegrityCheck},
        {CheckBox_IncludeAllFiles, &o.CopyMove.RemovedFiles},
        {CheckBox_IncludeAllBranches, &o.CopyMove.RemovedFolders},
        {CheckBox_AutoSave, &o.DataSafe.AutoSave},
    };
    for (const TCheckSetting& c : checks_) c.box->setChecked(*c.setting);
    const auto& tv = o.TreeView;
    // The values are assigned by position: background, font name, size, font colour, bold,
    // underline. The same order is used for all three records, and a swap of two numeric values
    // could compile unnoticed.
    outline_ = {tv.bkColor,      QString::fromUtf8(tv.TextFontName.c_str()),
                tv.TextFontSize, tv.TextFontColor,
                tv.TextFontBold, tv.TextFontUnderline};
    const auto& ed = o.editor;
    editor_ = {ed.bkColor,     QString::fromUtf8(ed.DefFontName.c_str()),
               ed.DefFontSize, ed.DefFontColor,
               ed.DefFontBold, ed.DefFontUnderline};
    const auto& lv = o.ListView;
    attachments_ = {lv.bkColor,      QString::fromUtf8(lv.TextFontName.c_str()),
                    lv.TextFontSize, lv.TextFontColor,
                    lv.TextFontBold, lv.TextFontUnderline};
    Edit_AutoSaveInterval->setText(IntervalText(o.DataSafe.IntervalAutoSave));
  }
  for (QLabel* panel : {Panel_OutlineBkcolor, Panel_EditorBkColor, Panel_AttachmentBkColor}) ShowPreview(panel);
  // The remembered index is used only if such a tab exists; with five tabs 0 to 4 pass, and
  // anything else opens the first page.
  PageControl1->setCurrentIndex(LastPageIndex >= 0 && LastPageIndex < PageControl1->count() ? LastPageIndex : 0);
}

// Maps a panel to its record and returns a reference, so changes made through it last until OK or
// Cancel. Any panel other than the outline and editor ones yields the attachment record.
TDlgBox_Options::TPreview& TDlgBox_Options::PreviewOf(QLabel* panel) {
  return panel == Panel_OutlineBkcolor ? outline_ : panel == Panel_EditorBkColor ? editor_ : attachments_;
}

// Read-only counterpart of PreviewOf; the two must keep the same mapping.
const TDlgBox_Options::TPreview& TDlgBox_Options::Preview(const QLabel* panel) const {
  return panel == Panel_OutlineBkcolor ? outline_ : panel == Panel_EditorBkColor ? editor_ : attachments_;
}

// Starts from the panel's present palette and font and replaces just the parts the record defines.
// An empty font name or a size of 0 or less means "not set" and leaves what the panel already has,
// whereas bold and underline are applied in either state.
void TDlgBox_Options::ShowPreview(QLabel* panel) {
  const TPreview& p = PreviewOf(panel);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, ToQColor(p.background));
  palette.setColor(QPalette::WindowText, ToQColor(p.fontColor));
  panel->setPalette(palette);
  QFont font = panel->font();
  if (!p.fontName.isEmpty()) font.setFamily(p.fontName);
  if (p.fontSize > 0) font.setPointSize(p.fontSize);
  font.setBold(p.bold);
  font.setUnderline(p.underline);
  panel->setFont(font);
}

// Changes only the record behind the panel; the settings see the new background when OKBtnClick
// runs. If the colour dialog is not accepted, record and panel stay as they were.
void TDlgBox_Options::ChooseColor(QLabel* panel) {
  TPreview& p = PreviewOf(panel);
  QColorDialog dialog(ToQColor(p.background), this);
  dialog.setObjectName("ColorDialog1");
  if (Prompts().ExecDialog(dialog, "color") != QDialog::Accepted) return;
  p.background = FromQColor(dialog.currentColor());
  ShowPreview(panel);
}

// Returns true only if a font was accepted, which lets the caller tell a change from a cancelled
// dialog. Like ChooseColor it touches the record and the panel, not the settings.
bool TDlgBox_Options::ChooseFont(QLabel* panel) {
  TPreview& p = PreviewOf(panel);
  TFontDialog dialog(this);
  TFont font;
  // A name or size that is not set is replaced by what the panel shows, so the font dialog opens
  // on the font the user is looking at. Accepting it stores these values in the record, which from
  // then on holds an explicit font.
  font.name = p.fontName.isEmpty() ? panel->font().family().toStdString() : p.fontName.toStdString();
  font.size = p.fontSize > 0 ? p.fontSize : panel->font().pointSize();
  font.color = p.fontColor;
  // The record keeps two bools while TFont keeps a set of bits: bold without underline becomes
  // fsBold alone, and neither becomes 0. The masks below turn the chosen bits back into bools.
  font.style = (p.bold ? fsBold : 0) | (p.underline ? fsUnderline : 0);
  dialog.SetFont(font);
  if (Prompts().ExecDialog(dialog, "font") != QDialog::Accepted) return false;
  // Italic and strike-out are kept by no setting.
  const TFont chosen = dialog.Font();
  p.fontName = QString::fromStdString(chosen.name);
  p.fontSize = chosen.size;
  p.fontColor = chosen.color;
  p.bold = chosen.style & fsBold;
  p.underline = chosen.style & fsUnderline;
  ShowPreview(panel);
  return true;
}

// Clears the list in the settings as soon as the user says yes, without waiting for OK, so
// cancelling the options dialog afterwards does not bring the history back.
void TDlgBox_Options::Btn_ClearReopenFilesClick() {
  if (!FOptions) return;
  const std::string text =
      FOptions->GetLangText("DlgBox_Options.ClearReopenFiles", "Do you really want to clear Reopen Filename History ?");
  // MB_DEFBUTTON2 makes No the default button, so pressing Enter out of habit keeps the history.
  if (ShowAppMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) FOptions->reopenList.Clear();
}

// Works like the reopen history button, with the same immediate effect and the same default of No,
// but on the strings kept for searching.
void TDlgBox_Options::Btn_PurgeFindStringsClick() {
  if (!FOptions) return;
  const std::string text =
      FOptions->GetLangText("DlgBox_Options.PurgeFindStrings", "Do you really want to clear Find String History ?");
  if (ShowAppMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
    FOptions->FindOptions.History.Clear();
}

// Carries the dialog's state back into the settings; it is the counterpart of SettingsToControls.
// With null options it does nothing, and the OK handler still closes the dialog.
void TDlgBox_Options::OKBtnClick() {
  if (!FOptions) return;
  TConfigOptions& o = *FOptions;
  for (const TCheckSetting& c : checks_) *c.setting = c.box->isChecked();
  auto& tv = o.TreeView;
  tv.bkColor = outline_.background;
  // The background is copied in any case, but the font fields are written only when the font was
  // marked as changed; otherwise the settings keep their values untouched. The list view below
  // follows the same rule with its own flag.
  if (FOutlineFontChanged) {
    tv.TextFontName = outline_.fontName.toUtf8().constData();
    tv.TextFontSize = outline_.fontSize;
    tv.TextFontColor = outline_.fontColor;
    tv.TextFontBold = outline_.bold;
    tv.TextFontUnderline = outline_.underline;
  }
  auto& ed = o.editor;
  // The editor font has no such flag and is written each time. If the user chose no other font,
  // these are the values loaded when the dialog opened.
  ed.DefFontName = editor_.fontName.toUtf8().constData();
  ed.DefFontSize = editor_.fontSize;
  ed.DefFontColor = editor_.fontColor;
  ed.bkColor = editor_.background;
  ed.DefFontUnderline = editor_.underline;
  ed.DefFontBold = editor_.bold;
  auto& lv = o.ListView;
  lv.bkColor = attachments_.background;
  if (FListFontChanged) {
    lv.TextFontName = attachments_.fontName.toUtf8().constData();
    lv.TextFontSize = attachments_.fontSize;
    lv.TextFontColor = attachments_.fontColor;
    lv.TextFontBold = attachments_.bold;
    lv.TextFontUnderline = attachments_.underline;
  }
  // The text is not checked beforehand: an empty field or one without a number stores an interval
  // of 0, and "15 min" stores 15.
  o.DataSafe.IntervalAutoSave = ParseIntervalText(Edit_AutoSaveInterval->text());
  // Cancel does not pass through here, so the page to open next time changes only when the dialog
  // is accepted with OK.
  LastPageIndex = PageControl1->currentIndex();
}
