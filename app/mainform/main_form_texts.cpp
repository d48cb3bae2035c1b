// The main window's texts: the English captions and hints its controls
// start with, their translation from the language file by object name, the
// configuration file, and the file-dialog filters.
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>
#include <string_view>

#include "common/user_file_writer.h"
#include "forms/list_view.h"
#include "forms/panel.h"
#include "foundation/config_options.h"
#include "foundation/disk_write_text.h"
#include "foundation/user_folders.h"
#include "mainform/accessible_texts.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/message_box.h"

namespace {

// The English texts of the controls, the defaults of every lookup.
struct TDefaultText {
  // The object name of the control. It is searched for at run time, so renaming a control without
  // changing this table silently loses its texts.
  const char* name;
  const char* caption;  // null: the control keeps the caption it has
  // Written as "short|long", see SetControlHint. A text that begins with the bar has an empty
  // short part, so the control gets no tool tip and speaks only in the hint line.
  const char* hint;
};

// clang-format off
const TDefaultText kDefaultTexts[] = {
    {"ToolBtn_File", "&File", "|File Menu : New, Open, Save, Close, Exit  ..."},
    {"ToolBtn_Outline", "&Outline", "|Outline Menu : Add, Delete, Rename, Move, Import/Export branches ..."},
    {"ToolBtn_Text", "&Text", "|Text Menu : Text attributes, Paragraph attributes and Utilities"},
    {"ToolBtn_Attachments", "&Attachment", "|Attachment Menu : Add, Delete, Export, Open attachments ..."},
    {"ToolBtn_Tools", "Too&ls", "|Tools Menu : Show, Hide View, Utilities, Configuration ..."},
    {"ToolBtn_Help", "&Help", "|Help Menu : Help, URL Links, Tech support, About ..."},
    {"Btn_NewDoc", "New", "New Document (Ctrl+N)|Create a new document"},
    {"Btn_OpenDoc", "Open", "Open Document (Ctrl+O)|Open an existing document"},
    {"Btn_SaveDoc", "Save", "Save Document (Ctrl+S)|Save modifications you made to the document"},
    {"Btn_Find", nullptr, "Find (Ctrl+F)|Open find options dialog box"},
    {"Btn_FindNext", nullptr, "Find Next|Find next match (F3)"},
    {"Btn_FindPrev", nullptr, "Find previous|Find previous match (Ctrl+F3)"},
    {"Btn_SaveSleep", "Minimize", "Save & Minimize (Ctrl+M)|Save the document and minimize the window"},
    {"Btn_About", nullptr, "About|Display program version, copyright, authors ..."},
    {"Btn_CloseDoc", "Close", "Close Document (Ctrl+Q)|Close the document"},
    {"Btn_MainDelete", "Delete", "Delete (Del)|Delete currently selected and focused objects"},
    {"Btn_ShowWebBrowser", "Browse", "Show Web Browser (F10)|Web view to show HTML and image attachments"},
    {"Btn_ShowRTFEditor", "Edit", "Show Editor (F9)|RTF editor to edit notes or textual attachments"},
    {"Btn_Print", "Print", "Print Document (Ctrl+P)|Display dialog box to customize print job"},
    {"Panel_EditorStat", nullptr, "Row:Col|Current row & column in editor"},
    {"Panel_AttachmentStat", nullptr, "Selection/Total attachments"},
    {"Panel_TreeNodeStat", nullptr, "Subitems/All subitems|Count of subitems & Count of all subitems"},
    {"Panel_ItemLinkStat", nullptr, "Item links|Count of item links"},
    {"Panel_TreeNodeTime", nullptr, "Node create time"},
    {"Btn_NavigateBack", nullptr, "Back (Alt+Left)|Go back to the previously selected item"},
    {"Btn_NavigateForward", nullptr, "Forward (Alt+Right)|Go forward to the next selected item"},
    {"Btn_NewSibling", nullptr, "New sibling (Ins)|Add a new item below the current item"},
    {"Btn_NewChild", nullptr, "New subitem|Add a new subitem to the current item"},
    {"Btn_MoveNodeUp", nullptr, "Move up (Ctrl+Up)|Move current item up"},
    {"Btn_MoveNodeDown", nullptr, "Move down (Ctrl+Down)|Move current item down"},
    {"Btn_MoveNodeLeft", nullptr, "Move left (Ctrl+Left)|Move current item one level up"},
    {"Btn_MoveNodeRight", nullptr, "Move right (Ctrl+Right)|Make current item a subitem of its previous sibling"},
    {"Btn_HideTree", nullptr, "Hide outline view"},
    {"Btn_HideLink", nullptr, "Hide links view"},
    {"Btn_NewAttachment", nullptr, "New attachment|Create a new empty attachment"},
    {"Btn_AddAttachments", nullptr, "Add attachments|Add files as attachments"},
    {"Btn_AddShortcuts", nullptr, "Add shortcuts|Add shortcuts to files or folders"},
    {"Btn_ExportAttachments", nullptr, "Export attachments|Export selected attachments to a folder"},
    {"Btn_OpenAttachments", nullptr, "Open attachments|Open selected attachments with their programs"},
    {"Btn_HideAttachments", nullptr, "Hide attachment view"},
    {"Btn_FontColor", nullptr, "Font color|Color of the selected text"},
    {"Btn_FontBold", nullptr, "Bold (Ctrl+B)|Bold text"},
    {"Btn_FontItalic", nullptr, "Italic (Ctrl+I)|Italic text"},
    {"Btn_FontUnderline", nullptr, "Underline (Ctrl+U)|Underline text"},
    {"Btn_AlignLeft", nullptr, "Align left (Ctrl+L)|Align the paragraph left"},
    {"Btn_AlignCenter", nullptr, "Center (Ctrl+E)|Center the paragraph"},
    {"Btn_AlignRight", nullptr, "Align right (Ctrl+R)|Align the paragraph right"},
    {"Btn_Arabic", nullptr, "Numbering|Number the paragraphs"},
    {"Btn_Bullet", nullptr, "Bullets|Bullet the paragraphs"},
    {"Btn_Dedent", nullptr, "Decrease indent|Decrease the paragraph indent"},
    {"Btn_Indent", nullptr, "Increase indent|Increase the paragraph indent"},
    {"Btn_LineSpace1", nullptr, "Single spacing (Ctrl+1)|Single line spacing"},
    {"Btn_LineSpace15", nullptr, "1.5 spacing (Ctrl+5)|One and a half line spacing"},
    {"Btn_LineSpace2", nullptr, "Double spacing (Ctrl+2)|Double line spacing"},
    {"Btn_EditorCut", nullptr, "Cut (Ctrl+X)|Cut the selection to the clipboard"},
    {"Btn_EditorCopy", nullptr, "Copy (Ctrl+C)|Copy the selection to the clipboard"},
    {"Btn_EditorPaste", nullptr, "Paste (Ctrl+V)|Paste the clipboard"},
    {"Btn_EditorUndo", nullptr, "Undo (Ctrl+Z)|Undo the last change"},
    {"Btn_EditorRedo", nullptr, "Redo (Ctrl+Y)|Redo the last undone change"},
    {"Btn_CloseFoundList", nullptr, "Close|Close the found list"},
    {"Btn_SeekPrevFound", nullptr, "Previous match (Ctrl+Alt+Up)|Turn to the previous found item"},
    {"Btn_SeekNextFound", nullptr, "Next match (Ctrl+Alt+Down)|Turn to the next found item"},
    {"Btn_GoUp", nullptr, "Previous item|Select the previous item of the outline"},
    {"Btn_GoDown", nullptr, "Next item|Select the next item of the outline"},
    {"CBox_FontName", nullptr, "Font name|Font of the selected text"},
    {"CBox_FontSize", nullptr, "Font size|Size of the selected text"},
};

// These three lists decide the key prefix under which a button is translated: "MenuBar.",
// "MainTool." and "AreaTool.". A button missing from them keeps its English text from the table
// above whatever the language file says, so a new button needs an entry in both places.
const char* const kMenuBarButtons[] = {"ToolBtn_File", "ToolBtn_Outline", "ToolBtn_Text",
                                       "ToolBtn_Attachments", "ToolBtn_Tools", "ToolBtn_Help"};
const char* const kMainToolButtons[] = {"Btn_NewDoc", "Btn_OpenDoc", "Btn_SaveDoc", "Btn_Print", "Btn_MainDelete",
                                        "Btn_FindPrev", "Btn_Find", "Btn_FindNext", "Btn_ShowRTFEditor",
                                        "Btn_ShowWebBrowser", "Btn_SaveSleep", "Btn_CloseDoc", "Btn_About"};
// Names only; a name without a button in the window is skipped by TranslateButton.
const char* const kAreaToolButtons[] = {
    "Btn_NavigateBack", "Btn_NavigateForward", "Btn_NewSibling", "Btn_NewChild", "Btn_MoveNodeUp",
    "Btn_MoveNodeDown", "Btn_MoveNodeLeft", "Btn_MoveNodeRight", "Btn_HideTree", "Btn_HideLink",
    "Btn_NewAttachment", "Btn_AddAttachments", "Btn_AddShortcuts", "Btn_ExportAttachments", "Btn_OpenAttachments",
    "Btn_HideAttachments", "Btn_FontColor", "Btn_FontBold", "Btn_FontItalic", "Btn_FontUnderline",
    "Btn_AlignLeft", "Btn_AlignCenter", "Btn_AlignRight", "Btn_Arabic", "Btn_Bullet",
    "Btn_Dedent", "Btn_Indent", "Btn_LineSpace1", "Btn_LineSpace15", "Btn_LineSpace2",
    "Btn_EditorCut", "Btn_EditorCopy", "Btn_EditorPaste", "Btn_EditorUndo", "Btn_EditorRedo",
    "Btn_CloseFoundList", "Btn_SeekPrevFound", "Btn_SeekNextFound", "Btn_GoUp", "Btn_GoDown"};

// Menus whose direct items are translated, with their key prefix. A
// submenu is named by its item; its own items get their own entry.
const struct {
  // The prefix stands without its final dot, unlike the button prefixes; ApplyMenuItemTexts adds
  // it. Several menus share one prefix because the menu's own name is not part of the key, so item
  // names must differ within a prefix to get different texts.
  const char* prefix;
  // The object name of a QMenu or of the action that opens a submenu; ApplyLanguageTexts tries
  // them in that order.
  const char* menu;
} kMenuTexts[] = {
    {"FileMenu", "PopMenu_File"},
    {"OutlineMenu", "PopMenu_Outline"}, {"OutlineMenu", "Menu_MoveNode"}, {"OutlineMenu", "Menu_OutlineImport"},
    {"OutlineMenu", "Menu_OutlineExport"}, {"OutlineMenu", "Menu_OutlineUtilities"},
    {"TextMenu", "PopMenu_Editor"}, {"TextMenu", "Menu_EditorInsert"}, {"TextMenu", "Menu_EditorUtilities"},
    {"AttachmentMenu", "PopMenu_Attachments"}, {"AttachmentMenu", "Menu_ViewStyle"},
    {"AttachmentMenu", "Menu_OpenAttachmentsWith"},
    {"ToolsMenu", "PopMenu_Tools"},
    {"HelpMenu", "PopMenu_Help"},
    {"DropTreeNode", "PopMenu_DropTreeNode"},
    {"DropListItem", "PopMenu_DropListItem"},
    {"SysTray", "PopMenu_SysTray"},
    {"FolderLink", "PopMenu_FolderLinks"},
    {"FoundList", "PopMenu_FoundList"},
};
// clang-format on

std::string Key(const char* prefix, const QString& name, const char* suffix) {
  // Nothing is put between the parts, so the prefix must end with a dot and the suffix begin with
  // one: "MenuBar.", "ToolBtn_File" and ".Caption" give "MenuBar.ToolBtn_File.Caption".
  return std::string(prefix) + name.toStdString() + suffix;
}

// The default is the text the control shows at this moment, so a key the language file lacks
// leaves the control unchanged.
QString Lang(const std::string& key, const QString& current) {
  return ConfigOptions.GetLangQText(key.c_str(), current);
}

// A button's caption and hint from the language file.
void TranslateButton(QToolButton* button, const char* prefix) {
  // Callers pass the result of findChild straight in, which is null for a name the window does not
  // have.
  if (!button) return;
  const QString name = button->objectName();
  const QString caption = Lang(Key(prefix, name, ".Caption"), button->text());
  if (caption != button->text()) button->setText(caption);
  // Written without a comparison, so the hint is also stored as a property and ControlHint later
  // returns it unchanged.
  SetControlHint(button, Lang(Key(prefix, name, ".Hint"), ControlHint(button)));
}

// A menu item's caption without the key label that follows a tab.
QString ItemCaption(const QAction* item) {
  // An item with a submenu takes its caption from the menu's title, the same place SetItemCaption
  // writes to.
  const QString text = item->menu() ? item->menu()->title() : item->text();
  // "Save\tCtrl+S" gives "Save". Without this cut the key label would become part of the default
  // text, and SetItemCaption would append it a second time.
  const qsizetype tab = text.indexOf('\t');
  return tab < 0 ? text : text.left(tab);
}

// The counterpart of ItemCaption: it replaces the caption and leaves the key label standing, so a
// translation never has to contain the shortcut.
void SetItemCaption(QAction* item, const QString& caption) {
  if (QMenu* sub = item->menu()) {
    sub->setTitle(caption);
    return;
  }
  const QString text = item->text();
  const qsizetype tab = text.indexOf('\t');
  // mid(tab) includes the tab itself: caption "Keep" on "Save\tCtrl+S" gives "Keep\tCtrl+S".
  item->setText(tab < 0 ? caption : caption + text.mid(tab));
}

}  // namespace

