/*
 * Translates character formats between Qt's property-based form and a flat record of mask and
 * values, and puts a property-style object on top that reads and writes one attribute at a time. A
 * getter of that object fetches a whole record from the editor and picks out its field; a setter
 * fills a blank record, names the attribute in the mask and hands it back to the editor. The
 * object keeps no format of its own, only the editor pointer and which text it stands for. Without
 * an editor, reads give a blank record and writes do nothing.
 */
#include "controls/my_text_attributes.h"

#include <QFont>
#include <cmath>

#include "controls/my_rich_edit.h"
#include "controls/rich_text_properties.h"
#include "platform/ansi_code_page.h"

using namespace richtext;

namespace {

// Counted in UTF-16 units; a longer face name is cut when it is written.
constexpr int kMaxFaceLength = 31;

// The format that answers for `property`: the character's own, else the
// control's default.
const QTextFormat& Pick(const QTextCharFormat& f, const QTextCharFormat& d, int property) {
  // The default is returned even if it lacks the property too. Callers for which 0 or false is not
  // a fitting answer therefore test hasProperty again on the result.
  return f.hasProperty(property) ? static_cast<const QTextFormat&>(f) : static_cast<const QTextFormat&>(d);
}

// A format may name its face in a family list or in the single-family property. The list wins, and
// its first entry counts; with neither, the result is an empty string.
QString FaceOf(const QTextFormat& f) {
  if (f.hasProperty(QTextFormat::FontFamilies)) {
    const QStringList list = f.property(QTextFormat::FontFamilies).toStringList();
    if (!list.isEmpty()) return list.first();
  }
  return f.stringProperty(QTextFormat::FontFamily);
}

bool HasFace(const QTextFormat& f) {
  return f.hasProperty(QTextFormat::FontFamilies) || f.hasProperty(QTextFormat::FontFamily);
}

uint32_t RgbOf(const QColor& c) { return uint32_t(RGBColor(c.red(), c.green(), c.blue())); }
QColor ColorOf(uint32_t rgb) { return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)); }

// A brush that is stored but has the style NoBrush counts as no colour at all.
bool HasBrush(const QTextFormat& f, int property) {
  return f.hasProperty(property) && f.brushProperty(property).style() != Qt::NoBrush;
}

// Ties an effect bit to the property that stores it. The same bit is also tested against dwMask,
// which works because these CFE_ values equal their CFM_ counterparts.
struct EffectFlag {
  uint32_t bit;
  int property;
};
// Flags Qt keeps only as our own boolean properties.
constexpr EffectFlag kFlagProperties[] = {
    {CFE_PROTECTED, kProtected}, {CFE_LINK, kLink},     {CFE_HIDDEN, kHidden}, {CFE_DISABLED, kDisabled},
    {CFE_OUTLINE, kOutline},     {CFE_SHADOW, kShadow}, {CFE_EMBOSS, kEmboss}, {CFE_IMPRINT, kImprint},
};

}  // namespace

