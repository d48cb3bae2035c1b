/*
 * Declares the prompt service that asks the user through Qt dialogs. Callers work through the base
 * interface, so a scripted service can stand in for this one, and each call blocks until the user
 * has answered or cancelled.
 */
#pragma once
// The prompt service on Qt's own dialogs, parented to the active window.

#include "platform/prompt_service.h"

class TQtPromptService : public TPromptService {
 public:
  int MessageBox(const QString& text, const QString& caption, int flags) override;
  bool InputText(const QString& caption, const QString& label, QString& value) override;
  bool AskPassword(const QString& caption, const QString& label, QString& password) override;
  QStringList OpenFiles(const TFileDialogRequest& request, bool multiple) override;
  QString SaveFile(const TFileDialogRequest& request) override;
  QString ChooseFolder(const QString& title, const QString& initialFolder) override;
  QAction* PopupMenu(QMenu& menu, const QPoint& globalPos) override;
  int ExecDialog(QDialog& dialog, const QString& kind) override;
};
