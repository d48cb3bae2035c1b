// Outline tools: sorting, titles, numbering, stepping.
// Commands not built yet do nothing.
#include "mainform/main_form.h"

void TMainForm::Menu_SortOutlineClick(QObject* sender) {}
void TMainForm::Menu_TimestampTitleClick(QObject* sender) {}
void TMainForm::Menu_NumberItemsClick(QObject* sender) {}
void TMainForm::Menu_RemoveTitleSpaceClick(QObject* sender) {}
void TMainForm::Menu_FilenameToTitleClick(QObject* sender) {}
void TMainForm::Btn_GoUpClick(QObject* sender) {}
void TMainForm::Btn_GoDownClick(QObject* sender) {}
