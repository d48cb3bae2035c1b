// The main window's printing commands: the print dialog, the printer setup,
// the export of the print text and the direct print of the editor's text.

#include <QPrintDialog>
#include <QTreeWidgetItem>
#include <QPrinter>
#include <algorithm>

#include "common/auto_temp_state.h"
#include "controls/my_rich_edit.h"
#include "foundation/config_options.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/message_box.h"
#include "platform/printer.h"
#include "platform/prompt_service.h"
#include "tools/page_setup_dialog.h"
#include "tools/pdf_text_mend.h"
#include "tools/print_job.h"
#include "tools/print_file_output.h"
#include "tools/print_progress.h"

void TMainForm::Menu_PrintClick(QObject* sender) {
  // The pages and the exported print text are made from the stored notes:
  // the note being edited is stored first, and one that could not be
  // stored is not printed in its older form.
  if (!CommitNotes()) return;
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  TDlgBox_PageSetup dialog(this);
  Prompts().ExecDialog(dialog, "pagesetup");
}

void TMainForm::Menu_PrinterSetupClick(QObject* sender) {
  TWaitCursor wait;
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  auto* owner = qobject_cast<QWidget*>(sender);
  QPrintDialog dialog(&GlobalPrinter(), owner && owner->isWindow() ? owner : this);
  dialog.setWindowTitle("Printer setup");
  Prompts().ExecDialog(dialog, "printersetup");
}

void TMainForm::Menu_ExportToTextClick(QObject* sender) {
  if (!Document() || IsDocLocked() || !CommitNotes()) return;
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  const int answer = ShowAppMessageBox(
      "This will display 'Print' dialog box where you can customize formats and export formatted RTF text. Note "
      "that the exporting text would be same as what you can see in preview window. Do you want to continue?",
      MB_YESNOCANCEL | MB_ICONINFORMATION);
  if (answer == IDYES) Menu_PrintClick(sender);
}

void TMainForm::PrintEditorText(TMyCustomRichEdit& edit, const QString& title, QWidget* escapeWindow) {
  QPrinter& printer = GlobalPrinter();
  if (!ChoosePrintOutput(*this, printer)) return;
  printer.setDocName(title);
  TPrintFileOutput output(printer);
  const int length = std::max(1, edit.GetTextLen());
  TPrintProgress progress(*this, escapeWindow, length);
  // The job counts the characters it printed, the footnotes after the text
  // too: the bar is full with the text.
  edit.PrintTo(output.Device(), [&](int done, int) {
    if (progress.PageDone(std::min(done, length))) return true;
    if (!output.WritesFile()) printer.abort();
    return false;
  });
  // A stopped print into a file is not committed: its file goes, and an
  // earlier file of the chosen name stays as it was.
  if (progress.Cancelled()) return;
  MendPrintedPdfText(output, *edit.document());
  output.Commit();
}

void TMainForm::Menu_PrintRTFClick(QObject* sender) {
  TTreeNode* item = SelectedNode();
  if (!item) return;
  const QString title = item->text(0);
  PrintEditorText(*MyRichEdit1, title.isEmpty() ? QStringLiteral("Text from Orlune") : title, nullptr);
}
