/*
 * Takes a finished but uncommitted PDF print, reads it whole, has its glyph-to-text maps rewritten
 * and puts the result back through the same writer. The two overloads that take a document first
 * gather the glyph texts by laying the printed text out again, one of them with the header and
 * footer texts too, and then call the overload that touches the file. A failed read or write
 * leaves as an EFileError that names the chosen file.
 */
#include "tools/pdf_text_mend.h"

#include <unistd.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QFont>
#include <QTextDocument>
#include <cerrno>
#include <memory>

#include "common/user_file_writer.h"
#include "controls/rtf/rtf_footnotes.h"
#include "foundation/config_options.h"
#include "foundation/disk_write_text.h"
#include "foundation/font_text.h"
#include "platform/exception.h"
#include "platform/text_kinds.h"
#include "tools/pdf_glyph_text.h"
#include "tools/pdf_to_unicode.h"
#include "tools/print_file_output.h"
#include "tools/print_pages.h"

namespace {

[[noreturn]] void Fail(TPrintFileOutput& output, int err) {
  TUserFileError error;
  error.err = err;
  error.hadFile = output.HadFile();
  throw EFileError(UserFileFailureText(PathFromUi(output.ChosenName()), error));
}

QByteArray ReadAll(TPrintFileOutput& output, int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) Fail(output, errno);
  QByteArray data(qsizetype(st.st_size), Qt::Uninitialized);
  qsizetype done = 0;
  while (done < data.size()) {
    // pread is given its own position, so the descriptor's offset stays where the writer left it.
    const ssize_t n = ::pread(fd, data.data() + done, size_t(data.size() - done), off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(output, errno);
    if (n == 0) Fail(output, EIO);  // shorter than it said
    done += n;
  }
  return data;
}

// The font a header or footer text is drawn in; the glyphs do not depend on
// its size.
QFont BandFont(const char* fontText) {
  TFontStyles styles = 0;
  FontStylesFromText(fontText, styles);
  QFont font(QString::fromStdString(FontNameFromText(fontText, "Verdana")).left(31));
  font.setWeight(styles & fsBold ? QFont::Bold : QFont::Normal);
  font.setItalic(styles & fsItalic);
  return font;
}

}  // namespace

void MendPrintedPdfText(TPrintFileOutput& output, const TPdfGlyphText& drawn) {
  TUserFileWriter* writer = output.WrittenFile();
  if (!writer) return;
  QByteArray pdf = ReadAll(output, writer->Descriptor());
  if (!RewriteToUnicodeMaps(pdf, drawn)) return;
  // Resize comes after the write because the new maps can be shorter than the old ones; without it
  // the old file's tail would stay behind the new end.
  if (!writer->WriteAt(0, pdf.constData(), size_t(pdf.size())) || !writer->Resize(off_t(pdf.size())))
    throw EFileError(UserFileFailureText(PathFromUi(output.ChosenName()), writer->Error()));
}

namespace {

// The print lists the footnotes' texts after the text, on its own copy.
void AddPrintedText(TPdfGlyphText& drawn, const QTextDocument& printed) {
  if (!rtf::HasUnlistedFootnotes(printed)) return drawn.AddDocument(printed);
  // The footnote list is added to a clone, so the caller's document keeps its text.
  const std::unique_ptr<QTextDocument> copy(printed.clone());
  rtf::ListFootnotesForPrint(*copy, 0, copy->characterCount() - 1);
  drawn.AddDocument(*copy);
}

}  // namespace

void MendPrintedPdfText(TPrintFileOutput& output, const QTextDocument& printed) {
  // Asked first, because laying out the whole text would be wasted work when nothing goes to a
  // file.
  if (!output.WritesFile()) return;
  TPdfGlyphText drawn;
  AddPrintedText(drawn, printed);
  MendPrintedPdfText(output, drawn);
}

void MendPrintedPdfText(TPrintFileOutput& output, const QTextDocument& printed, const __TMacroValues& bands) {
  if (!output.WritesFile()) return;
  TPdfGlyphText drawn;
  AddPrintedText(drawn, printed);
  for (const __TPageHeadFoot* band : {&ConfigOptions.print.header, &ConfigOptions.print.footer}) {
    const QFont font = BandFont(band->font.c_str());
    // The macros are expanded before the layout, since the glyphs drawn are those of the values
    // and not of the macro names.
    for (const TMyString* text : {&band->left, &band->center, &band->right})
      drawn.AddText(QString::fromStdString(ExpandPageMacros(text->c_str(), bands)), font);
  }
  MendPrintedPdfText(output, drawn);
}
