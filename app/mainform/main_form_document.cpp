// Document commands of the main window. Opening, closing and the reopen list
// are here in the form start-up needs; the commands themselves do nothing
// until the document lifecycle is in.
#include <QLineEdit>

#include "content/password_callback.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"

bool TMainForm::OpenDocument(const std::string& path, bool readOnly, bool addToReopen, bool backup) {
  UnloadDocument();
  TStructStorageDocument* doc = FDvk->dvk_open(path.c_str(), readOnly, &AskPasswordCallback);
  ForgetAskedPassword();
  if (!doc) {
    ReportDvkError();
    return false;
  }
  FDocument = doc;
  FDocFileName = path;
  if (addToReopen) ConfigOptions.AddReopenFile(path.c_str(), "", readOnly, true);
  SetWindowTitle(path);
  return true;
}

bool TMainForm::OpenRecentDocument(int index) {
  const TReopenEntry* entry = ConfigOptions.GetReopenEntry(index);
  if (!entry) return false;
  const std::string path = entry->path.c_str();
  return OpenDocument(path, entry->readonly, true, false);
}

void TMainForm::UnloadDocument() {
  if (!FDocument) return;
  TStructStorageDocument* doc = FDocument;
  FDocument = nullptr;
  FDocFileName.clear();
  FDvk->dvk_close(doc);
  Edit_NodePath->clear();
  SetWindowTitle("");
}

void TMainForm::ShowStartTips(bool show) {}

void TMainForm::FormCloseQuery(QObject* sender, bool& canClose) { canClose = true; }

void TMainForm::Timer_AutoSaveTimer(QObject* sender) { Menu_SaveDocClick(sender); }

void TMainForm::Menu_NewDocClick(QObject* sender) {}
void TMainForm::Menu_OpenDocClick(QObject* sender) {}
void TMainForm::Menu_CloseDocClick(QObject* sender) { UnloadDocument(); }
void TMainForm::Menu_SaveDocClick(QObject* sender) {}
void TMainForm::Menu_SaveMinimizeClick(QObject* sender) {}
