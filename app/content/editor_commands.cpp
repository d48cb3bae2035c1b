// Commands of the note editor.
// Commands not built yet do nothing.
#include "mainform/main_form.h"

void TMainForm::Menu_EditorFontClick(QObject* sender) {}
void TMainForm::Menu_EditorParagraphClick(QObject* sender) {}
void TMainForm::Menu_EditorUndoClick(QObject* sender) {}
void TMainForm::Menu_EditorRedoClick(QObject* sender) {}
void TMainForm::Menu_EditorCutClick(QObject* sender) {}
void TMainForm::Menu_EditorCopyClick(QObject* sender) {}
void TMainForm::Menu_EditorPasteClick(QObject* sender) {}
void TMainForm::Menu_EditorPasteEspicalClick(QObject* sender) {}
void TMainForm::Menu_EditorClearClick(QObject* sender) {}
void TMainForm::Menu_EditorSelectAllClick(QObject* sender) {}
void TMainForm::Menu_EditorInsTabClick(QObject* sender) {}
void TMainForm::Menu_EditorInsDateTimeClick(QObject* sender) {}
void TMainForm::Menu_EditorInsHorizontalLineClick(QObject* sender) {}
void TMainForm::Menu_EditorUnixToDosClick(QObject* sender) {}
void TMainForm::Menu_SendEMailClick(QObject* sender) {}
void TMainForm::Menu_InsObjClick(QObject* sender) {}
void TMainForm::Menu_CopyToCaptionClick(QObject* sender) {}
void TMainForm::Menu_FindTextClick(QObject* sender) {}
void TMainForm::Menu_ReplaceTextClick(QObject* sender) {}
void TMainForm::Menu_EditorRemoveSpecialClick(QObject* sender) {}