// Splits the hint between tool tip and status tip and keeps the whole text with the control. Hints
// should be set through here: once the property exists, ControlHint no longer looks at the tips
// themselves, so a tip changed directly goes unnoticed.
void SetControlHint(QObject* control, const QString& hint) {
  if (!control) return;
  control->setProperty("hint", hint);
  // Only the first bar separates; later ones stay in the long part. "Find Next|Find next match
  // (F3)" gives the tool tip "Find Next" and the status tip "Find next match (F3)". Without a bar,
  // as in "Hide links view", both get the whole text.
  const qsizetype bar = hint.indexOf('|');
  const QString shortHint = bar < 0 ? hint : hint.left(bar);
  const QString longHint = bar < 0 ? hint : hint.mid(bar + 1);
  // Actions and widgets have no common base with these setters, so each type needs its own branch.
  // An object of another type gets the property only.
  if (auto* action = qobject_cast<QAction*>(control)) {
    action->setToolTip(shortHint);
    action->setStatusTip(longHint);
  } else if (auto* widget = qobject_cast<QWidget*>(control)) {
    widget->setToolTip(shortHint);
    widget->setStatusTip(longHint);
  }
}

// Returns the hint in the form SetControlHint takes, so it can serve as the default of a lookup
// and be written back.
QString ControlHint(const QObject* control) {
  if (!control) return QString();
  const QVariant stored = control->property("hint");
  // An empty stored hint counts as well: it is a valid value and ends the search here.
  if (stored.isValid()) return stored.toString();
  // A hint set elsewhere: put its two parts together again.
  QString shortHint;
  QString longHint;
  if (auto* action = qobject_cast<const QAction*>(control)) {
    longHint = action->statusTip();  // an action's tool tip falls back to its text
    return longHint;
  }
  if (auto* widget = qobject_cast<const QWidget*>(control)) {
    shortHint = widget->toolTip();
    longHint = widget->statusTip();
  }
  // The reverse of a hint without a bar, where both parts are the same. It also turns two empty
  // tips into an empty text rather than a lone "|".
  if (shortHint == longHint) return shortHint;
  return shortHint + "|" + longHint;
}

