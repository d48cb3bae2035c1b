#include "controls/rtf/rtf_reader.h"

#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_code_pages.h"
#include "controls/rtf/rtf_document_builder.h"
#include "controls/rtf/rtf_field_instruction.h"
#include "controls/rtf/rtf_reader_model.h"
#include "controls/rtf/rtf_tokenizer.h"

namespace rtf {

bool LooksLikeRtf(QByteArrayView data) { return data.startsWith("{\\rtf"); }

namespace {

using namespace richtext;

// Nesting beyond this is skipped whole: real documents stay far below it.
constexpr size_t kMaxDepth = 200;
constexpr int kMaxTwips = 0x7FFF * 3;  // about 69 inches

constexpr size_t kMaxFields = 100000;

int Clamp(int v, int lo, int hi) { return std::clamp(v, lo, hi); }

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
};

// clang-format off
enum class Kw : int {
  Unknown,
  // header
  Rtf, Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc, U,
  // destinations
  FontTable, ColorTable, Pict, Object, ObjClass, ObjData, Result, Pn, PnTxtA, PnTxtB,
  ShpPict, NonShpPict, ListTable, ListOverrideTable, List, ListLevel, ListOverride, SkipDest, Field, FldRslt, FldInst, Footnote,
  // font table
  F, FNil, FRoman, FSwiss, FModern, FScript, FDecor, FTech, FBidi, FCharset, FPrq,
  Red, Green, Blue,
  // characters
  Plain, B, I, Ul, UlNone, Uld, Uldb, Ulw, UlWave, UlOther, Strike, Sub, Super, NoSuperSub, Up, Dn, Fs,
  Cf, Cb, Highlight, ChCbPat, ChCfPat, ChShdng, V, Protect, Caps, Scaps, Outl, Shad, Embo, Impr, Disabled, Revised, RevAuth,
  AnimText, Expnd, Expndtw, Kerning, Lang, Af, Ab, Ai, Afs, Dbch, Hich, Loch, Rtlch, Ltrch,
  // paragraphs
  Pard, Par, PageBreak, RtlPar, LtrPar, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, Sl, SlMult, Tx, Tb, Tqr, Tqc, Tqdec, OutlineLevel,
  Ls, CbPat, Intbl, Trowd, Cellx, Cell, Row, NestCell, NestRow,
  // numbering
  PnLvlBlt, PnLvlBody, PnLvlCont, PnLvl, PnDec, PnUcLtr, PnLcLtr, PnUcRm, PnLcRm, PnStart, PnIndent, PnF,
  ListId, LevelNfc, LevelStartAt, LevelText, Ilvl,
  // pictures and objects
  PngBlip, JpegBlip, EmfBlip, WMetafile, DiBitmap, WBitmap, MacPict, PicW, PicH, PicWGoal, PicHGoal,
  PicScaleX, PicScaleY, ObjEmb, ObjLink, ObjOther, ObjW, ObjH, ObjScaleX, ObjScaleY, Bin,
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
  Text,
};

struct Keyword {
  Kw kw = Kw::Unknown;
  Group group = Group::Text;
};

const std::unordered_map<std::string_view, Keyword>& Keywords() {
  using G = Group;
  // clang-format off
  static const std::unordered_map<std::string_view, Keyword> table = {
      {"rtf", {Kw::Rtf, G::Header}}, {"ansi", {Kw::Ansi, G::Header}}, {"mac", {Kw::Mac, G::Header}},
      {"pc", {Kw::Pc, G::Header}}, {"pca", {Kw::Pca, G::Header}}, {"ansicpg", {Kw::AnsiCpg, G::Header}},
      {"deff", {Kw::Deff, G::Header}}, {"uc", {Kw::Uc, G::Text}}, {"u", {Kw::U, G::Text}},
      {"fonttbl", {Kw::FontTable, G::Destination}}, {"colortbl", {Kw::ColorTable, G::Destination}},
      {"pict", {Kw::Pict, G::Destination}}, {"object", {Kw::Object, G::Destination}},
      {"objclass", {Kw::ObjClass, G::Destination}}, {"objdata", {Kw::ObjData, G::Destination}},
      {"result", {Kw::Result, G::Destination}}, {"pn", {Kw::Pn, G::Destination}},
      {"pntxta", {Kw::PnTxtA, G::Destination}}, {"pntxtb", {Kw::PnTxtB, G::Destination}},
      {"shppict", {Kw::ShpPict, G::Destination}}, {"nonshppict", {Kw::NonShpPict, G::Destination}},
      {"listtable", {Kw::ListTable, G::Destination}}, {"listoverridetable", {Kw::ListOverrideTable, G::Destination}},
      {"list", {Kw::List, G::Destination}}, {"listlevel", {Kw::ListLevel, G::Destination}},
      {"listoverride", {Kw::ListOverride, G::Destination}}, {"field", {Kw::Field, G::Destination}},
      {"fldrslt", {Kw::FldRslt, G::Destination}},
      // Destinations whose text is not note text.
      {"info", {Kw::SkipDest, G::Destination}}, {"stylesheet", {Kw::SkipDest, G::Destination}},
      {"pntext", {Kw::SkipDest, G::Destination}}, {"listtext", {Kw::SkipDest, G::Destination}},
      {"header", {Kw::SkipDest, G::Destination}}, {"footer", {Kw::SkipDest, G::Destination}},
      {"headerl", {Kw::SkipDest, G::Destination}}, {"headerr", {Kw::SkipDest, G::Destination}},
      {"headerf", {Kw::SkipDest, G::Destination}}, {"footerl", {Kw::SkipDest, G::Destination}},
      {"footerr", {Kw::SkipDest, G::Destination}}, {"footerf", {Kw::SkipDest, G::Destination}},
      {"footnote", {Kw::Footnote, G::Destination}}, {"annotation", {Kw::SkipDest, G::Destination}},
      {"fldinst", {Kw::FldInst, G::Destination}}, {"revtbl", {Kw::SkipDest, G::Destination}},
      {"filetbl", {Kw::SkipDest, G::Destination}}, {"xe", {Kw::SkipDest, G::Destination}},
      {"tc", {Kw::SkipDest, G::Destination}}, {"txe", {Kw::SkipDest, G::Destination}},
      {"rxe", {Kw::SkipDest, G::Destination}}, {"template", {Kw::SkipDest, G::Destination}},
      {"pnseclvl", {Kw::SkipDest, G::Destination}}, {"bkmkstart", {Kw::SkipDest, G::Destination}},
      {"bkmkend", {Kw::SkipDest, G::Destination}}, {"fldtype", {Kw::SkipDest, G::Destination}},
      {"datafield", {Kw::SkipDest, G::Destination}}, {"objalias", {Kw::SkipDest, G::Destination}},
      {"objsect", {Kw::SkipDest, G::Destination}}, {"objname", {Kw::SkipDest, G::Destination}},
      {"objtime", {Kw::SkipDest, G::Destination}}, {"f", {Kw::F, G::Char}}, {"fnil", {Kw::FNil, G::FontTable}},
      {"froman", {Kw::FRoman, G::FontTable}}, {"fswiss", {Kw::FSwiss, G::FontTable}},
      {"fmodern", {Kw::FModern, G::FontTable}}, {"fscript", {Kw::FScript, G::FontTable}},
      {"fdecor", {Kw::FDecor, G::FontTable}}, {"ftech", {Kw::FTech, G::FontTable}},
      {"fbidi", {Kw::FBidi, G::FontTable}}, {"fcharset", {Kw::FCharset, G::FontTable}},
      {"fprq", {Kw::FPrq, G::FontTable}}, {"red", {Kw::Red, G::ColorTable}}, {"green", {Kw::Green, G::ColorTable}},
      {"blue", {Kw::Blue, G::ColorTable}}, {"plain", {Kw::Plain, G::Char}}, {"b", {Kw::B, G::Char}},
      {"i", {Kw::I, G::Char}}, {"ul", {Kw::Ul, G::Char}}, {"ulnone", {Kw::UlNone, G::Char}},
      {"uld", {Kw::Uld, G::Char}}, {"uldb", {Kw::Uldb, G::Char}}, {"ulw", {Kw::Ulw, G::Char}},
      {"ulwave", {Kw::UlWave, G::Char}}, {"uldash", {Kw::UlOther, G::Char}}, {"uldashd", {Kw::UlOther, G::Char}},
      {"uldashdd", {Kw::UlOther, G::Char}}, {"ulth", {Kw::UlOther, G::Char}}, {"ulhwave", {Kw::UlWave, G::Char}},
      {"ululdbwave", {Kw::UlWave, G::Char}}, {"strike", {Kw::Strike, G::Char}}, {"striked", {Kw::Strike, G::Char}},
      {"sub", {Kw::Sub, G::Char}}, {"super", {Kw::Super, G::Char}}, {"nosupersub", {Kw::NoSuperSub, G::Char}},
      {"up", {Kw::Up, G::Char}}, {"dn", {Kw::Dn, G::Char}}, {"fs", {Kw::Fs, G::Char}}, {"cf", {Kw::Cf, G::Char}},
      {"cb", {Kw::Cb, G::Char}}, {"highlight", {Kw::Highlight, G::Char}},
      {"chcbpat", {Kw::ChCbPat, G::Char}}, {"chcfpat", {Kw::ChCfPat, G::Char}}, {"chshdng", {Kw::ChShdng, G::Char}},
      {"cbpat", {Kw::CbPat, G::Para}}, {"v", {Kw::V, G::Char}},
      {"protect", {Kw::Protect, G::Char}}, {"caps", {Kw::Caps, G::Char}}, {"scaps", {Kw::Scaps, G::Char}},
      {"outl", {Kw::Outl, G::Char}}, {"shad", {Kw::Shad, G::Char}}, {"embo", {Kw::Embo, G::Char}},
      {"impr", {Kw::Impr, G::Char}}, {"disabled", {Kw::Disabled, G::Char}}, {"revised", {Kw::Revised, G::Char}},
      {"revauth", {Kw::RevAuth, G::Char}}, {"animtext", {Kw::AnimText, G::Char}}, {"expnd", {Kw::Expnd, G::Char}},
      {"expndtw", {Kw::Expndtw, G::Char}}, {"kerning", {Kw::Kerning, G::Char}}, {"lang", {Kw::Lang, G::Char}},
      {"af", {Kw::Af, G::Char}}, {"ab", {Kw::Ab, G::Char}}, {"ai", {Kw::Ai, G::Char}}, {"afs", {Kw::Afs, G::Char}},
      {"dbch", {Kw::Dbch, G::Char}}, {"hich", {Kw::Hich, G::Char}}, {"loch", {Kw::Loch, G::Char}},
      {"rtlch", {Kw::Rtlch, G::Char}}, {"ltrch", {Kw::Ltrch, G::Char}},
      {"pard", {Kw::Pard, G::Para}}, {"par", {Kw::Par, G::Para}},
      // A note has no pages, columns or sections: their breaks end the paragraph.
      {"page", {Kw::PageBreak, G::Para}}, {"column", {Kw::PageBreak, G::Para}}, {"sect", {Kw::PageBreak, G::Para}},
      {"rtlpar", {Kw::RtlPar, G::Para}}, {"ltrpar", {Kw::LtrPar, G::Para}},
      {"ql", {Kw::Ql, G::Para}}, {"qc", {Kw::Qc, G::Para}},
      {"qr", {Kw::Qr, G::Para}}, {"qj", {Kw::Qj, G::Para}}, {"li", {Kw::Li, G::Para}}, {"ri", {Kw::Ri, G::Para}},
      {"fi", {Kw::Fi, G::Para}}, {"sb", {Kw::Sb, G::Para}}, {"sa", {Kw::Sa, G::Para}}, {"sl", {Kw::Sl, G::Para}},
      {"slmult", {Kw::SlMult, G::Para}}, {"tx", {Kw::Tx, G::Para}}, {"tb", {Kw::Tb, G::Para}},
      {"tqr", {Kw::Tqr, G::Para}}, {"tqc", {Kw::Tqc, G::Para}}, {"tqdec", {Kw::Tqdec, G::Para}},
      {"outlinelevel", {Kw::OutlineLevel, G::Para}}, {"ls", {Kw::Ls, G::Para}}, {"intbl", {Kw::Intbl, G::Para}},
      {"trowd", {Kw::Trowd, G::Para}}, {"cellx", {Kw::Cellx, G::Para}}, {"cell", {Kw::Cell, G::Para}},
      {"row", {Kw::Row, G::Para}}, {"nestcell", {Kw::NestCell, G::Para}}, {"nestrow", {Kw::NestRow, G::Para}},
      {"pnlvlblt", {Kw::PnLvlBlt, G::Numbering}}, {"pnlvlbody", {Kw::PnLvlBody, G::Numbering}},
      {"pnlvlcont", {Kw::PnLvlCont, G::Numbering}}, {"pnlvl", {Kw::PnLvl, G::Numbering}},
      {"pndec", {Kw::PnDec, G::Numbering}}, {"pnucltr", {Kw::PnUcLtr, G::Numbering}},
      {"pnlcltr", {Kw::PnLcLtr, G::Numbering}}, {"pnucrm", {Kw::PnUcRm, G::Numbering}},
      {"pnlcrm", {Kw::PnLcRm, G::Numbering}}, {"pnstart", {Kw::PnStart, G::Numbering}},
      {"pnindent", {Kw::PnIndent, G::Numbering}}, {"pnf", {Kw::PnF, G::Numbering}},
      {"listid", {Kw::ListId, G::Numbering}}, {"levelnfc", {Kw::LevelNfc, G::Numbering}},
      {"levelnfcn", {Kw::LevelNfc, G::Numbering}}, {"levelstartat", {Kw::LevelStartAt, G::Numbering}},
      {"leveltext", {Kw::LevelText, G::Destination}}, {"levelnumbers", {Kw::SkipDest, G::Destination}},
      {"ilvl", {Kw::Ilvl, G::Para}},
      {"pngblip", {Kw::PngBlip, G::Picture}}, {"jpegblip", {Kw::JpegBlip, G::Picture}},
      {"emfblip", {Kw::EmfBlip, G::Picture}}, {"wmetafile", {Kw::WMetafile, G::Picture}},
      {"dibitmap", {Kw::DiBitmap, G::Picture}}, {"wbitmap", {Kw::WBitmap, G::Picture}},
      {"macpict", {Kw::MacPict, G::Picture}}, {"pmmetafile", {Kw::MacPict, G::Picture}},
      {"picw", {Kw::PicW, G::Picture}}, {"pich", {Kw::PicH, G::Picture}}, {"picwgoal", {Kw::PicWGoal, G::Picture}},
      {"pichgoal", {Kw::PicHGoal, G::Picture}}, {"picscalex", {Kw::PicScaleX, G::Picture}},
      {"picscaley", {Kw::PicScaleY, G::Picture}}, {"objemb", {Kw::ObjEmb, G::Object}},
      {"objlink", {Kw::ObjLink, G::Object}}, {"objautlink", {Kw::ObjLink, G::Object}},
      {"objsub", {Kw::ObjOther, G::Object}}, {"objpub", {Kw::ObjOther, G::Object}},
      {"objicemb", {Kw::ObjOther, G::Object}}, {"objhtml", {Kw::ObjOther, G::Object}},
      {"objocx", {Kw::ObjOther, G::Object}}, {"objw", {Kw::ObjW, G::Object}}, {"objh", {Kw::ObjH, G::Object}},
      {"objscalex", {Kw::ObjScaleX, G::Object}}, {"objscaley", {Kw::ObjScaleY, G::Object}}, {"bin", {Kw::Bin, G::Text}},
      {"tab", {Kw::Tab, G::Text}}, {"line", {Kw::Line, G::Text}}, {"emdash", {Kw::EmDash, G::Text}},
      {"endash", {Kw::EnDash, G::Text}}, {"emspace", {Kw::EmSpace, G::Text}}, {"enspace", {Kw::EnSpace, G::Text}},
      {"qmspace", {Kw::QmSpace, G::Text}}, {"bullet", {Kw::Bullet, G::Text}}, {"lquote", {Kw::LQuote, G::Text}},
      {"rquote", {Kw::RQuote, G::Text}}, {"ldblquote", {Kw::LDblQuote, G::Text}},
      {"rdblquote", {Kw::RDblQuote, G::Text}}, {"zwj", {Kw::Zwj, G::Text}}, {"zwnj", {Kw::Zwnj, G::Text}},
      {"ltrmark", {Kw::LtrMark, G::Text}}, {"rtlmark", {Kw::RtlMark, G::Text}},
      {"chftn", {Kw::Chftn, G::Text}},
  };
  // clang-format on
  return table;
}

Keyword Lookup(std::string_view word) {
  const auto& table = Keywords();
  auto it = table.find(word);
  return it == table.end() ? Keyword{} : it->second;
}

int FontFamilyOf(Kw kw) {
  switch (kw) {
    case Kw::FRoman: return kFamilyRoman;
    case Kw::FSwiss: return kFamilySwiss;
    case Kw::FModern: return kFamilyModern;
    case Kw::FScript: return kFamilyScript;
    case Kw::FDecor: return kFamilyDecor;
    case Kw::FTech: return kFamilyTech;
    case Kw::FBidi: return kFamilyBidi;
    default: return kFamilyNil;
  }
}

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
  void OpenGroup(qsizetype offset);
  void DropContentOfGroup();
  void CloseGroup();
  bool SkipGroup();
  void SkipRestOfGroup();
  void Word(const Token& t);
  void Destination(Kw kw, const Token& t);
  void CharWord(Kw kw, const Token& t);
  void FieldInstruction();
  void FinishLevelText();
  void Footnote();
  void ParaWord(Kw kw, const Token& t);
  void Text(std::string_view bytes);
  void Unit(char16_t unit);
  void Bytes(std::string_view bytes);
  void TextByte(char byte) { Bytes(std::string_view(&byte, 1)); }
  bool Skipping();
  void BeginContent();
  void FieldShows();
  void EnsureRun();
  void FlushBytes();
  void EndParagraph(bool tableRow);
  void FinishFontEntry();
  void DecodeFontName(FontEntry& f);
  void FinishPicture();
  void FinishObject();
  void KeepFieldWithoutResult();
  QImage DecodePicture(const PictState& p) const;
  int CodePageOfFont(int font) const;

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