// One format has a definite answer for each attribute, so the mask starts full;
// NarrowConsistentMask takes bits away when further formats are compared with it.
TCharFormat2 CharFormatFromQt(const QTextCharFormat& f, const QTextCharFormat& d) {
  TCharFormat2 cf;
  cf.dwMask = CFM_ALL2;
  auto prop = [&](int p) -> const QTextFormat& { return Pick(f, d, p); };

  // A missing integer property reads as 0, so the normal weight has to be supplied here when
  // neither format sets one.
  const int weight = prop(QTextFormat::FontWeight).hasProperty(QTextFormat::FontWeight)
                         ? prop(QTextFormat::FontWeight).intProperty(QTextFormat::FontWeight)
                         : int(QFont::Normal);
  cf.wWeight = uint16_t(weight);
  // Bold is derived from the weight: 500 is not bold, 600 and above is. The exact number survives
  // in wWeight.
  if (weight >= QFont::DemiBold) cf.dwEffects |= CFE_BOLD;
  if (prop(QTextFormat::FontItalic).boolProperty(QTextFormat::FontItalic)) cf.dwEffects |= CFE_ITALIC;
  if (prop(QTextFormat::FontStrikeOut).boolProperty(QTextFormat::FontStrikeOut)) cf.dwEffects |= CFE_STRIKEOUT;

  // Style and kind must come from the same format. Picked one by one, a character's own underline
  // style could be paired with the default's kind.
  const QTextFormat& ul = f.hasProperty(QTextFormat::TextUnderlineStyle) || f.hasProperty(kUnderlineKind)
                              ? static_cast<const QTextFormat&>(f)
                              : static_cast<const QTextFormat&>(d);
  const int kind = GetUnderlineKind(ul.toCharFormat());
  if (kind != kUnderlineNone) cf.dwEffects |= CFE_UNDERLINE;
  cf.bUnderlineType = uint8_t(kind);

  for (const EffectFlag& e : kFlagProperties)
    if (prop(e.property).boolProperty(e.property)) cf.dwEffects |= e.bit;

  const int caps = prop(QTextFormat::FontCapitalization).intProperty(QTextFormat::FontCapitalization);
  if (caps == QFont::SmallCaps) cf.dwEffects |= CFE_SMALLCAPS;
  if (caps == QFont::AllUppercase) cf.dwEffects |= CFE_ALLCAPS;

  const int valign = prop(QTextFormat::TextVerticalAlignment).intProperty(QTextFormat::TextVerticalAlignment);
  if (valign == QTextCharFormat::AlignSubScript) cf.dwEffects |= CFE_SUBSCRIPT;
  if (valign == QTextCharFormat::AlignSuperScript) cf.dwEffects |= CFE_SUPERSCRIPT;

  // With no size in either format this is 0, a height that ApplyCharFormat skips.
  const double points = prop(QTextFormat::FontPointSize).doubleProperty(QTextFormat::FontPointSize);
  cf.yHeight = PointsToTwips(points);
  // Read from our own property in twips, as Qt's baseline offset is a percentage of the font size
  // and not a length.
  cf.yOffset = prop(kOffsetTwips).intProperty(kOffsetTwips);

  // Colour: the automatic flag, an explicit brush, or else the default's.
  if (f.boolProperty(kAutoColor)) {
    // The automatic flag is tested before the brush, so a brush stored beside it has no say.
    // crTextColor then stays 0.
    cf.dwEffects |= CFE_AUTOCOLOR;
  } else if (HasBrush(f, QTextFormat::ForegroundBrush)) {
    cf.crTextColor = RgbOf(f.foreground().color());
  } else if (!d.boolProperty(kAutoColor) && HasBrush(d, QTextFormat::ForegroundBrush)) {
    cf.crTextColor = RgbOf(d.foreground().color());
  } else {
    cf.dwEffects |= CFE_AUTOCOLOR;
  }
  // Unlike the text colour, the background is not looked up in the default: a character without a
  // brush of its own reports the automatic background.
  if (HasBrush(f, QTextFormat::BackgroundBrush))
    cf.crBackColor = RgbOf(f.background().color());
  else
    cf.dwEffects |= CFE_AUTOBACKCOLOR;

  // Pick tests a single property, but a face can sit in either of two, so the choice is made by
  // HasFace.
  cf.szFaceName = HasFace(f) ? FaceOf(f) : FaceOf(d);
  // An unset charset must not read as 0, since that number is a charset of its own.
  cf.bCharSet = uint8_t(prop(kCharset).hasProperty(kCharset) ? prop(kCharset).intProperty(kCharset) : DEFAULT_CHARSET);
  int pitch = prop(kFontPitch).intProperty(kFontPitch);
  // A stored pitch wins even when it is 0; Qt's fixed-pitch flag is asked only when no pitch was
  // stored.
  if (!prop(kFontPitch).hasProperty(kFontPitch) &&
      prop(QTextFormat::FontFixedPitch).boolProperty(QTextFormat::FontFixedPitch))
    pitch = 1;
  cf.bPitchAndFamily = uint8_t(pitch & 3);

  // Spacing given as a percentage has no length in twips and leaves sSpacing at 0. The type is
  // read from the same format as the value.
  const QTextFormat& sp = prop(QTextFormat::FontLetterSpacing);
  if (sp.hasProperty(QTextFormat::FontLetterSpacing) &&
      sp.intProperty(QTextFormat::FontLetterSpacingType) == QFont::AbsoluteSpacing)
    cf.sSpacing = int16_t(PxToTwips(sp.doubleProperty(QTextFormat::FontLetterSpacing)));
  cf.wKerning = uint16_t(prop(kKerningTwips).intProperty(kKerningTwips));
  cf.lcid = uint32_t(prop(kLanguage).intProperty(kLanguage));
  cf.bAnimation = uint8_t(prop(kAnimation).intProperty(kAnimation));
  cf.bRevAuthor = uint8_t(prop(kRevAuthor).intProperty(kRevAuthor));
  return cf;
}

