/*
 * Translates between Qt's block and list formats and a flat paragraph record with a mask, in both
 * directions. ParaFormatFromBlock builds a full record from one block. ApplyParaFormat walks the
 * blocks of a selection and changes just the attributes whose mask bits are set, lists first
 * because later steps depend on list membership. TMyParaAttributes sits on top: a getter reads a
 * fresh record through the editor and converts one field, while a setter fills a record and hands
 * it to the editor with a narrow mask. No format is cached between calls, so a read after a write
 * goes back to the document.
 */
#include "controls/my_para_attributes.h"

#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/list_numbers.h"
#include "controls/long_paragraphs.h"
#include "controls/my_rich_edit.h"
#include "controls/rich_text_properties.h"

using namespace richtext;

namespace {

// Lossy: nsSequence and nsArabicNumbers both become ListDecimal, so the exact value is also stored
// in the list format as kNumbering.
QTextListFormat::Style ListStyleOf(int numbering) {
  switch (numbering) {
    case nsBullet: return QTextListFormat::ListDisc;
    case nsLoCaseLetter: return QTextListFormat::ListLowerAlpha;
    case nsUpCaseLetter: return QTextListFormat::ListUpperAlpha;
    case nsLoCaseRoman: return QTextListFormat::ListLowerRoman;
    case nsUpCaseRoman: return QTextListFormat::ListUpperRoman;
    default: return QTextListFormat::ListDecimal;
  }
}

// The stored kNumbering wins, as the Qt style alone cannot tell nsSequence from nsArabicNumbers.
// Lists without that property are judged by their style, with all three bullet shapes read as
// nsBullet.
int NumberingOf(const QTextListFormat& lf) {
  if (lf.hasProperty(kNumbering)) return lf.intProperty(kNumbering);
  switch (lf.style()) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare: return nsBullet;
    case QTextListFormat::ListLowerAlpha: return nsLoCaseLetter;
    case QTextListFormat::ListUpperAlpha: return nsUpCaseLetter;
    case QTextListFormat::ListLowerRoman: return nsLoCaseRoman;
    case QTextListFormat::ListUpperRoman: return nsUpCaseRoman;
    default: return nsArabicNumbers;
  }
}

// Without a stored style, the prefix is tested before the suffix: "(1)" also ends in ")" and would
// otherwise read as nsParenthesis. An empty suffix means nsSimple only if it was set explicitly;
// Qt draws a period when the property is absent, so that case falls through to nsPeriod.
int NumberingStyleOf(const QTextListFormat& lf) {
  if (lf.hasProperty(kNumberingStyle)) return lf.intProperty(kNumberingStyle);
  const QString prefix = lf.numberPrefix(), suffix = lf.numberSuffix();
  if (prefix == "(") return nsEnclosed;
  if (suffix == ")") return nsParenthesis;
  if (suffix.isEmpty() && lf.hasProperty(QTextFormat::ListNumberSuffix)) return nsSimple;
  return nsPeriod;
}

// Prefix and suffix that draw a numbering style.
void SetNumberingStyle(QTextListFormat& lf, int style) {
  // Stored beside the drawn prefix and suffix so that NumberingStyleOf returns this value without
  // having to infer it.
  lf.setProperty(kNumberingStyle, style);
  switch (style) {
    case nsParenthesis:
      lf.setNumberPrefix({});
      lf.setNumberSuffix(")");
      break;
    case nsEnclosed:
      lf.setNumberPrefix("(");
      lf.setNumberSuffix(")");
      break;
    case nsSimple:
      lf.setNumberPrefix({});
      lf.setNumberSuffix({});
      break;
    default:
      lf.setNumberPrefix({});
      lf.setNumberSuffix(".");
      break;
  }
}

QTextListFormat NewListFormat(int numbering) {
  QTextListFormat lf;
  lf.setStyle(ListStyleOf(numbering));
  // The paragraph's own margins place the text; the marker hangs left of it.
  lf.setIndent(0);
  lf.setProperty(kNumbering, numbering);
  SetNumberingStyle(lf, nsPeriod);
  return lf;
}