// Goes through the direct items only and does not descend, so a submenu's items are reached only
// by a call for that submenu.
void ApplyMenuItemTexts(QMenu* menu, const char* prefix) {
  if (!menu) return;
  const std::string head = std::string(prefix) + ".";
  for (QAction* item : menu->actions()) {
    // The object name is the middle of the key, so an item without one has nothing to look up.
    if (item->isSeparator() || item->objectName().isEmpty()) continue;
    // Both the default and the comparison use the caption without its key label, so a shortcut
    // alone never counts as a difference.
    const QString caption = Lang(Key(head.c_str(), item->objectName(), ".Caption"), ItemCaption(item));
    if (caption != ItemCaption(item)) SetItemCaption(item, caption);
    const QString hint = Lang(Key(head.c_str(), item->objectName(), ".Hint"), ControlHint(item));
    // An item whose hint does not change is left alone: writing it back would store the property
    // and replace a tool tip that so far follows the item's text.
    if (hint != ControlHint(item)) SetControlHint(item, hint);
  }
}

void ApplyMenuItemTexts(QAction* item, const char* prefix) {
  // An action without a submenu gives a null menu, which the other overload ignores.
  if (item) ApplyMenuItemTexts(item->menu(), prefix);
}

// May run again after a change of language. The order matters: the English texts must be in place
// before the lookups that default to them, and the accessible names, the marks on commands not
// built and the width of the status panels all build on the final texts.
void TMainForm::ApplyLanguageTexts() {
  // The English texts first, once: every lookup defaults to what the
  // control shows, so texts without a translation stay as they are.
  if (!property("englishTextsSet").toBool()) {
    // The mark sits on the window itself. A second pass through the table would put the English
    // texts back over those already translated.
    setProperty("englishTextsSet", true);
    for (const TDefaultText& t : kDefaultTexts) {
      // Searches all levels below the window; a table entry without a control is skipped and does
      // not stop the start.
      QObject* control = findChild<QObject*>(QString::fromLatin1(t.name));
      if (!control) continue;
      // Only tool buttons take a caption from the table. For a control of another type a caption
      // given there would have no effect.
      if (t.caption) {
        if (auto* button = qobject_cast<QToolButton*>(control)) button->setText(QString::fromUtf8(t.caption));
      }
      SetControlHint(control, QString::fromUtf8(t.hint));
    }
  }
  // 1.
  ConfigOptions.ApplyFormFont(this);
  // 2.
  for (const char* name : kMenuBarButtons) TranslateButton(findChild<QToolButton*>(name), "MenuBar.");
  for (const char* name : kMainToolButtons) TranslateButton(findChild<QToolButton*>(name), "MainTool.");
  for (const char* name : kAreaToolButtons) TranslateButton(findChild<QToolButton*>(name), "AreaTool.");
  // 3.
  for (QComboBox* box : {CBox_FontName, CBox_FontSize}) {
    // The boxes get a hint but no caption, because their text is the chosen font or size. They
    // share the prefix of the area buttons.
    if (!box) continue;
    SetControlHint(box, Lang(Key("AreaTool.", box->objectName(), ".Hint"), ControlHint(box)));
  }
  // 4.
  for (const auto& m : kMenuTexts) {
    // A popup menu is found as a menu of that name, a submenu through the action that opens it. An
    // entry that matches neither is passed over.
    if (QMenu* menu = findChild<QMenu*>(QString::fromLatin1(m.menu))) {
      ApplyMenuItemTexts(menu, m.prefix);
    } else if (QAction* item = findChild<QAction*>(QString::fromLatin1(m.menu))) {
      ApplyMenuItemTexts(item, m.prefix);
    }
  }
  // 5.
  for (TPanel* panel : {Panel_PathBar, Panel_OutlineTitle}) {
    if (!panel) continue;
    const QString caption = Lang(Key("MainForm.", panel->objectName(), ".Caption"), panel->Caption());
    // Set only on a real change, so an untranslated panel is not touched.
    if (caption != panel->Caption()) panel->SetCaption(caption);
  }
  for (TPanel* panel :
       {Panel_TreeNodeTime, Panel_TreeNodeStat, Panel_ItemLinkStat, Panel_EditorStat, Panel_AttachmentStat}) {
    // For these panels only the hint is looked up; their captions are left as they are.
    if (!panel) continue;
    SetControlHint(panel, Lang(Key("MainForm.", panel->objectName(), ".Hint"), ControlHint(panel)));
  }
  // 6. Titles beyond the list's columns are ignored: a language file must
  // not stop the window from starting.
  const struct {
    // The text under the key holds all titles of one list, separated by commas in column order. A
    // title can therefore not contain a comma itself.
    const char* key;
    TListView* list;
  } columnTitles[] = {{"MainForm.AttachmentList.ColTitles", ListView1}, {"MainForm.FoundList.ColTitles", ListView2}};
  for (const auto& c : columnTitles) {
    if (!c.list) continue;
    // Without a translation the split yields a single empty piece, which the loop skips, so the
    // present titles stay.
    const QStringList pieces = ConfigOptions.GetLangQText(c.key, "").split(',');
    // An empty piece keeps its column's title: "Name,,Size" changes columns 0 and 2 and leaves
    // column 1. Pieces are not trimmed, so a blank after a comma becomes part of the title.
    for (int i = 0; i < pieces.size() && i < c.list->ColumnCount(); ++i)
      if (!pieces[i].isEmpty()) c.list->SetColumnTitle(i, pieces[i]);
  }
  // 7.
  UpdateAttachmentTitle();
  // A screen reader names the controls by these texts, the commands not
  // built too: what they are stays their name.
  ApplyAccessibleTexts(*this);
  // Over any text the language gave them: a command not built says so.
  MarkUnbuiltControls(this);
  // The status panels fit their texts in the new language.
  if (Panel_StatusBar) Panel_StatusBarResize(Panel_StatusBar);
}

