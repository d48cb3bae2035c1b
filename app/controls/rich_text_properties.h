#pragma once
// What the notes editor's QTextDocument carries beyond Qt's native formats.
//
// A note must come back byte for byte from load to save, so everything the
// rich-text stream can say and Qt cannot hold (or cannot draw) is kept in
// custom format properties. The RTF reader and writer and the editor's
// attribute classes use the ids and helpers below; ids never change meaning
// once used, new ones are only appended.
//
// Units. Qt lays out in device-independent pixels, 96 to the inch; rich text
// counts twips, 1440 to the inch, so 15 twips make one pixel. Margins,
// indents, spacings, tab stops and letter spacing are stored natively in
// pixels as twips / 15, which returns the exact twips through PxToTwips.
// Font sizes are stored natively in points (qreal), exact for any twips / 20.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextFormat>
#include <QTextImageFormat>
#include <QTextListFormat>
#include <QVariant>

#include <cmath>

namespace richtext {

constexpr double kTwipsPerPixel = 15.0;
inline double TwipsToPx(int twips) { return twips / kTwipsPerPixel; }
inline int PxToTwips(double px) { return int(std::lround(px * kTwipsPerPixel)); }
inline double TwipsToPoints(int twips) { return twips / 20.0; }
inline int PointsToTwips(double points) { return int(std::lround(points * 20.0)); }

// The largest picture file read into a note, inserted, dropped or named by
// pasted HTML: a file of any size would be read whole into memory.
inline constexpr qint64 kMaxPictureFileBytes = qint64(64) << 20;

// The largest text or rich-text file read into the editor: loaded, inserted
// or kept as a note outside the document. A note holds at most 16M
// characters; as rich text with pictures it takes several bytes for each.
inline constexpr qint64 kMaxTextFileBytes = qint64(256) << 20;

// ---- Character format (QTextCharFormat) ------------------------------------
enum CharProperty : int {
  // bool: the text refuses edits unless the owner allows them.
  kProtected = QTextFormat::UserProperty + 1,
  // bool: the text is a link (set by the program, not by URL detection,
  // whose formats live in the layout only).
  kLink,
  // bool each: kept and written back; Qt draws them as ordinary text
  // (hidden text stays visible).
  kHidden,
  kDisabled,
  kOutline,
  kShadow,
  kEmboss,
  kImprint,
  kRevised,
  // int: revision author index.
  kRevAuthor,
  // int: animation kind (0 none .. 6).
  kAnimation,
  // int: the character set of the font (0 ANSI, 1 default, 2 symbol,
  // 128 Shift-JIS, ...). Absent means: the document's code page.
  kCharset,
  // int UnderlineKind for kinds Qt cannot draw (word, double); drawn as a
  // single underline. The native underline style holds single, dotted, wave.
  kUnderlineKind,
  // bool: automatic colour (the system window text); no foreground is set.
  kAutoColor,
  // int: raised (+) or lowered (-) by this many twips; the native baseline
  // offset holds the drawn approximation.
  kOffsetTwips,
  // int: pair kerning from this font size on, in twips; the native font
  // kerning holds on/off.
  kKerningTwips,
  // int: language id (LCID).
  kLanguage,
  // int FontFamilyKind of the font.
  kFontFamilyKind,
  // int: font pitch, 0 default, 1 fixed, 2 variable.
  kFontPitch,
  // QByteArray: the instruction group of the field whose result this text
  // is ({\*\fldinst HYPERLINK "..."}), braces included, written back
  // unchanged around the result. A hyperlink's address is also the native
  // anchor address, and the text is a link (kLink).
  kFieldInstruction,
  // int: which field of the note the text belongs to, so that two fields
  // side by side with the same instruction stay two.
  kFieldId,
  // QByteArray: the whole group of a field that gave no result and shows
  // its placeholder (a MACROBUTTON's display text) as this text; the group
  // is written back as read while the text is as it was shown.
  kFieldPlaceholder,
  // QString: the placeholder's text as it was shown.
  kFieldPlaceholderText,
};

enum UnderlineKind : int {
  kUnderlineNone = 0,
  kUnderlineSingle = 1,
  kUnderlineWord = 2,
  kUnderlineDouble = 3,
  kUnderlineDotted = 4,
  kUnderlineWave = 5,
};

enum FontFamilyKind : int {
  kFamilyNil = 0,
  kFamilyRoman = 1,
  kFamilySwiss = 2,
  kFamilyModern = 3,
  kFamilyScript = 4,
  kFamilyDecor = 5,
  kFamilyTech = 6,
  kFamilyBidi = 7,
};

// ---- Paragraph format (QTextBlockFormat) -----------------------------------
enum BlockProperty : int {
  // int TableStyle: the paragraph is (part of) a table row flattened to
  // tab-separated text.
  kTableStyle = QTextFormat::UserProperty + 40,
  // QString: right cell edges of the row in twips, separated by blanks.
  kTableCells,
  // int: heading style, 0 none, -2 .. -10 for headings 1 .. 9.
  kHeadingStyle,
  // int LineSpacingRule; the native line height holds the drawn value.
  kLineSpacingRule,
  // int: the line spacing value of the rule, in twips (for the multiple
  // rule: twentieths of a line, 20 = single).
  kLineSpacingTwips,
  // int: first-line indent (relative to the left indent) in twips of a
  // paragraph in a list. Its native text indent stays 0 so that the marker
  // is drawn in the hanging area; plain paragraphs use the native indent.
  kListFirstIndentTwips,
  // QString: the borders and padding of a table row and its cells as read,
  // as control words without their backslash, separated by blanks: the
  // row's words, then for each cell a "|" and its words. A border colour
  // is "brdrcf#rrggbb".
  kTableRowLook,
};

enum TableStyle : int {
  kTableNone = 0,
  kTableRow = 1,
  kTableCellEnd = 2,
  kTableCell = 3,
};

enum LineSpacingRule : int {
  kSpacingSingle = 0,
  kSpacingOneAndHalf = 1,
  kSpacingDouble = 2,
  kSpacingAtLeast = 3,
  kSpacingExactly = 4,
  kSpacingMultiple = 5,
};

// ---- List format (QTextListFormat) ------------------------------------------
enum ListProperty : int {
  // int: the first number. Qt 6.4 always counts from 1; kept for writing.
  kNumberingStart = QTextFormat::UserProperty + 60,
  // int NumberingStyle; the native prefix and suffix hold the drawn form.
  kNumberingStyle,
  // int Numbering (bullet .. upper roman); the native list style is drawn.
  kNumbering,
  // int: distance from the number to the text in twips.
  kNumberingTabTwips,
  // QString: the bullet's font face, e.g. "Symbol".
  kBulletFont,
  // int: the id of the list of the rich-text stream's list table that the
  // list is a level of; absent for a list of its own.
  kListId,
  // int: the level (0 .. 8) of the list within its list, or the depth of a
  // nested list.
  kListLevel,
  // QString: a level's number text that shows other levels' numbers too
  // ("1.a."), as read: the characters 0 .. 8 stand for the numbers of those
  // levels. Qt draws only this level's number with the prefix and suffix;
  // the text is written back for other programs.
  kListLevelText,
};

enum Numbering : int {
  kNumberingNone = 0,
  kNumberingBullet = 1,
  kNumberingArabic = 2,
  kNumberingLowerLetter = 3,
  kNumberingUpperLetter = 4,
  kNumberingLowerRoman = 5,
  kNumberingUpperRoman = 6,
  kNumberingSequence = 7,
};

enum NumberingStyle : int {
  kNumberParenthesis = 0,  // 1)
  kNumberPeriod = 1,       // 1.
  kNumberEnclosed = 2,     // (1)
  kNumberSimple = 3,       // 1
};

// ---- Pictures (QTextImageFormat) -------------------------------------------
// A picture Qt can draw is an image resource of the document named by the
// image format; the encoded bytes stay with it so saving does not re-encode.
enum PictureProperty : int {
  // int PictureFormat of kPictureData.
  kPictureFormat = QTextFormat::UserProperty + 80,
  // QByteArray: the encoded picture as read or inserted; empty means the
  // writer encodes the image resource as PNG.
  kPictureData,
  // QSize: the picture's own size in pixels (\picw, \pich).
  kPictureSizePx,
  // QSize: the desired size in twips (\picwgoal, \pichgoal).
  kPictureGoalTwips,
  // QSize: scaling in percent (\picscalex, \picscaley); absent means 100.
  kPictureScale,
};

enum PictureFormat : int {
  kPicturePng = 1,
  kPictureJpeg = 2,
};

// The format a picture's bytes are kept in, by the kind of file they are
// ("png", "jpeg", as PictureFormatOf tells it); 0 for any other kind.
inline int StoredPictureFormat(const QByteArray& kind) {
  return kind == "png" ? kPicturePng : (kind == "jpeg" || kind == "jpg") ? kPictureJpeg : 0;
}

// ---- Opaque objects ----------------------------------------------------------
// Embedded or linked objects and pictures Qt cannot draw (metafiles, device
// bitmaps) are one object character whose format keeps the whole stream
// group verbatim. The document layout draws them through the handler that
// EnsureObjectHandler (rtf_object_handler.h) registers.
constexpr int kOpaqueObjectType = QTextFormat::UserObject + 1;

enum ObjectProperty : int {
  // QByteArray: the complete group, braces included, written back unchanged.
  kObjectRtf = QTextFormat::UserProperty + 100,
  // int ObjectKind.
  kObjectKind,
  // QString: the object's class name ("Paint.Picture"), shown when there is
  // no preview.
  kObjectClass,
  // QImage: what the object's result shows; may be null.
  kObjectPreview,
  // QSizeF: the drawn size in pixels.
  kObjectSizePx,
};

enum ObjectKind : int {
  kObjectEmbedded = 1,
  kObjectLinked = 2,
  kObjectPicture = 3,
  // A footnote: its group (with the reference mark before it, when the
  // stream numbered it), drawn as a small mark at its place.
  kObjectFootnote = 4,
  // A field without a result and without a placeholder text: drawn as its
  // name (kObjectClass), sized to it.
  kObjectField = 5,
};

// ---- Helpers -----------------------------------------------------------------
inline bool HasFlag(const QTextFormat& f, int property) { return f.boolProperty(property); }

inline bool IsProtected(const QTextCharFormat& f) { return f.boolProperty(kProtected); }

inline bool IsOpaqueObject(const QTextCharFormat& f) {
  return f.objectType() == kOpaqueObjectType && f.hasProperty(kObjectRtf);
}

inline QTextCharFormat MakeOpaqueObjectFormat(const QByteArray& rtf, ObjectKind kind, QSizeF sizePx,
                                              const QString& className = {}, const QImage& preview = {}) {
  QTextCharFormat f;
  f.setObjectType(kOpaqueObjectType);
  f.setProperty(kObjectRtf, rtf);
  f.setProperty(kObjectKind, int(kind));
  f.setProperty(kObjectSizePx, sizePx);
  if (!className.isEmpty()) f.setProperty(kObjectClass, className);
  if (!preview.isNull()) f.setProperty(kObjectPreview, preview);
  return f;
}

// The underline kind as the attribute classes see it, from native style and
// the kept kind.
inline int GetUnderlineKind(const QTextCharFormat& f) {
  if (f.hasProperty(kUnderlineKind)) return f.intProperty(kUnderlineKind);
  switch (f.underlineStyle()) {
    case QTextCharFormat::NoUnderline: return kUnderlineNone;
    case QTextCharFormat::DotLine: return kUnderlineDotted;
    case QTextCharFormat::WaveUnderline: return kUnderlineWave;
    default: return kUnderlineSingle;
  }
}

inline void SetUnderlineKind(QTextCharFormat& f, int kind) {
  switch (kind) {
    case kUnderlineNone: f.setUnderlineStyle(QTextCharFormat::NoUnderline); break;
    case kUnderlineDotted: f.setUnderlineStyle(QTextCharFormat::DotLine); break;
    case kUnderlineWave: f.setUnderlineStyle(QTextCharFormat::WaveUnderline); break;
    default: f.setUnderlineStyle(QTextCharFormat::SingleUnderline); break;
  }
  if (kind == kUnderlineWord || kind == kUnderlineDouble)
    f.setProperty(kUnderlineKind, kind);
  else
    f.clearProperty(kUnderlineKind);
}

// Automatic colour: no foreground, flagged so the writer and the attribute
// classes can tell it from "not set".
inline void SetAutoColor(QTextCharFormat& f) {
  f.clearForeground();
  f.setProperty(kAutoColor, true);
}
inline void SetTextColor(QTextCharFormat& f, const QColor& c) {
  f.setForeground(c);
  f.clearProperty(kAutoColor);
}

// First-line indent of a paragraph in twips, wherever it is kept.
inline int FirstIndentTwips(const QTextBlockFormat& f) {
  if (f.hasProperty(kListFirstIndentTwips)) return f.intProperty(kListFirstIndentTwips);
  return PxToTwips(f.textIndent());
}
// Sets left, first-line and right indents in twips. A paragraph in a list
// keeps its first-line indent aside (see kListFirstIndentTwips).
inline void SetIndentsTwips(QTextBlockFormat& f, int left, int first, int right, bool inList) {
  f.setLeftMargin(TwipsToPx(left));
  f.setRightMargin(TwipsToPx(right));
  if (inList) {
    f.setTextIndent(0);
    f.setProperty(kListFirstIndentTwips, first);
  } else {
    f.setTextIndent(TwipsToPx(first));
    f.clearProperty(kListFirstIndentTwips);
  }
}

// Line spacing: the kept rule and value, and the native line height that
// draws them (one line is taken as 240 twips of a 12 pt line).
inline void SetLineSpacing(QTextBlockFormat& f, int rule, int twips) {
  f.setProperty(kLineSpacingRule, rule);
  f.setProperty(kLineSpacingTwips, twips);
  switch (rule) {
    case kSpacingOneAndHalf: f.setLineHeight(150, QTextBlockFormat::ProportionalHeight); break;
    case kSpacingDouble: f.setLineHeight(200, QTextBlockFormat::ProportionalHeight); break;
    case kSpacingAtLeast: f.setLineHeight(TwipsToPx(twips), QTextBlockFormat::MinimumHeight); break;
    case kSpacingExactly: f.setLineHeight(TwipsToPx(twips), QTextBlockFormat::FixedHeight); break;
    case kSpacingMultiple:
      f.setLineHeight(twips > 0 ? twips * 5.0 : 100.0, QTextBlockFormat::ProportionalHeight);
      break;
    default:
      f.setLineHeight(100, QTextBlockFormat::SingleHeight);
      f.clearProperty(kLineSpacingRule);
      f.clearProperty(kLineSpacingTwips);
      break;
  }
}
inline int LineSpacingRuleOf(const QTextBlockFormat& f) { return f.intProperty(kLineSpacingRule); }
inline int LineSpacingTwipsOf(const QTextBlockFormat& f) { return f.intProperty(kLineSpacingTwips); }

}  // namespace richtext