  PnState pn_;
  QString pnText_;
  ListDef listCur_;
  QString levelText_;
  bool footnoteMark_ = false;  // an automatic footnote number stands before what follows
  int overrideId_ = 0, overrideLs_ = 0;

  PictState pict_;
  ObjectState obj_;
  CodePages& codePages_ = SharedCodePages();
};

void Reader::Parse(ReadModel& model) {
  model_ = &model;
  model.paras.emplace_back();
  for (;;) {
    Token t = tok_.Next();
    switch (t.kind) {
      case TokenKind::End: ended_ = true; break;
      case TokenKind::GroupOpen: OpenGroup(t.offset); continue;
      case TokenKind::GroupClose:
        CloseGroup();
        if (stack_.empty()) ended_ = true;  // the outermost group is closed: the document ends
        break;
      case TokenKind::Word:
        wordIsFirst_ = cur_.firstToken;
        cur_.firstToken = false;
        Word(t);
        break;
      case TokenKind::Symbol: {
        const bool first = cur_.firstToken;
        cur_.firstToken = false;
        switch (t.param) {
          case '*':
            if (first || cur_.starred) cur_.starred = true;
            cur_.firstToken = first;  // the keyword after "\*" still decides
            break;
          case '\\':
          case '{':
          case '}': TextByte(char(t.param)); break;
          case '~': Unit(0x00A0); break;
          case '-': Unit(0x00AD); break;
          case '_': Unit(0x2011); break;
          default: break;
        }
        break;
      }
      case TokenKind::Hex:
        cur_.firstToken = false;
        TextByte(char(t.param));
        break;
      case TokenKind::Text:
        cur_.firstToken = false;
        Text(t.word);
        break;
    }
    if (ended_) break;
  }
  // Unbalanced input: close what is open. Opaque groups cut off by the end
  // are incomplete and are dropped rather than written back broken.
  pict_.active = false;
  obj_.active = false;
  cutOff_ = true;
  while (!stack_.empty()) CloseGroup();
  FlushBytes();
  runOpen_ = false;
  model.paras.back().props = model.Intern(endSeen_ ? endPara_ : cur_.para);
  model.paras.back().mark = endSeen_ ? endChr_ : cur_.chr;
  model.docCodePage = docCodePage_;
}

