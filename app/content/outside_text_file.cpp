/*
 * Carries a note's plain text both ways across the format of its outside file: detection records
 * the byte encoding and the line end when the file is read, and encoding applies that record to
 * the editor's text when it is written. The form has to come from the bytes the note was loaded
 * from, since nothing here opens the file itself.
 */
#include "content/outside_text_file.h"

#include <QStringEncoder>
#include <string_view>

#include "platform/ansi_code_page.h"

TTextFileForm DetectTextFileForm(const QByteArray& bytes, int codePage) {
  TTextFileForm form;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    form.encoding = TTextFileForm::kUtf8Bom;
  } else if (bytes.startsWith("\xFF\xFE")) {
    form.encoding = TTextFileForm::kUtf16Le;
  } else if (bytes.startsWith("\xFE\xFF")) {
    form.encoding = TTextFileForm::kUtf16Be;
  } else if (!ansi_cp::IsValidUtf8(std::string_view(bytes.constData(), size_t(bytes.size())))) {
    form.encoding = TTextFileForm::kCodePage;
    form.codePage = codePage;
  }
  // The line end is looked for in the decoded text: in UTF-16 a CR is two
  // bytes.
  QString text;
  switch (form.encoding) {
    case TTextFileForm::kUtf16Le: text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2)); break;
    case TTextFileForm::kUtf16Be: text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2)); break;
    default: text = QString::fromLatin1(bytes); break;  // CR and LF are the same bytes in every other form
  }
  // The first line end found stands for the whole file, so paragraphs of a file with mixed ends
  // all go back with that one.
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      form.lineEnd = QStringLiteral("\n");
      break;
    }
    if (text[i] == '\r') {
      // In a CR LF b the CR at index 1 has an LF after it, which gives CRLF; a CR that is the last
      // character fails the bounds test and gives CR alone.
      form.lineEnd = i + 1 < text.size() && text[i + 1] == '\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
      break;
    }
  }
  return form;
}

QByteArray EncodeInForm(const QString& editorText, const TTextFileForm& form) {
  QString text = editorText;
  text.remove(QChar(0xFFFC));  // embedded objects have no plain-text form
  text.replace(QChar('\r'), form.lineEnd);
  switch (form.encoding) {
    case TTextFileForm::kUtf8: return text.toUtf8();
    case TTextFileForm::kUtf8Bom: return "\xEF\xBB\xBF" + text.toUtf8();
    case TTextFileForm::kUtf16Le: return "\xFF\xFE" + QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(text));
    case TTextFileForm::kUtf16Be: return "\xFE\xFF" + QByteArray(QStringEncoder(QStringEncoder::Utf16BE).encode(text));
    case TTextFileForm::kCodePage: return QByteArray::fromStdString(ansi_cp::Narrow(text, form.codePage));
  }
  return text.toUtf8();
}
