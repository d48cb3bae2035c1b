// Document maintenance: lock, compression, properties, recycle bin, optimise.
// Commands not built yet do nothing.
#include "mainform/main_form.h"

void TMainForm::Menu_LockFileClick(QObject* sender) {}
void TMainForm::Menu_UnlockFileClick(QObject* sender) {}
void TMainForm::Menu_DocPackOptionsClick(QObject* sender) {}
void TMainForm::Menu_DocPropertyClick(QObject* sender) {}
void TMainForm::Menu_EmptyRecycleBinClick(QObject* sender) {}
void TMainForm::Menu_OptimizeForSizeClick(QObject* sender) {}
