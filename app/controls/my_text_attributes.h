#pragma once
// Character formats of the rich-text editor, read and written through one
// record per access: the default text of the control, the selection, or the
// word at the selection. A write changes only the attribute it names.
//
// The record mirrors what the program's formatting commands need: a mask of
// the attributes it carries and their values. Reading a selection reports in
// the mask only the attributes that are the same over the whole selection;
// the values are those of its first character.

#include <QString>
#include <QTextCharFormat>
#include <cstdint>
#include <string>

#include "controls/my_rich_edit_types.h"
#include "platform/color.h"
#include "platform/font.h"

class TMyCustomRichEdit;

// Mask bits of TCharFormat2::dwMask.
enum : uint32_t {
  CFM_BOLD = 1u << 0,
  CFM_ITALIC = 1u << 1,
  CFM_UNDERLINE = 1u << 2,
  CFM_STRIKEOUT = 1u << 3,
  CFM_PROTECTED = 1u << 4,
  CFM_LINK = 1u << 5,
  CFM_SIZE = 1u << 6,
  CFM_COLOR = 1u << 7,
  CFM_FACE = 1u << 8,
  CFM_OFFSET = 1u << 9,
  CFM_CHARSET = 1u << 10,
  CFM_SMALLCAPS = 1u << 11,
  CFM_ALLCAPS = 1u << 12,
  CFM_HIDDEN = 1u << 13,
  CFM_OUTLINE = 1u << 14,
  CFM_SHADOW = 1u << 15,
  CFM_EMBOSS = 1u << 16,
  CFM_IMPRINT = 1u << 17,
  CFM_DISABLED = 1u << 18,
  CFM_BACKCOLOR = 1u << 19,
  CFM_LCID = 1u << 20,
  CFM_UNDERLINETYPE = 1u << 21,
  CFM_WEIGHT = 1u << 22,
  CFM_SPACING = 1u << 23,
  CFM_KERNING = 1u << 24,
  CFM_ANIMATION = 1u << 25,
  CFM_REVAUTHOR = 1u << 26,
  CFM_SUBSCRIPT = 1u << 27,
  CFM_SUPERSCRIPT = 1u << 28,
  CFM_PITCH = 1u << 29,  // our own: Rich Edit set the pitch with the face
  CFM_ALL2 = (1u << 30) - 1,
};

// Effect bits of TCharFormat2::dwEffects.
enum : uint32_t {
  CFE_BOLD = CFM_BOLD,
  CFE_ITALIC = CFM_ITALIC,
  CFE_UNDERLINE = CFM_UNDERLINE,
  CFE_STRIKEOUT = CFM_STRIKEOUT,
  CFE_PROTECTED = CFM_PROTECTED,
  CFE_LINK = CFM_LINK,
  CFE_SMALLCAPS = CFM_SMALLCAPS,
  CFE_ALLCAPS = CFM_ALLCAPS,
  CFE_HIDDEN = CFM_HIDDEN,
  CFE_OUTLINE = CFM_OUTLINE,
  CFE_SHADOW = CFM_SHADOW,
  CFE_EMBOSS = CFM_EMBOSS,
  CFE_IMPRINT = CFM_IMPRINT,
  CFE_DISABLED = CFM_DISABLED,
  CFE_SUBSCRIPT = CFM_SUBSCRIPT,
  CFE_SUPERSCRIPT = CFM_SUPERSCRIPT,
  CFE_AUTOCOLOR = 1u << 30,
  CFE_AUTOBACKCOLOR = 1u << 31,
};

// One character format. Sizes, offsets, spacing and kerning in twips;
// colours as 0x00BBGGRR.
struct TCharFormat2 {
  uint32_t dwMask = 0;
  uint32_t dwEffects = 0;
  int32_t yHeight = 0;
  int32_t yOffset = 0;
  uint32_t crTextColor = 0;
  uint8_t bCharSet = 0;
  uint8_t bPitchAndFamily = 0;
  QString szFaceName;
  uint16_t wWeight = 0;
  int16_t sSpacing = 0;
  uint32_t crBackColor = 0;
  uint32_t lcid = 0;
  uint16_t wKerning = 0;
  uint8_t bUnderlineType = 0;
  uint8_t bAnimation = 0;
  uint8_t bRevAuthor = 0;
};

enum TMyAttributeType : uint8_t { atDefaultText, atSelected, atWord };
enum TSubscriptStyle : uint8_t { ssNone, ssSubscript, ssSuperscript };
enum TUnderlineType : uint8_t { utNone, utSolid, utWord, utDouble, utDotted, utWave };
enum TAnimationType : uint8_t { aniNone, aniLasVegas, aniBlink, aniSparkle, aniBlackAnts, aniRedAnts, aniShimmer };
enum TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };
enum TMyConsistentAttribute : uint8_t {
  caBold,
  caColor,
  caFace,
  caItalic,
  caSize,
  caStrikeOut,
  caUnderline,
  caProtected,
  caOffset,
  caHidden,
  caLink,
  caBackColor,
  caDisabled,
  caWeight,
  caSubscript,
  caRevAuthor,
  caLanguage,
  caIndexKind,
  caSpacing,
  caKerning,
  caULType,
  caAnimation,
  caSmallCaps,
  caAllCaps,
  caOutline,
  caShadow,
  caEmboss,
  caImprint,
  caURL
};
using TMyConsistentAttributes = TEnumSet<TMyConsistentAttribute>;

