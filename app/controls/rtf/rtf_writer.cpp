#include "controls/rtf/rtf_writer.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <vector>

#include "controls/long_paragraphs.h"
#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_code_pages.h"
#include "controls/rtf/rtf_reader_model.h"

namespace rtf {
namespace {

using namespace richtext;

struct FontKey {
  QString name;
  int charset = 0;
  int family = 0;
  int pitch = 0;
  bool operator==(const FontKey&) const = default;
};

// Paragraph state as written: the stream's paragraph state plus the list
// and table marks, compared as a whole to decide on \pard.
struct WParaState {
  ParaState props;
  PnState pn;
  bool inList = false;
  bool table = false;
  bool operator==(const WParaState&) const = default;
};

const char kHex[] = "0123456789abcdef";

// A list of the list table as written: the numbering and indents of each
// level, taken from the first list of that level.
struct ListLevelOut {
  bool set = false;
  PnState pn;
  int li = 0, fi = 0;
};
using ListOut = std::array<ListLevelOut, kMaxListLevels>;

// The field a run of text is the result of: its instruction group and
// which field of the note it is.
struct FieldRef {
  QByteArray instruction;
  int id = 0;
  bool operator==(const FieldRef&) const = default;
};

struct CachedChar {
  bool made = false;
  CharState state;
  int codePage = 0;
  bool object = false;  // a picture or an opaque object
  FieldRef field;
};

// The instruction group of a link the program made, which has no field of
// its own yet: a HYPERLINK field with the address quoted.
QByteArray HyperlinkInstruction(const QString& address) {
  QByteArray out = "{\\*\\fldinst HYPERLINK \"";
  for (const char c : address.toUtf8()) {
    const uchar u = uchar(c);
    if (u < 0x20 || u >= 0x7F || c == '"') {
      out += QByteArray("%") + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
    } else {
      if (c == '\\' || c == '{' || c == '}') out += '\\';
      out += c;
    }
  }
  out += "\"}";
  return out;
}

FieldRef FieldOf(const QTextCharFormat& f) {
  if (f.hasProperty(kFieldInstruction))
    return FieldRef{f.property(kFieldInstruction).toByteArray(), f.intProperty(kFieldId)};
  if (f.isAnchor() && !f.anchorHref().isEmpty()) return FieldRef{HyperlinkInstruction(f.anchorHref()), 0};
  return {};
}

class Writer {
 public:
  Writer(const QTextDocument& doc, const WriteOptions& options) : doc_(doc), options_(options) {
    const QFont def = doc.defaultFont();
    defaultFamily_ = def.family();
    defaultHalfPoints_ = def.pointSizeF() > 0 ? int(std::lround(def.pointSizeF() * 2)) : 24;
    FontIndex(FontKey{defaultFamily_, 0, 0, 0});  // \deff0
    cur_.font = 0;
  }

  QByteArray Write(int from, int to);

 private:
  int FontIndex(const FontKey& key);
  int ColorIndex(const QColor& color);
  CharState StateOf(const QTextCharFormat& f, int* codePage);
  WParaState ParaOf(const QTextBlock& block);
  void Keyword(const char* word);
  void Keyword(const char* word, int value);
  void CharChanges(const CharState& t);
  void ParaProps(const WParaState& p);
  void Numbering(const QTextBlock& block, const WParaState& p, bool pnGroup);
  void PnGroup(const WParaState& w);
  int BulletFont(const QString& name);
  QByteArray ParaSignature(const WParaState& w);
  void Text(const QString& text, int codePage, bool table) { Text(text.constData(), text.size(), codePage, table); }
  void Text(const QChar* p, qsizetype n, int codePage, bool table);
  const CachedChar& CharOf(const QTextFragment& frag);
  const WParaState& ParaOfCached(const QTextBlock& block);
  void Literal(char c);
  void Picture(const QTextImageFormat& f);
  void Block(const QTextBlock& block, int from, int to, bool withMark);
  void EnterField(const FieldRef& field);
  int ListNumberOf(const QTextList* list, const QTextListFormat& format, const WParaState& w);
  void ListTable();

