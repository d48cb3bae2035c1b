/*
 * Walks the user through five pages that collect an import mode, a folder and two wildcards, then
 * runs the folder import with them. The dialog and the command share ConfigOptions.TreeImport: the
 * constructor fills the controls from it, Finish writes them back, and ImportDiskDirCommand reads
 * it after the dialog was accepted. Pages are addressed by object name, so the names given to
 * MakePage, the strings compared in the step methods and kPages have to agree. Next and Back queue
 * their page change, and ShowPage ends each change by refreshing the buttons.
 */
#include "tools/import_dir_wizard.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/auto_temp_state.h"
#include "common/my_tools.h"
#include "foundation/config_options.h"
#include "foundation/win_tools.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "platform/text_kinds.h"
#include "platform/volume_info.h"
#include "tools/folder_import.h"

namespace {

// The page names in wizard order. ImportDirWizBack takes the entry before the current page, so a
// page added to the book needs its place here too, and the loop bound there has to grow with the
// table.
const char* const kPages[] = {"start", "mode", "path", "wildcards", "finish"};

// The current text goes along as the second argument. A caller that wants to tell whether a
// translation exists passes an empty one and tests the result.
QString Lang(const QString& key, const QString& current) {
  return ConfigOptions.GetLangQText(key.toUtf8().constData(), current);
}

// The object name is more than a label for debugging: ApplyLanguageTexts builds the translation
// key from it, so renaming a label changes the key it is looked up by.
QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, bool wrap) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(name);
  label->setWordWrap(wrap);
  return label;
}

// A page with its header band (tooltip colour, a bold title and a note)
// and a line below it; returns the layout for the page's own controls.
QVBoxLayout* MakePage(QStackedWidget* book, const char* name, QLabel* title, QLabel* note) {
  // PageName reports this object name and ShowPage searches for it.
  auto* page = new QWidget(book);
  page->setObjectName(name);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  // The start page passes null for both labels and gets no band. Only title is tested, so a page
  // with a title must bring a note as well.
  if (title) {
    auto* band = new QFrame(page);
    band->setObjectName(QStringLiteral("Panel_%1").arg(name));
    band->setAutoFillBackground(true);
    // A widget hands out its palette as read-only, so a copy is changed and set back. Window and
    // WindowText are the roles a plain frame and its labels paint with, hence the tooltip colours
    // are moved onto them.
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
    band->setPalette(palette);
    auto* bandLayout = new QVBoxLayout(band);
    title->setParent(band);
    note->setParent(band);
    bandLayout->addWidget(title);
    bandLayout->addWidget(note);
    layout->addWidget(band);
    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
  }
  // Made without a parent; addLayout below gives it to the page's layout, which then owns it. The
  // page itself has zero margins so that band and line reach the edges, and the inset is applied
  // here instead.
  auto* body = new QVBoxLayout;
  body->setContentsMargins(12, 8, 12, 8);
  layout->addLayout(body);
  book->addWidget(page);
  return body;
}

void SetBold(QLabel* label) {
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
}

}  // namespace

