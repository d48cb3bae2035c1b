#pragma once
// The rich-text reader of one stream: the keywords it knows, the group
// stack with the state each group brings, and the steps that read each
// destination into the read model. Its files: the entry points
// (rtf_reader.cpp), the keyword table, the token loop and group stack, text,
// destinations, character runs with the font and colour tables, paragraphs
// and table rows, lists, fields and footnotes, pictures and objects.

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
#include "controls/rtf/rtf_reader_model.h"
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

// clang-format off
enum class Kw : int {
  Unknown,
  // header
  Rtf, Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc, U,
  // destinations
  FontTable, ColorTable, Pict, Object, ObjClass, ObjData, Result, Pn, PnTxtA, PnTxtB,
  ShpPict, NonShpPict, Shp, ShpInst, ShpTxt, ShpRslt, Sn, Sv, Do, DpTxbxText, StyleSheet, ListTable, ListOverrideTable, List, ListLevel, ListOverride, SkipDest, Field, FldRslt, FldInst, Footnote,
  // font table
  F, FNil, FRoman, FSwiss, FModern, FScript, FDecor, FTech, FBidi, FCharset, FPrq,
  Red, Green, Blue,
  // characters
  Plain, B, I, Ul, UlNone, Uld, Uldb, Ulw, UlWave, UlOther, Strike, Sub, Super, NoSuperSub, Up, Dn, Fs,
  Cf, Cb, Highlight, ChCbPat, ChCfPat, ChShdng, V, Protect, Caps, Scaps, Outl, Shad, Embo, Impr, Disabled, Revised, RevAuth,
  AnimText, Expnd, Expndtw, Kerning, Lang, Af, Ab, Ai, Afs, Dbch, Hich, Loch, Rtlch, Ltrch,
  // paragraphs
  Pard, Par, PageBreak, RtlPar, LtrPar, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, Sl, SlMult, Tx, Tb, Tqr, Tqc, Tqdec, OutlineLevel,
  S, Cs, SBasedOn, Ls, CbPat, Intbl, Trowd, Cellx, Cell, Row, NestCell, NestRow, RowLook,
  // numbering
  PnLvlBlt, PnLvlBody, PnLvlCont, PnLvl, PnDec, PnUcLtr, PnLcLtr, PnUcRm, PnLcRm, PnStart, PnIndent, PnF,
  ListId, LevelNfc, LevelStartAt, LevelText, Ilvl,
  // pictures and objects
  PngBlip, JpegBlip, EmfBlip, WMetafile, DiBitmap, WBitmap, MacPict, PicW, PicH, PicWGoal, PicHGoal,
  PicScaleX, PicScaleY, ShpLeft, ShpRight, DpXSize, ObjEmb, ObjLink, ObjOther, ObjW, ObjH, ObjScaleX, ObjScaleY, Bin,
  // text
  Tab, Line, EmDash, EnDash, EmSpace, EnSpace, QmSpace, Bullet, LQuote, RQuote, LDblQuote, RDblQuote,
  Zwj, Zwnj, LtrMark, RtlMark, Chftn,
};
// clang-format on

// What a keyword belongs to decides who reads it: a destination opens a
// group of its own; the other groups are read only inside the destination
// they belong to (character and paragraph words in the document text).
enum class Group : std::uint8_t {
  Header,
  Destination,
  FontTable,
  ColorTable,
  Char,
  Para,
  Numbering,
  Picture,
  Object,
  Shape,
  Style,
  Text,
};

struct Keyword {
  Kw kw = Kw::Unknown;
  Group group = Group::Text;
};

Keyword Lookup(std::string_view word);
int FontFamilyOf(Kw kw);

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

// One entry of the style sheet: the character and paragraph words it
// gives, replayed where a paragraph (\s) or a run (\cs) names it.
struct StyleWord {
  Kw kw = Kw::Unknown;
  Group group = Group::Text;
  int param = 0;
  bool hasParam = false;
};

struct StyleDef {
  int basedOn = -1;
  std::vector<StyleWord> words;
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
  void PictureWord(Kw kw, int n);
  void ObjectWord(Kw kw, int n);
  void FinishPicture();
  void FinishObject();
  QImage DecodePicture(const PictState& p) const;
  // Shapes, drawing objects and their text boxes (rtf_read_shapes.cpp).
  void ShapeDestination(Kw kw);
  void ShapeWord(Kw kw, int n);
  void BeginTextBox();
  void EndTextBox();
  // The style sheet and the styles that paragraphs and runs name
  // (rtf_read_styles.cpp).
  void BeginStyleEntry();
  void StyleSheetWord(const Keyword& keyword, const Token& t);
  void FinishStyleEntry();
  void ApplyStyle(bool character, int number, int depth = 0);

  std::string_view input_;
  Tokenizer tok_;
  ReadModel* model_ = nullptr;
  std::vector<GroupState> stack_;
  GroupState cur_;
  bool ended_ = false;
  bool cutOff_ = false;       // the input ended inside open groups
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

  // The shape being read: whether its own text box or picture was shown,
  // so that its result for older readers (\shprslt) is not shown as well.
  bool shapeShown_ = false;
  int shapeLeft_ = 0, shapeRight_ = 0;
  QString shapeProp_;  // the name of the property whose value is being read
  // The text box being read: the group depth it opened at, where its
  // paragraphs start, and the paragraph its anchor stands in, set aside.
  size_t boxDepth_ = 0;
  size_t boxFirst_ = 0;
  Para boxAnchor_;

  std::unordered_map<int, StyleDef> paraStyles_, charStyles_;
  size_t styleSheetDepth_ = 0;
  StyleDef styleCur_;
  int styleNumber_ = 0;
  bool styleIsChar_ = false, styleNumbered_ = false;
  CodePages& codePages_ = SharedCodePages();
};

}  // namespace reading
}  // namespace rtf