  const QTextDocument& doc_;
  const WriteOptions& options_;
  QString defaultFamily_;
  bool namesFonts_ = false;  // some text names a font: the font table is written
  int defaultHalfPoints_ = 24;
  QByteArray out_;
  std::vector<FontKey> fonts_;
  QHash<QString, int> fontIndex_;
  std::vector<QColor> colors_;
  QHash<QRgb, int> colorIndex_;
  CharState cur_;
  WParaState para_;
  QByteArray paraSignature_;
  bool paraWritten_ = false;
  bool afterWord_ = false;
  CodePages& codePages_ = SharedCodePages();
  // By the document's format index: most fragments share a few formats.
  std::vector<CachedChar> charCache_;
  std::vector<std::pair<bool, WParaState>> paraCache_;
  QTextList* lastList_ = nullptr;
  int lastItem_ = 0;
  int lastItemBlock_ = -1;
  // The field whose result is being written, and the character state
  // outside its group, which its closing brace brings back.
  FieldRef field_;
  CharState outsideField_;
  // The list table: \ls N is lists_[N - 1]. A list of the editor's own and
  // each list of the stream's table get one; a second first level with the
  // same id starts a list of its own, so its numbers start over.
  std::vector<ListOut> lists_;
  QHash<const QTextList*, int> lsOfList_;
  QHash<qint64, int> lsOfId_;
  QHash<int, const QTextList*> firstLevelOf_;
};

int Writer::FontIndex(const FontKey& key) {
  const QString id = key.name + QChar(1) + QString::number(key.charset) + QChar(1) + QString::number(key.family) +
                     QChar(1) + QString::number(key.pitch);
  auto it = fontIndex_.constFind(id);
  if (it != fontIndex_.constEnd()) return *it;
  fonts_.push_back(key);
  fontIndex_.insert(id, int(fonts_.size() - 1));
  return int(fonts_.size() - 1);
}

int Writer::ColorIndex(const QColor& color) {
  const QRgb rgb = color.rgb() | 0xFF000000u;
  auto it = colorIndex_.constFind(rgb);
  if (it != colorIndex_.constEnd()) return *it;
  colors_.push_back(QColor(rgb));
  colorIndex_.insert(rgb, int(colors_.size()));
  return int(colors_.size());
}

void Writer::Keyword(const char* word) {
  out_ += '\\';
  out_ += word;
  afterWord_ = true;
}

void Writer::Keyword(const char* word, int value) {
  out_ += '\\';
  out_ += word;
  out_ += QByteArray::number(value);
  afterWord_ = true;
}

// A control word ends at the first character that cannot continue it: a
// letter, a digit, a hyphen or a blank after it needs the blank delimiter.
inline bool NeedsDelimiter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-';
}

void Writer::Literal(char c) {
  if (afterWord_ && NeedsDelimiter(c)) out_ += ' ';
  afterWord_ = false;
  out_ += c;
}

CharState Writer::StateOf(const QTextCharFormat& f, int* codePage) {
  CharState s;
  QString family;
  const QStringList families = f.fontFamilies().toStringList();
  if (!families.isEmpty()) family = families.first();
  FontKey key{family, f.intProperty(kCharset), f.intProperty(kFontFamilyKind), f.intProperty(kFontPitch)};
  if (key == FontKey{}) {
    s.font = 0;  // the default font, which a note that names none leaves unnamed
  } else {
    if (key.name.isEmpty()) key.name = defaultFamily_;
    s.font = FontIndex(key);
    namesFonts_ = true;
  }
  if (codePage) *codePage = CodePageOfCharset(key.charset, options_.codePage);
  s.size = f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0 ? int(std::lround(f.fontPointSize() * 2))
                                                                              : defaultHalfPoints_;
  s.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : doc_.defaultFont().bold();
  s.italic = f.fontItalic();
  s.strike = f.fontStrikeOut();
  s.underline = GetUnderlineKind(f);
  if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) s.vertical = VerticalPos::Subscript;
  if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) s.vertical = VerticalPos::Superscript;
  s.offset = f.intProperty(kOffsetTwips) / 10 * 10;
  if (f.foreground().style() != Qt::NoBrush)
    s.color = ColorIndex(f.foreground().color());
  else if (!f.boolProperty(kAutoColor) && options_.defaultColor.isValid())
    s.color = ColorIndex(options_.defaultColor);
  if (f.background().style() != Qt::NoBrush) s.back = ColorIndex(f.background().color());
  s.hidden = f.boolProperty(kHidden);
  s.protect = f.boolProperty(kProtected);
  s.caps = f.fontCapitalization() == QFont::AllUppercase;
  s.scaps = f.fontCapitalization() == QFont::SmallCaps;
  s.outline = f.boolProperty(kOutline);
  s.shadow = f.boolProperty(kShadow);
  s.emboss = f.boolProperty(kEmboss);
  s.imprint = f.boolProperty(kImprint);
  s.disabled = f.boolProperty(kDisabled);
  s.revised = f.boolProperty(kRevised);
  s.revauth = f.intProperty(kRevAuthor);
  s.animation = f.intProperty(kAnimation);
  if (f.fontLetterSpacingType() == QFont::AbsoluteSpacing && f.hasProperty(QTextFormat::FontLetterSpacing))
    s.spacing = PxToTwips(f.fontLetterSpacing());
  s.kerning = f.intProperty(kKerningTwips) / 10 * 10;
  s.lang = f.hasProperty(kLanguage) ? f.intProperty(kLanguage) : -1;
  return s;
}

