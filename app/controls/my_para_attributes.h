#pragma once
// Paragraph formats of the rich-text editor: the format of the paragraphs
// that the selection touches, read from the first of them and written to
// all of them. Indents and spacings in points; the record holds twips.

#include <QTextBlock>
#include <QTextCursor>
#include <cstdint>

class TMyCustomRichEdit;

// Mask bits of TParaFormat2::dwMask.
enum : uint32_t {
  PFM_STARTINDENT = 1u << 0,
  PFM_RIGHTINDENT = 1u << 1,
  PFM_OFFSET = 1u << 2,
  PFM_ALIGNMENT = 1u << 3,
  PFM_TABSTOPS = 1u << 4,
  PFM_NUMBERING = 1u << 5,
  PFM_SPACEBEFORE = 1u << 6,
  PFM_SPACEAFTER = 1u << 7,
  PFM_LINESPACING = 1u << 8,
  PFM_STYLE = 1u << 9,
  PFM_NUMBERINGSTYLE = 1u << 10,
  PFM_NUMBERINGTAB = 1u << 11,
  PFM_NUMBERINGSTART = 1u << 12,
  PFM_TABLESTYLE = 0xC0000000u,
  PFM_ALL2 = 0xFFFFFFFFu,
};

constexpr int MAX_TAB_STOPS = 32;

// wEffects bits of a flattened table paragraph.
constexpr uint16_t PFE_TABLEROW = 0xC000;
constexpr uint16_t PFE_TABLECELLEND = 0x8000;
constexpr uint16_t PFE_TABLECELL = 0x4000;

// One paragraph format; lengths in twips. dxStartIndent is the first line's
// indent, dxOffset the indent of the following lines relative to it.
struct TParaFormat2 {
  uint32_t dwMask = 0;
  uint16_t wNumbering = 0;
  uint16_t wEffects = 0;
  int32_t dxStartIndent = 0;
  int32_t dxRightIndent = 0;
  int32_t dxOffset = 0;
  uint16_t wAlignment = 0;  // 1 left, 2 right, 3 centre, 4 justify
  int16_t cTabCount = 0;
  int32_t rgxTabs[MAX_TAB_STOPS] = {};
  int32_t dySpaceBefore = 0;
  int32_t dySpaceAfter = 0;
  int32_t dyLineSpacing = 0;
  int16_t sStyle = 0;
  uint8_t bLineSpacingRule = 0;
  uint16_t wNumberingStart = 0;
  uint16_t wNumberingStyle = 0;
  uint16_t wNumberingTab = 0;
};

enum TMyNumbering : uint8_t {
  nsNone,
  nsBullet,
  nsArabicNumbers,
  nsLoCaseLetter,
  nsUpCaseLetter,
  nsLoCaseRoman,
  nsUpCaseRoman,
  nsSequence
};
enum TMyNumberingStyle : uint8_t { nsParenthesis, nsPeriod, nsEnclosed, nsSimple };
enum TParaAlignment : uint8_t { paLeftJustify, paRightJustify, paCenter, paJustify };
enum TLineSpacingRule : uint8_t { lsSingle, lsOneAndHalf, lsDouble, lsSpecifiedOrMore, lsSpecified, lsMultiple };
enum TParaTableStyle : uint8_t { tsNone, tsTableRow, tsTableCellEnd, tsTableCell };

// The format of one paragraph, with every mask bit set.
TParaFormat2 ParaFormatFromBlock(const QTextBlock& block);
// Writes the attributes that `pf.dwMask` names to every paragraph touched by
// the cursor's selection (or holding its position), as one undo step.
void ApplyParaFormat(QTextCursor cursor, const TParaFormat2& pf);

class TMyParaAttributes {
 public:
  explicit TMyParaAttributes(TMyCustomRichEdit* richEdit) : richEdit_(richEdit) {}

  static void InitPara(TParaFormat2& format) { format = TParaFormat2(); }
  void GetAttributes(TParaFormat2& format) const;
  void SetAttributes(TParaFormat2& format);

  TParaAlignment Alignment() const;
  void SetAlignment(TParaAlignment value);
  TMyNumbering Numbering() const;
  void SetNumbering(TMyNumbering value);
  TMyNumberingStyle NumberingStyle() const;
  void SetNumberingStyle(TMyNumberingStyle value);
  uint16_t NumberingTab() const;  // points
  void SetNumberingTab(uint16_t value);
  uint16_t NumberingStart() const;
  void SetNumberingStart(uint16_t value);
  int8_t HeadingStyle() const;
  void SetHeadingStyle(int8_t value);
  double FirstIndent() const;
  void SetFirstIndent(double value);
  double LeftIndent() const;
  void SetLeftIndent(double value);
  double RightIndent() const;
  void SetRightIndent(double value);
  double SpaceBefore() const;
  void SetSpaceBefore(double value);
  double SpaceAfter() const;
  void SetSpaceAfter(double value);
  double LineSpacing() const;
  TLineSpacingRule LineSpacingRule() const;
  void SetLineSpacing(TLineSpacingRule rule, double value);
  int Tab(int index) const;  // points
  void SetTab(int index, int value);
  int TabCount() const;
  void SetTabCount(int value);
  TParaTableStyle TableStyle() const;
  void SetTableStyle(TParaTableStyle value);

 private:
  TParaFormat2 Read() const;
  void WriteOne(uint32_t mask, const TParaFormat2& values);
  // Writes the one attribute `mask` names, given in `field`.
  template <class Field, class Value>
  void WriteField(uint32_t mask, Field TParaFormat2::*field, Value value) {
    TParaFormat2 pf;
    pf.*field = value;
    WriteOne(mask, pf);
  }

  TMyCustomRichEdit* richEdit_;
};
