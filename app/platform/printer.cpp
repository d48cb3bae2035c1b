#include "platform/printer.h"

#include <QPrinter>
#include <QPrinterInfo>

QPrinter& GlobalPrinter() {
  static QPrinter* printer = [] {
    auto* p = new QPrinter(QPrinter::HighResolution);
    // Without a system printer the jobs go into a PDF file the user names.
    if (QPrinterInfo::availablePrinters().isEmpty()) p->setOutputFormat(QPrinter::PdfFormat);
    return p;
  }();
  return *printer;
}

bool PrinterWritesPdf() { return GlobalPrinter().outputFormat() == QPrinter::PdfFormat; }