void Writer::CharChanges(const CharState& target) {
  CharState t = target;
  if (t.lang < 0) t.lang = cur_.lang;  // a language is never taken back
  if (t == cur_) return;
  CharState& c = cur_;
  if (t.color != c.color) Keyword("cf", t.color);
  if (t.back != c.back) Keyword("highlight", t.back);
  // Bold and italic also for right-to-left and complex-script text, which
  // other readers draw by \ab and \ai alone.
  if (t.bold != c.bold) t.bold ? (Keyword("b"), Keyword("ab")) : (Keyword("b", 0), Keyword("ab", 0));
  if (t.italic != c.italic) t.italic ? (Keyword("i"), Keyword("ai")) : (Keyword("i", 0), Keyword("ai", 0));
  if (t.underline != c.underline) {
    switch (t.underline) {
      case kUnderlineNone: Keyword("ulnone"); break;
      case kUnderlineWord: Keyword("ulw"); break;
      case kUnderlineDouble: Keyword("uldb"); break;
      case kUnderlineDotted: Keyword("uld"); break;
      case kUnderlineWave: Keyword("ulwave"); break;
      default: Keyword("ul"); break;
    }
  }
  if (t.strike != c.strike) t.strike ? Keyword("strike") : Keyword("strike", 0);
  if (t.vertical != c.vertical)
    Keyword(t.vertical == VerticalPos::Subscript     ? "sub"
            : t.vertical == VerticalPos::Superscript ? "super"
                                                     : "nosupersub");
  if (t.offset != c.offset) t.offset >= 0 ? Keyword("up", t.offset / 10) : Keyword("dn", -t.offset / 10);
  if (t.hidden != c.hidden) t.hidden ? Keyword("v") : Keyword("v", 0);
  if (t.protect != c.protect) t.protect ? Keyword("protect") : Keyword("protect", 0);
  if (t.caps != c.caps) t.caps ? Keyword("caps") : Keyword("caps", 0);
  if (t.scaps != c.scaps) t.scaps ? Keyword("scaps") : Keyword("scaps", 0);
  if (t.outline != c.outline) t.outline ? Keyword("outl") : Keyword("outl", 0);
  if (t.shadow != c.shadow) t.shadow ? Keyword("shad") : Keyword("shad", 0);
  if (t.emboss != c.emboss) t.emboss ? Keyword("embo") : Keyword("embo", 0);
  if (t.imprint != c.imprint) t.imprint ? Keyword("impr") : Keyword("impr", 0);
  if (t.disabled != c.disabled) t.disabled ? Keyword("disabled") : Keyword("disabled", 0);
  if (t.revised != c.revised) t.revised ? Keyword("revised") : Keyword("revised", 0);
  if (t.revauth != c.revauth) Keyword("revauth", t.revauth);
  if (t.animation != c.animation) Keyword("animtext", t.animation);
  if (t.spacing != c.spacing) Keyword("expndtw", t.spacing);
  if (t.kerning != c.kerning) Keyword("kerning", t.kerning / 10);
  if (t.lang != c.lang) Keyword("lang", t.lang);
  if (t.font != c.font) Keyword("f", t.font);
  if (t.size != c.size) Keyword("fs", t.size);
  cur_ = t;
}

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