void Reader::OpenGroup(qsizetype offset) {
  if (stack_.size() >= kMaxDepth) {
    SkipGroup();
    return;
  }
  if (cur_.dest == Dest::Text) FlushBytes();
  stack_.push_back(cur_);
  cur_.ownsDest = false;
  cur_.starred = false;
  cur_.firstToken = true;
  cur_.start = offset;
  const std::vector<Run>& runs = model_->paras.back().runs;
  cur_.paras = model_->paras.size();
  cur_.runs = runs.size();
  cur_.text = runs.empty() ? 0 : runs.back().text.size();
}

// An opaque group is kept whole from its brace: what its groups before its
// word showed is in it, and is not shown beside it as well.
void Reader::DropContentOfGroup() {
  FlushBytes();
  runOpen_ = false;
  std::vector<Para>& paras = model_->paras;
  if (paras.size() < cur_.paras) return;
  paras.resize(cur_.paras);
  std::vector<Run>& runs = paras.back().runs;
  if (runs.size() < cur_.runs) return;
  runs.resize(cur_.runs);
  if (!runs.empty() && runs.back().kind == Run::Text) runs.back().text.truncate(cur_.text);
}

// Skips the rest of the current group and closes it as its brace would,
// so a picture or object it holds is finished, not left open.
void Reader::SkipRestOfGroup() {
  if (stack_.empty()) return;
  if (!SkipGroup()) {
    ended_ = true;  // cut off: the end of input closes everything
    return;
  }
  CloseGroup();
  if (stack_.empty()) ended_ = true;
}

bool Reader::SkipGroup() {
  // Counts braces to the end of the group without keeping state; binary
  // data may hold braces and is stepped over.
  int depth = 1;
  while (depth > 0) {
    Token t = tok_.Next();
    if (t.kind == TokenKind::End) return false;
    if (t.kind == TokenKind::GroupOpen)
      ++depth;
    else if (t.kind == TokenKind::GroupClose)
      --depth;
    else if (t.kind == TokenKind::Word && t.hasParam && t.word == "bin")
      tok_.TakeBinary(t.param);
  }
  return true;
}