// Bits are only ever cleared and the values of `into` stay untouched, so it can be called for one
// format after another: each is compared with the first, and an attribute once found mixed stays
// mixed. The mask of `o` is not consulted, so `o` should be a complete record.
void NarrowConsistentMask(TCharFormat2& into, const TCharFormat2& o) {
  auto effect = [&](uint32_t mask, uint32_t bits) {
    if ((into.dwEffects & bits) != (o.dwEffects & bits)) into.dwMask &= ~mask;
  };
  effect(CFM_BOLD, CFE_BOLD);
  effect(CFM_ITALIC, CFE_ITALIC);
  effect(CFM_UNDERLINE, CFE_UNDERLINE);
  effect(CFM_STRIKEOUT, CFE_STRIKEOUT);
  effect(CFM_PROTECTED, CFE_PROTECTED);
  effect(CFM_LINK, CFE_LINK);
  effect(CFM_SMALLCAPS, CFE_SMALLCAPS);
  effect(CFM_ALLCAPS, CFE_ALLCAPS);
  effect(CFM_HIDDEN, CFE_HIDDEN);
  effect(CFM_OUTLINE, CFE_OUTLINE);
  effect(CFM_SHADOW, CFE_SHADOW);
  effect(CFM_EMBOSS, CFE_EMBOSS);
  effect(CFM_IMPRINT, CFE_IMPRINT);
  effect(CFM_DISABLED, CFE_DISABLED);
  // Both script bits stand or fall together: subscript beside normal text clears the superscript
  // bit as well.
  effect(CFM_SUBSCRIPT | CFM_SUPERSCRIPT, CFE_SUBSCRIPT | CFE_SUPERSCRIPT);
  auto value = [&](uint32_t mask, bool same) {
    if (!same) into.dwMask &= ~mask;
  };
  value(CFM_SIZE, into.yHeight == o.yHeight);
  value(CFM_OFFSET, into.yOffset == o.yOffset);
  // The flag must be compared as well as the number: automatic colour and explicit black both have
  // crTextColor 0. When both are automatic, the numbers do not matter.
  value(CFM_COLOR, (into.dwEffects & CFE_AUTOCOLOR) == (o.dwEffects & CFE_AUTOCOLOR) &&
                       ((into.dwEffects & CFE_AUTOCOLOR) || into.crTextColor == o.crTextColor));
  value(CFM_BACKCOLOR, (into.dwEffects & CFE_AUTOBACKCOLOR) == (o.dwEffects & CFE_AUTOBACKCOLOR) &&
                           ((into.dwEffects & CFE_AUTOBACKCOLOR) || into.crBackColor == o.crBackColor));
  value(CFM_FACE, into.szFaceName == o.szFaceName);
  value(CFM_CHARSET, into.bCharSet == o.bCharSet);
  value(CFM_PITCH, into.bPitchAndFamily == o.bPitchAndFamily);
  value(CFM_WEIGHT, into.wWeight == o.wWeight);
  value(CFM_SPACING, into.sSpacing == o.sSpacing);
  value(CFM_KERNING, into.wKerning == o.wKerning);
  value(CFM_LCID, into.lcid == o.lcid);
  // Single beside double underline clears only this bit; CFM_UNDERLINE stays, as both are
  // underlined.
  value(CFM_UNDERLINETYPE, into.bUnderlineType == o.bUnderlineType);
  value(CFM_ANIMATION, into.bAnimation == o.bAnimation);
  value(CFM_REVAUTHOR, into.bRevAuthor == o.bRevAuthor);
}

