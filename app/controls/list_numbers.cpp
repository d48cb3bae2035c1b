/*
 * Decides which list items need a number of their own and draws it. The link between the two
 * halves is the paragraph's ListStyle property: KeepNumberOf sets it to undefined, which silences
 * Qt's marker, and NumberOf takes that same value as the sign that the number is drawn here.
 * KeepNumberOf or KeepNumbersOf therefore has to run after a list's start or style changes and
 * before Draw. Draw walks the paragraphs, gets each text from NumberOf, its place from MarkerRect
 * and paints it with DrawLabel; list_markers uses the last two as well, so both place markers
 * alike.
 */
#include "controls/list_numbers.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>

#include <algorithm>
#include <utility>

#include "controls/blocks_in_area.h"
#include "controls/rich_text_properties.h"

namespace list_numbers {
namespace {

int StartOf(const QTextListFormat& f) {
  return f.hasProperty(richtext::kNumberingStart) ? f.intProperty(richtext::kNumberingStart) : 1;
}

// Qt draws no marker for a paragraph whose own list style is undefined.
bool DrawnHere(const QTextBlock& block) {
  const QTextBlockFormat f = block.blockFormat();
  // NumberOf uses the list without another check, so a paragraph outside a list must fail here.
  return block.textList() && f.hasProperty(QTextFormat::ListStyle) &&
         f.intProperty(QTextFormat::ListStyle) == QTextListFormat::ListStyleUndefined;
}

// The format of the item's first character, a picture's aside: the text
// the number stands before.
QTextCharFormat FirstCharacterFormat(const QTextBlock& block) {
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextCharFormat f = it.fragment().charFormat();
    if (!f.isImageFormat()) return f;
  }
  return block.charFormat();
}

}  // namespace

bool Numbered(QTextListFormat::Style style) {
  return style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha ||
         style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman ||
         style == QTextListFormat::ListUpperRoman;
}

// There is no letter for zero, so each step takes 1 off before dividing. For 28, 27 % 26 is 1,
// "b", and 27 / 26 leaves 1, "a": "ab". For 26, 25 gives "z" and 25 / 26 ends the loop. An n below
// 1 gives an empty string.
QString Letters(int n) {
  QString s;
  for (int v = n; v > 0; v = (v - 1) / 26) s.prepend(QChar(char16_t(u'a' + (v - 1) % 26)));
  return s;
}

// Takes the largest value that still fits, so the table must stay in falling order with pairs such
// as "cm" in it. 1994 gives m, cm, xc, iv, "mcmxciv".
QString Roman(int n) {
  static const std::pair<int, const char*> digits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                                       {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                                       {5, "v"},    {4, "iv"},   {1, "i"}};
  QString s;
  for (const auto& [value, text] : digits)
    while (n >= value) s += QLatin1String(text), n -= value;
  return s;
}

void KeepNumberOf(QTextCursor& cursor) {
  const QTextList* list = cursor.currentList();
  const bool drawnHere = list && Numbered(list->format().style()) && StartOf(list->format()) != 1;
  QTextBlockFormat f = cursor.blockFormat();
  // When the property is already as needed the document is not touched.
  if (drawnHere == f.hasProperty(QTextFormat::ListStyle)) return;
  if (drawnHere)
    f.setProperty(QTextFormat::ListStyle, int(QTextListFormat::ListStyleUndefined));
  else
    f.clearProperty(QTextFormat::ListStyle);  // Qt's marker again
  cursor.setBlockFormat(f);
}

void KeepNumbersOf(QTextList* list) {
  if (!list) return;
  // KeepNumberOf changes only the paragraph's own style and not its list, so count and item stay
  // valid through the loop.
  for (int i = 0; i < list->count(); ++i) {
    QTextCursor c(list->item(i));
    KeepNumberOf(c);
  }
}

// itemNumber counts from 0: the third item of a decimal list that starts at 5 is 5 + 2, "7." with
// the default suffix.
QString NumberOf(const QTextBlock& block) {
  if (!DrawnHere(block)) return {};
  const QTextList* list = block.textList();
  const QTextListFormat f = list->format();
  // Numbers below 1 have no letters or roman digits: those count from 1.
  const int n = StartOf(f) + list->itemNumber(block);
  QString number;
  switch (f.style()) {
    case QTextListFormat::ListLowerAlpha: number = Letters(std::max(n, 1)); break;
    case QTextListFormat::ListUpperAlpha: number = Letters(std::max(n, 1)).toUpper(); break;
    // Without the upper bound 4000 would come out as "mmmm"; larger numbers stay at 3999.
    case QTextListFormat::ListLowerRoman: number = Roman(std::clamp(n, 1, 3999)); break;
    case QTextListFormat::ListUpperRoman: number = Roman(std::clamp(n, 1, 3999)).toUpper(); break;
    case QTextListFormat::ListDecimal: number = QString::number(n); break;
    // A style without numbers gives no text, and Draw passes over the item.
    default: return {};
  }
  const QString prefix = f.hasProperty(QTextFormat::ListNumberPrefix) ? f.numberPrefix() : QString();
  const QString suffix = f.hasProperty(QTextFormat::ListNumberSuffix) ? f.numberSuffix() : QStringLiteral(".");
  return block.blockFormat().layoutDirection() == Qt::RightToLeft ? suffix + number + prefix : prefix + number + suffix;
}

