/*
 * Reads a footnote's text out of the raw group its object character carries, and lays out the
 * footnotes of a print copy. HasUnlistedFootnotes tells whether a copy still has marks to number;
 * ListFootnotesForPrint gathers them, gives each its number and appends the texts through
 * LoadFootnoteText. The number stored on a mark links these steps: a mark that has one is passed
 * over the next time.
 */
#include "controls/rtf/rtf_footnotes.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLength>
#include <vector>

#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_reader.h"

namespace rtf {

bool LoadFootnoteText(QTextDocument* target, const QTextCharFormat& footnote) {
  if (!target || !richtext::IsOpaqueObject(footnote) ||
      footnote.intProperty(richtext::kObjectKind) != richtext::kObjectFootnote)
    return false;
  // The group is "{\footnote ...}" or "{\*\footnote ...}", maybe after the
  // reference mark's own group: what follows the keyword, up to the
  // group's closing brace, is the footnote's text.
  const QByteArray group = footnote.property(richtext::kObjectRtf).toByteArray();
  const qsizetype keyword = group.indexOf("\\footnote");
  const qsizetype end = group.lastIndexOf('}');
  if (keyword < 0 || end <= keyword) return false;
  // The 9 is the length of the keyword. In "{\footnote Abc}" the keyword stands at 1 and the brace
  // at 14, which leaves the four characters " Abc".
  const QByteArray body = group.mid(keyword + 9, end - keyword - 9);
  if (!LoadDocument(target, "{\\rtf1\\ansi " + body + "}")) return false;
  // Writers set the text off from the number with blanks, a tab or a fixed
  // space; the print puts its own blank there.
  QTextCursor c(target);
  while (!c.atEnd()) {
    const QChar ch = target->characterAt(c.position());
    if (ch != ' ' && ch != '\t' && ch != QChar(0x00A0)) break;
    // Deleting pulls the next character to the cursor, so the position stays the same and the loop
    // stops at the first other character, a paragraph break included.
    c.deleteChar();
  }
  return !target->toPlainText().trimmed().isEmpty();
}

namespace {

bool IsUnlistedFootnote(const QTextCharFormat& format) {
  return richtext::IsOpaqueObject(format) && format.intProperty(richtext::kObjectKind) == richtext::kObjectFootnote &&
         !format.hasProperty(kFootnotePrintNumber);
}

}  // namespace

bool HasUnlistedFootnotes(const QTextDocument& doc) {
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (IsUnlistedFootnote(it.fragment().charFormat())) return true;
  return false;
}

int ListFootnotesForPrint(QTextDocument& doc, int from, int to) {
  struct TMark {
    int position;
    QTextCharFormat format;
  };
  // Marks are gathered before any edit, since a changed format can split fragments under the
  // iterator. Their positions stay good because the list goes in behind them all.
  std::vector<TMark> marks;
  for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const QTextCharFormat format = f.charFormat();
      if (!IsUnlistedFootnote(format)) continue;
      // Neighbouring marks with equal formats share one fragment, so each character in it counts
      // as a mark.
      for (int k = 0; k < f.length(); ++k)
        if (f.position() + k >= from && f.position() + k < to) marks.push_back({f.position() + k, format});
    }
  }
  if (marks.empty()) return to;
  QTextCursor list(&doc);
  // The last position inside the paragraph, before its separator, so the rule opens a new block
  // after it.
  list.setPosition(doc.findBlock(to).isValid() ? doc.findBlock(to).position() + doc.findBlock(to).length() - 1 : to);
  const QTextBlockFormat noteParagraph = list.blockFormat();
  // A short rule sets the footnotes off from the note.
  QTextBlockFormat rule;
  rule.setLeftMargin(noteParagraph.leftMargin());
  rule.setTopMargin(richtext::TwipsToPx(120));
  rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 25));
  list.insertBlock(rule, QTextCharFormat());
  int number = 0;
  for (const TMark& mark : marks) {
    ++number;
    // The mark prints as its number.
    QTextCharFormat numbered = mark.format;
    numbered.setProperty(kFootnotePrintNumber, number);
    // The width grows with the digits: 10 pixels for 9, 17 for 12.
    numbered.setProperty(richtext::kObjectSizePx, QSizeF(3 + 7 * QString::number(number).size(), 14));
    QTextCursor at(&doc);
    at.setPosition(mark.position);
    at.setPosition(mark.position + 1, QTextCursor::KeepAnchor);
    at.setCharFormat(numbered);

    QTextBlockFormat paragraph;
    paragraph.setLeftMargin(noteParagraph.leftMargin());
    // A fresh block format keeps the rule from repeating at each footnote.
    list.insertBlock(paragraph, QTextCharFormat());
    QTextCharFormat raised;
    raised.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    list.insertText(QString::number(number), raised);
    list.insertText(QStringLiteral(" "), QTextCharFormat());
    QTextDocument text;
    // A footnote whose text cannot be loaded still has its number in the list.
    if (LoadFootnoteText(&text, mark.format)) list.insertFragment(QTextDocumentFragment(&text));
  }
  return list.position();
}

}  // namespace rtf
