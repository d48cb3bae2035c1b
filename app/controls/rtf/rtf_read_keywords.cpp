// The keywords the reader knows, each with the part of the stream that
// reads it, and the font family a font table word names.

#include "controls/rtf/rtf_reader_internal.h"

#include <unordered_map>

namespace rtf {
namespace reading {

namespace {

using G = Group;

// clang-format off
// The document's header, and the units of a \u fallback.
constexpr NamedKeyword kHeaderKeywords[] = {
    {"rtf", {Kw::Rtf, G::Header}}, {"ansi", {Kw::Ansi, G::Header}}, {"mac", {Kw::Mac, G::Header}},
    {"pc", {Kw::Pc, G::Header}}, {"pca", {Kw::Pca, G::Header}}, {"ansicpg", {Kw::AnsiCpg, G::Header}},
    {"deff", {Kw::Deff, G::Header}},
};

// Destinations the reader reads.
constexpr NamedKeyword kDestinationKeywords[] = {
    {"fonttbl", {Kw::FontTable, G::Destination}}, {"colortbl", {Kw::ColorTable, G::Destination}},
    {"pict", {Kw::Pict, G::Destination}}, {"object", {Kw::Object, G::Destination}},
    {"objclass", {Kw::ObjClass, G::Destination}}, {"objdata", {Kw::ObjData, G::Destination}},
    {"result", {Kw::Result, G::Destination}}, {"pn", {Kw::Pn, G::Destination}},
    {"pntxta", {Kw::PnTxtA, G::Destination}}, {"pntxtb", {Kw::PnTxtB, G::Destination}},
    {"shppict", {Kw::ShpPict, G::Destination}}, {"nonshppict", {Kw::NonShpPict, G::Destination}},
    {"listtable", {Kw::ListTable, G::Destination}}, {"listoverridetable", {Kw::ListOverrideTable, G::Destination}},
    {"list", {Kw::List, G::Destination}}, {"listlevel", {Kw::ListLevel, G::Destination}},
    {"listoverride", {Kw::ListOverride, G::Destination}}, {"field", {Kw::Field, G::Destination}},
    {"fldrslt", {Kw::FldRslt, G::Destination}}, {"footnote", {Kw::Footnote, G::Destination}},
    {"fldinst", {Kw::FldInst, G::Destination}},
};

// Destinations whose text is not note text.
constexpr NamedKeyword kSkippedKeywords[] = {
    {"info", {Kw::SkipDest, G::Destination}}, {"pntext", {Kw::SkipDest, G::Destination}},
    {"listtext", {Kw::SkipDest, G::Destination}}, {"header", {Kw::SkipDest, G::Destination}},
    {"footer", {Kw::SkipDest, G::Destination}}, {"headerl", {Kw::SkipDest, G::Destination}},
    {"headerr", {Kw::SkipDest, G::Destination}}, {"headerf", {Kw::SkipDest, G::Destination}},
    {"footerl", {Kw::SkipDest, G::Destination}}, {"footerr", {Kw::SkipDest, G::Destination}},
    {"footerf", {Kw::SkipDest, G::Destination}}, {"annotation", {Kw::SkipDest, G::Destination}},
    {"revtbl", {Kw::SkipDest, G::Destination}}, {"filetbl", {Kw::SkipDest, G::Destination}},
    {"xe", {Kw::SkipDest, G::Destination}}, {"tc", {Kw::SkipDest, G::Destination}},
    {"txe", {Kw::SkipDest, G::Destination}}, {"rxe", {Kw::SkipDest, G::Destination}},
    {"template", {Kw::SkipDest, G::Destination}}, {"pnseclvl", {Kw::SkipDest, G::Destination}},
    {"bkmkstart", {Kw::SkipDest, G::Destination}}, {"bkmkend", {Kw::SkipDest, G::Destination}},
    {"fldtype", {Kw::SkipDest, G::Destination}}, {"datafield", {Kw::SkipDest, G::Destination}},
    {"objalias", {Kw::SkipDest, G::Destination}}, {"objsect", {Kw::SkipDest, G::Destination}},
    {"objname", {Kw::SkipDest, G::Destination}}, {"objtime", {Kw::SkipDest, G::Destination}},
    {"levelnumbers", {Kw::SkipDest, G::Destination}},
};

// The font and the colour table.
constexpr NamedKeyword kTableKeywords[] = {
    {"f", {Kw::F, G::Char}}, {"fnil", {Kw::FNil, G::FontTable}}, {"froman", {Kw::FRoman, G::FontTable}},
    {"fswiss", {Kw::FSwiss, G::FontTable}}, {"fmodern", {Kw::FModern, G::FontTable}},
    {"fscript", {Kw::FScript, G::FontTable}}, {"fdecor", {Kw::FDecor, G::FontTable}},
    {"ftech", {Kw::FTech, G::FontTable}}, {"fbidi", {Kw::FBidi, G::FontTable}},
    {"fcharset", {Kw::FCharset, G::FontTable}}, {"fprq", {Kw::FPrq, G::FontTable}},
    {"red", {Kw::Red, G::ColorTable}}, {"green", {Kw::Green, G::ColorTable}}, {"blue", {Kw::Blue, G::ColorTable}},
};

// Character formatting.
constexpr NamedKeyword kCharKeywords[] = {
    {"plain", {Kw::Plain, G::Char}}, {"b", {Kw::B, G::Char}}, {"i", {Kw::I, G::Char}}, {"ul", {Kw::Ul, G::Char}},
    {"ulnone", {Kw::UlNone, G::Char}}, {"uld", {Kw::Uld, G::Char}}, {"uldb", {Kw::Uldb, G::Char}},
    {"ulw", {Kw::Ulw, G::Char}}, {"ulwave", {Kw::UlWave, G::Char}}, {"uldash", {Kw::UlOther, G::Char}},
    {"uldashd", {Kw::UlOther, G::Char}}, {"uldashdd", {Kw::UlOther, G::Char}}, {"ulth", {Kw::UlOther, G::Char}},
    {"ulhwave", {Kw::UlWave, G::Char}}, {"ululdbwave", {Kw::UlWave, G::Char}}, {"strike", {Kw::Strike, G::Char}},
    {"striked", {Kw::Strike, G::Char}}, {"sub", {Kw::Sub, G::Char}}, {"super", {Kw::Super, G::Char}},
    {"nosupersub", {Kw::NoSuperSub, G::Char}}, {"up", {Kw::Up, G::Char}}, {"dn", {Kw::Dn, G::Char}},
    {"fs", {Kw::Fs, G::Char}}, {"cf", {Kw::Cf, G::Char}}, {"cb", {Kw::Cb, G::Char}},
    {"highlight", {Kw::Highlight, G::Char}}, {"chcbpat", {Kw::ChCbPat, G::Char}},
    {"chcfpat", {Kw::ChCfPat, G::Char}}, {"chshdng", {Kw::ChShdng, G::Char}}, {"v", {Kw::V, G::Char}},
    {"protect", {Kw::Protect, G::Char}}, {"caps", {Kw::Caps, G::Char}}, {"scaps", {Kw::Scaps, G::Char}},
    {"outl", {Kw::Outl, G::Char}}, {"shad", {Kw::Shad, G::Char}}, {"embo", {Kw::Embo, G::Char}},
    {"impr", {Kw::Impr, G::Char}}, {"disabled", {Kw::Disabled, G::Char}}, {"revised", {Kw::Revised, G::Char}},
    {"revauth", {Kw::RevAuth, G::Char}}, {"animtext", {Kw::AnimText, G::Char}}, {"expnd", {Kw::Expnd, G::Char}},
    {"expndtw", {Kw::Expndtw, G::Char}}, {"kerning", {Kw::Kerning, G::Char}}, {"lang", {Kw::Lang, G::Char}},
    {"af", {Kw::Af, G::Char}}, {"ab", {Kw::Ab, G::Char}}, {"ai", {Kw::Ai, G::Char}}, {"afs", {Kw::Afs, G::Char}},
    {"dbch", {Kw::Dbch, G::Char}}, {"hich", {Kw::Hich, G::Char}}, {"loch", {Kw::Loch, G::Char}},
    {"rtlch", {Kw::Rtlch, G::Char}}, {"ltrch", {Kw::Ltrch, G::Char}},
};

// Paragraphs, their breaks and table rows.
constexpr NamedKeyword kParaKeywords[] = {
    {"cbpat", {Kw::CbPat, G::Para}}, {"pard", {Kw::Pard, G::Para}}, {"par", {Kw::Par, G::Para}},
    // A note has no pages, columns or sections: their breaks end the paragraph.
    {"page", {Kw::PageBreak, G::Para}}, {"column", {Kw::PageBreak, G::Para}}, {"sect", {Kw::PageBreak, G::Para}},
    {"rtlpar", {Kw::RtlPar, G::Para}}, {"ltrpar", {Kw::LtrPar, G::Para}}, {"ql", {Kw::Ql, G::Para}},
    {"qc", {Kw::Qc, G::Para}}, {"qr", {Kw::Qr, G::Para}}, {"qj", {Kw::Qj, G::Para}}, {"li", {Kw::Li, G::Para}},
    {"ri", {Kw::Ri, G::Para}}, {"fi", {Kw::Fi, G::Para}}, {"sb", {Kw::Sb, G::Para}}, {"sa", {Kw::Sa, G::Para}},
    {"sl", {Kw::Sl, G::Para}}, {"slmult", {Kw::SlMult, G::Para}}, {"tx", {Kw::Tx, G::Para}},
    {"tb", {Kw::Tb, G::Para}}, {"tqr", {Kw::Tqr, G::Para}}, {"tqc", {Kw::Tqc, G::Para}},
    {"tqdec", {Kw::Tqdec, G::Para}}, {"outlinelevel", {Kw::OutlineLevel, G::Para}}, {"ls", {Kw::Ls, G::Para}},
    {"intbl", {Kw::Intbl, G::Para}}, {"trowd", {Kw::Trowd, G::Para}}, {"cellx", {Kw::Cellx, G::Para}},
    {"cell", {Kw::Cell, G::Para}}, {"row", {Kw::Row, G::Para}}, {"nestcell", {Kw::NestCell, G::Para}},
    {"nestrow", {Kw::NestRow, G::Para}}, {"ilvl", {Kw::Ilvl, G::Para}},
};

// The look of a table row and its cells: kept as read, written back.
constexpr NamedKeyword kRowLookKeywords[] = {
    {"trgaph", {Kw::RowLook, G::Para}}, {"trleft", {Kw::RowLook, G::Para}}, {"trpaddl", {Kw::RowLook, G::Para}},
    {"trpaddt", {Kw::RowLook, G::Para}}, {"trpaddr", {Kw::RowLook, G::Para}}, {"trpaddb", {Kw::RowLook, G::Para}},
    {"trpaddfl", {Kw::RowLook, G::Para}}, {"trpaddft", {Kw::RowLook, G::Para}},
    {"trpaddfr", {Kw::RowLook, G::Para}}, {"trpaddfb", {Kw::RowLook, G::Para}}, {"trbrdrt", {Kw::RowLook, G::Para}},
    {"trbrdrl", {Kw::RowLook, G::Para}}, {"trbrdrb", {Kw::RowLook, G::Para}}, {"trbrdrr", {Kw::RowLook, G::Para}},
    {"trbrdrh", {Kw::RowLook, G::Para}}, {"trbrdrv", {Kw::RowLook, G::Para}}, {"clbrdrt", {Kw::RowLook, G::Para}},
    {"clbrdrl", {Kw::RowLook, G::Para}}, {"clbrdrb", {Kw::RowLook, G::Para}}, {"clbrdrr", {Kw::RowLook, G::Para}},
    {"clpadl", {Kw::RowLook, G::Para}}, {"clpadt", {Kw::RowLook, G::Para}}, {"clpadr", {Kw::RowLook, G::Para}},
    {"clpadb", {Kw::RowLook, G::Para}}, {"clpadfl", {Kw::RowLook, G::Para}}, {"clpadft", {Kw::RowLook, G::Para}},
    {"clpadfr", {Kw::RowLook, G::Para}}, {"clpadfb", {Kw::RowLook, G::Para}}, {"brdrs", {Kw::RowLook, G::Para}},
    {"brdrth", {Kw::RowLook, G::Para}}, {"brdrsh", {Kw::RowLook, G::Para}}, {"brdrdb", {Kw::RowLook, G::Para}},
    {"brdrdot", {Kw::RowLook, G::Para}}, {"brdrdash", {Kw::RowLook, G::Para}}, {"brdrhair", {Kw::RowLook, G::Para}},
    {"brdrtriple", {Kw::RowLook, G::Para}}, {"brdrinset", {Kw::RowLook, G::Para}},
    {"brdroutset", {Kw::RowLook, G::Para}}, {"brdrnone", {Kw::RowLook, G::Para}}, {"brdrw", {Kw::RowLook, G::Para}},
    {"brdrcf", {Kw::RowLook, G::Para}}, {"brsp", {Kw::RowLook, G::Para}},
};

// The older numbering and the list table.
constexpr NamedKeyword kNumberingKeywords[] = {
    {"pnlvlblt", {Kw::PnLvlBlt, G::Numbering}}, {"pnlvlbody", {Kw::PnLvlBody, G::Numbering}},
    {"pnlvlcont", {Kw::PnLvlCont, G::Numbering}}, {"pnlvl", {Kw::PnLvl, G::Numbering}},
    {"pndec", {Kw::PnDec, G::Numbering}}, {"pnucltr", {Kw::PnUcLtr, G::Numbering}},
    {"pnlcltr", {Kw::PnLcLtr, G::Numbering}}, {"pnucrm", {Kw::PnUcRm, G::Numbering}},
    {"pnlcrm", {Kw::PnLcRm, G::Numbering}}, {"pnstart", {Kw::PnStart, G::Numbering}},
    {"pnindent", {Kw::PnIndent, G::Numbering}}, {"pnf", {Kw::PnF, G::Numbering}},
    {"listid", {Kw::ListId, G::Numbering}}, {"levelnfc", {Kw::LevelNfc, G::Numbering}},
    {"levelnfcn", {Kw::LevelNfc, G::Numbering}}, {"levelstartat", {Kw::LevelStartAt, G::Numbering}},
    {"leveltext", {Kw::LevelText, G::Destination}},
};

// Pictures and objects.
constexpr NamedKeyword kPictureKeywords[] = {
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
    {"objscalex", {Kw::ObjScaleX, G::Object}}, {"objscaley", {Kw::ObjScaleY, G::Object}},
    {"bin", {Kw::Bin, G::Text}},
};

// Special characters of the text.
constexpr NamedKeyword kTextKeywords[] = {
    {"uc", {Kw::Uc, G::Text}}, {"u", {Kw::U, G::Text}}, {"tab", {Kw::Tab, G::Text}}, {"line", {Kw::Line, G::Text}},
    {"emdash", {Kw::EmDash, G::Text}}, {"endash", {Kw::EnDash, G::Text}}, {"emspace", {Kw::EmSpace, G::Text}},
    {"enspace", {Kw::EnSpace, G::Text}}, {"qmspace", {Kw::QmSpace, G::Text}}, {"bullet", {Kw::Bullet, G::Text}},
    {"lquote", {Kw::LQuote, G::Text}}, {"rquote", {Kw::RQuote, G::Text}}, {"ldblquote", {Kw::LDblQuote, G::Text}},
    {"rdblquote", {Kw::RDblQuote, G::Text}}, {"zwj", {Kw::Zwj, G::Text}}, {"zwnj", {Kw::Zwnj, G::Text}},
    {"ltrmark", {Kw::LtrMark, G::Text}}, {"rtlmark", {Kw::RtlMark, G::Text}}, {"chftn", {Kw::Chftn, G::Text}},
};

// clang-format on

}  // namespace

// Gives the one table in which words are looked up, keyed by the bare word: \fs24 has to be asked
// for as "fs", since a token keeps its number apart. Case counts, so "Par" is not "par". An
// entry's Group names the part of the reader that takes the word, and the array the entry stands
// in has no say in that: "f" stands among the font table words but has Group::Char, and
// "leveltext" stands among the numbering words but has Group::Destination, the kind of word
// ListDestination handles.
const std::unordered_map<std::string_view, Keyword>& Keywords() {
  // The lambda runs once, on the first call, and later calls only hand out the reference. The
  // language guards that first run, so two threads calling at once still share one finished table.
  // Filling it on demand also keeps it independent of the order in which global objects are set
  // up, which matters because two of the parts come from function calls.
  static const std::unordered_map<std::string_view, Keyword> table = [] {
    // The keys are views, not copies: each points at the characters of its word. The words in the
    // arrays above are string literals and live as long as the program, just as this table does. A
    // part whose words were built at run time in a std::string would leave dangling keys here once
    // that string was gone.
    std::unordered_map<std::string_view, Keyword> t;
    // Spans let arrays of different lengths go through one loop. The order settles duplicates:
    // emplace leaves an existing key alone, so the first part to name a word wins and a later
    // entry is dropped without a sign. If StyleKeywords() also offered "tab", the entry {Kw::Tab,
    // G::Text} would stay. A new array takes effect only once it is listed here, and an entry
    // meant to take over a known word has to stand in an earlier part or replace the old one.
    for (std::span<const NamedKeyword> part :
         {std::span<const NamedKeyword>(kHeaderKeywords), std::span<const NamedKeyword>(kDestinationKeywords),
          std::span<const NamedKeyword>(kSkippedKeywords), std::span<const NamedKeyword>(kTableKeywords),
          std::span<const NamedKeyword>(kCharKeywords), std::span<const NamedKeyword>(kParaKeywords),
          std::span<const NamedKeyword>(kRowLookKeywords), std::span<const NamedKeyword>(kNumberingKeywords),
          std::span<const NamedKeyword>(kPictureKeywords), std::span<const NamedKeyword>(kTextKeywords),
          ShapeKeywords(), StyleKeywords()})
      for (const NamedKeyword& k : part) t.emplace(k.word, k.keyword);
    return t;
  }();
  // The reference is const, so callers can search the table but not add to it. As nothing changes
  // it after the first call, a reference to one of its entries stays good too.
  return table;
}

// Tells what a word of the stream means. Several words can share one meaning: "page", "column" and
// "sect" all come back as Kw::PageBreak with Group::Para, so code that must tell them apart has to
// look at the token's own word, as ParaWord does for "sect". Likewise "objautlink" gives the same
// answer as "objlink", and "info" and "header" both come back as Kw::SkipDest.
Keyword Lookup(std::string_view word) {
  const auto& table = Keywords();
  // The search never inserts. A stream may hold any number of unknown words, and adding them would
  // both grow the table and leave it with views into text that need not live as long as it does.
  auto it = table.find(word);
  // An unknown word is no error: it gives a value-initialized Keyword, so the caller has no null
  // to check but must be ready for that default. The result is a copy, and changing it leaves the
  // table as it was.
  return it == table.end() ? Keyword{} : it->second;
}

// Works on what Lookup returns for the font table: "froman" is found as Kw::FRoman and comes out
// here as kFamilyRoman. Group::FontTable is wider than this switch, though. "fcharset" and "fprq"
// belong to it but name no family, so they would give kFamilyNil, and a caller that stored that
// result would lose a family it had already read.
int FontFamilyOf(Kw kw) {
  switch (kw) {
    case Kw::FRoman: return kFamilyRoman;
    case Kw::FSwiss: return kFamilySwiss;
    case Kw::FModern: return kFamilyModern;
    case Kw::FScript: return kFamilyScript;
    case Kw::FDecor: return kFamilyDecor;
    case Kw::FTech: return kFamilyTech;
    case Kw::FBidi: return kFamilyBidi;
    // Takes \fnil, which has no case of its own, together with every Kw not listed above, so the
    // result cannot show that a word was no family at all. A new family needs an entry in
    // kTableKeywords and a case here. Because there is a default, the compiler need not point out
    // a forgotten case; the font would just get kFamilyNil.
    default: return kFamilyNil;
  }
}

}  // namespace reading
}  // namespace rtf
