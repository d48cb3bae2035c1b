#include "controls/url_highlighter.h"

#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QTextBlock>

#include "controls/rich_text_properties.h"

namespace {

// Scheme-qualified addresses, "www." names and mail addresses, as a
// rich-edit control detects them.
const QRegularExpression& LinkPattern() {
  static const QRegularExpression re(
      R"((?:\b(?:https?|ftp|file|mailto|news|nntp|telnet|gopher|wais|prospero|notes|tel|callto):[^\s<>"]+)|(?:\bwww\.[^\s<>"]+\.[^\s<>"]+))",
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

// Punctuation that ends a sentence is not part of the address.
int TrimTrailing(const QString& text, int start, int length) {
  while (length > 0) {
    const QChar c = text.at(start + length - 1);
    if (c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == '\'' || c == ')' || c == ']' ||
        c == '}')
      --length;
    else
      break;
  }
  return length;
}

}  // namespace

TUrlHighlighter::TUrlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
  linkFormat_.setForeground(QGuiApplication::palette().color(QPalette::Link));
  linkFormat_.setFontUnderline(true);
  placeholderFormat_.setForeground(QGuiApplication::palette().color(QPalette::PlaceholderText));
}

bool TUrlHighlighter::MayHoldLinks(QStringView text) {
  // Every address the pattern finds holds a scheme's colon or "www.".
  return text.contains(QChar(':')) ||
         (text.contains(QChar('.')) && text.contains(QLatin1String("www."), Qt::CaseInsensitive));
}

// QSyntaxHighlighter follows the document through this one connection.
bool TUrlHighlighter::Pause() {
  return document() &&
         disconnect(document(), SIGNAL(contentsChange(int, int, int)), this, SLOT(_q_reformatBlocks(int, int, int)));
}

void TUrlHighlighter::Resume() {
  if (document())
    connect(document(), SIGNAL(contentsChange(int, int, int)), this, SLOT(_q_reformatBlocks(int, int, int)));
}

QList<TUrlHighlighter::Range> TUrlHighlighter::FindLinks(const QString& text) {
  QList<Range> links;
  if (!MayHoldLinks(text)) return links;
  auto it = LinkPattern().globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    const int start = int(m.capturedStart());
    const int length = TrimTrailing(text, start, int(m.capturedLength()));
    // A bare scheme ("http:") is no address.
    if (length > 0 && text.mid(start, length).contains(QRegularExpression("[:.][^:./]"))) links.append({start, length});
  }
  return links;
}

void TUrlHighlighter::highlightBlock(const QString& text) {
  if (autoColor_.isValid()) {
    const QTextBlock block = currentBlock();
    QTextCharFormat automatic;
    automatic.setForeground(autoColor_);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (f.charFormat().boolProperty(richtext::kAutoColor))
        setFormat(f.position() - block.position(), f.length(), automatic);
    }
  }
  // A link read from a note shows as one: a writer that neither underlined
  // it nor gave it a colour of its own (AbiWord) gets the link look, one
  // that only underlined it (pandoc) gets the link colour.
  const QTextBlock block = currentBlock();
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    const QTextCharFormat own = f.charFormat();
    // A field's placeholder text is greyed, as the field it stands for.
    if (own.hasProperty(richtext::kFieldPlaceholder))
      setFormat(f.position() - block.position(), f.length(), placeholderFormat_);
    if (!own.boolProperty(richtext::kLink)) continue;
    if (!own.fontUnderline())
      setFormat(f.position() - block.position(), f.length(), linkFormat_);
    else if (own.boolProperty(richtext::kAutoColor) || own.foreground().style() == Qt::NoBrush)
      setFormat(f.position() - block.position(), f.length(), linkFormat_.foreground().color());
  }
  if (detectLinks_)
    for (const Range& r : FindLinks(text)) setFormat(r.start, r.length, linkFormat_);
}