// Fields whose mask bit is clear are ignored. Some values are turned off by removing a property,
// and a Qt merge carries only properties that are present, so such a removal reaches text only
// when the format is set as a whole.
void ApplyCharFormat(QTextCharFormat& t, const TCharFormat2& cf) {
  const uint32_t m = cf.dwMask;
  auto flag = [&](int property, bool on) {
    if (on)
      t.setProperty(property, true);
    else
      t.clearProperty(property);
  };
  // A weight of 0 stands for normal.
  if (m & CFM_WEIGHT) t.setFontWeight(cf.wWeight ? int(cf.wWeight) : int(QFont::Normal));
  if (m & CFM_BOLD) {
    const bool bold = cf.dwEffects & CFE_BOLD;
    const bool weightSaysBold = (m & CFM_WEIGHT) && cf.wWeight >= QFont::DemiBold;
    // The weight has been written already, so bold steps in only where the two disagree or no
    // weight was given. Weight 600 with bold on stays 600; weight 900 with bold off becomes
    // normal; bold alone writes Bold or Normal.
    if (bold != weightSaysBold || !(m & CFM_WEIGHT)) t.setFontWeight(bold ? QFont::Bold : QFont::Normal);
  }
  if (m & CFM_ITALIC) t.setFontItalic(cf.dwEffects & CFE_ITALIC);
  if (m & CFM_STRIKEOUT) t.setFontStrikeOut(cf.dwEffects & CFE_STRIKEOUT);
  if (m & (CFM_UNDERLINE | CFM_UNDERLINETYPE)) {
    int kind = kUnderlineNone;
    // The effect bit decides whether there is an underline at all. A type without it gives none,
    // and the bit without a type, or with type 0, gives a single line.
    if (cf.dwEffects & CFE_UNDERLINE)
      kind = (m & CFM_UNDERLINETYPE) && cf.bUnderlineType ? int(cf.bUnderlineType) : int(kUnderlineSingle);
    SetUnderlineKind(t, kind);
    // Keep the kind whatever it is, so an earlier word or double kind cannot
    // outlive this write when formats are merged.
    t.setProperty(kUnderlineKind, kind);
  }
  for (const EffectFlag& e : kFlagProperties)
    if (m & e.bit) flag(e.property, cf.dwEffects & e.bit);
  // Qt keeps one capitalization value for both flags, so all caps wins when both are asked for.
  if (m & (CFM_SMALLCAPS | CFM_ALLCAPS)) {
    if (cf.dwEffects & CFE_ALLCAPS && m & CFM_ALLCAPS)
      t.setFontCapitalization(QFont::AllUppercase);
    else if (cf.dwEffects & CFE_SMALLCAPS && m & CFM_SMALLCAPS)
      t.setFontCapitalization(QFont::SmallCaps);
    else
      t.setFontCapitalization(QFont::MixedCase);
  }
  if (m & (CFM_SUBSCRIPT | CFM_SUPERSCRIPT)) {
    if (cf.dwEffects & CFE_SUBSCRIPT)
      t.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    else if (cf.dwEffects & CFE_SUPERSCRIPT)
      t.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else
      t.setVerticalAlignment(QTextCharFormat::AlignNormal);
  }
  // Heights of 0 or less leave the size as it was; 240 twips become 12 points.
  if (m & CFM_SIZE && cf.yHeight > 0) t.setFontPointSize(TwipsToPoints(cf.yHeight));
  if (m & CFM_OFFSET) {
    if (cf.yOffset == 0) {
      t.clearProperty(kOffsetTwips);
      t.setBaselineOffset(0);
    } else {
      t.setProperty(kOffsetTwips, cf.yOffset);
      // Qt wants the offset as a percentage of the font size: 60 twips are 3 points, which at 12
      // points is 25. The size must be applied before this step so that a new size in the same
      // record counts. A format without a usable size is taken as 10 points.
      const double size = t.hasProperty(QTextFormat::FontPointSize) ? t.fontPointSize() : 10.0;
      t.setBaselineOffset(100.0 * TwipsToPoints(cf.yOffset) / (size > 0 ? size : 10.0));
    }
  }
  if (m & CFM_COLOR) {
    if (cf.dwEffects & CFE_AUTOCOLOR)
      SetAutoColor(t);
    else
      SetTextColor(t, ColorOf(cf.crTextColor));
  }
  if (m & CFM_BACKCOLOR) {
    if (cf.dwEffects & CFE_AUTOBACKCOLOR)
      t.clearBackground();
    else
      t.setBackground(ColorOf(cf.crBackColor));
  }
  if (m & CFM_FACE) {
    // The single-family property goes too, so that the list is the only face name left on the
    // format.
    t.clearProperty(QTextFormat::FontFamily);
    t.clearProperty(QTextFormat::FontStyleHint);  // the kind of the family it replaces
    t.setFontFamilies(QStringList{cf.szFaceName.left(kMaxFaceLength)});
  }
  if (m & CFM_CHARSET) t.setProperty(kCharset, int(cf.bCharSet));
  if (m & CFM_PITCH) {
    // Qt knows only fixed or not, so variable (2) and default (0) would look alike without our own
    // property.
    t.setProperty(kFontPitch, int(cf.bPitchAndFamily & 3));
    t.setFontFixedPitch((cf.bPitchAndFamily & 3) == 1);
  }
  if (m & CFM_SPACING) {
    // Without the absolute type the number would be taken as a percentage, and CharFormatFromQt
    // would not read it back.
    t.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    t.setFontLetterSpacing(TwipsToPx(cf.sSpacing));
  }
  if (m & CFM_KERNING) {
    // Qt's kerning is only on or off; the threshold in twips lives in our own property.
    t.setProperty(kKerningTwips, int(cf.wKerning));
    t.setFontKerning(cf.wKerning > 0);
  }
  if (m & CFM_LCID) t.setProperty(kLanguage, int(cf.lcid));
  if (m & CFM_ANIMATION) t.setProperty(kAnimation, int(cf.bAnimation));
  if (m & CFM_REVAUTHOR) t.setProperty(kRevAuthor, int(cf.bRevAuthor));
}