int Writer::ListNumberOf(const QTextList* list, const QTextListFormat& format, const WParaState& w) {
  auto known = lsOfList_.constFind(list);
  if (known != lsOfList_.constEnd()) return *known;
  const int level = w.props.ilvl;
  const qint64 id =
      format.hasProperty(kListId) ? qint64(format.intProperty(kListId)) : -1 - qint64(list->objectIndex());
  int ls = lsOfId_.value(id, 0);
  if (ls > 0 && level == 0 && firstLevelOf_.value(ls, list) != list) ls = 0;
  // A level numbered otherwise than the level the list table already holds
  // gets a list of its own, so that readers number it as it is.
  if (ls > 0) {
    const ListLevelOut& held = lists_[size_t(ls - 1)][size_t(level)];
    if (held.set &&
        (held.pn.numbering != w.pn.numbering || held.pn.start != w.pn.start || held.pn.before != w.pn.before ||
         held.pn.after != w.pn.after || held.pn.levelText != w.pn.levelText))
      ls = 0;
  }
  if (ls == 0) {
    lists_.emplace_back();
    ls = int(lists_.size());
    lsOfId_.insert(id, ls);
  }
  if (level == 0 && !firstLevelOf_.contains(ls)) firstLevelOf_.insert(ls, list);
  ListLevelOut& out = lists_[size_t(ls - 1)][size_t(level)];
  if (!out.set) out = ListLevelOut{true, w.pn, w.props.li, w.props.fi};
  lsOfList_.insert(list, ls);
  return ls;
}

int NfcOf(int numbering) {
  switch (numbering) {
    case kNumberingUpperRoman: return 1;
    case kNumberingLowerRoman: return 2;
    case kNumberingUpperLetter: return 3;
    case kNumberingLowerLetter: return 4;
    case kNumberingBullet: return 23;
    default: return 0;
  }
}

// The list table that programs of today number by (\ls, \ilvl); levels
// no paragraph uses count like the first.
void Writer::ListTable() {
  if (lists_.empty()) return;
  out_ += "{\\*\\listtable";
  for (size_t i = 0; i < lists_.size(); ++i) {
    const ListOut& list = lists_[i];
    const QByteArray id = QByteArray::number(qsizetype(i + 1));
    out_ += "\r\n{\\list\\listtemplateid" + id;
    for (int k = 0; k < kMaxListLevels; ++k) {
      ListLevelOut level = list[size_t(k)];
      if (!level.set) {
        level.pn = list[0].set ? list[0].pn : PnState{};
        if (level.pn.numbering == kNumberingNone) level.pn.numbering = kNumberingArabic;
        level.pn.start = 1;
        level.li = 360 * (k + 1);
        level.fi = -360;
      }
      const PnState& pn = level.pn;
      const QByteArray nfc = QByteArray::number(NfcOf(pn.numbering));
      out_ += "\r\n{\\listlevel\\levelnfc" + nfc + "\\levelnfcn" + nfc +
              "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat" + QByteArray::number(pn.start);
      if (pn.numbering == kNumberingBullet) {
        out_ += "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}";
      } else {
        // The number text: this level's number between its prefix and
        // suffix, or the text as read with other levels' numbers in it.
        const QString text = !pn.levelText.isEmpty() ? pn.levelText : pn.before + QChar(char16_t(k)) + pn.after;
        QByteArray numbers;
        out_ += "{\\leveltext\\'";
        out_ += kHex[(text.size() >> 4) & 15];
        out_ += kHex[text.size() & 15];
        afterWord_ = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
          if (text[i].unicode() < kMaxListLevels) {
            out_ += "\\'0";
            out_ += kHex[text[i].unicode()];
            afterWord_ = false;
            numbers += "\\'";
            numbers += kHex[((i + 1) >> 4) & 15];
            numbers += kHex[(i + 1) & 15];
          } else {
            Text(text.constData() + i, 1, options_.codePage, false);
          }
        }
        out_ += ";}{\\levelnumbers" + numbers + ";}";
      }
      out_ += "\\fi" + QByteArray::number(level.fi) + "\\li" + QByteArray::number(level.li) + "}";
    }
    out_ += "\\listid" + id + "}";
  }
  out_ += "}\r\n{\\*\\listoverridetable";
  for (size_t i = 0; i < lists_.size(); ++i) {
    const QByteArray id = QByteArray::number(qsizetype(i + 1));
    out_ += "{\\listoverride\\listid" + id + "\\listoverridecount0\\ls" + id + "}";
  }
  out_ += "}\r\n";
  afterWord_ = false;
}