void Reader::CloseGroup() {
  if (stack_.empty()) return;
  if (cur_.dest == Dest::Text) FlushBytes();
  const Dest dest = cur_.dest;
  const bool owns = cur_.ownsDest;
  const size_t depth = stack_.size();
  if (owns) {
    switch (dest) {
      case Dest::FontTable: FinishFontEntry(); break;
      case Dest::PnTextBefore:
      case Dest::PnTextAfter:
        // Only printable text goes around a number; a ";" would end the
        // number text of the list table it is also written to.
        pnText_.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char(';'); });
        pnText_.truncate(32);
        (dest == Dest::PnTextBefore ? pn_.before : pn_.after) = pnText_;
        break;
      case Dest::List:
        if (model_->lists.size() < 4096) model_->lists.push_back(listCur_);
        break;
      case Dest::LevelText: FinishLevelText(); break;
      case Dest::ListOverride:
        if (overrideLs_ > 0) model_->overrides.insert(overrideLs_, overrideId_);
        break;
      default: break;
    }
  }
  if (dest == Dest::FontTable && !owns && fontEntry_ >= 0) FinishFontEntry();  // {\f0 ... Arial;}
  skipChars_ = 0;                                                              // the end of a group ends a \u fallback
  if (pict_.active && pict_.depth == depth) FinishPicture();
  if (obj_.active && obj_.depth == depth) FinishObject();
  if (dest == Dest::Text && cur_.chr.field >= 0 && cur_.chr.field != stack_.back().chr.field && !cutOff_)
    KeepFieldWithoutResult();
  if (stack_.size() == 1) {
    endSeen_ = true;
    endPara_ = cur_.para;
    endChr_ = cur_.chr;
  }
  cur_ = stack_.back();
  stack_.pop_back();
  if (owns && dest == Dest::Pn) {
    cur_.para.pn = model_->Intern(pn_);
  }
}

bool Reader::Skipping() {
  if (skipChars_ <= 0) return false;
  --skipChars_;
  return true;
}

void Reader::Text(std::string_view bytes) {
  if (skipChars_ > 0) {
    // The fallback of a \u, wherever text is read.
    const size_t n = std::min<size_t>(size_t(skipChars_), bytes.size());
    skipChars_ -= int(n);
    bytes.remove_prefix(n);
    if (bytes.empty()) return;
  }
  switch (cur_.dest) {
    case Dest::Text:
      BeginContent();
      bytes_.append(bytes.data(), qsizetype(bytes.size()));
      return;
    case Dest::FontTable:
      for (char c : bytes) {
        if (c == ';') {
          FinishFontEntry();
        } else if (fontEntry_ >= 0 && !fontNamed_) {
          FontEntry& f = model_->fonts[fontEntry_];
          if (f.nameBytes.size() < 256) f.nameBytes.append(c);
        }
      }
      return;
    case Dest::ColorTable:
      for (char c : bytes) {
        if (c != ';') continue;
        model_->colors.push_back(colorSeen_ ? QColor(red_, green_, blue_) : QColor());
        red_ = green_ = blue_ = 0;
        colorSeen_ = false;
      }
      return;
    case Dest::Pict:
      for (char c : bytes) {
        const int v = HexValue(c);
        if (v < 0) continue;
        if (pict_.pendingNibble < 0) {
          pict_.pendingNibble = v;
        } else {
          pict_.data.append(char(pict_.pendingNibble * 16 + v));
          pict_.pendingNibble = -1;
        }
      }
      return;
    case Dest::ObjClass:
      if (obj_.active && obj_.className.size() < 256)
        obj_.className += QString::fromLatin1(bytes.data(), qsizetype(bytes.size())).trimmed();
      return;
    case Dest::PnTextBefore:
    case Dest::PnTextAfter:
      if (pnText_.size() < 64)
        codePages_.Decode(docCodePage_, QByteArray(bytes.data(), qsizetype(bytes.size())), pnText_);
      return;
    case Dest::LevelText:
      // The length and the level placeholders are bytes below 0x20; the
      // rest is text of the document's code page.
      for (char c : bytes) {
        if (levelText_.size() >= 64) break;
        if (uchar(c) < 0x20)
          levelText_.append(QChar(uchar(c)));
        else
          codePages_.Decode(docCodePage_, QByteArray(1, c), levelText_);
      }
      return;
    default: return;
  }
}

void Reader::Bytes(std::string_view bytes) {
  if (cur_.dest == Dest::Text) {
    if (Skipping()) return;
    BeginContent();
    bytes_.append(bytes.data(), qsizetype(bytes.size()));
    return;
  }
  Text(bytes);
}

void Reader::Unit(char16_t unit) {
  if (cur_.dest == Dest::Text) {
    if (Skipping()) return;
    BeginContent();
    FlushBytes();
    model_->paras.back().runs.back().text.append(QChar(unit));
    return;
  }
  if (Skipping()) return;
  if ((cur_.dest == Dest::PnTextBefore || cur_.dest == Dest::PnTextAfter) && pnText_.size() < 64)
    pnText_.append(QChar(unit));
  if (cur_.dest == Dest::LevelText && levelText_.size() < 64 && unit >= 0x20) levelText_.append(QChar(unit));
  if (cur_.dest == Dest::FontTable && fontEntry_ >= 0 && !fontNamed_) {
    FontEntry& f = model_->fonts[fontEntry_];
    if (f.name.size() >= 64) return;
    DecodeFontName(f);
    f.name.append(QChar(unit));
  }
}

void Reader::DecodeFontName(FontEntry& f) {
  if (f.nameBytes.isEmpty()) return;
  const int cp = CodePageOfCharset(f.charset, docCodePage_);
  codePages_.Decode(cp == kSymbolCodePage ? 1252 : cp, f.nameBytes, f.name);
  f.nameBytes.clear();
}

// Before anything visible is added to the paragraph: the run follows the
// current format.
void Reader::BeginContent() {
  FieldShows();
  cellTabLast_ = false;
  footnoteMark_ = false;
  EnsureRun();
}

// What a field inside another shows, the outer one shows too: neither is
// kept as a field without a result beside it. A paragraph mark in a field's
// group is something it shows, which a group kept whole would repeat.
void Reader::FieldShows() {
  for (int f = cur_.chr.field; f >= 0 && !model_->fields[size_t(f)].result; f = model_->fields[size_t(f)].parent)
    model_->fields[size_t(f)].result = true;
}

void Reader::EnsureRun() {
  if (runOpen_ && runChr_ == cur_.chr) return;
  FlushBytes();
  runChr_ = cur_.chr;
  runOpen_ = true;
  Run run;
  run.chr = model_->Intern(cur_.chr);
  model_->paras.back().runs.push_back(std::move(run));
}

void Reader::FlushBytes() {
  if (bytes_.isEmpty()) return;
  if (runOpen_)
    codePages_.Decode(CodePageOfFont(runChr_.Resolved().font), bytes_, model_->paras.back().runs.back().text);
  bytes_.clear();
}

int Reader::CodePageOfFont(int font) const {
  auto it = model_->fonts.constFind(font);
  if (it == model_->fonts.constEnd()) it = model_->fonts.constFind(model_->deff);
  if (it == model_->fonts.constEnd()) return docCodePage_;
  return CodePageOfCharset(it->charset, docCodePage_);
}