namespace {

// The effect bits of a font style.
uint32_t StyleEffects(TFontStyles style) {
  uint32_t effects = 0;
  if (style & fsBold) effects |= CFE_BOLD;
  if (style & fsItalic) effects |= CFE_ITALIC;
  if (style & fsUnderline) effects |= CFE_UNDERLINE;
  if (style & fsStrikeOut) effects |= CFE_STRIKEOUT;
  return effects;
}

// The window-text colour (and the default) is kept as the automatic colour.
void PutTextColor(TCharFormat2& cf, TColor color) {
  if (color == clWindowText || color == clDefault)
    cf.dwEffects |= CFE_AUTOCOLOR;
  else
    cf.crTextColor = ColorToRGB(color);
}

}  // namespace

// ---- TMyTextAttributes --------------------------------------------------------

TMyTextAttributes::TMyTextAttributes(TMyCustomRichEdit* richEdit, TMyAttributeType type)
    : richEdit_(richEdit), type_(type) {}

// The reset comes first so that without an editor the caller gets an empty mask and zeros, not
// what the record held before.
void TMyTextAttributes::GetAttributes(TCharFormat2& format) const {
  InitFormat(format);
  if (richEdit_) format = richEdit_->GetCharFormat(type_);
}

void TMyTextAttributes::SetAttributes(TCharFormat2& format) {
  if (richEdit_) richEdit_->SetCharFormat(type_, format);
}

// Each call asks the editor afresh. Getters that need two fields to agree, such as Color and
// UnderlineType, take one record and read both from it.
TCharFormat2 TMyTextAttributes::Read() const {
  TCharFormat2 cf;
  GetAttributes(cf);
  return cf;
}

