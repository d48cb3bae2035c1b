#pragma once
// The rich-text writer of one document: what it has written so far (fonts,
// colours, lists, the character and paragraph state) and the steps that
// write it. Its files: the document head and the entry points
// (rtf_writer.cpp), character runs, paragraphs, lists, fields and pictures.

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_code_pages.h"
#include "controls/rtf/rtf_reader_model.h"
#include "controls/rtf/rtf_writer.h"

class QTextFragment;
class QTextImageFormat;
class QTextList;
class QTextListFormat;

namespace rtf {
namespace writing {

using namespace richtext;

struct FontKey {
  QString name;
  int charset = 0;
  int family = 0;
  int pitch = 0;
  bool operator==(const FontKey&) const = default;
};

// Paragraph state as written: the stream's paragraph state plus the list
// and table marks, compared as a whole to decide on \pard.
struct WParaState {
  ParaState props;
  PnState pn;
  bool inList = false;
  bool table = false;
  bool operator==(const WParaState&) const = default;
};

inline const char kHex[] = "0123456789abcdef";

// A list of the list table as written: the numbering and indents of each
// level, taken from the first list of that level.
struct ListLevelOut {
  bool set = false;
  PnState pn;
  int li = 0, fi = 0;
};
using ListOut = std::array<ListLevelOut, kMaxListLevels>;

// The field a run of text is the result of: its instruction group and
// which field of the note it is.
struct FieldRef {
  QByteArray instruction;
  int id = 0;
  bool operator==(const FieldRef&) const = default;
};

struct CachedChar {
  bool made = false;
  CharState state;
  int codePage = 0;
  bool object = false;  // a picture or an opaque object
  int placeholder = 0;  // the kFieldId of a field's placeholder text
  FieldRef field;
};

// The field a run of this format is the result of, if any.
FieldRef FieldOf(const QTextCharFormat& f);

class Writer {
 public:
  Writer(const QTextDocument& doc, const WriteOptions& options) : doc_(doc), options_(options) {
    const QFont def = doc.defaultFont();
    defaultFamily_ = def.family();
    defaultHalfPoints_ = def.pointSizeF() > 0 ? int(std::lround(def.pointSizeF() * 2)) : 24;
    FontIndex(FontKey{defaultFamily_, 0, 0, 0});  // \deff0
    cur_.font = 0;
  }

  QByteArray Write(int from, int to);

 private:
  int FontIndex(const FontKey& key);
  int ColorIndex(const QColor& color);
  CharState StateOf(const QTextCharFormat& f, int* codePage);
  WParaState ParaOf(const QTextBlock& block);
  void Keyword(const char* word);
  void Keyword(const char* word, int value);
  void CharChanges(const CharState& t);
  void Direction(int rtl, const CharState& target);
  void SideFormats(const CharState& state);
  void RunText(const QChar* p, qsizetype n, const CharState& state, int codePage, bool table);
  void RunPiece(const QChar* p, qsizetype n, const CharState& state, int codePage, bool table);
  void ParaProps(const WParaState& p);
  void Numbering(const QTextBlock& block, const WParaState& p, bool pnGroup);
  void PnGroup(const WParaState& w);
  int BulletFont(const QString& name);
  QByteArray ParaSignature(const WParaState& w);
  void Text(const QString& text, int codePage, bool table) { Text(text.constData(), text.size(), codePage, table); }
  void Text(const QChar* p, qsizetype n, int codePage, bool table);
  const CachedChar& CharOf(const QTextFragment& frag);
  const WParaState& ParaOfCached(const QTextBlock& block);
  void Literal(char c);
  void Picture(const QTextImageFormat& f);
  void Block(const QTextBlock& block, int from, int to, bool withMark);
  void RowLook(const QString& words);
  bool Placeholder(QTextBlock::iterator& it, int from, int to);
  void EnterField(const FieldRef& field);
  int ListNumberOf(const QTextList* list, const QTextListFormat& format, const WParaState& w);
  void ListTable();

  const QTextDocument& doc_;
  const WriteOptions& options_;
  QString defaultFamily_;
  bool namesFonts_ = false;  // some text names a font: the font table is written
  int defaultHalfPoints_ = 24;
  QByteArray out_;
  std::vector<FontKey> fonts_;
  QHash<QString, int> fontIndex_;
  std::vector<QColor> colors_;
  QHash<QRgb, int> colorIndex_;
  CharState cur_;
  // Readers that keep bold, italic and size apart for left-to-right and
  // right-to-left text (LibreOffice) take \b, \ab, \i, \ai, \fs and \afs
  // for the direction named last (\ltrch, \rtlch): what each direction
  // holds. Such a reader forgets the direction at \pard, so once the text
  // has run right to left, cur_.rtl is -1 (not named) after each \pard,
  // each \cell and each list item's number, and the first run names its
  // direction and formats again.
  struct Sides {
    std::array<int, 2> bold{}, italic{};
    std::array<int, 2> size{24, 24};
  };
  Sides sides_;
  bool rightToLeft_ = false;  // some text was written right to left
  int lastStrong_ = 0;        // the direction of the paragraph's text written last
  WParaState para_;
  QByteArray paraSignature_;
  bool paraWritten_ = false;
  bool afterWord_ = false;
  CodePages& codePages_ = SharedCodePages();
  // By the document's format index: most fragments share a few formats.
  std::vector<CachedChar> charCache_;
  std::vector<std::pair<bool, WParaState>> paraCache_;
  QTextList* lastList_ = nullptr;
  int lastItem_ = 0;
  int lastItemBlock_ = -1;
  // The field whose result is being written, and the character state
  // outside its group, which its closing brace brings back.
  FieldRef field_;
  CharState outsideField_;
  Sides sidesOutsideField_;
  // The list table: \ls N is lists_[N - 1]. A list of the editor's own and
  // each list of the stream's table get one; a second first level with the
  // same id starts a list of its own, so its numbers start over.
  std::vector<ListOut> lists_;
  QHash<const QTextList*, int> lsOfList_;
  QHash<qint64, int> lsOfId_;
  QHash<int, const QTextList*> firstLevelOf_;
};

inline void Writer::Keyword(const char* word) {
  out_ += '\\';
  out_ += word;
  afterWord_ = true;
}

inline void Writer::Keyword(const char* word, int value) {
  out_ += '\\';
  out_ += word;
  out_ += QByteArray::number(value);
  afterWord_ = true;
}

// A control word ends at the first character that cannot continue it: a
// letter, a digit, a hyphen or a blank after it needs the blank delimiter.
inline bool NeedsDelimiter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-';
}

inline void Writer::Literal(char c) {
  if (afterWord_ && NeedsDelimiter(c)) out_ += ' ';
  afterWord_ = false;
  out_ += c;
}

}  // namespace writing
}  // namespace rtf