// Left and right are the page's sides, also in a right-to-left paragraph.
Qt::Alignment QtAlignment(uint16_t a) {
  // AlignAbsolute stops Qt from mirroring left and right in right-to-left paragraphs.
  switch (a) {
    case 2: return Qt::AlignRight | Qt::AlignAbsolute;
    case 3: return Qt::AlignHCenter;
    case 4: return Qt::AlignJustify;
    default: return Qt::AlignLeft | Qt::AlignAbsolute;
  }
}

// The side the paragraph is drawn against.
uint16_t RichAlignment(Qt::Alignment a, Qt::LayoutDirection direction) {
  // Without AlignAbsolute, Qt treats left as the leading side, so in right-to-left text the two
  // flags are swapped: a plain AlignLeft there is drawn on the right and returns 2. Centre and
  // justify have no side and skip the swap.
  if (direction == Qt::RightToLeft && !(a & Qt::AlignAbsolute) && (a & (Qt::AlignLeft | Qt::AlignRight)))
    a ^= Qt::AlignLeft | Qt::AlignRight;
  if (a & Qt::AlignRight) return 2;
  if (a & Qt::AlignHCenter) return 3;
  if (a & Qt::AlignJustify) return 4;
  return 1;
}

uint16_t TableEffects(int style) {
  switch (style) {
    case kTableRow: return PFE_TABLEROW;
    case kTableCellEnd: return PFE_TABLECELLEND;
    case kTableCell: return PFE_TABLECELL;
    default: return 0;
  }
}

// The row value is both bits together (0xC000), so it must be tested before the single bits;
// otherwise a row would read as a cell end. Other effect bits are ignored.
int TableStyleOf(uint16_t effects) {
  const bool row = effects & 0x8000, cell = effects & 0x4000;
  if (row && cell) return kTableRow;
  if (row) return kTableCellEnd;
  if (cell) return kTableCell;
  return kTableNone;
}

// Yields the paragraphs in document order. With paragraphs starting at 0 and 10, a selection from
// 3 to 10 gives just the first, while a bare cursor at 10 gives the second: the starting block is
// exempt from the end test.
std::vector<QTextBlock> BlocksOf(const QTextCursor& cursor) {
  QTextDocument* doc = cursor.document();
  const int s = cursor.selectionStart(), e = cursor.selectionEnd();
  std::vector<QTextBlock> blocks;
  QTextBlock b = doc->findBlock(s);
  const QTextBlock last = doc->findBlock(e);
  for (; b.isValid(); b = b.next()) {
    // A selection that ends where a paragraph starts does not take it in.
    if (b != doc->findBlock(s) && b.position() >= e) break;
    blocks.push_back(b);
    if (b == last) break;
  }
  return blocks;
}

// Takes a non-empty block vector, since the first block decides which list the others join. The
// caller opens the edit block around it.
void ApplyNumbering(QTextCursor& edit, const std::vector<QTextBlock>& blocks, int numbering) {
  if (numbering == nsNone) {
    for (const QTextBlock& b : blocks) {
      if (QTextList* list = b.textList()) {
        QTextBlockFormat f = b.blockFormat();
        // Taken from the format the paragraph had inside the list. The format is then read again
        // because remove() changes it, and writing the older copy back would undo that.
        const int first = FirstIndentTwips(f);
        list->remove(b);
        f = b.blockFormat();
        f.setObjectIndex(-1);
        f.clearProperty(QTextFormat::ListStyle);  // a number drawn here goes with the list
        // The last argument says whether the paragraph is in a list; false here, as it has just
        // left one.
        SetIndentsTwips(f, PxToTwips(f.leftMargin()), first, PxToTwips(f.rightMargin()), false);
        edit.setPosition(b.position());
        edit.setBlockFormat(f);
      }
    }
    return;
  }
  // If the first paragraph already has a list, that list is restyled and reused. Its format is
  // shared, so items outside the selection change as well.
  QTextList* list = blocks.front().textList();
  if (list) {
    QTextListFormat lf = list->format();
    lf.setStyle(ListStyleOf(numbering));
    lf.setProperty(kNumbering, numbering);
    list->setFormat(lf);
  } else {
    edit.setPosition(blocks.front().position());
    list = edit.createList(NewListFormat(numbering));
  }
  for (const QTextBlock& b : blocks) {
    if (b.textList() != list) {
      if (QTextList* other = b.textList()) other->remove(b);
      list->add(b);
    }
  }
  // Paragraphs in a list keep their first-line indent aside so the marker
  // hangs in the indent area.
  for (const QTextBlock& b : blocks) {
    QTextBlockFormat f = b.blockFormat();
    // This property marks a first-line indent already set aside, so a paragraph that was in a list
    // before keeps its indents untouched.
    if (f.hasProperty(kListFirstIndentTwips)) continue;
    SetIndentsTwips(f, PxToTwips(f.leftMargin()), FirstIndentTwips(f), PxToTwips(f.rightMargin()), true);
    edit.setPosition(b.position());
    edit.setBlockFormat(f);
  }
  // Its items, new ones too, show the numbers of its start or Qt's markers.
  list_numbers::KeepNumbersOf(list);
}

}  // namespace