// The mask in `values` is replaced, so callers need to fill in only the fields.
void TMyTextAttributes::WriteOne(uint32_t mask, const TCharFormat2& values) {
  TCharFormat2 cf = values;
  cf.dwMask = mask;
  SetAttributes(cf);
}

// The mask doubles as the effect bits, which holds only for flags whose CFE_ and CFM_ values are
// equal; the automatic colour flags have no such twin.
void TMyTextAttributes::SetEffect(uint32_t mask, bool on) { WriteField(mask, &TCharFormat2::dwEffects, on ? mask : 0); }

// The default text is one format and has nothing to compare, so its set is empty. Some mask bits
// feed two members, such as CFM_LINK for caLink and caURL, while charset and pitch have no member.
// A new enumerator needs a row here.
TMyConsistentAttributes TMyTextAttributes::GetConsistentAttributes() const {
  TMyConsistentAttributes result;
  if (!richEdit_ || type_ == atDefaultText) return result;
  const uint32_t m = Read().dwMask;
  const struct {
    TMyConsistentAttribute member;
    uint32_t mask;
  } table[] = {
      {caBold, CFM_BOLD},
      {caColor, CFM_COLOR},
      {caFace, CFM_FACE},
      {caItalic, CFM_ITALIC},
      {caSize, CFM_SIZE},
      {caStrikeOut, CFM_STRIKEOUT},
      {caUnderline, CFM_UNDERLINE},
      {caProtected, CFM_PROTECTED},
      {caOffset, CFM_OFFSET},
      {caHidden, CFM_HIDDEN},
      {caLink, CFM_LINK},
      {caBackColor, CFM_BACKCOLOR},
      {caDisabled, CFM_DISABLED},
      {caWeight, CFM_WEIGHT},
      {caSubscript, CFM_SUBSCRIPT | CFM_SUPERSCRIPT},
      {caRevAuthor, CFM_REVAUTHOR},
      {caLanguage, CFM_LCID},
      {caIndexKind, CFM_SUBSCRIPT | CFM_SUPERSCRIPT},
      {caSpacing, CFM_SPACING},
      {caKerning, CFM_KERNING},
      {caULType, CFM_UNDERLINETYPE},
      {caAnimation, CFM_ANIMATION},
      {caSmallCaps, CFM_SMALLCAPS},
      {caAllCaps, CFM_ALLCAPS},
      {caOutline, CFM_OUTLINE},
      {caShadow, CFM_SHADOW},
      {caEmboss, CFM_EMBOSS},
      {caImprint, CFM_IMPRINT},
      {caURL, CFM_LINK},
  };
  for (const auto& row : table)
    if (m & row.mask) result << row.member;
  return result;
}

void TMyTextAttributes::AssignFont(const TFont& font) {
  TCharFormat2 cf;
  cf.dwMask = CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_FACE | CFM_COLOR | CFM_CHARSET |
              CFM_WEIGHT;
  // Twenty twips to the point: size 10 becomes 200.
  cf.yHeight = font.size * 20;
  cf.dwEffects = StyleEffects(font.style);
  cf.szFaceName = QString::fromUtf8(font.name.c_str()).left(kMaxFaceLength);
  // Must follow the assignment of dwEffects, which would wipe the automatic flag this may add.
  PutTextColor(cf, font.color);
  cf.bCharSet = uint8_t(font.charset);
  // Sent along with the bold flag so that the two agree and ApplyCharFormat keeps the weight as
  // given.
  cf.wWeight = (font.style & fsBold) ? QFont::Bold : QFont::Normal;
  SetAttributes(cf);
}

// The mask is passed on as it was read, so attributes that are mixed in the source are not named
// and stay as they are in the target.
void TMyTextAttributes::Assign(const TMyTextAttributes& source) {
  TCharFormat2 cf;
  source.GetAttributes(cf);
  SetAttributes(cf);
}