bool TMainForm::ReadConfigFile(const std::string& path) {
  // An empty path is a plain failure, not a request for some default file.
  if (path.empty()) return false;
  return ConfigOptions.LoadConfigFile(path.c_str());
}

// On failure why is filled only when a reason is known and the caller passed a string; otherwise
// it keeps what it held. Callers should hand in an empty string and treat an empty one afterwards
// as "no reason known".
bool TMainForm::WriteConfigFile(const std::string& path, std::string* why) {
  if (path.empty()) return false;
  TUserFileError error;
  bool unreadable = false;
  if (ConfigOptions.SaveConfigFile(path.c_str(), &error, &unreadable)) return true;
  // Asked before the write error: an existing file that could not be read is the reason to report,
  // as it was left in place on purpose.
  if (why && unreadable)
    *why = LangTextWithPath("Prompt.ConfigNotRead",
                            "' %s ' could not be read, so it is not written over: the settings it holds stay.", path);
  else if (why && error.Failed())
    *why = UserFileFailureText(path, error);
  return false;
}

// A configuration that cannot be read does not stop the start. The user gets a message, the window
// goes on with the options as they then stand, and the result is true either way.
bool TMainForm::LoadConfig() {
  BindCommandState();
  const std::string path = GetConfigFilePath(ConfigOptions.programFolder, false);
  // A file that does not exist is no error, so a start without a configuration shows no message.
  // Only a file that is there and fails to load does.
  if (QFileInfo::exists(QString::fromStdString(path)) && !ReadConfigFile(path))
    ShowAppMessageBox("Fails to load configuration!", MB_OK | MB_ICONERROR);
  // These steps must follow the reading, since they bring the values now in ConfigOptions to the
  // window: first the texts, then the layout, then the options.
  ApplyLanguageTexts();
  ApplyWindowLayout();
  ApplyOptions();
  return true;
}

