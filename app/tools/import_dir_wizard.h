#pragma once
// "Disk directory ..." of the import menu: a five-page wizard in which the
// user picks the import mode, the disk folder and the two wildcards; they
// are kept in the "TreeImport" settings when the wizard is finished, and
// the folder is then imported below the selected item.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;

class TDlgBox_ImportDirWiz : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgBox_ImportDirWiz(QWidget* owner);

  // The current page's name: "start", "mode", "path", "wildcards", "finish".
  QString PageName() const;
  // The selected mode (0 to 2), -1 when none is.
  int SelectedMode() const;

  void Btn_NextClick();
  void Btn_PrevClick();
  void Btn_BrowseClick();

  QStackedWidget* Notebook1;
  QPlainTextEdit* Memo_StartNotes;
  QLabel *Label_ModeNote1, *Label_ModeNote2, *Label_ModeNote3;
  QRadioButton* RadioGroup_Modes[3];
  QLabel *Label_PathNote1, *Label_PathNote2, *Label_PathNote3;
  QLineEdit* Edit_Path;
  QPushButton* Btn_Browse;
  QLabel *Label_FilterNote1, *Label_FilterNote2, *Label_FilterNote3, *Label_FilterNote4, *Label_FilterNote5;
  QLineEdit *Edit_FolderFilter, *Edit_FileFilter;
  QLabel *Label_FinishNote1, *Label_FinishNote2;
  QPushButton *Btn_Prev, *Btn_Next, *CancelBtn;

 private:
  void LoadImportDirSettings();
  void ApplyLanguageTexts();
  // The page changes, run from the event loop after a click.
  void ImportDirWizNext();
  void ImportDirWizBack();
  void ShowPage(const QString& name);
  void SetButtons();
};

// The command "Disk directory ..." of the import menu.
void ImportDiskDirCommand(class TMainForm& window);
