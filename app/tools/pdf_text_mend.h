#pragma once
// The step between the end of a print into a PDF file and its commit: the
// file's text maps get what each glyph was drawn for, so that searching and
// copying the PDF give the note's text.

class QTextDocument;
struct __TMacroValues;
class TPdfGlyphText;
class TPrintFileOutput;

// Nothing for paper. Raises the message that names the file when reading
// or writing it fails; a file whose layout is not the one expected stays
// as the printer wrote it.
void MendPrintedPdfText(TPrintFileOutput& output, const TPdfGlyphText& drawn);
void MendPrintedPdfText(TPrintFileOutput& output, const QTextDocument& printed);
// A page print's: its text and the header and footer texts of its pages.
void MendPrintedPdfText(TPrintFileOutput& output, const QTextDocument& printed, const __TMacroValues& bands);
