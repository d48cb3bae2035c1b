#pragma once
// The control words the rich-text reader knows, each with the part of the
// reader that reads it.

#include <cstdint>
#include <span>
#include <string_view>

namespace rtf {
namespace reading {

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

struct NamedKeyword {
  std::string_view word;
  Keyword keyword;
};

// The words the shapes and the style sheet read, kept beside their readers
// (rtf_read_shapes.cpp, rtf_read_styles.cpp).
std::span<const NamedKeyword> ShapeKeywords();
std::span<const NamedKeyword> StyleKeywords();
int FontFamilyOf(Kw kw);

}  // namespace reading
}  // namespace rtf
