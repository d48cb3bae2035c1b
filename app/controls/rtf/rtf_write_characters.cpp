// Character runs: the character state of a format, the control words of a
// change of state, and text escaped for the code page of its font.

#include "controls/rtf/rtf_writer_internal.h"

#include <QStringList>
#include <QTextFragment>

#include <algorithm>

namespace rtf {
namespace writing {

namespace {

inline bool PlainAscii(char16_t u) { return u >= 0x20 && u < 0x7F && u != '\\' && u != '{' && u != '}'; }

}  // namespace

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
  t.rtl = cur_.rtl;                    // the direction is the text's (Direction)
  if (t == cur_) return;
  CharState& c = cur_;
  if (t.color != c.color) Keyword("cf", t.color);
  if (t.back != c.back) Keyword("highlight", t.back);
  // Bold and italic also for right-to-left and complex-script text, which
  // other readers draw by \ab and \ai alone.
  if (t.bold != c.bold) {
    t.bold ? (Keyword("b"), Keyword("ab")) : (Keyword("b", 0), Keyword("ab", 0));
    sides_.bold[size_t(std::max(c.rtl, 0))] = t.bold;
  }
  if (t.italic != c.italic) {
    t.italic ? (Keyword("i"), Keyword("ai")) : (Keyword("i", 0), Keyword("ai", 0));
    sides_.italic[size_t(std::max(c.rtl, 0))] = t.italic;
  }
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
  if (t.size != c.size) {
    Keyword("fs", t.size);
    // Once text ran right to left, a reader may take \afs for it.
    if (rightToLeft_) Keyword("afs", t.size);
    sides_.size[size_t(std::max(c.rtl, 0))] = t.size;
  }
  cur_ = t;
}

namespace {

// 1 for a character of a right-to-left script, 0 for one of a left-to-right
// script, -1 for one that takes the direction of the text around it.
int StrongDirection(QChar c) {
  switch (c.direction()) {
    case QChar::DirR:
    case QChar::DirAL: return 1;
    case QChar::DirL: return 0;
    default: return -1;
  }
}

}  // namespace

// Bold, italic and size of the state, for the direction named last.
void Writer::SideFormats(const CharState& state) {
  state.bold ? (Keyword("b"), Keyword("ab")) : (Keyword("b", 0), Keyword("ab", 0));
  state.italic ? (Keyword("i"), Keyword("ai")) : (Keyword("i", 0), Keyword("ai", 0));
  Keyword("fs", state.size);
  Keyword("afs", state.size);
}

// Names the direction of the text that follows, and gives bold, italic and
// size again for it where a reader of directions holds them otherwise;
// where the direction is not named (after \pard), all three, of the run
// that follows.
void Writer::Direction(int rtl, const CharState& target) {
  if (rtl == cur_.rtl) return;
  if (rtl) rightToLeft_ = true;
  Keyword(rtl ? "rtlch" : "ltrch");
  Sides& s = sides_;
  if (cur_.rtl < 0) {
    cur_.rtl = rtl;
    SideFormats(target);
    cur_.bold = target.bold;
    cur_.italic = target.italic;
    cur_.size = target.size;
  } else {
    cur_.rtl = rtl;
    if (s.bold[size_t(rtl)] != cur_.bold)
      cur_.bold ? (Keyword("b"), Keyword("ab")) : (Keyword("b", 0), Keyword("ab", 0));
    if (s.italic[size_t(rtl)] != cur_.italic)
      cur_.italic ? (Keyword("i"), Keyword("ai")) : (Keyword("i", 0), Keyword("ai", 0));
    if (s.size[size_t(rtl)] != cur_.size) {
      Keyword("fs", cur_.size);
      Keyword("afs", cur_.size);
    }
  }
  s.bold[size_t(rtl)] = cur_.bold;
  s.italic[size_t(rtl)] = cur_.italic;
  s.size[size_t(rtl)] = cur_.size;
}

// Text of one format, cut where its direction changes: each piece names its
// direction before its properties. A character of no direction of its own
// takes that of the last one with a direction in its paragraph (at the
// paragraph's start, the paragraph's own), so where the pieces are cut
// depends on the text alone, not on where its formats change.
void Writer::RunText(const QChar* p, qsizetype n, const CharState& state, int codePage, bool table) {
  if (!table || !rightToLeft_) return RunPiece(p, n, state, codePage, table);
  // Each cell names its direction again.
  for (qsizetype tab; (tab = std::find(p, p + n, QLatin1Char('\t')) - p) < n;) {
    RunPiece(p, tab, state, codePage, table);
    CharChanges(state);
    Text(p + tab, 1, codePage, table);
    cur_.rtl = -1;
    p += tab + 1;
    n -= tab + 1;
  }
  RunPiece(p, n, state, codePage, table);
}

void Writer::RunPiece(const QChar* p, qsizetype n, const CharState& state, int codePage, bool table) {
  if (n <= 0) return;
  if (!cur_.rtl && !lastStrong_) {
    // Below U+0590 no script runs right to left: Latin text needs no cut.
    qsizetype k = 0;
    while (k < n && p[k].unicode() < 0x0590) ++k;
    if (k == n) {
      CharChanges(state);
      Text(p, n, codePage, table);
      return;
    }
  }
  auto directionOf = [&](QChar c) {
    const int d = StrongDirection(c);
    if (d >= 0) lastStrong_ = d;
    return lastStrong_;
  };
  int dir = directionOf(p[0]);
  for (qsizetype i = 0; i < n;) {
    qsizetype end = i + 1;
    int next = dir;
    while (end < n && (next = directionOf(p[end])) == dir) ++end;
    Direction(dir, state);
    CharChanges(state);
    Text(p + i, end - i, codePage, table);
    i = end;
    dir = next;
  }
}

const CachedChar& Writer::CharOf(const QTextFragment& frag) {
  const int index = frag.charFormatIndex();
  if (index < 0) {
    static thread_local CachedChar none;
    const QTextCharFormat f = frag.charFormat();
    none.state = StateOf(f, &none.codePage);
    none.object = f.isImageFormat() || IsOpaqueObject(f);
    none.placeholder = f.hasProperty(kFieldPlaceholder) ? f.intProperty(kFieldId) : 0;
    none.field = FieldOf(f);
    return none;
  }
  if (size_t(index) >= charCache_.size()) charCache_.resize(size_t(index) + 1);
  CachedChar& c = charCache_[size_t(index)];
  if (!c.made) {
    const QTextCharFormat f = frag.charFormat();
    c.state = StateOf(f, &c.codePage);
    c.object = f.isImageFormat() || IsOpaqueObject(f);
    c.placeholder = f.hasProperty(kFieldPlaceholder) ? f.intProperty(kFieldId) : 0;
    c.field = FieldOf(f);
    c.made = true;
  }
  return c;
}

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

}  // namespace writing
}  // namespace rtf