void Reader::EndParagraph(bool tableRow) {
  FieldShows();
  FlushBytes();
  runOpen_ = false;
  Para& para = model_->paras.back();
  // Cells are separated by tabs: the tab of a row's last cell goes.
  if (tableRow && cellTabLast_ && !para.runs.empty() && para.runs.back().text.endsWith(QLatin1Char('\t')))
    para.runs.back().text.chop(1);
  cellTabLast_ = false;
  para.props = model_->Intern(cur_.para);
  para.mark = cur_.chr;
  if (tableRow) {
    para.tableRow = true;
    para.cells = rowCells_;
  }
  model_->paras.emplace_back();
}

void Reader::FinishFontEntry() {
  if (fontEntry_ < 0) return;
  FontEntry& f = model_->fonts[fontEntry_];
  if (!fontNamed_) {
    f.codePage = CodePageOfCharset(f.charset, docCodePage_);
    DecodeFontName(f);
    f.name.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char(';'); });
    f.name = f.name.trimmed().left(64).trimmed();
    fontNamed_ = true;
  }
  fontEntry_ = -1;
}

void Reader::Word(const Token& t) {
  const Keyword keyword = Lookup(t.word);
  const Kw kw = keyword.kw;
  const int n = t.hasParam ? t.param : 0;
  if (cur_.starred && cur_.ownsDest == false) {
    // "{\*\keyword": the group is ours only when the keyword is known as a
    // destination; any other starred group is skipped whole.
    switch (kw) {
      case Kw::Pn:
      case Kw::ShpPict:
      case Kw::ListTable:
      case Kw::ListOverrideTable:
      case Kw::ObjClass:
      case Kw::ObjData:
      case Kw::SkipDest:
      case Kw::Pict:
      case Kw::Object:
      case Kw::Result:
      case Kw::PnTxtA:
      case Kw::PnTxtB:
      case Kw::FldInst:
      case Kw::FldRslt:
      case Kw::Footnote: break;
      default: SkipRestOfGroup(); return;
    }
    cur_.starred = false;
  }
  switch (kw) {
    case Kw::Unknown: return;
    case Kw::U: {
      if (!t.hasParam) return;
      int v = n;
      if (v < 0) v += 65536;
      Unit(char16_t(v & 0xFFFF));
      skipChars_ = cur_.uc;
      return;
    }
    case Kw::Uc: cur_.uc = Clamp(n, 0, 10); return;
    case Kw::Bin: {
      const std::string_view data = tok_.TakeBinary(t.hasParam ? n : 0);
      if (cur_.dest == Dest::Pict)
        pict_.data.append(data.data(), qsizetype(data.size()));
      else if (cur_.dest == Dest::Text)
        Bytes(data);
      return;
    }
    // The document's header; the same words inside an object's data or
    // any other destination belong to that and change nothing here.
    case Kw::AnsiCpg:
      if (n > 0 && n < 70000 && cur_.dest == Dest::Text) docCodePage_ = n;
      return;
    case Kw::Mac:
      if (cur_.dest == Dest::Text) docCodePage_ = 10000;
      return;
    case Kw::Pc:
      if (cur_.dest == Dest::Text) docCodePage_ = 437;
      return;
    case Kw::Pca:
      if (cur_.dest == Dest::Text) docCodePage_ = 850;
      return;
    case Kw::Deff:
      if (cur_.dest == Dest::Text) model_->deff = n;
      return;
    case Kw::Rtf:
    case Kw::Ansi: return;
    default: break;
  }
  if (keyword.group == Group::Destination) {
    Destination(kw, t);
    return;
  }
  switch (cur_.dest) {
    case Dest::FontTable:
      switch (kw) {
        case Kw::F:
          FinishFontEntry();
          fontEntry_ = n;
          fontNamed_ = false;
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
    case Dest::ColorTable:
      if (kw == Kw::Red)
        red_ = Clamp(n, 0, 255), colorSeen_ = true;
      else if (kw == Kw::Green)
        green_ = Clamp(n, 0, 255), colorSeen_ = true;
      else if (kw == Kw::Blue)
        blue_ = Clamp(n, 0, 255), colorSeen_ = true;
      return;
    case Dest::Pict:
      switch (kw) {
        case Kw::PngBlip:
        case Kw::JpegBlip:
        case Kw::EmfBlip:
        case Kw::WMetafile:
        case Kw::DiBitmap:
        case Kw::WBitmap:
        case Kw::MacPict: pict_.kind = int(kw); return;
        case Kw::PicW:
          pict_.picw = Clamp(n, 0, 100000);
          pict_.hasPicSize = true;
          return;
        case Kw::PicH:
          pict_.pich = Clamp(n, 0, 100000);
          pict_.hasPicSize = true;
          return;
        case Kw::PicWGoal:
          pict_.goalw = Clamp(n, 0, kMaxTwips);
          pict_.hasGoal = true;
          return;
        case Kw::PicHGoal:
          pict_.goalh = Clamp(n, 0, kMaxTwips);
          pict_.hasGoal = true;
          return;
        case Kw::PicScaleX:
          pict_.scalex = Clamp(n, 1, 1000);
          pict_.hasScale = true;
          return;
        case Kw::PicScaleY:
          pict_.scaley = Clamp(n, 1, 1000);
          pict_.hasScale = true;
          return;
        default: return;
      }
    case Dest::Object:
      switch (kw) {
        case Kw::ObjEmb: obj_.kind = kObjectEmbedded; return;
        case Kw::ObjLink: obj_.kind = kObjectLinked; return;
        case Kw::ObjW: obj_.w = Clamp(n, 0, kMaxTwips); return;
        case Kw::ObjH: obj_.h = Clamp(n, 0, kMaxTwips); return;
        case Kw::ObjScaleX: obj_.scalex = Clamp(n, 1, 1000); return;
        case Kw::ObjScaleY: obj_.scaley = Clamp(n, 1, 1000); return;
        default: return;
      }
    case Dest::Pn:
      switch (kw) {
        case Kw::PnLvlBlt: pn_.numbering = kNumberingBullet; return;
        case Kw::PnLvlBody:
        case Kw::PnLvl:
          if (pn_.numbering == kNumberingNone || pn_.numbering == kNumberingBullet) pn_.numbering = kNumberingArabic;
          return;
        case Kw::PnLvlCont:
          pn_.numbering = kNumberingNone;
          pn_.continuation = true;
          return;
        case Kw::PnDec: pn_.numbering = kNumberingArabic; return;
        case Kw::PnUcLtr: pn_.numbering = kNumberingUpperLetter; return;
        case Kw::PnLcLtr: pn_.numbering = kNumberingLowerLetter; return;
        case Kw::PnUcRm: pn_.numbering = kNumberingUpperRoman; return;
        case Kw::PnLcRm: pn_.numbering = kNumberingLowerRoman; return;
        case Kw::PnStart: pn_.start = Clamp(n, 0, 32767); return;
        case Kw::PnIndent: pn_.indent = Clamp(n, -kMaxTwips, kMaxTwips); return;
        case Kw::PnF: {
          auto it = model_->fonts.constFind(n);
          pn_.font = it == model_->fonts.constEnd() ? QString() : it->name;
          return;
        }
        default: return;
      }
    case Dest::List:
    case Dest::ListLevel:
      if (kw == Kw::ListId && cur_.dest == Dest::List) listCur_.id = n;
      if (cur_.dest == Dest::ListLevel && listCur_.levels <= kMaxListLevels) {
        ListLevelDef& level = listCur_.level[size_t(listCur_.levels - 1)];
        if (kw == Kw::LevelNfc) level.nfc = Clamp(n, 0, 255);
        if (kw == Kw::LevelStartAt) level.start = Clamp(n, 0, 32767);
        if (kw == Kw::Li) level.li = Clamp(n, -kMaxTwips, kMaxTwips), level.hasIndent = true;
        if (kw == Kw::Fi) level.fi = Clamp(n, -kMaxTwips, kMaxTwips), level.hasIndent = true;
      }
      return;
    case Dest::ListOverride:
      if (kw == Kw::ListId) overrideId_ = n;
      if (kw == Kw::Ls) overrideLs_ = n;
      return;
    case Dest::Text: break;
    default: return;
  }
  switch (keyword.group) {
    case Group::Char: CharWord(kw, t); return;
    case Group::Para: ParaWord(kw, t); return;
    case Group::Text: break;
    default: return;
  }
  switch (kw) {
    case Kw::Tab: Unit('\t'); return;
    case Kw::Line: Unit(0x2028); return;
    case Kw::EmDash: Unit(0x2014); return;
    case Kw::EnDash: Unit(0x2013); return;
    case Kw::EmSpace: Unit(0x2003); return;
    case Kw::EnSpace: Unit(0x2002); return;
    case Kw::QmSpace: Unit(0x2005); return;
    case Kw::Bullet: Unit(0x2022); return;
    case Kw::LQuote: Unit(0x2018); return;
    case Kw::RQuote: Unit(0x2019); return;
    case Kw::LDblQuote: Unit(0x201C); return;
    case Kw::RDblQuote: Unit(0x201D); return;
    case Kw::Zwj: Unit(0x200D); return;
    case Kw::Zwnj: Unit(0x200C); return;
    case Kw::LtrMark: Unit(0x200E); return;
    case Kw::RtlMark: Unit(0x200F); return;
    case Kw::Chftn: footnoteMark_ = true; return;  // belongs to the footnote that follows
    default: return;
  }
}

void Reader::Destination(Kw kw, const Token& t) {
  auto own = [&](Dest d) {
    cur_.dest = d;
    cur_.ownsDest = true;
  };
  // Destinations open a group of their own; a keyword in the middle of a
  // group only matters when it is the group's first.
  switch (kw) {
    case Kw::SkipDest:
    case Kw::ObjData:
    case Kw::NonShpPict: SkipRestOfGroup(); return;
    case Kw::FontTable:
    case Kw::ColorTable:
    case Kw::ListTable:
    case Kw::ListOverrideTable:
      // The header's tables open their own group; elsewhere, and inside
      // any other destination, the word is not ours.
      if (cur_.dest != Dest::Text || !wordIsFirst_) return;
      if (kw == Kw::FontTable) {
        own(Dest::FontTable);
        fontEntry_ = -1;
      } else if (kw == Kw::ColorTable) {
        own(Dest::ColorTable);
        model_->colors.clear();
        colorSeen_ = false;
      } else {
        own(kw == Kw::ListTable ? Dest::ListTable : Dest::ListOverrideTable);
      }
      return;
    case Kw::ShpPict: return;  // its picture is read as usual, in the field around it if any
    case Kw::Field:
      // The field's result is read as text that belongs to the field.
      if (cur_.dest != Dest::Text || !wordIsFirst_) return;
      if (model_->fields.size() < kMaxFields) {
        model_->fields.emplace_back();
        model_->fields.back().parent = cur_.chr.field;
        cur_.chr.field = int(model_->fields.size() - 1);
      }
      return;
    case Kw::FldInst: FieldInstruction(); return;
    case Kw::Footnote: Footnote(); return;
    case Kw::FldRslt: return;  // its content is read as usual
    case Kw::Pict:
      // An opaque group is kept from its brace, so it must open there.
      if (pict_.active || stack_.empty() || !wordIsFirst_) {
        SkipRestOfGroup();
        return;
      }
      if (cur_.dest == Dest::Text) DropContentOfGroup();
      pict_ = PictState{};
      pict_.active = true;
      pict_.depth = stack_.size();
      pict_.start = cur_.start;
      own(Dest::Pict);
      return;
    case Kw::Object:
      if (obj_.active || stack_.empty() || cur_.dest != Dest::Text || !wordIsFirst_) {
        SkipRestOfGroup();
        return;
      }
      DropContentOfGroup();
      obj_ = ObjectState{};
      obj_.active = true;
      obj_.depth = stack_.size();
      obj_.start = cur_.start;
      own(Dest::Object);
      return;
    case Kw::ObjClass:
      if (cur_.dest == Dest::Object) own(Dest::ObjClass);
      return;
    case Kw::Result:
      if (cur_.dest == Dest::Object) own(Dest::ObjResult);
      return;
    case Kw::Pn:
      if (cur_.dest != Dest::Text) return;
      pn_ = PnState{};
      own(Dest::Pn);
      return;
    case Kw::PnTxtA:
    case Kw::PnTxtB:
      if (cur_.dest != Dest::Pn) return;
      pnText_.clear();
      own(kw == Kw::PnTxtA ? Dest::PnTextAfter : Dest::PnTextBefore);
      return;
    case Kw::List:
      if (cur_.dest == Dest::ListTable) {
        listCur_ = ListDef{};
        own(Dest::List);
      }
      return;
    case Kw::ListLevel:
      if (cur_.dest == Dest::List) {
        ++listCur_.levels;
        own(Dest::ListLevel);
      }
      return;
    case Kw::LevelText:
      if (cur_.dest == Dest::ListLevel) {
        levelText_.clear();
        own(Dest::LevelText);
      }
      return;
    case Kw::ListOverride:
      if (cur_.dest == Dest::ListOverrideTable) {
        overrideId_ = overrideLs_ = 0;
        own(Dest::ListOverride);
      }
      return;
    default: return;
  }
  (void)t;
}

// A level's text is its length, then the text with a placeholder (the
// bytes 0 to 8) for the number of each level shown. What stands around
// this level's own number is kept; other levels' numbers are not.
void Reader::FinishLevelText() {
  if (listCur_.levels < 1 || listCur_.levels > kMaxListLevels || levelText_.isEmpty()) return;
  const int own = listCur_.levels - 1;
  // The text ends at its length or at the ";" that ends it in the stream.
  QString text = levelText_.mid(1, levelText_[0].unicode());
  const qsizetype end = text.indexOf(QLatin1Char(';'));
  if (end >= 0) text.truncate(end);
  // Other control characters are no text; the writer could not give them back.
  text.removeIf([](QChar c) { return (c.unicode() >= kMaxListLevels && c.unicode() < 0x20) || c.unicode() == 0x7F; });
  ListLevelDef& level = listCur_.level[size_t(own)];
  const qsizetype at = text.indexOf(QChar(char16_t(own)));
  if (at < 0) return;
  // Text before the number belongs to it only when no other level's number
  // comes first ("(1)"); in "1.a." the "." ends the parent's number.
  qsizetype from = at;
  while (from > 0 && text[from - 1].unicode() >= kMaxListLevels) --from;
  if (from > 0) from = at;
  qsizetype to = at + 1;
  while (to < text.size() && text[to].unicode() >= kMaxListLevels) ++to;
  for (QChar ch : text)
    if (ch.unicode() < kMaxListLevels && ch.unicode() != own) level.text = text;
  level.before = text.mid(from, at - from).left(32);
  level.after = text.mid(at + 1, to - at - 1).left(32);
  const auto control = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; };
  level.before.removeIf(control);
  level.after.removeIf(control);
}