// Properties missing from the block read as 0, which stands for no heading and no table style. A
// block without a list keeps the record's initial numbering of 0, which is nsNone.
TParaFormat2 ParaFormatFromBlock(const QTextBlock& block) {
  TParaFormat2 pf;
  pf.dwMask = PFM_ALL2;
  const QTextBlockFormat f = block.blockFormat();
  const int left = PxToTwips(f.leftMargin());
  const int first = FirstIndentTwips(f);
  // Qt stores the left margin and a first-line indent relative to it; the record starts from the
  // first line. A margin of 720 with a first-line indent of -360 gives a start of 360 and an
  // offset of 360.
  pf.dxStartIndent = left + first;
  pf.dxOffset = -first;
  pf.dxRightIndent = PxToTwips(f.rightMargin());
  pf.wAlignment = RichAlignment(f.alignment(), block.textDirection());
  pf.dySpaceBefore = PxToTwips(f.topMargin());
  pf.dySpaceAfter = PxToTwips(f.bottomMargin());
  pf.bLineSpacingRule = uint8_t(LineSpacingRuleOf(f));
  pf.dyLineSpacing = LineSpacingTwipsOf(f);
  pf.sStyle = int16_t(f.intProperty(kHeadingStyle));
  pf.wEffects = TableEffects(f.intProperty(kTableStyle));
  const QList<QTextOption::Tab> tabs = f.tabPositions();
  // Stops beyond MAX_TAB_STOPS are left out, as the record's array has no room for them.
  pf.cTabCount = int16_t(std::min<qsizetype>(tabs.size(), MAX_TAB_STOPS));
  for (int i = 0; i < pf.cTabCount; ++i) pf.rgxTabs[i] = PxToTwips(tabs[i].position);
  if (const QTextList* list = block.textList()) {
    const QTextListFormat lf = list->format();
    pf.wNumbering = uint16_t(NumberingOf(lf));
    pf.wNumberingStyle = uint16_t(NumberingStyleOf(lf));
    // A list with no stored start counts from 1.
    pf.wNumberingStart = uint16_t(lf.hasProperty(kNumberingStart) ? lf.intProperty(kNumberingStart) : 1);
    pf.wNumberingTab = uint16_t(lf.intProperty(kNumberingTabTwips));
  }
  return pf;
}

