// Character runs: the character words, the font table with the code page
// of each font, and the colour table.

#include "controls/rtf/rtf_reader_internal.h"

namespace rtf {
namespace reading {

// Applies one character word to the current group's state. OpenGroup saves that state and
// CloseGroup brings it back, so a change lasts until its group ends. Word sends these words here
// only while document text is read.
void Reader::CharWord(Kw kw, const Token& t) {
  CharState& c = cur_.chr;
  const int n = t.param;
  // A switch without a number turns on: \b and \b1 set bold, \b0 clears it.
  const bool on = !t.hasParam || n != 0;
  switch (kw) {
    // The number is kept unchecked; CodePageOfFont copes with one the font table lacks.
    case Kw::F: c.font = n; return;
    case Kw::Cs: ApplyStyle(true, n); return;
    case Kw::Plain: {
      // The field the text belongs to is no formatting: it stays.
      const int field = c.field;
      // CloseGroup compares the field index with the enclosing group's to notice that a field
      // ends, so losing it here would hide that end.
      c = CharState{};
      c.field = field;
      return;
    }
    case Kw::B: c.bold = on; return;
    case Kw::I: c.italic = on; return;
    case Kw::Ul: c.underline = on ? kUnderlineSingle : kUnderlineNone; return;
    case Kw::UlOther: c.underline = on ? kUnderlineSingle : kUnderlineNone; return;
    case Kw::UlNone: c.underline = kUnderlineNone; return;
    case Kw::Uld: c.underline = on ? kUnderlineDotted : kUnderlineNone; return;
    case Kw::Uldb: c.underline = on ? kUnderlineDouble : kUnderlineNone; return;
    case Kw::Ulw: c.underline = on ? kUnderlineWord : kUnderlineNone; return;
    case Kw::UlWave: c.underline = on ? kUnderlineWave : kUnderlineNone; return;
    case Kw::Strike: c.strike = on; return;
    case Kw::Sub: c.vertical = on ? VerticalPos::Subscript : VerticalPos::Normal; return;
    case Kw::Super: c.vertical = on ? VerticalPos::Superscript : VerticalPos::Normal; return;
    case Kw::NoSuperSub: c.vertical = VerticalPos::Normal; return;
    case Kw::Up: c.offset = Clamp(t.hasParam ? n : 6, 0, 3276) * 10; return;
    case Kw::Dn: c.offset = -Clamp(t.hasParam ? n : 6, 0, 3276) * 10; return;
    // A missing, zero or negative size means 24 half-points, which is 12 points.
    case Kw::Fs: c.size = (t.hasParam && n > 0) ? Clamp(n, 2, 3276) : 24; return;
    case Kw::Cf: c.color = Clamp(n, 0, 0xFFFF); return;
    case Kw::Cb:
    case Kw::Highlight:
    case Kw::ChCbPat: c.back = Clamp(n, 0, 0xFFFF); return;
    // Shading: a solid pattern shows the pattern's colour over the fill.
    case Kw::ChCfPat: c.pattern = Clamp(n, 0, 0xFFFF); return;
    case Kw::ChShdng: c.shading = Clamp(n, 0, 10000); return;
    case Kw::V: c.hidden = on; return;
    case Kw::Protect: c.protect = on; return;
    case Kw::Caps: c.caps = on; return;
    case Kw::Scaps: c.scaps = on; return;
    case Kw::Outl: c.outline = on; return;
    case Kw::Shad: c.shadow = on; return;
    case Kw::Embo: c.emboss = on; return;
    case Kw::Impr: c.imprint = on; return;
    case Kw::Disabled: c.disabled = on; return;
    case Kw::Revised: c.revised = on; return;
    case Kw::RevAuth: c.revauth = Clamp(n, 0, 255); return;
    case Kw::AnimText: c.animation = Clamp(n, 0, 6); return;
    // Quarter-points, five twips each, so \expnd8 and \expndtw40 give the same spacing.
    case Kw::Expnd: c.spacing = Clamp(n, -8000, 8000) * 5; return;
    case Kw::Expndtw: c.spacing = Clamp(n, -40000, 40000); return;
    case Kw::Kerning: c.kerning = Clamp(n, 0, 3276) * 10; return;
    case Kw::Lang: c.lang = Clamp(n, 0, 0xFFFF); return;
    case Kw::Af: c.afont = n; return;
    case Kw::Ab: c.abold = on; return;
    case Kw::Ai: c.aitalic = on; return;
    // Without a usable size this falls back to 0, not to 24 as \fs does.
    case Kw::Afs: c.asize = (t.hasParam && n > 0) ? Clamp(n, 2, 3276) : 0; return;
    case Kw::Dbch: c.doubleByte = 1; return;
    case Kw::Hich:
    case Kw::Loch: c.doubleByte = 0; return;
    case Kw::Rtlch: c.rtl = 1; return;
    case Kw::Ltrch: c.rtl = 0; return;
    default: return;
  }
}

// \f opens an entry and the words after it fill that one. An index below zero means no entry is
// open, and such words are then dropped.
void Reader::FontTableWord(Kw kw, int n) {
  switch (kw) {
    case Kw::F:
      // The previous entry must be finished first, while fontEntry_ still points to it.
      FinishFontEntry();
      fontEntry_ = n;
      fontNamed_ = false;
      // A number defined twice starts over, so the later definition wins.
      model_->fonts[n] = FontEntry{};
      return;
    case Kw::FNil:
    case Kw::FRoman:
    case Kw::FSwiss:
    case Kw::FModern:
    case Kw::FScript:
    case Kw::FDecor:
    case Kw::FTech:
    case Kw::FBidi:
      if (fontEntry_ >= 0) model_->fonts[fontEntry_].family = FontFamilyOf(kw);
      return;
    case Kw::FCharset:
      if (fontEntry_ >= 0) model_->fonts[fontEntry_].charset = Clamp(n, 0, 255);
      return;
    case Kw::FPrq:
      if (fontEntry_ >= 0) model_->fonts[fontEntry_].pitch = Clamp(n, 0, 2);
      return;
    default: return;
  }
}

// colorSeen_ is set even for a zero component, which tells an entry that names black from one that
// names no colour.
void Reader::ColorTableWord(Kw kw, int n) {
  if (kw == Kw::Red)
    red_ = Clamp(n, 0, 255), colorSeen_ = true;
  else if (kw == Kw::Green)
    green_ = Clamp(n, 0, 255), colorSeen_ = true;
  else if (kw == Kw::Blue)
    blue_ = Clamp(n, 0, 255), colorSeen_ = true;
}

// Closes the open entry, at the next \f or when CloseGroup ends the entry's own group or the
// table; with none open it does nothing. The name waits as bytes until here because \fcharset,
// which picks its code page, has been read by then.
void Reader::FinishFontEntry() {
  if (fontEntry_ < 0) return;
  FontEntry& f = model_->fonts[fontEntry_];
  if (!fontNamed_) {
    f.codePage = CodePageOfCharset(f.charset, docCodePage_);
    DecodeFontName(f);
    f.name.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char(';'); });
    // The cut at 64 can leave a blank at the end, hence the second trim.
    f.name = f.name.trimmed().left(64).trimmed();
    fontNamed_ = true;
  }
  fontEntry_ = -1;
}

void Reader::DecodeFontName(FontEntry& f) {
  if (f.nameBytes.isEmpty()) return;
  const int cp = CodePageOfCharset(f.charset, docCodePage_);
  // A symbol font's name is ordinary text, so it is read as 1252, while codePage keeps the symbol
  // page.
  codePages_.Decode(cp == kSymbolCodePage ? 1252 : cp, f.nameBytes, f.name);
  f.nameBytes.clear();
}

// A font without an entry falls back to the default font, then to the document's code page: with
// \deff0, an undefined \f7 takes the charset of font 0. Going by the charset makes the answer
// follow docCodePage_ as it stands at the call.
int Reader::CodePageOfFont(int font) const {
  auto it = model_->fonts.constFind(font);
  if (it == model_->fonts.constEnd()) it = model_->fonts.constFind(model_->deff);
  if (it == model_->fonts.constEnd()) return docCodePage_;
  return CodePageOfCharset(it->charset, docCodePage_);
}

}  // namespace reading
}  // namespace rtf
