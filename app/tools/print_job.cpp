// The print document of the print dialog: the staging editor, page counting
// and drawing onto any device, the print job and the text export.

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <algorithm>

#include "common/my_tools.h"
#include "controls/my_rich_edit.h"
#include "foundation/config_options.h"
#include "mainform/main_form.h"
#include "platform/exception.h"
#include "platform/message_box.h"
#include "platform/printer.h"
#include "platform/prompt_service.h"
#include "tools/page_setup_dialog.h"
#include "tools/print_compose.h"
#include "tools/print_job.h"
#include "tools/pdf_text_mend.h"
#include "tools/print_file_output.h"
#include "tools/print_progress.h"

namespace {

// Starts a printer document titled with the job title on the job's device
// (the printer, or the PDF writer of a print into a file) and ends it when
// the scope ends, also when an exception passes.
class __TPrintingBeginEnd {
 public:
  __TPrintingBeginEnd(QPrinter& printer, TPrintFileOutput& output, const QString& title) {
    printer.setDocName(title);
    printer.setCreator(title);
    if (!painter_.begin(&output.Device())) {
      const QString file = printer.outputFileName();
      throw Exception(file.isEmpty() ? "The printer could not start the document."
                                     : "Cannot write the file '" + file.toStdString() + "'.");
    }
  }
  ~__TPrintingBeginEnd() { painter_.end(); }
  __TPrintingBeginEnd(const __TPrintingBeginEnd&) = delete;
  __TPrintingBeginEnd& operator=(const __TPrintingBeginEnd&) = delete;
  QPainter& Painter() { return painter_; }

 private:
  QPainter painter_;
};

// The job's sheets; the job's progress counts the pages drawn.
class TPrinterPageSink : public TPageSink {
 public:
  TPrinterPageSink(QPagedPaintDevice& device, TPrintProgress& progress, int firstPage)
      : device_(device), progress_(progress), firstPage_(firstPage) {}
  void NewPage() override { device_.newPage(); }
  bool PageDrawn(int page) override { return progress_.PageDone(page - firstPage_ + 1); }

 private:
  QPagedPaintDevice& device_;
  TPrintProgress& progress_;
  int firstPage_;
};

// Whether the text holds more than blanks and control characters; stops at
// the first that is not, so a composed document answers at once.
bool HasPrintText(const TMyCustomRichEdit& edit) {
  for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next()) {
    const QString text = b.text();
    for (QChar c : text)
      if (c.unicode() > 32 && c != QChar::LineSeparator) return true;
  }
  return false;
}

}  // namespace

bool ChoosePrintOutput(TMainForm& window, QPrinter& printer) {
  if (printer.outputFormat() != QPrinter::PdfFormat) return true;
  const auto askForFile = [&printer](const QString& proposed) {
    TFileDialogRequest request;
    request.title = "Print to file";
    request.filter = "PDF files (*.pdf);;All files (*)";
    request.defaultSuffix = "pdf";
    if (!proposed.isEmpty()) {
      request.folder = QFileInfo(proposed).absolutePath();
      request.fileName = QFileInfo(proposed).fileName();
    }
    const QString file = Prompts().SaveFile(request);
    if (file.isEmpty()) return false;
    printer.setOutputFileName(file);
    return true;
  };
  // Refuses the open document as the output, with a message.
  const auto isOpenDocument = [&window, &printer] {
    const std::string file = printer.outputFileName().toStdString();
    const std::string& doc = window.DocFileName();
    if (doc.empty() || (file != doc && !MyTools::IsSameFile(file.c_str(), doc.c_str()))) return false;
    printer.setOutputFileName(QString());
    ShowAppMessageBox("Cannot print into '" + file + "': it is the open document.", MB_OK | MB_ICONERROR);
    return true;
  };
  if (printer.outputFileName().isEmpty()) {
    if (!askForFile(QString())) return false;
  } else if (QFileInfo::exists(printer.outputFileName())) {
    // The name is left from an earlier job (or the printer setup): the file
    // there is the user's, and replacing it is asked as every export asks.
    // No proposes another name; the file dialog asks again for a name that
    // exists.
    if (isOpenDocument()) return false;
    const QString earlier = printer.outputFileName();
    const int answer =
        ShowAppMessageBox(ConfigOptions.GetLangFilled("Prompt.OverwriteExistingFile",
                                                      "The file ' %s ' already exists. Do you want to overwrite it?",
                                                      {earlier.toStdString()}),
                          MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer == IDCANCEL) return false;
    if (answer != IDYES && !askForFile(earlier)) return false;
  }
  return !isOpenDocument();
}

void TDlgBox_PageSetup::ClearStagingDocument() {
  if (staging_) staging_->Clear();
}

TMyCustomRichEdit* TDlgBox_PageSetup::GetPrintSourceWindow() {
  if (staging_ && HasPrintText(*staging_)) return staging_;
  return PreparePrintSource(*window_, staging_, this);
}

int TDlgBox_PageSetup::PrintOrRenderPages(QPaintDevice& device, QPainter* dc, const TPageRect& paper, int firstPage,
                                          int lastPage, TPageSink* newPage) {
  if (firstPage > 0 && lastPage > 0) {
    FillMacroValues(*window_, MacroValues);
    MacroValues.totalPages = PrintOrRenderPages(device, nullptr, paper, -1, -1, nullptr);
  }
  const auto& m = ConfigOptions.print.PageMargin;
  const TPageRect rc = MarginsToPageRect(device, paper, m.left, m.top, m.right, m.bottom, true);
  TMyCustomRichEdit* source = GetPrintSourceWindow();
  if (!source) return -1;
  return PrintRichTextPages(*source->document(), firstPage, lastPage, dc, rc, newPage, MacroValues);
}

bool TDlgBox_PageSetup::RunPrintJob(int firstPage, int lastPage) {
  QPrinter& printer = GlobalPrinter();
  const TPageRect paper{0, 0, printer.width(), printer.height()};
  // Composed and counted before the job starts: a range that draws nothing,
  // or a composition cut short, starts no job and leaves no file.
  const int count = PrintOrRenderPages(printer, nullptr, paper, -1, -1, nullptr);
  if (count <= 0 || firstPage > lastPage || firstPage > count || lastPage < 1) return false;
  if (!ChoosePrintOutput(*window_, printer)) return false;
  const QString title = QString::fromUtf8(ConfigOptions.application.title.c_str());
  TPrintFileOutput output(printer);
  const int first = std::max(firstPage, 1);
  TPrintProgress progress(*window_, this, std::min(lastPage, count) - first + 1);
  {
    __TPrintingBeginEnd job(printer, output, title);
    QPagedPaintDevice& device = output.Device();
    TPrinterPageSink sink(device, progress, first);
    PrintOrRenderPages(device, &job.Painter(), paper, firstPage, lastPage, &sink);
    // While the painter is active: a printer may drop the pages sent so far.
    if (progress.Cancelled() && !output.WritesFile()) printer.abort();
  }
  // A stopped print into a file is not committed: its file goes, and an
  // earlier file of the chosen name stays as it was.
  if (progress.Cancelled()) return false;
  if (TMyCustomRichEdit* source = GetPrintSourceWindow()) MendPrintedPdfText(output, *source->document(), MacroValues);
  output.Commit();
  return true;
}

void TDlgBox_PageSetup::Btn_ExportClick() {
  TMyCustomRichEdit* source = GetPrintSourceWindow();
  if (source && source == staging_)
    window_->ExportEditorText(staging_);
  else if (source)
    window_->Menu_SaveToTextFileClick(this);
}