// A footnote is not note text: its group is kept whole at its place, with
// the automatic number of the reference before it, and written back so.
void Reader::Footnote() {
  if (stack_.empty() || cur_.dest != Dest::Text || !wordIsFirst_) {
    SkipRestOfGroup();
    return;
  }
  const qsizetype start = cur_.start;
  const bool mark = footnoteMark_;
  DropContentOfGroup();
  if (!SkipGroup()) {
    ended_ = true;  // cut off: an incomplete footnote is not kept
    return;
  }
  QByteArray group(input_.data() + start, tok_.Offset() - start);
  if (mark) group.prepend("{\\super\\chftn}");
  CloseGroup();
  BeginContent();
  FlushBytes();
  runOpen_ = false;
  Run run;
  run.kind = Run::Object;
  run.format = MakeOpaqueObjectFormat(group, kObjectFootnote, QSizeF(9, 14));
  // The mark is raised inside the group kept; raised around it as well,
  // the raising would stay on after the group when written back.
  CharState around = cur_.chr;
  around.vertical = VerticalPos::Normal;
  around.offset = 0;
  run.chr = model_->Intern(around);
  model_->paras.back().runs.push_back(std::move(run));
  if (stack_.empty()) ended_ = true;
}

// The instruction group is kept whole, from its brace to its end, for
// writing back; a hyperlink's address is taken from it.
void Reader::FieldInstruction() {
  if (stack_.empty() || !wordIsFirst_) {
    SkipRestOfGroup();  // an instruction opens its group; elsewhere the word is not one
    return;
  }
  const qsizetype start = cur_.start;
  const int field = cur_.chr.field;
  if (cur_.dest == Dest::Text) DropContentOfGroup();
  if (!SkipGroup()) {
    ended_ = true;  // cut off: an incomplete instruction is not kept
    return;
  }
  if (field >= 0 && size_t(field) < model_->fields.size() && model_->fields[size_t(field)].instruction.isEmpty() &&
      stack_.back().chr.field == field) {
    FieldDef& def = model_->fields[size_t(field)];
    def.instruction = QByteArray(input_.data() + start, tok_.Offset() - start);
    def.address = HyperlinkAddress(def.instruction, docCodePage_);
  }
  CloseGroup();
  if (stack_.empty()) ended_ = true;
}