void Writer::ParaProps(const WParaState& w) {
  const ParaState& p = w.props;
  if (p.rtl) Keyword("rtlpar");
  switch (p.align) {
    case Alignment::Center: Keyword("qc"); break;
    case Alignment::Right: Keyword("qr"); break;
    case Alignment::Justify: Keyword("qj"); break;
    case Alignment::Left: break;
  }
  // A list paragraph always names its indents: without them a reader
  // takes the list level's.
  if (p.fi || w.inList) Keyword("fi", p.fi);
  if (p.li || w.inList) Keyword("li", p.li);
  if (p.ri) Keyword("ri", p.ri);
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

QByteArray NumberText(int numbering, int n) {
  if (n < 1 && numbering != kNumberingArabic) n = 1;
  switch (numbering) {
    case kNumberingLowerLetter:
    case kNumberingUpperLetter: {
      QByteArray s;
      for (int v = n; v > 0; v = (v - 1) / 26) s.prepend(char('a' + (v - 1) % 26));
      return numbering == kNumberingUpperLetter ? s.toUpper() : s;
    }
    case kNumberingLowerRoman:
    case kNumberingUpperRoman: {
      static const std::pair<int, const char*> digits[] = {
          {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
          {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
      QByteArray s;
      int v = std::min(n, 3999);
      for (const auto& [value, text] : digits)
        while (v >= value) s += text, v -= value;
      return numbering == kNumberingUpperRoman ? s.toUpper() : s;
    }
    default: return QByteArray::number(n);
  }
}

int Writer::BulletFont(const QString& name) {
  if (name.isEmpty()) return 0;
  namesFonts_ = true;
  for (size_t i = 0; i < fonts_.size() && i < 256; ++i)
    if (fonts_[i].name == name) return int(i);
  return FontIndex(FontKey{name, name == QLatin1String("Symbol") ? 2 : 0, 0, 0});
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

void Writer::Numbering(const QTextBlock& block, const WParaState& w, bool pnGroup) {
  const PnState& pn = w.pn;
  const bool bullet = pn.numbering == kNumberingBullet;
  const int font = BulletFont(pn.font);
  // The number as text, for readers that do not number themselves; ours
  // skips it.
  out_ += "{\\pntext\\f";
  out_ += QByteArray::number(font);
  if (bullet) {
    out_ += "\\'B7";
  } else {
    // Items come in order: counting on from the last one spares the list's
    // linear search for every item.
    QTextList* list = block.textList();
    int item = 0;
    if (list && list == lastList_ && lastItemBlock_ == block.previous().blockNumber()) {
      item = lastItem_ + 1;
    } else if (list) {
      item = list->itemNumber(block);
    }
    lastList_ = list;
    lastItem_ = item;
    lastItemBlock_ = block.blockNumber();
    const int n = pn.start + item;
    out_ += ' ';
    afterWord_ = false;
    Text(pn.before, options_.codePage, false);
    out_ += NumberText(pn.numbering, n);
    Text(pn.after, options_.codePage, false);
  }
  out_ += "\\tab}";
  afterWord_ = false;
  if (pnGroup) PnGroup(w);
}

void Writer::PnGroup(const WParaState& w) {
  const PnState& pn = w.pn;
  const bool bullet = pn.numbering == kNumberingBullet;
  const int font = BulletFont(pn.font);
  out_ += "{\\*\\pn";
  if (bullet) {
    out_ += "\\pnlvlblt\\pnf" + QByteArray::number(font) + "\\pnindent" + QByteArray::number(pn.indent) +
            "{\\pntxtb\\'B7}}";
    return;
  }
  out_ += "\\pnlvlbody\\pnf" + QByteArray::number(font) + "\\pnindent" + QByteArray::number(pn.indent) + "\\pnstart" +
          QByteArray::number(pn.start);
  switch (pn.numbering) {
    case kNumberingLowerLetter: out_ += "\\pnlcltr"; break;
    case kNumberingUpperLetter: out_ += "\\pnucltr"; break;
    case kNumberingLowerRoman: out_ += "\\pnlcrm"; break;
    case kNumberingUpperRoman: out_ += "\\pnucrm"; break;
    default: out_ += "\\pndec"; break;
  }
  if (!pn.before.isEmpty()) {
    out_ += "{\\pntxtb";
    afterWord_ = true;
    Text(pn.before, options_.codePage, false);
    out_ += '}';
  }
  if (!pn.after.isEmpty()) {
    out_ += "{\\pntxta";
    afterWord_ = true;
    Text(pn.after, options_.codePage, false);
    out_ += '}';
  }
  out_ += '}';
  afterWord_ = false;
}

const CachedChar& Writer::CharOf(const QTextFragment& frag) {
  const int index = frag.charFormatIndex();
  if (index < 0) {
    static thread_local CachedChar none;
    const QTextCharFormat f = frag.charFormat();
    none.state = StateOf(f, &none.codePage);
    none.object = f.isImageFormat() || IsOpaqueObject(f);
    none.field = FieldOf(f);
    return none;
  }
  if (size_t(index) >= charCache_.size()) charCache_.resize(size_t(index) + 1);
  CachedChar& c = charCache_[size_t(index)];
  if (!c.made) {
    const QTextCharFormat f = frag.charFormat();
    c.state = StateOf(f, &c.codePage);
    c.object = f.isImageFormat() || IsOpaqueObject(f);
    c.field = FieldOf(f);
    c.made = true;
  }
  return c;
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

inline bool PlainAscii(char16_t u) { return u >= 0x20 && u < 0x7F && u != '\\' && u != '{' && u != '}'; }

void Writer::Text(const QChar* p, qsizetype n, int codePage, bool table) {
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = p[i].unicode();
    if (codePage != kSymbolCodePage && PlainAscii(u)) {
      // A run of plain characters goes out in one piece.
      qsizetype end = i + 1;
      while (end < n && PlainAscii(p[end].unicode())) ++end;
      if (afterWord_ && NeedsDelimiter(char(u))) out_ += ' ';
      afterWord_ = false;
      const qsizetype at = out_.size();
      out_.resize(at + (end - i));
      char* dst = out_.data() + at;
      for (qsizetype k = i; k < end; ++k) *dst++ = char(p[k].unicode());
      i = end - 1;
      continue;
    }
    if (u < 0x7F && u >= 0x20 && codePage != kSymbolCodePage) {
      if (u == '\\' || u == '{' || u == '}') {
        out_ += '\\';
        out_ += char(u);
        afterWord_ = false;
      } else {
        Literal(char(u));
      }
      continue;
    }
    switch (u) {
      case '\t': table ? Keyword("cell") : Keyword("tab"); continue;
      case 0x2028: Keyword("line"); continue;
      case 0x00A0:
        out_ += "\\~";
        afterWord_ = false;
        continue;
      case 0x00AD:
        out_ += "\\-";
        afterWord_ = false;
        continue;
      case 0x2011:
        out_ += "\\_";
        afterWord_ = false;
        continue;
      default: break;
    }
    if (u < 0x20 || u == 0x7F) continue;
    char32_t ch = u;
    qsizetype units = 1;
    if (QChar::isHighSurrogate(u) && i + 1 < n && p[i + 1].isLowSurrogate()) {
      ch = QChar::surrogateToUcs4(u, p[i + 1].unicode());
      units = 2;
    }
    const QByteArray bytes = codePages_.Encode(codePage, ch);
    if (!bytes.isEmpty()) {
      for (char b : bytes) {
        out_ += "\\'";
        out_ += kHex[uchar(b) >> 4];
        out_ += kHex[uchar(b) & 15];
      }
      afterWord_ = false;
    } else {
      for (qsizetype k = 0; k < units; ++k) {
        Keyword("u", int(qint16(p[i + k].unicode())));
        out_ += '?';
        afterWord_ = false;
      }
    }
    i += units - 1;
  }
}

void Writer::Picture(const QTextImageFormat& f) {
  QByteArray data = f.property(kPictureData).toByteArray();
  int format = f.intProperty(kPictureFormat);
  const QImage image = doc_.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
  if (data.isEmpty() || (format != kPicturePng && format != kPictureJpeg)) {
    if (image.isNull()) {
      Literal(' ');
      return;
    }
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    format = kPicturePng;
  }
  QSize px = f.property(kPictureSizePx).toSize();
  if (px.isEmpty()) px = image.size();
  const QSize scale = f.hasProperty(kPictureScale) ? f.property(kPictureScale).toSize() : QSize(100, 100);
  QSize goal = f.property(kPictureGoalTwips).toSize();
  if (f.hasProperty(QTextFormat::ImageWidth) && scale.width() > 0)
    goal.setWidth(int(std::lround(f.width() * kTwipsPerPixel * 100.0 / scale.width())));
  if (f.hasProperty(QTextFormat::ImageHeight) && scale.height() > 0)
    goal.setHeight(int(std::lround(f.height() * kTwipsPerPixel * 100.0 / scale.height())));
  if (goal.width() <= 0) goal.setWidth(PxToTwips(px.width()));
  if (goal.height() <= 0) goal.setHeight(PxToTwips(px.height()));
  out_ += format == kPictureJpeg ? "{\\pict\\jpegblip" : "{\\pict\\pngblip";
  out_ += "\\picw" + QByteArray::number(px.width()) + "\\pich" + QByteArray::number(px.height());
  out_ += "\\picwgoal" + QByteArray::number(goal.width()) + "\\pichgoal" + QByteArray::number(goal.height());
  if (f.hasProperty(kPictureScale))
    out_ += "\\picscalex" + QByteArray::number(scale.width()) + "\\picscaley" + QByteArray::number(scale.height());
  out_ += "\r\n";
  const qsizetype start = out_.size();
  out_.resize(start + data.size() * 2 + (data.size() / 64 + 1) * 2);
  char* dst = out_.data() + start;
  for (qsizetype i = 0; i < data.size(); ++i) {
    *dst++ = kHex[uchar(data[i]) >> 4];
    *dst++ = kHex[uchar(data[i]) & 15];
    if (i % 64 == 63 || i + 1 == data.size()) {
      *dst++ = '\r';
      *dst++ = '\n';
    }
  }
  out_.resize(dst - out_.data());
  out_ += '}';
  afterWord_ = false;
}

// Closes the field being written unless it is the one given, and opens
// the given one. A field never spans a paragraph mark here: the paragraph's
// properties are written outside every group.
void Writer::EnterField(const FieldRef& field) {
  if (field == field_) return;
  if (!field_.instruction.isEmpty()) {
    out_ += "}}";
    cur_ = outsideField_;
    afterWord_ = false;
  }
  field_ = field;
  if (field.instruction.isEmpty()) return;
  outsideField_ = cur_;
  out_ += "{\\field";
  out_ += field.instruction;
  out_ += "{\\fldrslt";
  afterWord_ = true;
}

void Writer::Block(const QTextBlock& block, int from, int to, bool withMark) {
  // A piece of a long paragraph split for display goes on with the
  // paragraph in front of it.
  const bool piece = paraWritten_ && long_paragraphs::FollowsSoftBreak(block);
  const WParaState& w = piece ? para_ : ParaOfCached(block);
  if (w.inList && !piece) {
    // The number's font is looked up by name: the paragraph's own fonts
    // come first, so it finds theirs rather than adding a twin.
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) CharOf(it.fragment());
  }
  const QByteArray signature = piece ? paraSignature_ : ParaSignature(w);
  const bool newPara = !piece && (!paraWritten_ || signature != paraSignature_ || w.table || para_.table);
  paraSignature_ = signature;
  if (w.table && !piece) {
    out_ += "\\trowd\\trgaph108\\trleft-108";
    const QStringList cells =
        block.blockFormat().stringProperty(kTableCells).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int count = int(block.text().count(QLatin1Char('\t'))) + 1;
    for (int k = 0; k < std::max<int>(count, int(cells.size())); ++k)
      // Invented edges stay within what the reader accepts (0x7FFF * 3
      // twips), so a note saved, loaded and saved again is unchanged.
      Keyword("cellx", k < cells.size() ? cells[k].toInt() : std::min((k + 1) * 1440, 0x7FFF * 3));
  }
  if (newPara) {
    Keyword("pard");
    if (w.table) Keyword("intbl");
    if (w.inList) Numbering(block, w, true);
    ParaProps(w);
  } else if (w.inList && !piece) {
    Numbering(block, w, false);
  }
  para_ = w;
  paraWritten_ = true;
  bool any = false;
  for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment frag = it.fragment();
    const int position = frag.position();
    const int fs = std::max(position, from);
    const int fe = std::min(position + frag.length(), to);
    if (fs >= fe) continue;
    any = true;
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
    CharChanges(state);
    const QString text = frag.text();
    Text(text.constData() + (fs - position), fe - fs, codePage, w.table);
  }
  EnterField({});
  if (!any && withMark) CharChanges(StateOf(block.charFormat(), nullptr));
  const QTextBlock next = block.next();
  if (withMark && long_paragraphs::FollowsSoftBreak(next)) {
    // The blank the paragraph end stands for, in its own format.
    int codePage = options_.codePage;
    CharChanges(StateOf(next.charFormat(), &codePage));
    const QChar blank(QLatin1Char(' '));
    Text(&blank, 1, codePage, w.table);
    return;
  }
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

QByteArray Writer::Write(int from, int to) {
  from = std::max(0, from);
  to = std::min(to, doc_.characterCount());
  out_.reserve(qsizetype(to - from) * 2 + 256);
  for (QTextBlock b = doc_.findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
    const int markAt = b.position() + b.length() - 1;
    Block(b, from, to, markAt < to);
  }
  QByteArray head = "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(options_.codePage) + "\\deff0\\deflang" +
                    QByteArray::number(options_.language);
  static const char* const kFamilies[] = {"fnil", "froman", "fswiss", "fmodern", "fscript", "fdecor", "ftech", "fbidi"};
  std::swap(out_, head);
  if (namesFonts_) out_ += "{\\fonttbl";
  for (size_t i = 0; namesFonts_ && i < fonts_.size(); ++i) {
    const FontKey& k = fonts_[i];
    out_ += "{\\f" + QByteArray::number(qsizetype(i)) + '\\' + kFamilies[std::clamp(k.family, 0, 7)];
    if (k.pitch) out_ += "\\fprq" + QByteArray::number(k.pitch);
    out_ += "\\fcharset" + QByteArray::number(k.charset);
    afterWord_ = true;
    const int cp = CodePageOfCharset(k.charset, options_.codePage);
    Text(k.name, cp == kSymbolCodePage ? options_.codePage : cp, false);
    out_ += ";}";
  }
  if (namesFonts_) out_ += '}';
  out_ += "\r\n";
  if (!colors_.empty()) {
    out_ += "{\\colortbl ;";
    for (const QColor& c : colors_)
      out_ += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
              QByteArray::number(c.blue()) + ';';
    out_ += "}\r\n";
  }
  ListTable();
  out_ += "\\viewkind4\\uc1";
  out_ += head;
  out_ += "}\r\n";
  return out_;
}

}  // namespace

QByteArray WriteDocument(const QTextDocument& document, const WriteOptions& options) {
  return WriteRange(document, 0, document.characterCount(), options);
}

QByteArray WriteRange(const QTextDocument& document, int from, int to, const WriteOptions& options) {
  Writer writer(document, options);
  return writer.Write(from, to);
}

QByteArray WriteSelection(const QTextCursor& cursor, const WriteOptions& options) {
  if (cursor.isNull()) return {};
  return WriteRange(*cursor.document(), cursor.selectionStart(), cursor.selectionEnd(), options);
}

}  // namespace rtf
