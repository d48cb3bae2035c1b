// The formatting toolbar of the note editor.
// Commands not built yet do nothing.
#include "mainform/main_form.h"

void TMainForm::Btn_FontColorClick(QObject* sender) {}
void TMainForm::Btn_FontBoldClick(QObject* sender) {}
void TMainForm::Btn_FontItalicClick(QObject* sender) {}
void TMainForm::Btn_FontUnderlineClick(QObject* sender) {}
void TMainForm::Btn_BulletClick(QObject* sender) {}
void TMainForm::Btn_ArabicClick(QObject* sender) {}
void TMainForm::Btn_IndentClick(QObject* sender) {}
void TMainForm::Btn_DedentClick(QObject* sender) {}
void TMainForm::Btn_AlignmentClick(QObject* sender) {}
void TMainForm::Btn_LineSpaceClick(QObject* sender) {}
