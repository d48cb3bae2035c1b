// Paragraphs: the paragraph state of a block, its properties, the table
// row it may be, and the block with its character runs and its mark.

#include "controls/rtf/rtf_writer_internal.h"

#include <QTextBlock>
#include <QRegularExpression>
#include <QTextList>

#include <algorithm>


namespace rtf {
namespace writing {

WParaState Writer::ParaOf(const QTextBlock& block) {
  const QTextBlockFormat f = block.blockFormat();
  WParaState w;
  ParaState& p = w.props;
  // The direction Qt draws the paragraph in, guessed from its text where
  // the paragraph names none; left and right are written as drawn.
  p.rtl = block.textDirection() == Qt::RightToLeft;
  Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
  if (p.rtl && !(a & Qt::AlignAbsolute) && (a & (Qt::AlignLeft | Qt::AlignRight))) a ^= Qt::AlignLeft | Qt::AlignRight;
  if (a & Qt::AlignHCenter)
    p.align = Alignment::Center;
  else if (a & (Qt::AlignRight | Qt::AlignTrailing))
    p.align = Alignment::Right;
  else if (a & Qt::AlignJustify)
    p.align = Alignment::Justify;
  else if (p.rtl)
    p.align = Alignment::Left;  // named: without it, a right-to-left paragraph starts at the right
  p.li = PxToTwips(f.leftMargin());
  p.ri = PxToTwips(f.rightMargin());
  p.fi = FirstIndentTwips(f);
  p.sb = PxToTwips(f.topMargin());
  p.sa = PxToTwips(f.bottomMargin());
  const int value = LineSpacingTwipsOf(f);
  switch (LineSpacingRuleOf(f)) {
    case kSpacingOneAndHalf: p.sl = 360, p.slmult = 1; break;
    case kSpacingDouble: p.sl = 480, p.slmult = 1; break;
    case kSpacingAtLeast: p.sl = value; break;
    case kSpacingExactly: p.sl = -value; break;
    case kSpacingMultiple: p.sl = value * 12, p.slmult = 1; break;
    default: break;
  }
  w.table = f.intProperty(kTableStyle) != kTableNone;
  // A table row's tab stops come from its cells.
  const QList<QTextOption::Tab> tabs = w.table ? QList<QTextOption::Tab>() : f.tabPositions();
  for (const QTextOption::Tab& tab : tabs) {
    if (p.tabCount >= kMaxTabs) break;
    TabStop& t = p.tabs[size_t(p.tabCount++)];
    t.pos = PxToTwips(tab.position);
    t.kind = tab.type == QTextOption::CenterTab      ? TabKind::Center
             : tab.type == QTextOption::RightTab     ? TabKind::Right
             : tab.type == QTextOption::DelimiterTab ? TabKind::Decimal
                                                     : TabKind::Left;
  }
  p.heading = f.intProperty(kHeadingStyle);
  if (f.background().style() != Qt::NoBrush) p.back = ColorIndex(f.background().color());
  if (QTextList* list = block.textList()) {
    const QTextListFormat lf = list->format();
    int numbering = lf.intProperty(kNumbering);
    if (numbering == kNumberingNone) {
      switch (lf.style()) {
        case QTextListFormat::ListDisc:
        case QTextListFormat::ListCircle:
        case QTextListFormat::ListSquare: numbering = kNumberingBullet; break;
        case QTextListFormat::ListLowerAlpha: numbering = kNumberingLowerLetter; break;
        case QTextListFormat::ListUpperAlpha: numbering = kNumberingUpperLetter; break;
        case QTextListFormat::ListLowerRoman: numbering = kNumberingLowerRoman; break;
        case QTextListFormat::ListUpperRoman: numbering = kNumberingUpperRoman; break;
        default: numbering = kNumberingArabic; break;
      }
    }
    w.inList = true;
    w.pn.numbering = numbering;
    w.pn.start = lf.hasProperty(kNumberingStart) ? lf.intProperty(kNumberingStart) : 1;
    w.pn.indent = lf.intProperty(kNumberingTabTwips);
    if (numbering == kNumberingBullet) {
      w.pn.font = lf.hasProperty(kBulletFont) ? lf.stringProperty(kBulletFont) : QStringLiteral("Symbol");
    } else {
      w.pn.font = lf.stringProperty(kBulletFont);
      w.pn.before = lf.numberPrefix();
      w.pn.after = lf.hasProperty(QTextFormat::ListNumberSuffix) ? lf.numberSuffix() : QStringLiteral(".");
    }
    w.pn.levelText = lf.stringProperty(kListLevelText);
    p.ilvl = std::clamp(lf.intProperty(kListLevel), 0, kMaxListLevels - 1);
    p.ls = ListNumberOf(list, lf, w);
  }
  return w;
}

const WParaState& Writer::ParaOfCached(const QTextBlock& block) {
  // The block format holds the list's object index, so the format index
  // stands for the list too.
  // A paragraph that names no direction is written in the one guessed
  // from its text: paragraphs of one format may differ in it.
  const int index = block.blockFormatIndex() * 2 + (block.textDirection() == Qt::RightToLeft ? 1 : 0);
  if (block.blockFormatIndex() < 0 || index > 1 << 21) {
    static thread_local WParaState none;
    none = ParaOf(block);
    return none;
  }
  if (size_t(index) >= paraCache_.size()) paraCache_.resize(size_t(index) + 1);
  auto& c = paraCache_[size_t(index)];
  if (!c.first) {
    c.second = ParaOf(block);
    c.first = true;
  }
  return c.second;
}

void Writer::ParaProps(const WParaState& w) {
  const ParaState& p = w.props;
  if (p.rtl) Keyword("rtlpar");
  switch (p.align) {
    case Alignment::Center: Keyword("qc"); break;
    case Alignment::Right: Keyword("qr"); break;
    case Alignment::Justify: Keyword("qj"); break;
    case Alignment::Left: Keyword("ql"); break;
    case Alignment::Start: break;
  }
  // A list paragraph always names its indents, on the side its lines start
  // from too: without them a reader takes the list level's.
  if (p.fi || w.inList) Keyword("fi", p.fi);
  if (p.li || w.inList) Keyword("li", p.li);
  if (p.ri || (w.inList && p.rtl)) Keyword("ri", p.ri);
  if (p.sb) Keyword("sb", p.sb);
  if (p.sa) Keyword("sa", p.sa);
  if (p.sl) {
    Keyword("sl", p.sl);
    Keyword("slmult", p.slmult);
  }
  for (int i = 0; i < p.tabCount; ++i) {
    const TabStop& t = p.tabs[size_t(i)];
    if (t.kind == TabKind::Center) Keyword("tqc");
    if (t.kind == TabKind::Right) Keyword("tqr");
    if (t.kind == TabKind::Decimal) Keyword("tqdec");
    Keyword("tx", t.pos);
  }
  if (p.heading <= -2 && p.heading >= -10) Keyword("outlinelevel", -p.heading - 2);
  if (p.back) Keyword("cbpat", p.back);
  if (w.inList) {
    Keyword("ls", p.ls);
    if (p.ilvl) Keyword("ilvl", p.ilvl);
  }
}

// What a paragraph's properties write, without the number of its item:
// two paragraphs share a \pard exactly when this is the same.
QByteArray Writer::ParaSignature(const WParaState& w) {
  QByteArray saved;
  std::swap(saved, out_);
  const bool after = afterWord_;
  afterWord_ = true;
  out_ += w.table ? "T" : w.inList ? "L" : "P";
  ParaProps(w);
  if (w.inList) PnGroup(w);
  afterWord_ = after;
  std::swap(saved, out_);
  return saved;
}

// Words of a row's look (kTableRowLook): each a control word with its
// number; a border colour by its value, which gets its place in the colour
// table here.
void Writer::RowLook(const QString& words) {
  static const QRegularExpression kWord(QStringLiteral("^([a-z]+)(-?[0-9]+)?$"));
  for (const QString& word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (word.startsWith(QLatin1String("brdrcf#"))) {
      const QColor color(word.mid(6));
      if (color.isValid()) Keyword("brdrcf", ColorIndex(color));
      continue;
    }
    const QRegularExpressionMatch m = kWord.match(word);
    if (!m.hasMatch()) continue;
    const QByteArray name = m.captured(1).toLatin1();
    m.captured(2).isEmpty() ? Keyword(name.constData()) : Keyword(name.constData(), m.captured(2).toInt());
  }
}

void Writer::Block(const QTextBlock& block, int from, int to, bool withMark) {
  const WParaState& w = ParaOfCached(block);
  if (w.inList) {
    // The number's font is looked up by name: the paragraph's own fonts
    // come first, so it finds theirs rather than adding a twin.
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) CharOf(it.fragment());
  }
  const QByteArray signature = ParaSignature(w);
  const bool newPara = !paraWritten_ || signature != paraSignature_ || w.table || para_.table;
  paraSignature_ = signature;
  if (w.table) {
    const QTextBlockFormat f = block.blockFormat();
    const QStringList cells = f.stringProperty(kTableCells).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The borders and padding as read; a row made here gets the usual gap.
    const QStringList look = f.stringProperty(kTableRowLook).split(QLatin1Char('|'));
    Keyword("trowd");
    if (look.size() == 1 && look[0].isEmpty()) {
      Keyword("trgaph", 108);
      Keyword("trleft", -108);
    } else {
      RowLook(look[0]);
    }
    const int count = int(block.text().count(QLatin1Char('\t'))) + 1;
    for (int k = 0; k < std::max<int>(count, int(cells.size())); ++k) {
      if (k + 1 < look.size()) RowLook(look[k + 1]);
      // Invented edges stay within what the reader accepts (0x7FFF * 3
      // twips), so a note saved, loaded and saved again is unchanged.
      Keyword("cellx", k < cells.size() ? cells[k].toInt() : std::min((k + 1) * 1440, 0x7FFF * 3));
    }
  }
  if (newPara) {
    Keyword("pard");
    if (rightToLeft_) cur_.rtl = -1;
    if (w.table) Keyword("intbl");
    if (w.inList) Numbering(block, w, true);
    ParaProps(w);
  } else if (w.inList) {
    // An item's number group starts it as \pard would: a reader of
    // directions forgets the direction after it.
    Numbering(block, w, false);
    if (rightToLeft_) cur_.rtl = -1;
  }
  para_ = w;
  paraWritten_ = true;
  lastStrong_ = w.props.rtl;
  bool any = false;
  for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment frag = it.fragment();
    const int position = frag.position();
    const int fs = std::max(position, from);
    const int fe = std::min(position + frag.length(), to);
    if (fs >= fe) continue;
    any = true;
    if (CharOf(frag).placeholder && Placeholder(it, from, to)) continue;
    const CachedChar& cached = CharOf(frag);
    const CharState state = cached.state;
    const int codePage = cached.codePage;
    EnterField(cached.field);
    if (cached.object) {
      const QTextCharFormat f = frag.charFormat();
      for (int k = fs; k < fe; ++k) {
        CharChanges(state);
        const int kind = f.intProperty(kObjectKind);
        if (!options_.objects && kind != kObjectFootnote && kind != kObjectField) {
          Literal(' ');
        } else if (f.isImageFormat()) {
          Picture(f.toImageFormat());
        } else {
          out_ += f.property(kObjectRtf).toByteArray();
          afterWord_ = false;
        }
      }
      continue;
    }
    const QString text = frag.text();
    RunText(text.constData() + (fs - position), fe - fs, state, codePage, w.table);
  }
  EnterField({});
  if (!any && withMark) CharChanges(StateOf(block.charFormat(), nullptr));
  if (withMark) {
    if (w.table) {
      Keyword("cell");
      Keyword("row");
    } else {
      Keyword("par");
    }
    out_ += "\r\n";
    afterWord_ = false;
  }
}

}  // namespace writing
}  // namespace rtf