void Reader::CharWord(Kw kw, const Token& t) {
  CharState& c = cur_.chr;
  const int n = t.param;
  const bool on = !t.hasParam || n != 0;
  switch (kw) {
    case Kw::F: c.font = n; return;
    case Kw::Plain: {
      // The field the text belongs to is no formatting: it stays.
      const int field = c.field;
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
    case Kw::Expnd: c.spacing = Clamp(n, -8000, 8000) * 5; return;
    case Kw::Expndtw: c.spacing = Clamp(n, -40000, 40000); return;
    case Kw::Kerning: c.kerning = Clamp(n, 0, 3276) * 10; return;
    case Kw::Lang: c.lang = Clamp(n, 0, 0xFFFF); return;
    case Kw::Af: c.afont = n; return;
    case Kw::Ab: c.abold = on; return;
    case Kw::Ai: c.aitalic = on; return;
    case Kw::Afs: c.asize = (t.hasParam && n > 0) ? Clamp(n, 2, 3276) : 0; return;
    case Kw::Dbch: c.doubleByte = 1; return;
    case Kw::Hich:
    case Kw::Loch: c.doubleByte = 0; return;
    case Kw::Rtlch: c.rtl = 1; return;
    case Kw::Ltrch: c.rtl = 0; return;
    default: return;
  }
}

void Reader::ParaWord(Kw kw, const Token& t) {
  ParaState& p = cur_.para;
  const int n = t.param;
  switch (kw) {
    case Kw::Pard: p = ParaState{}; return;
    case Kw::PageBreak:
      // A break ends the paragraph that is open; right after a paragraph
      // mark none is (LibreOffice writes \par\sect at each section change).
      if (!p.intbl && model_->paras.back().runs.empty()) return;
      [[fallthrough]];
    case Kw::Par:
      if (p.intbl) {
        Unit(0x2028);  // a paragraph inside a table cell stays in the row
        return;
      }
      EndParagraph(false);
      return;
    case Kw::RtlPar: p.rtl = 1; return;
    case Kw::LtrPar: p.rtl = 0; return;
    case Kw::Ql: p.align = Alignment::Left; return;
    case Kw::Qc: p.align = Alignment::Center; return;
    case Kw::Qr: p.align = Alignment::Right; return;
    case Kw::Qj: p.align = Alignment::Justify; return;
    case Kw::Li:
      p.li = Clamp(n, -kMaxTwips, kMaxTwips);
      p.indented = 1;
      p.leftIndented = 1;
      return;
    case Kw::Ri: p.ri = Clamp(n, -kMaxTwips, kMaxTwips); return;
    case Kw::Fi:
      p.fi = Clamp(n, -kMaxTwips, kMaxTwips);
      p.indented = 1;
      return;
    case Kw::Sb: p.sb = Clamp(n, 0, kMaxTwips); return;
    case Kw::Sa: p.sa = Clamp(n, 0, kMaxTwips); return;
    case Kw::Sl: p.sl = Clamp(n, -kMaxTwips, kMaxTwips); return;
    case Kw::SlMult: p.slmult = n != 0; return;
    case Kw::Tqr: p.pendingTabKind = TabKind::Right; return;
    case Kw::Tqc: p.pendingTabKind = TabKind::Center; return;
    case Kw::Tqdec: p.pendingTabKind = TabKind::Decimal; return;
    case Kw::Tx:
    case Kw::Tb:
      if (p.tabCount < kMaxTabs) {
        p.tabs[p.tabCount].pos = Clamp(n, 0, kMaxTwips);
        p.tabs[p.tabCount].kind = kw == Kw::Tx ? p.pendingTabKind : TabKind::Left;
        ++p.tabCount;
      }
      p.pendingTabKind = TabKind::Left;
      return;
    case Kw::OutlineLevel: p.heading = (n >= 0 && n <= 8) ? -(n + 2) : 0; return;
    case Kw::Ls: p.ls = Clamp(n, 0, 0xFFFF); return;
    case Kw::CbPat: p.back = Clamp(n, 0, 0xFFFF); return;
    case Kw::Ilvl: p.ilvl = Clamp(n, 0, kMaxListLevels - 1); return;
    case Kw::Intbl: p.intbl = true; return;
    case Kw::Trowd: rowCells_.clear(); return;
    case Kw::Cellx:
      if (rowCells_.size() < 1024) {
        if (!rowCells_.isEmpty()) rowCells_ += QLatin1Char(' ');
        rowCells_ += QString::number(Clamp(n, -kMaxTwips, kMaxTwips));
      }
      return;
    case Kw::Cell:
    case Kw::NestCell: {
      const int skip = skipChars_;
      skipChars_ = 0;
      Unit('\t');
      skipChars_ = skip;
      cellTabLast_ = true;
      return;
    }
    case Kw::Row:
    case Kw::NestRow: EndParagraph(true); return;
    default: return;
  }
}

QImage Reader::DecodePicture(const PictState& p) const {
  QImage image;
  switch (Kw(p.kind)) {
    case Kw::PngBlip: image.loadFromData(p.data, "PNG"); break;
    case Kw::JpegBlip: image.loadFromData(p.data, "JPEG"); break;
    case Kw::DiBitmap: {
      // A device-independent bitmap is a BMP file without its 14-byte file
      // header; give it one to let the BMP reader draw it.
      if (p.data.size() < 40) break;
      const auto u32 = [&](int at) {
        return quint32(uchar(p.data[at])) | quint32(uchar(p.data[at + 1])) << 8 | quint32(uchar(p.data[at + 2])) << 16 |
               quint32(uchar(p.data[at + 3])) << 24;
      };
      const quint32 headerSize = u32(0);
      const quint32 bits = quint32(uchar(p.data[14])) | quint32(uchar(p.data[15])) << 8;
      quint32 colors = u32(32);
      if (colors == 0 && bits <= 8) colors = 1u << bits;
      if (headerSize > 124 || colors > 256) break;
      const quint32 offset = 14 + headerSize + colors * 4;
      QByteArray file("BM", 2);
      const quint32 total = quint32(p.data.size()) + 14;
      for (quint32 v : {total, 0u, offset})
        for (int i = 0; i < 4; ++i) file.append(char((v >> (8 * i)) & 0xFF));
      file.append(p.data);
      image.loadFromData(file, "BMP");
      break;
    }
    default: break;
  }
  return image;
}

void Reader::FinishPicture() {
  pict_.active = false;
  const qsizetype end = tok_.Offset();
  const bool inResult = obj_.active;
  const QImage image = DecodePicture(pict_);
  if (inResult) {
    if (obj_.preview.isNull()) obj_.preview = image;
    return;
  }
  if (stack_.empty()) return;
  GroupState& outer = stack_.back();
  if (outer.dest != Dest::Text) return;
  // The run goes into the paragraph with the format around the picture.
  const CharState saved = cur_.chr;
  cur_.chr = outer.chr;
  BeginContent();
  FlushBytes();
  cur_.chr = saved;
  runOpen_ = false;
  const int sx = pict_.hasScale ? pict_.scalex : 100;
  const int sy = pict_.hasScale ? pict_.scaley : 100;
  QSizeF sizePx;
  if (pict_.hasGoal && pict_.goalw > 0 && pict_.goalh > 0)
    sizePx = QSizeF(TwipsToPx(pict_.goalw), TwipsToPx(pict_.goalh));
  else if (!image.isNull())
    sizePx = QSizeF(image.size());
  else
    sizePx = QSizeF(32, 32);
  sizePx = QSizeF(sizePx.width() * sx / 100.0, sizePx.height() * sy / 100.0);
  Run run;
  const Kw kind = Kw(pict_.kind);
  if (!image.isNull() && (kind == Kw::PngBlip || kind == Kw::JpegBlip)) {
    const QString name = QStringLiteral("rtfpict:") +
                         QString::fromLatin1(QCryptographicHash::hash(pict_.data, QCryptographicHash::Md5).toHex());
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(sizePx.width());
    f.setHeight(sizePx.height());
    f.setProperty(kPictureFormat, kind == Kw::PngBlip ? int(kPicturePng) : int(kPictureJpeg));
    f.setProperty(kPictureData, pict_.data);
    if (pict_.hasPicSize) f.setProperty(kPictureSizePx, QSize(pict_.picw, pict_.pich));
    if (pict_.hasGoal) f.setProperty(kPictureGoalTwips, QSize(pict_.goalw, pict_.goalh));
    if (pict_.hasScale) f.setProperty(kPictureScale, QSize(sx, sy));
    run.kind = Run::Image;
    run.image = image;
    run.format = f;
  } else {
    const QByteArray bytes(input_.data() + pict_.start, end - pict_.start);
    run.kind = Run::Object;
    run.format = MakeOpaqueObjectFormat(bytes, kObjectPicture, sizePx, {}, image);
  }
  run.chr = model_->Intern(outer.chr);
  model_->paras.back().runs.push_back(std::move(run));
}

// A field the stream gave no result (a MACROBUTTON placeholder, a field
// its writer leaves to the reader to compute) is kept whole at its place and
// written back as read. A placeholder's display text is text of the note;
// any other such field shows its name as an object.
void Reader::KeepFieldWithoutResult() {
  const int index = cur_.chr.field;
  FieldDef& field = model_->fields[size_t(index)];
  if (field.result || field.instruction.isEmpty() || stack_.back().dest != Dest::Text) return;
  DropContentOfGroup();
  const QByteArray group(input_.data() + cur_.start, tok_.Offset() - cur_.start);
  const auto [shown, display] = ShownTextOfField(field.instruction, docCodePage_);
  const CharState saved = cur_.chr;
  cur_.chr = stack_.back().chr;
  BeginContent();
  FlushBytes();
  runOpen_ = false;
  Run run;
  if (display) {
    run.text = shown;
    QTextCharFormat placeholder;
    placeholder.setProperty(kFieldPlaceholder, group);
    placeholder.setProperty(kFieldId, index + 1);
    run.format = placeholder;
  } else {
    run.kind = Run::Object;
    run.format = MakeOpaqueObjectFormat(group, kObjectField, QSizeF());
    run.format.setProperty(kObjectClass, shown);
  }
  run.chr = model_->Intern(cur_.chr);
  cur_.chr = saved;
  model_->paras.back().runs.push_back(std::move(run));
}

void Reader::FinishObject() {
  obj_.active = false;
  if (stack_.empty() || stack_.back().dest != Dest::Text) return;
  const qsizetype end = tok_.Offset();
  GroupState& outer = stack_.back();
  const CharState saved = cur_.chr;
  cur_.chr = outer.chr;
  BeginContent();
  FlushBytes();
  cur_.chr = saved;
  runOpen_ = false;
  QSizeF sizePx(TwipsToPx(obj_.w) * obj_.scalex / 100.0, TwipsToPx(obj_.h) * obj_.scaley / 100.0);
  if (sizePx.width() < 1 || sizePx.height() < 1)
    sizePx = obj_.preview.isNull() ? QSizeF(64, 48) : QSizeF(obj_.preview.size());
  Run run;
  run.kind = Run::Object;
  run.format = MakeOpaqueObjectFormat(QByteArray(input_.data() + obj_.start, end - obj_.start), obj_.kind, sizePx,
                                      obj_.className, obj_.preview);
  run.chr = model_->Intern(outer.chr);
  model_->paras.back().runs.push_back(std::move(run));
}

}  // namespace
}  // namespace rtf

