#pragma once
// The rich-text reader of one stream: the keywords it knows, the group
// stack with the state each group brings, and the steps that read each
// destination into the read model. Its files: the entry points
// (rtf_reader.cpp), the keyword table, the token loop and group stack, text,
// destinations, character runs with the font and colour tables, paragraphs
// and table rows, lists, fields and footnotes, pictures and objects,
// shapes and the style sheet. Shapes and the style sheet keep their state
// in parts of their own (rtf_reader_shapes.h, rtf_reader_styles.h).

#include <QByteArray>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_code_pages.h"
#include "controls/rtf/rtf_reader_keywords.h"
#include "controls/rtf/rtf_reader_model.h"
#include "controls/rtf/rtf_reader_shapes.h"
#include "controls/rtf/rtf_reader_styles.h"
#include "controls/rtf/rtf_tokenizer.h"

namespace rtf {
namespace reading {

using namespace richtext;

// Nesting beyond this is skipped whole: real documents stay far below it.
constexpr size_t kMaxDepth = 200;
constexpr int kMaxTwips = 0x7FFF * 3;  // about 69 inches

constexpr size_t kMaxFields = 100000;

inline int Clamp(int v, int lo, int hi) { return std::clamp(v, lo, hi); }

enum class Dest : std::uint8_t {
  Text,     // document text
  Discard,  // parsed for its keywords, its text dropped
  FontTable,
  ColorTable,
  Pict,
  Object,
  ObjClass,
  ObjResult,
  Pn,
  PnTextBefore,
  PnTextAfter,
  ListTable,
  List,
  ListLevel,
  ListOverrideTable,
  ListOverride,
  LevelText,
  ShapeInst,      // a shape's or drawing object's properties: only its text box and picture are read
  ShapePropName,  // the name of a shape property (\sn)
  StyleSheet,
};

struct GroupState {
  CharState chr;
  ParaState para;
  Dest dest = Dest::Text;
  bool ownsDest = false;  // this group set dest (rather than inheriting it)
  bool starred = false;   // "\*" seen right after the opening brace
  bool firstToken = true;
  int uc = 1;
  qsizetype start = 0;  // offset of the group's opening brace
  // The paragraphs, the last one's runs and its last run's text when the
  // group opened.
  size_t paras = 0, runs = 0;
  qsizetype text = 0;
  // Rows of text boxes read since, which stand before the last paragraph.
  size_t boxRows = 0;
  // What the stream itself named since \plain and since \pard, one bit
  // per property (CharPropertyBit, ParaPropertyBit): a style gives a run or
  // a paragraph only the rest, wherever the style's number stands among
  // its words.
  std::uint64_t charNamed = 0;
  std::uint32_t paraNamed = 0;

  // The group reads a destination of its own.
  void Own(Dest d) {
    dest = d;
    ownsDest = true;
  }
};

struct PictState {
  bool active = false;
  size_t depth = 0;
  qsizetype start = 0;
  int kind = 0;  // Kw of the format
  int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
  bool hasPicSize = false, hasGoal = false, hasScale = false;
  QByteArray data;
  int pendingNibble = -1;
};

struct ObjectState {
  bool active = false;
  size_t depth = 0;
  qsizetype start = 0;
  ObjectKind kind = kObjectEmbedded;
  int w = 0, h = 0, scalex = 100, scaley = 100;
  QString className;
  QImage preview;
};

class Reader {
 public:
  explicit Reader(std::string_view input) : input_(input), tok_(input) {}

  void Parse(ReadModel& model);

 private:
  // The token loop and the group stack (rtf_read_groups.cpp).
  void OpenGroup(qsizetype offset);
  void DropContentOfGroup();
  void CloseGroup();
  bool SkipGroup();
  void SkipRestOfGroup();
  void Word(const Token& t);
  // Text of the current destination (rtf_read_text.cpp).
  void Text(std::string_view bytes);
  void Unit(char16_t unit);
  void Bytes(std::string_view bytes);
  void TextByte(char byte) { Bytes(std::string_view(&byte, 1)); }
  void TextWord(Kw kw);
  bool Skipping();
  void BeginContent();
  void EnsureRun();
  void FlushBytes();
  // rtf_read_destinations.cpp
  void Destination(Kw kw, const Token& t);
  // Character runs, the font and the colour table (rtf_read_characters.cpp).
  void CharWord(Kw kw, const Token& t);
  void FontTableWord(Kw kw, int n);
  void ColorTableWord(Kw kw, int n);
  void FinishFontEntry();
  void DecodeFontName(FontEntry& f);
  int CodePageOfFont(int font) const;
  // Paragraphs and table rows (rtf_read_paragraphs.cpp).
  void ParaWord(Kw kw, const Token& t);
  void RowLookWord(const Token& t);
  void EndParagraph(bool tableRow);
  // Numbering and the list tables (rtf_read_lists.cpp).
  void ListDestination(Kw kw);
  void PnWord(Kw kw, int n);
  void ListWord(Kw kw, int n);
  void ListOverrideWord(Kw kw, int n);
  void FinishLevelText();
  // Fields and footnotes (rtf_read_fields.cpp).
  void FieldShows();
  void FieldInstruction();
  void KeepFieldWithoutResult();
  void KeepPlaceholderResult();
  void Footnote();
  // Pictures and objects (rtf_read_pictures.cpp).
  void PictureDestination(Kw kw);
  void PictureWord(Kw kw, int n);
  void ObjectWord(Kw kw, int n);
  void FinishPicture();
  void FinishObject();
  QImage DecodePicture(const PictState& p) const;
  // Shapes, drawing objects and their text boxes (rtf_read_shapes.cpp).
  void ShapeDestination(Kw kw);
  void BeginTextBox();
  void EndTextBox();
  // The style sheet and the styles that paragraphs and runs name
  // (rtf_read_styles.cpp).
  void StyleSheetDestination();
  void ApplyStyle(bool character, int number);

  std::string_view input_;
  Tokenizer tok_;
  ReadModel* model_ = nullptr;
  std::vector<GroupState> stack_;
  GroupState cur_;
  bool ended_ = false;
  bool cutOff_ = false;  // the input ended inside open groups
  // The paragraph and character state where the document's group closes: a
  // last paragraph without its mark has these, not the state outside it.
  bool endSeen_ = false;
  ParaState endPara_;
  CharState endChr_;
  bool wordIsFirst_ = false;  // the word opens its group (after any "\*")

  int docCodePage_ = 1252;
  int fontEntry_ = -1;
  bool fontNamed_ = false;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colorSeen_ = false;

  // Current run of text.
  bool runOpen_ = false;
  CharState runChr_;
  QByteArray bytes_;
  int skipChars_ = 0;
  bool cellTabLast_ = false;  // the paragraph ends in the tab of a \cell
  QString rowCells_;
  // The borders and padding of the row being defined (\trowd up to \pard):
  // the row's words and its cells' (see kTableRowLook).
  bool rowDef_ = false;
  bool cellBorder_ = false;  // border words go to the cell, not the row
  QString rowWords_, cellWords_, cellLooks_;

  PnState pn_;
  QString pnText_;
  ListDef listCur_;
  QString levelText_;
  bool footnoteMark_ = false;  // an automatic footnote number stands before what follows
  int overrideId_ = 0, overrideLs_ = 0;

  PictState pict_;
  ObjectState obj_;

  ShapeReader shapes_;

  StyleSheet styles_;
  CodePages& codePages_ = SharedCodePages();
};

}  // namespace reading
}  // namespace rtf
