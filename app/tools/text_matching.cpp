// Text matching of the outline search.
#include "tools/text_matching.h"

#include <QByteArray>
#include <algorithm>
#include <QStringDecoder>
#include <QTextDocument>

#include "controls/my_rich_edit.h"
#include "controls/rtf/rtf_reader.h"
#include "foundation/find_options.h"
#include "platform/ansi_code_page.h"

int WideStrNCompare(const QChar* a, const QChar* b, int n, bool caseSensitive) {
  for (int i = 0; i < n; ++i) {
    const char16_t x = caseSensitive ? a[i].unicode() : a[i].toUpper().unicode();
    const char16_t y = caseSensitive ? b[i].unicode() : b[i].toUpper().unicode();
    if (x != y) return int(x) - int(y);
  }
  return 0;
}

int FindWideText(const QString& text, const QString& pattern, bool caseSensitive, int start) {
  if (start < 0) start = 0;
  const int n = int(text.size());
  const int m = int(pattern.size());
  if (n == 0 || m == 0 || start > n - m) return -1;
  const QChar* t = text.constData();
  const QChar* p = pattern.constData();
  for (int i = start; i <= n - m; ++i)
    if (WideStrNCompare(t + i, p, m, caseSensitive) == 0) return i;
  return -1;
}

int FindWideTextLast(const QString& text, const QString& pattern, bool caseSensitive) {
  const int n = int(text.size());
  const int m = int(pattern.size());
  if (n == 0 || m == 0 || m > n) return -1;
  const QChar* t = text.constData();
  const QChar* p = pattern.constData();
  for (int i = n - m; i >= 0; --i)
    if (WideStrNCompare(t + i, p, m, caseSensitive) == 0) return i;
  return -1;
}

bool SearchRichText(const QString& text, int selStart, int selLength, __TFindOptions& request) {
  const QString pattern = QString::fromUtf8(request.FindText.c_str());
  selStart = std::clamp(selStart, 0, int(text.size()));
  int p;
  if (request.SearchUp() && !request.InSubNodes())
    p = FindWideTextLast(text.left(selStart), pattern, request.CaseSens());
  else
    p = FindWideText(text, pattern, request.CaseSens(), selStart + std::max(selLength, 0));
  if (p < 0) return false;
  request.Found.CurMatch = {p, p + int(pattern.size())};
  return true;
}

QString NotesSearchText(const QByteArray& input) {
  // The same choices as the editor's loading of a notes file.
  const qsizetype zero = input.indexOf('\0');
  const QByteArray upToZero = zero >= 0 ? input.left(zero) : input;
  if (upToZero.trimmed().startsWith("{\\rtf")) {
    QTextDocument document;
    if (rtf::LoadDocument(&document, upToZero)) return document.toRawText();
  }
  QString text;
  if (input.startsWith("\xFF\xFE") || input.startsWith("\xFE\xFF")) {
    text = QStringDecoder(input.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE)
               .decode(input.mid(2));
  } else {
    QByteArray bytes = input;
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    text = ansi_cp::IsValidUtf8(view) ? QString::fromUtf8(bytes) : ansi_cp::Widen(view, ansi_cp::LegacyCodePage());
  }
  const qsizetype nul = text.indexOf(QChar(0));
  if (nul >= 0) text.truncate(nul);
  return TMyCustomRichEdit::ToDocumentText(text);
}