bool TMainForm::SaveConfig() {
  // Has to come before the write: it collects the window's present layout into the options, and
  // without it the file would get the earlier one.
  GatherLayoutOptions();
  std::string why;
  if (!WriteConfigFile(GetConfigFilePath(ConfigOptions.programFolder, true), &why)) {
    // Shows the failure itself, so a caller that gets false need not report it again. FormDestroy
    // ignores the result and carries on with closing.
    ShowAppMessageBox(
        why.empty() ? std::string("Fails to save configuration!") : "Fails to save configuration!\n\n" + why,
        MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// File-dialog filters

std::string GetGeneralFileFilter() {
  // One row for each file type: the label the user sees and the patterns behind it, separated by
  // semicolons. Neither may contain a bar, which separates the fields in the finished filter.
  static const char* const kRows[][2] = {
      {"Any file(*.*)", "*.*"},
      {"Text files(*.txt;*.rtf)", "*.txt;*.rtf;"},
      {"MS Word Documents(*.doc;*.dot)", "*.doc;*.dot;"},
      {"MS Excel Workbooks(*.xls;*.xlt)", "*.xls;*.xlt"},
      {"MS Powerpoint Documents(*.ppt;*.pot)", "*.ppt;*.pot"},
      {"HTML Documents(*.htm;*.html;*.phtml)", "*.htm;*.html;*.phtml"},
      {"Email files(*.eml;*.mht)", "*.eml;*.mht"},
      {"Images(*.bmp;*.jpg;*.gif;*.png)", "*.bmp;*.jpg;*.gif;*.png"},
      {"Config files(*.ini;*.cfg)", "*.ini;*.cfg"},
      {"Icons(*.ico)", "*.ico"},
      {"Cursors(*.cur)", "*.cur"},
      {"Executable(*.exe;*.com;*.bat)", "*.exe;*.com;*.bat"},
      {"C/C++ Source(*.c;*.cpp;*.h;*.hpp)", "*.c;*.cpp;*.h;*.hpp"},
      {"Pascal Source(*.pas;*.dfm)", "*.pas;*.dfm"},
      {"Java Source(*.java;*.mf)", "*.java;*.mf"},
      {"PHP Source(*.php3;*.php;*.phtml)", "*.php3;*.php;*.phtml"},
  };
  std::string text;
  for (const auto& row : kRows) {
    // The bar goes in front of each row except the first, so the text neither begins nor ends with
    // one: "Any file(*.*)|*.*|Text files(*.txt;*.rtf)|..." and so on.
    if (!text.empty()) text += '|';
    text += std::string(row[0]) + "|" + row[1];
  }
  // The whole filter is one language text. A translation replaces all the rows at once and must
  // itself keep the order of label, bar, patterns.
  return ConfigOptions.GetLangText("FileFilter.GeneralFile", text.c_str());
}

// Built at each call because the label contains the application's title from the options. With the
// title "Notes" the first pair is "Notes document(*.ozt)" and "*.ozt". A bar in the title would
// shift the pairs.
std::string GetDocumentFileFilter() {
  const std::string text =
      std::string(ConfigOptions.application.title.c_str()) + " document(*.ozt)|*.ozt|Any file(*.*)|*.*";
  return ConfigOptions.GetLangText("FileFilter.AppDocument", text.c_str());
}

// Each format has a pair of its own, so the choice of filter in the save dialog can name one
// format.
std::string GetSaveRtfTxtFileFilter() {
  return ConfigOptions.GetLangText("FileFilter.SaveRtfTxtFile",
                                   "Rich text file(*.rtf)|*.rtf|Plain text file(*.txt)|*.txt|Any file(*.*)|*.*");
}

// Unlike the save filter, both formats share one pair here, so files of either kind are listed
// together.
std::string GetOpenRtfTxtFileFilter() {
  return ConfigOptions.GetLangText("FileFilter.OpenRtfTxtFile", "Text file(*.txt;*.rtf)|*.txt;*.rtf|Any file(*.*)|*.*");
}

std::string GetHtmlFileFilter() {
  return ConfigOptions.GetLangText("FileFilter.HtmlFile", "HTML file(*.html;*.htm)|*.html;*.htm|Any file(*.*)|*.*");
}