void ApplyParaFormat(QTextCursor cursor, const TParaFormat2& pf) {
  QTextDocument* doc = cursor.document();
  // A null cursor has no document, and there is nothing to format.
  if (!doc) return;
  const std::vector<QTextBlock> blocks = BlocksOf(cursor);
  if (blocks.empty()) return;
  const uint32_t m = pf.dwMask;
  QTextCursor edit(doc);
  edit.beginEditBlock();
  // Must come first: the numbering details below need the lists made here, and the indent step
  // asks whether each paragraph is in one.
  if (m & PFM_NUMBERING) ApplyNumbering(edit, blocks, pf.wNumbering);
  if (m & (PFM_NUMBERINGSTYLE | PFM_NUMBERINGTAB | PFM_NUMBERINGSTART)) {
    for (const QTextBlock& b : blocks) {
      QTextList* list = b.textList();
      if (!list) continue;
      QTextListFormat lf = list->format();
      if (m & PFM_NUMBERINGSTYLE) SetNumberingStyle(lf, pf.wNumberingStyle & 0xFF);
      if (m & PFM_NUMBERINGTAB) lf.setProperty(kNumberingTabTwips, int(pf.wNumberingTab));
      if (m & PFM_NUMBERINGSTART) lf.setProperty(kNumberingStart, int(pf.wNumberingStart));
      // Several selected paragraphs may share a list, so this is reached again with the same
      // result; the comparison avoids writing an equal format twice.
      if (lf != list->format()) list->setFormat(lf);
      list_numbers::KeepNumbersOf(list);
    }
  }
  for (const QTextBlock& b : blocks) {
    QTextBlockFormat f = b.blockFormat();
    // Read after the numbering step, so indents the mask leaves out come from the paragraph's
    // current state.
    const TParaFormat2 now = ParaFormatFromBlock(b);
    if (m & (PFM_STARTINDENT | PFM_OFFSET | PFM_RIGHTINDENT)) {
      const int start = m & PFM_STARTINDENT ? pf.dxStartIndent : now.dxStartIndent;
      const int offset = m & PFM_OFFSET ? pf.dxOffset : now.dxOffset;
      const int right = m & PFM_RIGHTINDENT ? pf.dxRightIndent : now.dxRightIndent;
      // Reverses the split in ParaFormatFromBlock: start 360 and offset 360 give a left margin of
      // 720 and a first-line indent of -360. All three lengths are written together, so each
      // unmasked one is filled in from this paragraph's own values.
      SetIndentsTwips(f, start + offset, -offset, right, b.textList() != nullptr);
    }
    if (m & PFM_ALIGNMENT) f.setAlignment(QtAlignment(pf.wAlignment));
    if (m & PFM_SPACEBEFORE) f.setTopMargin(TwipsToPx(pf.dySpaceBefore));
    if (m & PFM_SPACEAFTER) f.setBottomMargin(TwipsToPx(pf.dySpaceAfter));
    if (m & PFM_LINESPACING) richtext::SetLineSpacing(f, pf.bLineSpacingRule, pf.dyLineSpacing);
    if (m & PFM_STYLE) {
      // Zero means no heading, stored as an absent property.
      if (pf.sStyle)
        f.setProperty(kHeadingStyle, int(pf.sStyle));
      else
        f.clearProperty(kHeadingStyle);
    }
    // The mask is two bits wide and both must be set; a single one does not select the table
    // style.
    if ((m & PFM_TABLESTYLE) == PFM_TABLESTYLE) {
      const int style = TableStyleOf(pf.wEffects);
      if (style)
        f.setProperty(kTableStyle, style);
      else
        f.clearProperty(kTableStyle);
    }
    if (m & PFM_TABSTOPS) {
      const QList<QTextOption::Tab> old = f.tabPositions();
      QList<QTextOption::Tab> tabs;
      const int count = std::clamp<int>(pf.cTabCount, 0, MAX_TAB_STOPS);
      for (int i = 0; i < count; ++i) {
        // Reusing the old tab at the same index keeps its type and delimiter, since the record
        // carries positions only.
        QTextOption::Tab tab = i < old.size() ? old[i] : QTextOption::Tab();
        tab.position = TwipsToPx(pf.rgxTabs[i]);
        tabs.append(tab);
      }
      f.setTabPositions(tabs);
    }
    edit.setPosition(b.position());
    // Replaces the whole block format. Because f began as a copy of the current one, unmasked
    // attributes and the list link survive.
    edit.setBlockFormat(f);
  }
  edit.endEditBlock();
}

// ---- TMyParaAttributes --------------------------------------------------------

void TMyParaAttributes::GetAttributes(TParaFormat2& format) const {
  // Without an editor the caller gets this zeroed record, so the getters below must cope with
  // zeros.
  InitPara(format);
  // A piece of a long paragraph split for display reads as its paragraph.
  if (richEdit_)
    format = ParaFormatFromBlock(
        long_paragraphs::ParagraphHead(richEdit_->document()->findBlock(richEdit_->GetSelStart())));
}