void TMyTextAttributes::AssignTo(TFont& dest) const {
  dest.color = Color();
  dest.name = Name();
  dest.charset = Charset();
  dest.style = Style();
  dest.size = Size();
}

uint8_t TMyTextAttributes::Charset() const { return Read().bCharSet; }
void TMyTextAttributes::SetCharset(uint8_t value) { WriteField(CFM_CHARSET, &TCharFormat2::bCharSet, value); }

// Automatic colour comes back as clWindowText, the reverse of PutTextColor; a colour set as
// clDefault therefore also reads as clWindowText.
TColor TMyTextAttributes::Color() const {
  const TCharFormat2 cf = Read();
  return cf.dwEffects & CFE_AUTOCOLOR ? clWindowText : TColor(cf.crTextColor);
}
void TMyTextAttributes::SetColor(TColor value) {
  TCharFormat2 cf;
  PutTextColor(cf, value);
  WriteOne(CFM_COLOR, cf);
}

TColor TMyTextAttributes::BackColor() const {
  const TCharFormat2 cf = Read();
  return cf.dwEffects & CFE_AUTOBACKCOLOR ? clWindow : TColor(cf.crBackColor);
}
void TMyTextAttributes::SetBackColor(TColor value) {
  TCharFormat2 cf;
  if (value == clWindow || value == clDefault)
    cf.dwEffects = CFE_AUTOBACKCOLOR;
  else
    cf.crBackColor = ColorToRGB(value);
  WriteOne(CFM_BACKCOLOR, cf);
}

std::string TMyTextAttributes::Name() const { return ansi_cp::Narrow(Read().szFaceName.left(32)); }
void TMyTextAttributes::SetName(const std::string& value) {
  // Cut after widening, so the limit counts characters of the wide text and cannot split a
  // multi-byte one.
  WriteField(CFM_FACE, &TCharFormat2::szFaceName, ansi_cp::Widen(value).left(kMaxFaceLength));
}

// The mask is not consulted: over a mixed selection this is the style of its first character.
TFontStyles TMyTextAttributes::Style() const {
  const uint32_t e = Read().dwEffects;
  return (e & CFE_BOLD ? fsBold : 0) | (e & CFE_ITALIC ? fsItalic : 0) | (e & CFE_UNDERLINE ? fsUnderline : 0) |
         (e & CFE_STRIKEOUT ? fsStrikeOut : 0);
}
// All four styles are written, so those absent from `value` are turned off. No underline type is
// named, so fsUnderline gives a single line even where another kind stood.
void TMyTextAttributes::SetStyle(TFontStyles value) {
  WriteField(CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT, &TCharFormat2::dwEffects, StyleEffects(value));
}

// Fractions are dropped: 10.5 points are 210 twips and read as 10.
int TMyTextAttributes::Size() const { return Read().yHeight / 20; }
void TMyTextAttributes::SetSize(int value) { WriteField(CFM_SIZE, &TCharFormat2::yHeight, value * 20); }

// The product is formed in double, so it cannot overflow an int; the quotient is rounded to the
// nearest whole number, and a zero divisor gives -1.
static int MulDiv(int a, int b, int c) { return c == 0 ? -1 : int(std::lround(double(a) * b / c)); }
int TMyTextAttributes::Height() const { return MulDiv(Size(), richEdit_ ? richEdit_->ScreenPixelsPerInch() : 96, 72); }
void TMyTextAttributes::SetHeight(int value) {
  // The size is rounded to whole points, so a height may read back changed: at 96 pixels per inch,
  // 18 gives 13.5, stored as 14 points, which reads as 19.
  SetSize(MulDiv(value, 72, richEdit_ ? richEdit_->ScreenPixelsPerInch() : 96));
}

TFontPitch TMyTextAttributes::Pitch() const {
  // The record's numbers and TFontPitch are ordered differently (fixed is 1 here but 2 there), so
  // a plain cast would swap them.
  switch (Read().bPitchAndFamily & 3) {
    case 2: return fpVariable;
    case 1: return fpFixed;
    default: return fpDefault;
  }
}
void TMyTextAttributes::SetPitch(TFontPitch value) {
  WriteField(CFM_PITCH, &TCharFormat2::bPitchAndFamily, value == fpVariable ? 2 : value == fpFixed ? 1 : 0);
}

