// A note the editor holds read-only: one that could not be loaded, one
// longer than the editor can take, or one taller than its layout can place.
// A line above the editor says why, and nothing is ever stored from the
// editor while it holds such a note, so the note in the document stays as
// it was. A note that failed to load is loaded again when its item is
// selected again.
#include <QLabel>
#include <QLayout>
#include <QLocale>

#include "controls/my_rich_edit.h"
#include "forms/panel.h"
#include "foundation/config_options.h"
#include "mainform/main_form.h"

void TMainForm::HoldNote(const QString& line, bool retry) {
  if (!Label_HeldNote) {
    Label_HeldNote = new QLabel(Panel_AboveRTF);
    Label_HeldNote->setObjectName("Label_HeldNote");
    Label_HeldNote->setTextFormat(Qt::PlainText);  // the reason may hold names from the document
    Label_HeldNote->setWordWrap(true);
    Label_HeldNote->setMargin(4);
    Label_HeldNote->setAutoFillBackground(true);
    Label_HeldNote->setBackgroundRole(QPalette::ToolTipBase);
    Label_HeldNote->setForegroundRole(QPalette::ToolTipText);
    Panel_AboveRTF->layout()->addWidget(Label_HeldNote);
  }
  FHeldNoteLine = line;
  FHeldNoteRetry = retry;
  Label_HeldNote->setText(line);
  Label_HeldNote->show();
  MyRichEdit1->SetModified(false);
  UpdateEditorReadOnly();
}

void TMainForm::ReleaseHeldNote() {
  if (FHeldNoteLine.isEmpty()) return;
  FHeldNoteLine.clear();
  FHeldNoteRetry = false;
  if (Label_HeldNote) Label_HeldNote->hide();
  UpdateEditorReadOnly();
}

bool TMainForm::RetryHeldNote() {
  TTreeNode* item = SelectedNode();
  if (!FHeldNoteRetry || !item || !Document()) return false;
  ShowItemNotes(GetNodePath(item));
  UpdateEditorReadOnly();
  UpdateEditorHint();
  return true;
}

void TMainForm::HoldUnloadedNote(const std::string& why) {
  const std::string line = ConfigOptions.GetLangFilled(
      "MainForm.NoteNotShown",
      "This note could not be shown: %s It stays in the document as it was, and nothing is stored from here. "
      "Select the item again to try once more.",
      {why});
  HoldNote(QString::fromStdString(line), true);
}

void TMainForm::HoldOverlongNote() {
  const QString limit = QLocale(QLocale::English).toString(MyRichEdit1->MaxTextLength());
  const std::string line = ConfigOptions.GetLangFilled(
      "MainForm.NoteTooLong",
      "This note is longer than the %s characters the editor can hold: it is shown read-only and stays stored as "
      "it is.",
      {limit.toStdString()});
  HoldNote(QString::fromStdString(line), false);
}

void TMainForm::HoldTallNote() {
  const std::string line = ConfigOptions.GetLangText(
      "MainForm.NoteTooTall",
      "This note is taller than the editor can lay out (some 33 million pixels): its end is beyond reach here, so it "
      "is shown read-only and stays stored as it is.");
  HoldNote(QString::fromStdString(line), false);
}