void TMyParaAttributes::SetAttributes(TParaFormat2& format) {
  if (richEdit_) richEdit_->SetParaFormat(format);
}

TParaFormat2 TMyParaAttributes::Read() const {
  TParaFormat2 pf;
  GetAttributes(pf);
  return pf;
}

// The mask overrides the one in the values. This matters for records from Read(), which have every
// bit set: passed on as they are, they would spread all of the first paragraph's attributes over
// the selection.
void TMyParaAttributes::WriteOne(uint32_t mask, const TParaFormat2& values) {
  TParaFormat2 pf = values;
  pf.dwMask = mask;
  SetAttributes(pf);
}

// Rounds to the nearest twip: 0.33 points is 6.6 twips and becomes 7.
static int ToTwips(double points) { return int(std::lround(points * 20)); }

TParaAlignment TMyParaAttributes::Alignment() const {
  const int a = Read().wAlignment;
  // The record counts alignments from 1 and the enum from 0. Anything outside 1 to 4, such as the
  // 0 of an empty record, reads as left.
  return a >= 1 && a <= 4 ? TParaAlignment(a - 1) : paLeftJustify;
}
void TMyParaAttributes::SetAlignment(TParaAlignment value) {
  WriteField(PFM_ALIGNMENT, &TParaFormat2::wAlignment, uint16_t(value + 1));
}

TMyNumbering TMyParaAttributes::Numbering() const {
  const int n = Read().wNumbering;
  return n <= nsSequence ? TMyNumbering(n) : nsArabicNumbers;
}
void TMyParaAttributes::SetNumbering(TMyNumbering value) {
  // Numbered paragraphs need room for their marker; plain ones lose the
  // hanging indent.
  if (value != nsNone) {
    // The indent test looks at the first paragraph, but the write reaches the whole selection. It
    // precedes the numbering so that the hanging indent is in place when the list is applied.
    if (LeftIndent() < 10) SetLeftIndent(10);
  } else {
    SetLeftIndent(0);
  }
  WriteField(PFM_NUMBERING, &TParaFormat2::wNumbering, value);
}

TMyNumberingStyle TMyParaAttributes::NumberingStyle() const {
  // Just the low byte holds the style, and values above nsSimple are capped to stay within the
  // enum.
  return TMyNumberingStyle(std::min<int>(Read().wNumberingStyle & 0xFF, nsSimple));
}
void TMyParaAttributes::SetNumberingStyle(TMyNumberingStyle value) {
  WriteField(PFM_NUMBERINGSTYLE, &TParaFormat2::wNumberingStyle, value);
}

uint16_t TMyParaAttributes::NumberingTab() const { return uint16_t(Read().wNumberingTab / 20); }
void TMyParaAttributes::SetNumberingTab(uint16_t value) {
  // The field holds twips in 16 bits, so the usable range is 0 to 3276 points.
  WriteField(PFM_NUMBERINGTAB, &TParaFormat2::wNumberingTab, uint16_t(value * 20));
}

uint16_t TMyParaAttributes::NumberingStart() const { return Read().wNumberingStart; }
void TMyParaAttributes::SetNumberingStart(uint16_t value) {
  WriteField(PFM_NUMBERINGSTART, &TParaFormat2::wNumberingStart, value);
}

int8_t TMyParaAttributes::HeadingStyle() const { return int8_t(Read().sStyle & 0xFF); }
void TMyParaAttributes::SetHeadingStyle(int8_t value) { WriteField(PFM_STYLE, &TParaFormat2::sStyle, value); }

double TMyParaAttributes::FirstIndent() const { return Read().dxStartIndent / 20.0; }
// Moves the first line and the rest together, because each paragraph keeps its own offset: with an
// offset of 360 twips, raising the start from 0 to 200 moves the left margin from 360 to 560.
void TMyParaAttributes::SetFirstIndent(double value) {
  WriteField(PFM_STARTINDENT, &TParaFormat2::dxStartIndent, ToTwips(value));
}