namespace rtf {
namespace {

std::string_view Input(QByteArrayView data) {
  // The stream ends at its first zero byte, as the clipboard's does.
  const qsizetype nul = data.indexOf('\0');
  if (nul >= 0) data = data.first(nul);
  return std::string_view(data.data(), size_t(data.size()));
}

}  // namespace

bool LoadDocument(QTextDocument* document, QByteArrayView data) {
  if (!document || !LooksLikeRtf(data)) return false;
  const std::string_view input = Input(data);
  ReadModel model;
  Reader reader(input);
  reader.Parse(model);
  const bool undo = document->isUndoRedoEnabled();
  document->setUndoRedoEnabled(false);  // a whole load is not undoable
  QTextCursor cursor(document);
  // Inside an edit block the cursor does not lay out the paragraph after
  // every insert, which would make long paragraphs quadratic. Emptying the
  // document inside the same block makes the load one new content for the
  // layout, which then lays out what is shown and leaves the rest for
  // later; a change to the old content is laid out whole before the block
  // closes.
  cursor.beginEditBlock();
  // The page's margins are the editor's, not the note's: they stay, and
  // setting them back before the content changes no laid-out line.
  const QTextFrameFormat page = document->rootFrame()->frameFormat();
  document->clear();
  document->rootFrame()->setFrameFormat(page);
  BuildDocument(model, cursor, true);
  cursor.endEditBlock();
  document->setUndoRedoEnabled(undo);
  document->setModified(false);
  return true;
}

bool InsertAtCursor(QTextCursor& cursor, QByteArrayView data) {
  if (cursor.isNull() || !LooksLikeRtf(data)) return false;
  const std::string_view input = Input(data);
  ReadModel model;
  Reader reader(input);
  reader.Parse(model);
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  BuildDocument(model, cursor, false);
  cursor.endEditBlock();
  return true;
}

}  // namespace rtf