TUnderlineType TMyTextAttributes::UnderlineType() const {
  const TCharFormat2 cf = Read();
  // A selection with mixed underline types has lost the type bit and reads as utNone, like text
  // with no underline.
  if (!(cf.dwEffects & CFE_UNDERLINE) || !(cf.dwMask & CFM_UNDERLINETYPE)) return utNone;
  // Kinds beyond utWave have no enumerator and are reported as solid.
  return cf.bUnderlineType <= utWave ? TUnderlineType(cf.bUnderlineType) : utSolid;
}
void TMyTextAttributes::SetUnderlineType(TUnderlineType value) {
  TCharFormat2 cf;
  cf.bUnderlineType = value;
  // For utNone the effect bit stays clear while both mask bits are sent, which removes the
  // underline.
  if (value != utNone) cf.dwEffects = CFE_UNDERLINE;
  WriteOne(CFM_UNDERLINETYPE | CFM_UNDERLINE, cf);
}

TSubscriptStyle TMyTextAttributes::SubscriptStyle() const {
  const uint32_t e = Read().dwEffects;
  if (e & CFE_SUBSCRIPT) return ssSubscript;
  if (e & CFE_SUPERSCRIPT) return ssSuperscript;
  return ssNone;
}
// ssNone sets neither bit, and with both mask bits named that returns the text to the normal line.
void TMyTextAttributes::SetSubscriptStyle(TSubscriptStyle value) {
  TCharFormat2 cf;
  if (value == ssSubscript) cf.dwEffects = CFE_SUBSCRIPT;
  if (value == ssSuperscript) cf.dwEffects = CFE_SUPERSCRIPT;
  WriteOne(CFM_SUBSCRIPT | CFM_SUPERSCRIPT, cf);
}

// Whole points, cut toward zero: 30 twips read as 1 and -30 as -1.
int TMyTextAttributes::Offset() const { return Read().yOffset / 20; }
void TMyTextAttributes::SetOffset(int value) { WriteField(CFM_OFFSET, &TCharFormat2::yOffset, value * 20); }

uint16_t TMyTextAttributes::Weight() const { return Read().wWeight; }
// Bold follows from this: a weight of 600 or more makes Style report fsBold.
void TMyTextAttributes::SetWeight(uint16_t value) { WriteField(CFM_WEIGHT, &TCharFormat2::wWeight, value); }

double TMyTextAttributes::Spacing() const { return Read().sSpacing / 20.0; }
void TMyTextAttributes::SetSpacing(double value) {
  // Rounded to the nearest twentieth of a point: 1.27 becomes 25 twips and reads back as 1.25. The
  // field is a signed 16-bit number, so values must stay within about 1638 points either way.
  WriteField(CFM_SPACING, &TCharFormat2::sSpacing, int16_t(std::lround(value * 20)));
}

double TMyTextAttributes::Kerning() const { return Read().wKerning / 20.0; }
void TMyTextAttributes::SetKerning(double value) {
  // The field is unsigned, so `value` must not be negative; 0 switches kerning off.
  WriteField(CFM_KERNING, &TCharFormat2::wKerning, uint16_t(std::lround(value * 20)));
}

TAnimationType TMyTextAttributes::Animation() const {
  const uint8_t a = Read().bAnimation;
  // Numbers past the last enumerator read as no animation.
  return a <= aniShimmer ? TAnimationType(a) : aniNone;
}
void TMyTextAttributes::SetAnimation(TAnimationType value) {
  WriteField(CFM_ANIMATION, &TCharFormat2::bAnimation, value);
}

uint8_t TMyTextAttributes::RevAuthorIndex() const { return Read().bRevAuthor; }
void TMyTextAttributes::SetRevAuthorIndex(uint8_t value) {
  WriteField(CFM_REVAUTHOR, &TCharFormat2::bRevAuthor, value);
}