// The block's layout must have at least one line; Draw and list_markers::Repaint check that first.
QRectF MarkerRect(const QTextBlock& block, const QFontMetrics& metrics, const QSizeF& size, qreal* top) {
  const QTextLayout* layout = block.layout();
  const QTextLine line = layout->lineAt(0);
  QPointF pos = layout->position().toPoint();
  const QRectF text = line.naturalTextRect();
  pos += text.topLeft().toPoint();
  const bool rtl = block.textDirection() == Qt::RightToLeft;
  if (rtl) pos.rx() += text.width();
  *top = pos.y();
  QRectF r(pos, size);
  // From left to right, text at x 40 with a blank of 4 and a marker 15 wide gives -19, so the box
  // runs from 21 to 36. From right to left the box starts a blank past the text's right end.
  qreal x = metrics.horizontalAdvance(u' ');
  if (!rtl) x = -x - size.width();
  // Centres the box on the font's height. A height of 17 halves to 8, so a number's box, 17 high,
  // starts half a pixel above the line; that is why its text is placed by `top` and not by the
  // box.
  r.translate(x, (metrics.height() / 2) - (size.height() / 2));
  return r;
}

void DrawLabel(QPainter& painter, const QString& text, const QFont& font, Qt::LayoutDirection direction,
               const QPointF& at) {
  QTextLayout label(text, font, painter.device());
  // AlignAbsolute keeps left as left in right-to-left text too, so the label starts at the x it is
  // given.
  QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
  option.setTextDirection(direction);
  label.setTextOption(option);
  label.beginLayout();
  QTextLine line = label.createLine();
  if (line.isValid()) line.setLeadingIncluded(true);
  label.endLayout();
  label.draw(&painter, at);
}

void Draw(QPainter* painter, const QTextDocument* document, const QRectF& clip, const QPalette& palette,
          int selectionStart, int selectionEnd, const QColor& automatic) {
  if (!painter || !document) return;
  QAbstractTextDocumentLayout* docLayout = document->documentLayout();
  QTextBlock block = document->begin();
  // An empty clip is not valid and counts as none: the whole document is walked.
  if (clip.isValid()) {
    block = blocks_in_area::StartingAtOrAbove(*document, clip.top());
    // The paragraph above the clip's top may reach into it.
    if (block.previous().isValid()) block = block.previous();
  }
  for (; block.isValid(); block = block.next()) {
    const QRectF box = docLayout->blockBoundingRect(block);
    if (clip.isValid() && box.top() > clip.bottom()) break;
    const QString text = NumberOf(block);
    if (text.isEmpty()) continue;
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) continue;
    // Placed as Qt places a number: a blank before the first line's text on
    // the side the paragraph starts from.
    const QTextCharFormat charFormat = FirstCharacterFormat(block);
    // What the character format leaves open comes from the document's default font.
    QFont font = charFormat.font().resolve(document->defaultFont());
    // Fits the font to the device's resolution, so the metrics below match what is painted.
    if (painter->device()) font = QFont(font, painter->device());
    const QFontMetrics metrics(font);
    const Qt::LayoutDirection dir = block.textDirection();
    qreal top = 0;
    const QRectF r = MarkerRect(block, metrics, QSizeF(metrics.horizontalAdvance(text), metrics.height()), &top);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The default -1 for both ends selects nothing, as no position is below -1.
    if (selectionStart <= block.position() && selectionEnd > block.position()) {
      painter->setPen(QPen(palette.highlightedText(), 0));
      painter->fillRect(r, palette.highlight());
    } else {
      QBrush fg = charFormat.foreground();
      if (fg.style() == Qt::NoBrush)
        fg = automatic.isValid() && charFormat.boolProperty(richtext::kAutoColor) ? QBrush(automatic) : palette.text();
      painter->setPen(QPen(fg, 0));
    }
    DrawLabel(*painter, text, font, dir, QPointF(r.left(), top));
    painter->restore();
  }
}

}  // namespace list_numbers
