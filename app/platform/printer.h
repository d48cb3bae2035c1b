#pragma once
// The program's one printer: the system's default printer, or a PDF file
// when the system has none. Print jobs, the printer setup and the preview's
// page size all use it.

class QPrinter;

// Made on first use; lives until the program ends.
QPrinter& GlobalPrinter();

// Whether the printer writes a PDF file rather than printing on paper.
bool PrinterWritesPdf();
