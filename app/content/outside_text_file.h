#pragma once
// A plain-text file outside the document that a note is kept in: the form
// it was read in, so that writing the note back leaves the file's encoding
// and line ends as its owner made them.

#include <QByteArray>
#include <QString>

struct TTextFileForm {
  enum Encoding { kUtf8, kUtf8Bom, kUtf16Le, kUtf16Be, kCodePage };
  Encoding encoding = kUtf8;
  int codePage = 0;                        // kCodePage: the page the text was read in
  QString lineEnd = QStringLiteral("\n");  // the first line end of the file; LF when it has none
};

// The form of a file's bytes, read the way the editor reads plain text: a
// byte-order mark decides; else valid UTF-8 is UTF-8 and anything else is in
// codePage.
TTextFileForm DetectTextFileForm(const QByteArray& bytes, int codePage);

// The editor's text, paragraphs ended by CR as the editor gives them, in the
// file's form.
QByteArray EncodeInForm(const QString& editorText, const TTextFileForm& form);
