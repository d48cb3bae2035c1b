#include "controls/rtf/rtf_document_builder.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <map>

#include "controls/list_numbers.h"
#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_object_handler.h"

namespace rtf {
namespace {

using namespace richtext;

constexpr int kMaxListItems = 1000;

struct ListPlace;

class DocumentBuilder {
 public:
  explicit DocumentBuilder(ReadModel& model) : model_(&model) {}
  void Build(QTextCursor& cursor, bool wholeDocument);

 private:
  QTextCharFormat CharFormatOf(int index);
  QTextBlockFormat BlockFormatOf(const Para& para, const ListPlace* list) const;
  bool PlaceOf(const ParaState& p, ListPlace& place) const;

  ReadModel* model_;
  std::vector<QTextCharFormat> formats_;
  std::vector<bool> formatMade_;
  // Added to the ids of the fields read, so that those of a fragment put
  // into a note never meet the ids of the note's own fields: two fields
  // side by side are told apart by their ids.
  int fieldIdBase_ = 0;
};

int LargestFieldId(const QTextDocument& document) {
  int largest = 0;
  for (const QTextFormat& f : document.allFormats()) largest = std::max(largest, f.intProperty(kFieldId));
  return largest;
}

QTextCharFormat DocumentBuilder::CharFormatOf(int index) {
  if (size_t(index) < formatMade_.size() && formatMade_[size_t(index)]) return formats_[size_t(index)];
  if (formats_.size() <= size_t(index)) {
    formats_.resize(size_t(index) + 1);
    formatMade_.resize(size_t(index) + 1);
  }
  const CharState& s = model_->chars[size_t(index)];
  QTextCharFormat f;
  auto font = model_->fonts.constFind(s.font);
  if (font == model_->fonts.constEnd()) font = model_->fonts.constFind(model_->deff);
  if (font != model_->fonts.constEnd()) {
    if (!font->name.isEmpty()) {
      f.setFontFamilies(QStringList{font->name});
      // Qt hashes a family list by its length only; the single name in the
      // old family property lets formats of many fonts hash apart.
      f.setProperty(QTextFormat::OldFontFamily, font->name);
    }
    if (font->charset != 0) f.setProperty(kCharset, font->charset);
    if (font->family != 0) f.setProperty(kFontFamilyKind, font->family);
    // A family that is not installed is drawn in one of its kind.
    switch (font->family) {
      case kFamilyRoman: f.setFontStyleHint(QFont::Serif); break;
      case kFamilySwiss: f.setFontStyleHint(QFont::SansSerif); break;
      case kFamilyModern: f.setFontStyleHint(QFont::Monospace); break;
      case kFamilyScript: f.setFontStyleHint(QFont::Cursive); break;
      case kFamilyDecor: f.setFontStyleHint(QFont::Decorative); break;
      default: break;
    }
    if (font->pitch != 0) f.setProperty(kFontPitch, font->pitch);
    if (font->pitch == 1) f.setFontFixedPitch(true);
  }
  f.setFontPointSize(s.size / 2.0);
  if (s.bold) f.setFontWeight(QFont::Bold);
  if (s.italic) f.setFontItalic(true);
  if (s.strike) f.setFontStrikeOut(true);
  if (s.underline) SetUnderlineKind(f, s.underline);
  if (s.vertical == VerticalPos::Subscript) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  if (s.vertical == VerticalPos::Superscript) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  if (s.offset) {
    f.setProperty(kOffsetTwips, s.offset);
    f.setBaselineOffset(100.0 * s.offset / (s.size * 10.0));
  }
  if (s.color > 0 && size_t(s.color) < model_->colors.size() && model_->colors[size_t(s.color)].isValid())
    f.setForeground(model_->colors[size_t(s.color)]);
  else if (s.color == 0 && !model_->colors.empty() && model_->colors[0].isValid())
    f.setForeground(model_->colors[0]);  // a table without the automatic first entry
  else
    SetAutoColor(f);
  const int back = s.shading >= 10000 && s.pattern > 0 ? s.pattern : s.back;
  if (back > 0 && size_t(back) < model_->colors.size() && model_->colors[size_t(back)].isValid())
    f.setBackground(model_->colors[size_t(back)]);
  if (s.hidden) f.setProperty(kHidden, true);
  if (s.protect) f.setProperty(kProtected, true);
  if (s.outline) f.setProperty(kOutline, true);
  if (s.shadow) f.setProperty(kShadow, true);
  if (s.emboss) f.setProperty(kEmboss, true);
  if (s.imprint) f.setProperty(kImprint, true);
  if (s.disabled) f.setProperty(kDisabled, true);
  if (s.revised) f.setProperty(kRevised, true);
  if (s.revauth) f.setProperty(kRevAuthor, s.revauth);
  if (s.animation) f.setProperty(kAnimation, s.animation);
  if (s.caps)
    f.setFontCapitalization(QFont::AllUppercase);
  else if (s.scaps)
    f.setFontCapitalization(QFont::SmallCaps);
  if (s.spacing) {
    f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    f.setFontLetterSpacing(TwipsToPx(s.spacing));
  }
  if (s.kerning) {
    f.setProperty(kKerningTwips, s.kerning);
    f.setFontKerning(true);
  }
  if (s.lang >= 0) f.setProperty(kLanguage, s.lang);
  if (s.field >= 0 && size_t(s.field) < model_->fields.size()) {
    const FieldDef& field = model_->fields[size_t(s.field)];
    if (!field.instruction.isEmpty()) {
      f.setProperty(kFieldInstruction, field.instruction);
      f.setProperty(kFieldId, fieldIdBase_ + s.field + 1);
      if (!field.address.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(field.address);
        f.setProperty(kLink, true);
      }
    }
  }
  formats_[size_t(index)] = f;
  formatMade_[size_t(index)] = true;
  return f;
}

// Where a paragraph stands in the lists: the numbering of its level, and
// for a paragraph of the list table its list (\ls) and level.
struct ListPlace {
  PnState pn;
  bool table = false;  // a list of the list table
  int list = 0;        // its id
  int level = 0;
  int li = 0, fi = 0;
  bool levelIndent = false;  // the level's indents stand for the paragraph's
};

int NumberingOfNfc(int nfc) {
  switch (nfc) {
    case 1: return kNumberingUpperRoman;
    case 2: return kNumberingLowerRoman;
    case 3: return kNumberingUpperLetter;
    case 4: return kNumberingLowerLetter;
    case 23: return kNumberingBullet;
    case 255: return kNumberingNone;
    default: return kNumberingArabic;
  }
}

bool DocumentBuilder::PlaceOf(const ParaState& p, ListPlace& place) const {
  place = ListPlace{};
  if (p.ls > 0) {
    // A list of the list table; an unknown one counts in arabic numbers.
    place.table = true;
    // Overrides of one list share its numbers: the list is known by its id.
    const int id = model_->overrides.value(p.ls, -1);
    place.list = id >= 0 ? id : -p.ls;
    place.level = p.ilvl;
    place.pn.numbering = kNumberingArabic;
    place.pn.after = QStringLiteral(".");
    for (const ListDef& l : model_->lists) {
      if (l.id != id || p.ilvl >= l.levels) continue;
      const ListLevelDef& level = l.level[size_t(p.ilvl)];
      place.pn.numbering = NumberingOfNfc(level.nfc);
      place.pn.start = level.start;
      place.pn.before = level.before;
      place.pn.after = level.after;
      place.pn.levelText = level.text;
      if (place.pn.numbering == kNumberingBullet) place.pn.before.clear(), place.pn.after.clear();
      if (level.hasIndent && !p.indented) {
        place.li = level.li;
        place.fi = level.fi;
        place.levelIndent = true;
      }
      break;
    }
    if (place.pn.numbering == kNumberingNone) return false;
    if (p.pn >= 0 && size_t(p.pn) < model_->pns.size()) {
      // The old-style numbering written beside it names the number's font.
      place.pn.font = model_->pns[size_t(p.pn)].font;
      place.pn.indent = model_->pns[size_t(p.pn)].indent;
    }
    if (!place.levelIndent && !(p.rtl ? p.rightIndented != 0 : p.leftIndented != 0)) {
      // A level given by its number alone, or with a first-line indent and
      // no left one (AbiWord), stands in from its parent, with room for its
      // number before the text.
      place.li = 360 * (p.ilvl + 1);
      place.fi = p.indented ? p.fi : -360;
      place.levelIndent = true;
    }
    return true;
  }
  if (p.pn >= 0 && size_t(p.pn) < model_->pns.size()) {
    place.pn = model_->pns[size_t(p.pn)];
    return place.pn.numbering != kNumberingNone;
  }
  return false;
}

QTextBlockFormat DocumentBuilder::BlockFormatOf(const Para& para, const ListPlace* list) const {
  ParaState p = model_->paraStates[size_t(para.props)];
  const bool inList = list != nullptr;
  // A list level's indent is on the side its lines start from, where the
  // number stands.
  if (list && list->levelIndent) (p.rtl ? p.ri : p.li) = list->li, p.fi = list->fi;
  QTextBlockFormat f;
  // The stream gives each paragraph its direction; left and right are the
  // page's sides whatever the direction, so Qt neither guesses the one nor
  // mirrors the other.
  f.setLayoutDirection(p.rtl ? Qt::RightToLeft : Qt::LeftToRight);
  switch (p.align) {
    case Alignment::Center: f.setAlignment(Qt::AlignHCenter); break;
    case Alignment::Right: f.setAlignment(Qt::AlignRight | Qt::AlignAbsolute); break;
    case Alignment::Justify: f.setAlignment(Qt::AlignJustify); break;
    case Alignment::Left:
      if (p.rtl) f.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
      break;
    case Alignment::Start: break;  // Qt starts the lines on the direction's side
  }
  if (p.li || p.fi || p.ri || inList) SetIndentsTwips(f, p.li, p.fi, p.ri, inList);
  if (p.back > 0 && size_t(p.back) < model_->colors.size() && model_->colors[size_t(p.back)].isValid())
    f.setBackground(model_->colors[size_t(p.back)]);
  if (p.sb) f.setTopMargin(TwipsToPx(p.sb));
  if (p.sa) f.setBottomMargin(TwipsToPx(p.sa));
  if (p.slmult) {
    if (p.sl == 360)
      SetLineSpacing(f, kSpacingOneAndHalf, 0);
    else if (p.sl == 480)
      SetLineSpacing(f, kSpacingDouble, 0);
    else if (p.sl > 0)
      SetLineSpacing(f, kSpacingMultiple, int(std::lround(p.sl / 12.0)));
  } else if (p.sl > 0) {
    SetLineSpacing(f, kSpacingAtLeast, p.sl);
  } else if (p.sl < 0) {
    SetLineSpacing(f, kSpacingExactly, -p.sl);
  }
  if (para.tableRow) {
    // A flattened row lines its cells up at the cells' left edges.
    QList<QTextOption::Tab> tabs;
    const QStringList edges = para.cells.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < edges.size() && i < kMaxTabs; ++i)
      tabs.append(QTextOption::Tab(TwipsToPx(std::max(0, edges[i].toInt())), QTextOption::LeftTab));
    f.setTabPositions(tabs);
  } else if (p.tabCount > 0) {
    QList<QTextOption::Tab> tabs;
    for (int i = 0; i < p.tabCount; ++i) {
      QTextOption::Tab tab;
      tab.position = TwipsToPx(p.tabs[size_t(i)].pos);
      switch (p.tabs[size_t(i)].kind) {
        case TabKind::Center: tab.type = QTextOption::CenterTab; break;
        case TabKind::Right: tab.type = QTextOption::RightTab; break;
        case TabKind::Decimal:
          tab.type = QTextOption::DelimiterTab;
          tab.delimiter = QLatin1Char('.');
          break;
        case TabKind::Left: tab.type = QTextOption::LeftTab; break;
      }
      tabs.append(tab);
    }
    f.setTabPositions(tabs);
  }
  if (p.heading) f.setProperty(kHeadingStyle, p.heading);
  if (para.tableRow) {
    f.setProperty(kTableStyle, int(kTableRow));
    f.setProperty(kTableCells, para.cells);
    if (!para.rowLook.isEmpty()) f.setProperty(kTableRowLook, para.rowLook);
  }
  return f;
}

QTextListFormat ListFormatOf(const PnState& pn, const ListPlace& place, int level, int start) {
  QTextListFormat f;
  switch (pn.numbering) {
    case kNumberingBullet: f.setStyle(QTextListFormat::ListDisc); break;
    case kNumberingLowerLetter: f.setStyle(QTextListFormat::ListLowerAlpha); break;
    case kNumberingUpperLetter: f.setStyle(QTextListFormat::ListUpperAlpha); break;
    case kNumberingLowerRoman: f.setStyle(QTextListFormat::ListLowerRoman); break;
    case kNumberingUpperRoman: f.setStyle(QTextListFormat::ListUpperRoman); break;
    default: f.setStyle(QTextListFormat::ListDecimal); break;
  }
  // The paragraph's own indents place the marker; Qt adds none of its own.
  f.setIndent(0);
  f.setNumberPrefix(pn.before);
  f.setNumberSuffix(pn.after);
  f.setProperty(kNumbering, pn.numbering);
  f.setProperty(kNumberingStart, start);
  if (place.table) f.setProperty(kListId, place.list);
  f.setProperty(kListLevel, level);
  int style = kNumberSimple;
  if (pn.after == QLatin1String("."))
    style = kNumberPeriod;
  else if (pn.after == QLatin1String(")"))
    style = pn.before == QLatin1String("(") ? kNumberEnclosed : kNumberParenthesis;
  f.setProperty(kNumberingStyle, style);
  f.setProperty(kNumberingTabTwips, pn.indent);
  if (!pn.font.isEmpty()) f.setProperty(kBulletFont, pn.font);
  if (!pn.levelText.isEmpty()) f.setProperty(kListLevelText, pn.levelText);
  return f;
}

// Characters the document would take for structure (paragraph and frame
// marks, object characters without a format) never come from text.
void CleanText(QString& text) {
  for (QChar& ch : text) {
    const char16_t u = ch.unicode();
    if (u >= 0x20 && u != 0x7F && u != 0x2029 && u != 0xFDD0 && u != 0xFDD1 && u != 0xFFFC && u != 0xFEFF) continue;
    if (u == '\t') continue;
    ch = (u == 0x0B || u == 0x2029) ? QChar(0x2028) : QChar(' ');
  }
}

void DocumentBuilder::Build(QTextCursor& c, bool wholeDocument) {
  ReadModel& model = *model_;
  QTextDocument* doc = c.document();
  if (!wholeDocument) fieldIdBase_ = LargestFieldId(*doc);
  std::vector<Para>& paras = model.paras;
  // The stream's last paragraph mark ends the last paragraph; it opens no
  // empty one after it.
  if (wholeDocument && paras.size() > 1 && paras.back().OnlyAfterMark()) paras.pop_back();
  // Lists of the list table stay open across other paragraphs: an item of
  // the same list and level continues its numbers, an item of a higher
  // level ends the lower levels. Old-style numbering has no list ids: its
  // lists nest by indent and end at a paragraph outside them.
  struct OpenList {
    QTextList* list = nullptr;
    PnState pn;
    int li = 0;
  };
  std::map<std::pair<int, int>, OpenList> tableLists;
  std::vector<OpenList> nested;
  bool objects = false;
  // A fragment's first paragraph is one of its own when it starts a
  // paragraph and ends with a mark; else it goes on with the text before.
  const bool firstOwnsBlock = wholeDocument || (c.atBlockStart() && paras.size() > 1);
  // A fragment that ends with a mark leaves the text after it in the
  // paragraph it was in, with that paragraph's format.
  const bool endsWithMark = !wholeDocument && paras.size() > 1 && paras.back().OnlyAfterMark();
  const QTextBlockFormat restFormat = c.blockFormat();
  const QTextCharFormat restMark = c.blockCharFormat();
  ListPlace place;
  for (size_t i = 0; i < paras.size(); ++i) {
    Para& para = paras[i];
    const ParaState& state = model.paraStates[size_t(para.props)];
    const bool inList = PlaceOf(state, place);
    const QTextBlockFormat block = BlockFormatOf(para, inList ? &place : nullptr);
    const QTextCharFormat mark = CharFormatOf(model.Intern(para.mark));
    if (i == 0) {
      if (firstOwnsBlock) {
        c.setBlockFormat(block);
        // The mark's format is also that of the paragraph's number.
        c.setBlockCharFormat(mark);
      }
    } else if (endsWithMark && i + 1 == paras.size()) {
      c.insertBlock(restFormat, restMark);
      continue;
    } else {
      c.insertBlock(block, mark);
    }
    for (Run& run : para.runs) {
      switch (run.kind) {
        case Run::Text: {
          if (run.text.isEmpty()) break;
          CleanText(run.text);
          if (!run.format.isValid()) {
            c.insertText(run.text, CharFormatOf(run.chr));
            break;
          }
          QTextCharFormat text = CharFormatOf(run.chr);
          text.merge(run.format);
          if (text.hasProperty(kFieldPlaceholder)) {
            text.setProperty(kFieldPlaceholderText, run.text);
            text.setProperty(kFieldId, fieldIdBase_ + run.format.intProperty(kFieldId));
          }
          c.insertText(run.text, text);
          break;
        }
        case Run::Image: {
          // The picture keeps the character format around it, so writing
          // it needs no change of font.
          QTextCharFormat image = CharFormatOf(run.chr);
          image.merge(run.format);
          const QTextImageFormat f = image.toImageFormat();
          doc->addResource(QTextDocument::ImageResource, QUrl(f.name()), QVariant(run.image));
          c.insertImage(f);
          break;
        }
        case Run::Object: {
          objects = true;
          QTextCharFormat object = CharFormatOf(run.chr);
          object.merge(run.format);
          c.insertText(QString(QChar::ObjectReplacementCharacter), object);
          break;
        }
      }
    }
    if (!inList || (i == 0 && !firstOwnsBlock)) {
      nested.clear();
      continue;
    }
    // Qt touches every item of a list when one is added, so a list is cut
    // into parts of bounded length, each starting where the last ended.
    auto join = [&](OpenList& open, int level) {
      if (open.list && open.pn == place.pn && open.list->count() < kMaxListItems) {
        open.list->add(c.block());
      } else {
        const int start = open.list && open.pn == place.pn ? place.pn.start + open.list->count() : place.pn.start;
        open.list = c.createList(ListFormatOf(place.pn, place, level, start));
        open.pn = place.pn;
      }
      list_numbers::KeepNumberOf(c);
    };
    if (place.table) {
      nested.clear();
      for (auto it = tableLists.lower_bound({place.list, place.level + 1});
           it != tableLists.end() && it->first.first == place.list;)
        it = tableLists.erase(it);
      join(tableLists[{place.list, place.level}], place.level);
    } else {
      const int li = state.li;
      while (!nested.empty() && nested.back().li > li) nested.pop_back();
      if (!nested.empty() && nested.back().li == li && !(nested.back().pn == place.pn)) nested.pop_back();
      if (nested.empty() || nested.back().li != li) nested.push_back(OpenList{nullptr, place.pn, li});
      join(nested.back(), int(nested.size()) - 1);
    }
  }
  if (objects) richtext::EnsureObjectHandler(doc);
}

}  // namespace

void BuildDocument(ReadModel& model, QTextCursor& cursor, bool wholeDocument) {
  DocumentBuilder(model).Build(cursor, wholeDocument);
}

// Build's text alone: a block per paragraph (formats and lists add no
// characters), each run's text cleaned as Build cleans it, one object
// character for a picture or an object.
QString DocumentRawText(ReadModel& model) {
  std::vector<Para>& paras = model.paras;
  size_t count = paras.size();
  if (count > 1 && paras.back().OnlyAfterMark()) --count;  // the last mark opens no paragraph
  qsizetype length = 0;
  for (size_t i = 0; i < count; ++i) {
    length += i > 0;
    for (const Run& run : paras[i].runs) length += run.kind == Run::Text ? run.text.size() : 1;
  }
  QString text;
  text.reserve(length);
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) text += QChar::ParagraphSeparator;
    for (Run& run : paras[i].runs) {
      if (run.kind != Run::Text) {
        text += QChar::ObjectReplacementCharacter;
        continue;
      }
      CleanText(run.text);
      text += run.text;
    }
  }
  return text;
}

}  // namespace rtf