// Builds the controls with the dialog as first parent; adding them to a page's layout moves them
// to that page. The stored settings and the translations come last because both work on finished
// controls.
TDlgBox_ImportDirWiz::TDlgBox_ImportDirWiz(QWidget* owner) : QDialog(owner) {
  setObjectName("DlgBox_ImportDirWiz");
  setWindowTitle("Directory Import Wizard");
  auto* layout = new QVBoxLayout(this);
  Notebook1 = new QStackedWidget(this);
  Notebook1->setObjectName("Notebook1");
  layout->addWidget(Notebook1, 1);

  QVBoxLayout* start = MakePage(Notebook1, "start", nullptr, nullptr);
  Memo_StartNotes = new QPlainTextEdit(this);
  Memo_StartNotes->setObjectName("Memo_StartNotes");
  Memo_StartNotes->setReadOnly(true);
  Memo_StartNotes->setFrameShape(QFrame::NoFrame);
  // The viewport paints no background of its own, so the read-only text sits on the page like a
  // label; the arrow cursor replaces the text beam for the same reason.
  Memo_StartNotes->viewport()->setAutoFillBackground(false);
  Memo_StartNotes->viewport()->setCursor(Qt::ArrowCursor);
  Memo_StartNotes->setPlainText(
      "This will import a disk directory to current document. Directory structure will be \n"
      "mapped to a sub branch of current node, while files will be stored in attachment \n"
      "box or linked in file:// hyperlink form or in shortcut form. Please click Next to \n"
      "continue, or click Cancel to return.");
  start->addWidget(Memo_StartNotes);

  Label_ModeNote1 = MakeLabel(this, "Label_ModeNote1", "Import mode", false);
  Label_ModeNote2 = MakeLabel(this, "Label_ModeNote2", "How would you like Orlune to import disk directory?", true);
  QVBoxLayout* mode = MakePage(Notebook1, "mode", Label_ModeNote1, Label_ModeNote2);
  Label_ModeNote3 = MakeLabel(this, "Label_ModeNote3", "Please select import mode:", false);
  mode->addWidget(Label_ModeNote3);
  auto* group = new QGroupBox(this);
  group->setObjectName("RadioGroup_Modes");
  auto* groupLayout = new QVBoxLayout(group);
  // The group is exclusive by default, so checking one button clears the others. The ids 0 to 2
  // follow the array index, which is also the number SelectedMode returns and the settings store.
  auto* buttons = new QButtonGroup(group);
  const char* modes[] = {"Import and include all file bodies", "Import file:// hyperlinks (in notes)",
                         "Import shortcuts pointing to source files"};
  for (int i = 0; i < 3; ++i) {
    RadioGroup_Modes[i] = new QRadioButton(QString::fromUtf8(modes[i]), group);
    RadioGroup_Modes[i]->setObjectName(QStringLiteral("RadioGroup_Mode%1").arg(i));
    buttons->addButton(RadioGroup_Modes[i], i);
    groupLayout->addWidget(RadioGroup_Modes[i]);
  }
  // The preset for a stored mode outside 0 to 2: LoadImportDirSettings then checks nothing and
  // this choice stays.
  RadioGroup_Modes[2]->setChecked(true);
  mode->addWidget(group);
  mode->addStretch();

  Label_PathNote1 = MakeLabel(this, "Label_PathNote1", "Disk folder", false);
  Label_PathNote2 = MakeLabel(this, "Label_PathNote2", "Which folder would you like Orlune to import?", true);
  QVBoxLayout* path = MakePage(Notebook1, "path", Label_PathNote1, Label_PathNote2);
  Label_PathNote3 =
      MakeLabel(this, "Label_PathNote3", "Please enter a disk folder, or click Browse to select one", true);
  path->addWidget(Label_PathNote3);
  auto* pathRow = new QHBoxLayout;
  Edit_Path = new QLineEdit(this);
  Edit_Path->setObjectName("Edit_Path");
  Btn_Browse = new QPushButton("B&rowse ...", this);
  Btn_Browse->setObjectName("Btn_Browse");
  // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would take
  // the Enter key. Switching that off here and on Back and Cancel leaves Enter to Btn_Next.
  Btn_Browse->setAutoDefault(false);
  pathRow->addWidget(Edit_Path, 1);
  pathRow->addWidget(Btn_Browse);
  path->addLayout(pathRow);
  path->addStretch();

  Label_FilterNote1 = MakeLabel(this, "Label_FilterNote1", "Wildcards", false);
  Label_FilterNote2 =
      MakeLabel(this, "Label_FilterNote2", "What kind of folders and files would you like Orlune to import?", true);
  QVBoxLayout* wildcards = MakePage(Notebook1, "wildcards", Label_FilterNote1, Label_FilterNote2);
  Label_FilterNote3 = MakeLabel(this, "Label_FilterNote3", "Please enter folder wildcard and file wildcard:", false);
  wildcards->addWidget(Label_FilterNote3);
  Label_FilterNote4 = MakeLabel(this, "Label_FilterNote4", "Folder wildcard", false);
  Edit_FolderFilter = new QLineEdit(this);
  Edit_FolderFilter->setObjectName("Edit_FolderFilter");
  Label_FilterNote5 = MakeLabel(this, "Label_FilterNote5", "File wildcard", false);
  Edit_FileFilter = new QLineEdit(this);
  Edit_FileFilter->setObjectName("Edit_FileFilter");
  wildcards->addWidget(Label_FilterNote4);
  wildcards->addWidget(Edit_FolderFilter);
  wildcards->addWidget(Label_FilterNote5);
  wildcards->addWidget(Edit_FileFilter);
  wildcards->addStretch();

  Label_FinishNote1 = MakeLabel(this, "Label_FinishNote1", "Ready to Import", false);
  Label_FinishNote2 = MakeLabel(this, "Label_FinishNote2", "Ready to import the specified folder.", true);
  // This page has no controls of its own, so the returned layout gets just the stretch that keeps
  // the band at the top.
  MakePage(Notebook1, "finish", Label_FinishNote1, Label_FinishNote2)->addStretch();

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  layout->addWidget(line);
  auto* row = new QHBoxLayout;
  row->addStretch();
  Btn_Prev = new QPushButton("<< &Back", this);
  Btn_Prev->setObjectName("Btn_Prev");
  Btn_Prev->setAutoDefault(false);
  Btn_Next = new QPushButton("&Next >>", this);
  Btn_Next->setObjectName("Btn_Next");
  Btn_Next->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setAutoDefault(false);
  row->addWidget(Btn_Prev);
  row->addWidget(Btn_Next);
  row->addWidget(CancelBtn);
  layout->addLayout(row);
  resize(480, 320);

  connect(Btn_Next, &QPushButton::clicked, this, [this] { Btn_NextClick(); });
  connect(Btn_Prev, &QPushButton::clicked, this, [this] { Btn_PrevClick(); });
  connect(Btn_Browse, &QPushButton::clicked, this, [this] { Btn_BrowseClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  // Needs Btn_Prev and Btn_Next to exist, since it shows the start page and ShowPage updates both.
  // The translations follow while the start page is showing, which is why they can set the Next
  // caption without asking for the page.
  LoadImportDirSettings();
  ApplyLanguageTexts();
}

// Empty when the book has no current page; the step methods then match no name and do nothing.
QString TDlgBox_ImportDirWiz::PageName() const {
  return Notebook1->currentWidget() ? Notebook1->currentWidget()->objectName() : QString();
}

// The index of the checked button, or -1 when none is checked, which ImportDirWizNext refuses
// before leaving the mode page.
int TDlgBox_ImportDirWiz::SelectedMode() const {
  for (int i = 0; i < 3; ++i)
    if (RadioGroup_Modes[i]->isChecked()) return i;
  return -1;
}

void TDlgBox_ImportDirWiz::LoadImportDirSettings() {
  ShowPage("start");
  const int mode = ConfigOptions.TreeImport.ImportMode;
  // The range test guards the array index. A stored 1 checks the second button; a stored 5 leaves
  // the constructor's choice of the third.
  if (mode >= 0 && mode < 3) RadioGroup_Modes[mode]->setChecked(true);
  // The folder goes through the path conversion while the wildcards are plain UTF-8. Btn_NextClick
  // uses the matching reverse for each, so the pairs have to be changed together.
  Edit_Path->setText(UiFromPath(ConfigOptions.TreeImport.DiskDir.c_str()));
  Edit_FileFilter->setText(QString::fromUtf8(ConfigOptions.TreeImport.FileWildcard.c_str()));
  Edit_FolderFilter->setText(QString::fromUtf8(ConfigOptions.TreeImport.FolderWildcard.c_str()));
}

// Keys are the form prefix, the object name and a suffix, for example
// "DlgBox_ImportDirWiz.Label_PathNote1.Caption". Btn_Next is kept out of the button loop because
// it has two captions, and Cancel is looked up without the prefix.
void TDlgBox_ImportDirWiz::ApplyLanguageTexts() {
  ConfigOptions.ApplyFormFont(this);
  const QString prefix = "DlgBox_ImportDirWiz.";
  setWindowTitle(Lang(prefix + "Caption", windowTitle()));
  for (QLabel* label : {Label_ModeNote1, Label_ModeNote2, Label_ModeNote3, Label_PathNote1, Label_PathNote2,
                        Label_PathNote3, Label_FilterNote1, Label_FilterNote2, Label_FilterNote3, Label_FilterNote4,
                        Label_FilterNote5, Label_FinishNote1, Label_FinishNote2})
    label->setText(Lang(prefix + label->objectName() + ".Caption", label->text()));
  for (QPushButton* button : {Btn_Browse, Btn_Prev})
    button->setText(Lang(prefix + button->objectName() + ".Caption", button->text()));
  Memo_StartNotes->setPlainText(Lang(prefix + "Memo_StartNotes.Text", Memo_StartNotes->toPlainText()));
  for (int i = 0; i < 3; ++i) {
    // Asked with an empty default, so an empty answer means no translation and the constructor's
    // text is kept.
    const QString text = Lang(prefix + QStringLiteral("RadioGroup_Mode%1.Caption").arg(i), QString());
    if (!text.isEmpty()) RadioGroup_Modes[i]->setText(text);
  }
  Btn_Next->setText(Lang(prefix + "Btn_Next1.Caption", "&Next >>"));
  CancelBtn->setText(Lang("CancelBtn", CancelBtn->text()));
  // SetBold copies the font a label has at that moment, so it runs after ApplyFormFont.
  for (QLabel* title : {Label_ModeNote1, Label_PathNote1, Label_FilterNote1, Label_FinishNote1}) SetBold(title);
}

// On the last page this stores the four choices and closes the dialog; leaving by Cancel therefore
// keeps the earlier settings. On other pages the step is queued and runs once the click has been
// handled. The page is read again at that time, and a step arriving on the finish page does
// nothing, so quick clicks cannot run past the end.
void TDlgBox_ImportDirWiz::Btn_NextClick() {
  if (PageName() == "finish") {
    ConfigOptions.TreeImport.ImportMode = int8_t(SelectedMode());
    ConfigOptions.TreeImport.DiskDir = PathFromUi(Edit_Path->text()).c_str();
    ConfigOptions.TreeImport.FileWildcard = Edit_FileFilter->text().toUtf8().constData();
    ConfigOptions.TreeImport.FolderWildcard = Edit_FolderFilter->text().toUtf8().constData();
    accept();
    return;
  }
  QMetaObject::invokeMethod(
      this, [this] { ImportDirWizNext(); }, Qt::QueuedConnection);
}

void TDlgBox_ImportDirWiz::Btn_PrevClick() {
  if (PageName() != "start")
    QMetaObject::invokeMethod(
        this, [this] { ImportDirWizBack(); }, Qt::QueuedConnection);
}

void TDlgBox_ImportDirWiz::Btn_BrowseClick() {
  const std::string folder =
      BrowseForFolder(this, PathFromUi(Edit_Path->text()), "Please select a folder to import from:");
  // An empty result leaves the typed path as it is.
  if (!folder.empty()) Edit_Path->setText(UiFromPath(folder));
}

// Each page is checked when it is left forwards: on a failed check a message is shown and the page
// stays. Going back checks nothing.
void TDlgBox_ImportDirWiz::ImportDirWizNext() {
  const QString page = PageName();
  if (page == "start") {
    ShowPage("mode");
  } else if (page == "mode") {
    if (SelectedMode() < 0) {
      ShowAppMessageBox("Please select an import type!", MB_OK | MB_ICONSTOP);
      return;
    }
    ShowPage("path");
  } else if (page == "path") {
    if (Edit_Path->text().isEmpty()) {
      ShowAppMessageBox("Please enter a path to import from!", MB_OK | MB_ICONSTOP);
      return;
    }
    if (!MyTools::PathExists(PathFromUi(Edit_Path->text()).c_str())) {
      ShowAppMessageBox("The path you entered does not exist. Please re-enter!", MB_OK | MB_ICONSTOP);
      return;
    }
    ShowPage("wildcards");
  } else if (page == "wildcards") {
    // An empty folder wildcard is replaced in the field itself, so the user sees "*.*" on coming
    // back. The file wildcard is passed on as typed.
    if (Edit_FolderFilter->text().isEmpty()) Edit_FolderFilter->setText("*.*");
    ShowPage("finish");
  }
}

void TDlgBox_ImportDirWiz::ImportDirWizBack() {
  // The name is taken once before the loop, so showing another page inside it cannot trigger a
  // second step. From "path", i = 2 matches and "mode" is shown. The loop starts at 1 because the
  // first page has none before it.
  const QString page = PageName();
  for (int i = 1; i < 5; ++i)
    if (page == kPages[i]) ShowPage(kPages[i - 1]);
}

// An unknown name leaves the current page in place; the buttons are refreshed in either case.
void TDlgBox_ImportDirWiz::ShowPage(const QString& name) {
  for (int i = 0; i < Notebook1->count(); ++i)
    if (Notebook1->widget(i)->objectName() == name) Notebook1->setCurrentIndex(i);
  SetButtons();
}

void TDlgBox_ImportDirWiz::SetButtons() {
  const bool finish = PageName() == "finish";
  Btn_Prev->setEnabled(PageName() != "start");
  Btn_Next->setText(finish ? Lang("DlgBox_ImportDirWiz.Btn_Next2.Caption", "&Finish")
                           : Lang("DlgBox_ImportDirWiz.Btn_Next1.Caption", "&Next >>"));
}

void ImportDiskDirCommand(TMainForm& window) {
  window.CheckReadOnly();
  // Lives until the command returns, so it spans the import as well as the dialog.
  TAutoTempState<bool> monitorOff(&window.ClipboardMonitorOn(), false);
  {
    // The inner block destroys the wizard before the import starts; the choices survive in
    // ConfigOptions.
    TDlgBox_ImportDirWiz wizard(&window);
    if (Prompts().ExecDialog(wizard, "importdirwiz") != QDialog::Accepted) return;
  }
  const std::string folder = ConfigOptions.TreeImport.DiskDir.c_str();
  // A path without a last component, such as a root, has no folder name to show, so the volume's
  // caption becomes the title; otherwise the title is the whole path.
  const std::string title = HasNoLastComponent(folder) ? GetVolumeCaption(folder) : folder;
  RunFolderImport(window, ConfigOptions.TreeImport.ImportMode, folder, title,
                  ConfigOptions.TreeImport.FileWildcard.c_str(), ConfigOptions.TreeImport.FolderWildcard.c_str(), true);
}

void TMainForm::Menu_ImportDiskDirClick(QObject* sender) { ImportDiskDirCommand(*this); }