// Measured from the first line, not from the page margin: positive for a hanging indent, negative
// when the first line is set in further than the rest.
double TMyParaAttributes::LeftIndent() const { return Read().dxOffset / 20.0; }
void TMyParaAttributes::SetLeftIndent(double value) { WriteField(PFM_OFFSET, &TParaFormat2::dxOffset, ToTwips(value)); }

double TMyParaAttributes::RightIndent() const { return Read().dxRightIndent / 20.0; }
void TMyParaAttributes::SetRightIndent(double value) {
  WriteField(PFM_RIGHTINDENT, &TParaFormat2::dxRightIndent, ToTwips(value));
}

double TMyParaAttributes::SpaceBefore() const { return Read().dySpaceBefore / 20.0; }
void TMyParaAttributes::SetSpaceBefore(double value) {
  WriteField(PFM_SPACEBEFORE, &TParaFormat2::dySpaceBefore, ToTwips(value));
}

double TMyParaAttributes::SpaceAfter() const { return Read().dySpaceAfter / 20.0; }
void TMyParaAttributes::SetSpaceAfter(double value) {
  WriteField(PFM_SPACEAFTER, &TParaFormat2::dySpaceAfter, ToTwips(value));
}

double TMyParaAttributes::LineSpacing() const { return Read().dyLineSpacing / 20.0; }
TLineSpacingRule TMyParaAttributes::LineSpacingRule() const {
  return TLineSpacingRule(std::min<int>(Read().bLineSpacingRule, lsMultiple));
}
// Rule and amount share one mask bit and are written together, so neither can be changed alone.
void TMyParaAttributes::SetLineSpacing(TLineSpacingRule rule, double value) {
  TParaFormat2 pf;
  pf.bLineSpacingRule = rule;
  pf.dyLineSpacing = ToTwips(value);
  WriteOne(PFM_LINESPACING, pf);
}

// Whole points, with the fraction dropped: 1430 twips gives 71. An index past the tab count but
// inside the array gives 0.
int TMyParaAttributes::Tab(int index) const {
  if (index < 0 || index >= MAX_TAB_STOPS) return 0;
  return Read().rgxTabs[index] / 20;
}
void TMyParaAttributes::SetTab(int index, int value) {
  if (index < 0 || index >= MAX_TAB_STOPS) return;
  // Tab stops are written as a complete set, so the existing ones are read first; starting from an
  // empty record would lose them.
  TParaFormat2 pf = Read();
  pf.rgxTabs[index] = value * 20;
  // The tab just written counts: the count reaches index + 1.
  if (pf.cTabCount < index + 1) pf.cTabCount = int16_t(index + 1);
  WriteOne(PFM_TABSTOPS, pf);
}

int TMyParaAttributes::TabCount() const { return Read().cTabCount; }
void TMyParaAttributes::SetTabCount(int value) {
  TParaFormat2 pf = Read();
  // Clamped before narrowing to 16 bits. A smaller count drops the last stops; a larger one adds
  // stops at position 0.
  pf.cTabCount = int16_t(std::clamp(value, 0, MAX_TAB_STOPS));
  WriteOne(PFM_TABSTOPS, pf);
}

TParaTableStyle TMyParaAttributes::TableStyle() const {
  switch (TableStyleOf(Read().wEffects)) {
    case kTableRow: return tsTableRow;
    case kTableCellEnd: return tsTableCellEnd;
    case kTableCell: return tsTableCell;
    default: return tsNone;
  }
}
// For tsNone the effects stay 0, and writing that under the table mask removes the property from
// the paragraphs.
void TMyParaAttributes::SetTableStyle(TParaTableStyle value) {
  TParaFormat2 pf;
  switch (value) {
    case tsTableRow: pf.wEffects = PFE_TABLEROW; break;
    case tsTableCellEnd: pf.wEffects = PFE_TABLECELLEND; break;
    case tsTableCell: pf.wEffects = PFE_TABLECELL; break;
    default: break;
  }
  WriteOne(PFM_TABLESTYLE, pf);
}