// Conversions between the record and Qt's character format. `defaults` is
// the control's default format, which answers what a character leaves unset.
TCharFormat2 CharFormatFromQt(const QTextCharFormat& format, const QTextCharFormat& defaults);
// Sets in `target` the attributes that `cf.dwMask` names, removing what a
// value turns off (automatic colour, no background, flags).
void ApplyCharFormat(QTextCharFormat& target, const TCharFormat2& cf);
// Clears in `into.dwMask` every attribute in which `other` differs.
void NarrowConsistentMask(TCharFormat2& into, const TCharFormat2& other);

class TMyTextAttributes {
 public:
  TMyTextAttributes(TMyCustomRichEdit* richEdit, TMyAttributeType type);

  static void InitFormat(TCharFormat2& format) { format = TCharFormat2(); }
  void GetAttributes(TCharFormat2& format) const;
  void SetAttributes(TCharFormat2& format);
  TMyConsistentAttributes GetConsistentAttributes() const;

  void AssignFont(const TFont& font);
  void Assign(const TFont& font) { AssignFont(font); }
  void Assign(const TMyTextAttributes& source);
  void AssignTo(TFont& dest) const;

  uint8_t Charset() const;
  void SetCharset(uint8_t value);
  TColor Color() const;
  void SetColor(TColor value);
  TColor BackColor() const;
  void SetBackColor(TColor value);
  std::string Name() const;  // the program's ANSI text (UTF-8)
  void SetName(const std::string& value);
  TFontStyles Style() const;
  void SetStyle(TFontStyles value);
  int Size() const;  // whole points
  void SetSize(int value);
  int Height() const;  // screen pixels
  void SetHeight(int value);
  TFontPitch Pitch() const;
  void SetPitch(TFontPitch value);
  bool Protected() const { return Effect(CFE_PROTECTED); }
  void SetProtected(bool v) { SetEffect(CFM_PROTECTED, v); }
  bool IsURL() const { return Effect(CFE_LINK); }
  void SetIsURL(bool v) { SetEffect(CFM_LINK, v); }
  bool Link() const { return Effect(CFE_LINK); }
  void SetLink(bool v) { SetEffect(CFM_LINK, v); }
  bool Hidden() const { return Effect(CFE_HIDDEN); }
  void SetHidden(bool v) { SetEffect(CFM_HIDDEN, v); }
  bool Disabled() const { return Effect(CFE_DISABLED); }
  void SetDisabled(bool v) { SetEffect(CFM_DISABLED, v); }
  bool SmallCaps() const { return Effect(CFE_SMALLCAPS); }
  void SetSmallCaps(bool v) { SetEffect(CFM_SMALLCAPS, v); }
  bool AllCaps() const { return Effect(CFE_ALLCAPS); }
  void SetAllCaps(bool v) { SetEffect(CFM_ALLCAPS, v); }
  bool Outline() const { return Effect(CFE_OUTLINE); }
  void SetOutline(bool v) { SetEffect(CFM_OUTLINE, v); }
  bool Shadow() const { return Effect(CFE_SHADOW); }
  void SetShadow(bool v) { SetEffect(CFM_SHADOW, v); }
  bool Emboss() const { return Effect(CFE_EMBOSS); }
  void SetEmboss(bool v) { SetEffect(CFM_EMBOSS, v); }
  bool Imprint() const { return Effect(CFE_IMPRINT); }
  void SetImprint(bool v) { SetEffect(CFM_IMPRINT, v); }
  TUnderlineType UnderlineType() const;
  void SetUnderlineType(TUnderlineType value);
  TSubscriptStyle SubscriptStyle() const;
  void SetSubscriptStyle(TSubscriptStyle value);
  int Offset() const;  // points
  void SetOffset(int value);
  uint16_t Weight() const;
  void SetWeight(uint16_t value);
  double Spacing() const;  // points
  void SetSpacing(double value);
  double Kerning() const;  // points
  void SetKerning(double value);
  TAnimationType Animation() const;
  void SetAnimation(TAnimationType value);
  uint8_t RevAuthorIndex() const;
  void SetRevAuthorIndex(uint8_t value);

  TMyAttributeType Type() const { return type_; }

 private:
  TCharFormat2 Read() const;
  void WriteOne(uint32_t mask, const TCharFormat2& values);
  // Writes the one attribute `mask` names, given in `field`.
  template <class Field, class Value>
  void WriteField(uint32_t mask, Field TCharFormat2::*field, Value value) {
    TCharFormat2 cf;
    cf.*field = value;
    WriteOne(mask, cf);
  }
  bool Effect(uint32_t effect) const { return (Read().dwEffects & effect) != 0; }
  void SetEffect(uint32_t mask, bool on);

  TMyCustomRichEdit* richEdit_;
  TMyAttributeType type_;
};
