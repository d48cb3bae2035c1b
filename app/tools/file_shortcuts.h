#pragma once
// File shortcuts: outside files attached to an item as shortcuts, and the
// shortcuts of a branch moved from one folder prefix to another.

#include <QDialog>
#include <QStringList>
#include <QTreeWidgetItem>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class TAutoHintLine;
class TMainForm;

// Adds a shortcut to each file of files to item's folder, stored plain and
// marked; folders are skipped; an existing entry is asked about (Cancel
// ends the loop). The staging files live in a private temporary folder.
// Returns how many were added; -1 for a null item.
int AddFileShortcuts(TMainForm& window, QTreeWidgetItem* item, const QStringList& files);

// Redirects the shortcuts of the storage folder and all below it, those in
// the recycle bin left alone; *count grows by each shortcut handled. False
// when a folder cannot be listed. Esc raises EUserCancel.
bool RedirectShortcutsInBranch(TMainForm& window, const std::string& folderPath, const std::string& oldPath,
                               const std::string& newPath, int* count, TAutoHintLine* hint);

// Asks for the old and the new path prefix and keeps them in the settings.
class TDlgBox_RedirectShortcuts : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgBox_RedirectShortcuts(QWidget* owner);
  void OKBtnClick();

  QLabel *Label_Notes, *Label_From, *Label_To, *Label_Notes1;
  QLineEdit *Edit_From, *Edit_To;
  QPushButton *OKBtn, *CancelBtn;
};

// The commands "Add file shortcuts ..." and "Redirect shortcuts ...".
void AddShortcutsCommand(TMainForm& window);
void RedirectShortcutsCommand(TMainForm& window);
