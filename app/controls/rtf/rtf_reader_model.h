#pragma once
// What the RTF reader gathers before it touches the document: paragraphs of
// runs with their character and paragraph states as the stream set them.
// Building the document in one pass afterwards keeps the reading free of
// Qt's editing costs and lets a selection insert merge its last paragraph.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>
#include <QTextFormat>

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rtf {

constexpr int kMaxTabs = 32;

// The states below are hashed byte for byte, so their enums are 32 bits wide
// like the other fields.
enum class VerticalPos : std::int32_t { Normal, Subscript, Superscript };
// Start: the paragraph names none, and its lines start on the side its
// direction starts from (the right for a right-to-left one).
enum class Alignment : std::int32_t { Start, Left, Center, Right, Justify };
enum class TabKind : std::int32_t { Left, Center, Right, Decimal };

// Character state of the stream. Only 32-bit fields, so that equal states
// hash equal byte for byte.
struct CharState {
  std::int32_t font = -1;  // -1: the default font
  std::int32_t size = 24;  // half points
  std::int32_t bold = 0, italic = 0, underline = 0, strike = 0;
  VerticalPos vertical = VerticalPos::Normal;
  std::int32_t offset = 0;  // twips
  std::int32_t color = 0, back = 0;
  std::int32_t pattern = 0, shading = 0;  // \chcfpat, \chshdng (10000 is solid)
  std::int32_t hidden = 0, protect = 0, caps = 0, scaps = 0, outline = 0, shadow = 0, emboss = 0, imprint = 0;
  std::int32_t disabled = 0, revised = 0, revauth = 0, animation = 0;
  std::int32_t spacing = 0, kerning = 0;  // twips
  std::int32_t lang = -1;
  std::int32_t field = -1;  // index into ReadModel::fields: the text is that field's result
  // Associated properties (\af, \ab, \ai, \afs): those of East Asian text
  // (\dbch) and right-to-left text (\rtlch); -1 or 0: as the regular ones.
  std::int32_t afont = -1, abold = -1, aitalic = -1, asize = 0;
  std::int32_t doubleByte = 0, rtl = 0;
  bool operator==(const CharState&) const = default;

  // The state the text is shown in: associated properties applied where
  // they govern, and no longer needed.
  CharState Resolved() const {
    CharState r = *this;
    if (doubleByte || rtl) {
      if (afont >= 0) r.font = afont;
      if (abold >= 0) r.bold = abold;
      if (aitalic >= 0) r.italic = aitalic;
      if (asize > 0) r.size = asize;
    }
    r.afont = r.abold = r.aitalic = -1;
    r.asize = r.doubleByte = r.rtl = 0;
    return r;
  }
};

struct PnState {
  int numbering = 0;
  bool continuation = false;
  int start = 1;
  int indent = 0;
  QString font, before, after;
  QString levelText;  // a list level's whole number text when it shows other levels' numbers
  bool operator==(const PnState&) const = default;
};

struct TabStop {
  std::int32_t pos = 0;
  TabKind kind = TabKind::Left;
  bool operator==(const TabStop&) const = default;
};

struct ParaState {
  Alignment align = Alignment::Start;
  std::int32_t li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0, slmult = 0;
  std::int32_t intbl = 0, heading = 0, ls = 0;
  std::int32_t ilvl = 0;      // the level of a list paragraph (\ls)
  std::int32_t indented = 0;  // \li or \fi given: a list level's indents do not stand in
  std::int32_t leftIndented = 0;  // \li given
  std::int32_t rightIndented = 0;  // \ri given
  std::int32_t back = 0;      // \cbpat: the paragraph's background colour
  std::int32_t rtl = 0;       // \rtlpar: the paragraph runs right to left
  std::int32_t pn = -1;       // index into ReadModel::pns
  std::int32_t tabCount = 0;
  TabKind pendingTabKind = TabKind::Left;
  std::array<TabStop, kMaxTabs> tabs{};
  bool operator==(const ParaState&) const = default;
};

struct Run {
  enum Kind { Text, Image, Object };
  Kind kind = Text;
  int chr = 0;  // index into ReadModel::chars
  QString text;
  QTextFormat format;  // of an image or object; for text, what it adds (a placeholder)
  QImage image;
};

struct Para {
  std::vector<Run> runs;
  int props = 0;   // index into ReadModel::paraStates
  CharState mark;  // the format at the paragraph's end
  bool tableRow = false;
  QString cells;
  QString rowLook;  // see kTableRowLook
  // A section break (\sect) right after a paragraph mark opens no paragraph
  // of its own; the words of the section it starts open one, which is kept
  // though empty at the end, where it holds the list item or the format
  // that stood before the break.
  enum Section : std::uint8_t { kNoSection, kSectionBreak, kSectionOpened };
  Section section = kNoSection;

  // The empty paragraph after the stream's last mark, which the mark did
  // not mean to open.
  bool OnlyAfterMark() const { return runs.empty() && section != kSectionOpened; }
};

struct CharStateHash {
  size_t operator()(const CharState& c) const {
    return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(&c), sizeof c));
  }
};

struct FontEntry {
  QString name;
  QByteArray nameBytes;  // while the font table is read
  int charset = 0;
  int family = 0;
  int pitch = 0;
  int codePage = 1252;
};

// A field: its instruction group as read, and the address of a hyperlink.
struct FieldDef {
  QByteArray instruction;
  QString address;
  bool result = false;  // the field showed something of its own
  int parent = -1;      // the field whose group holds this one's
};

// One level of a list of the list table: its number kind (\levelnfc), its
// start, the text around its own number and its indents.
struct ListLevelDef {
  int nfc = 0;
  int start = 1;
  QString before, after;
  QString text;  // the whole number text, kept when it shows other levels' numbers
  int li = 0, fi = 0;
  bool hasIndent = false;
};

constexpr int kMaxListLevels = 9;

struct ListDef {
  int id = 0;
  int levels = 0;  // levels read so far
  std::array<ListLevelDef, kMaxListLevels> level{};
};

struct ParaStateHash {
  size_t operator()(const ParaState& p) const {
    return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(&p), sizeof p));
  }
};

// Paragraphs share their states: a long note holds few distinct ones, and a
// hostile one cannot make each paragraph cost a full state.
struct ReadModel {
  std::vector<Para> paras;
  std::vector<ParaState> paraStates;
  std::unordered_map<ParaState, int, ParaStateHash> paraIndex;
  std::vector<CharState> chars;
  std::unordered_map<CharState, int, CharStateHash> charIndex;
  std::vector<PnState> pns;
  std::vector<FieldDef> fields;
  int docCodePage = 1252;
  // The tables of the stream's header.
  QHash<int, FontEntry> fonts;
  int deff = 0;
  std::vector<QColor> colors;  // an invalid colour is the automatic one
  std::vector<ListDef> lists;
  QHash<int, int> overrides;  // \ls -> \listid

  int Intern(const CharState& state) {
    const CharState c = state.Resolved();
    auto it = charIndex.find(c);
    if (it != charIndex.end()) return it->second;
    chars.push_back(c);
    charIndex.emplace(c, int(chars.size() - 1));
    return int(chars.size() - 1);
  }
  int Intern(const ParaState& p) {
    auto it = paraIndex.find(p);
    if (it != paraIndex.end()) return it->second;
    paraStates.push_back(p);
    paraIndex.emplace(p, int(paraStates.size() - 1));
    return int(paraStates.size() - 1);
  }
  int Intern(const PnState& p) {
    pns.push_back(p);
    return int(pns.size() - 1);
  }
};

}  // namespace rtf
