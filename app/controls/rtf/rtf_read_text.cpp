// Text: the bytes and units of the current destination, the fallback of
// a \u, the run that text goes into and the words that stand for a
// character.

#include "controls/rtf/rtf_reader_internal.h"

namespace rtf {
namespace reading {

bool Reader::Skipping() {
  if (skipChars_ <= 0) return false;
  --skipChars_;
  return true;
}

// Plain text may hold the fallback and real text in one piece, so only the fallback's bytes are
// cut off the front: with skipChars_ at 1, "?abc" goes on as "abc". A piece shorter than the
// fallback leaves the rest of the count for the next call.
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
        // An entry that named no colour still takes its place as an invalid QColor, so later
        // indexes hold: a table that opens with ";" has its first named colour at index 1.
        model_->colors.push_back(colorSeen_ ? QColor(red_, green_, blue_) : QColor());
        red_ = green_ = blue_ = 0;
        colorSeen_ = false;
      }
      return;
    case Dest::Pict:
      for (char c : bytes) {
        const int v = HexValue(c);
        if (v < 0) continue;
        // The half-read byte is kept in pict_, as a pair of digits may be split between two calls:
        // "4" and then "F" give 4 * 16 + 15 = 79.
        if (pict_.pendingNibble < 0) {
          pict_.pendingNibble = v;
        } else {
          pict_.data.append(char(pict_.pendingNibble * 16 + v));
          pict_.pendingNibble = -1;
        }
      }
      return;
    case Dest::ShapePropName: shapes_.PropertyNameText(bytes); return;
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

// In document text the whole call is one fallback character; other destinations count it byte by
// byte in Text.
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
    // Bytes still waiting come before this unit and must be decoded into the run first, or the
    // text would change order.
    FlushBytes();
    model_->paras.back().runs.back().text.append(QChar(unit));
    return;
  }
  if (Skipping()) return;
  if ((cur_.dest == Dest::PnTextBefore || cur_.dest == Dest::PnTextAfter) && pnText_.size() < 64)
    pnText_.append(QChar(unit));
  // Units below 0x20 are dropped, since in levelText_ they would read as a length or a level
  // placeholder.
  if (cur_.dest == Dest::LevelText && levelText_.size() < 64 && unit >= 0x20) levelText_.append(QChar(unit));
  if (cur_.dest == Dest::FontTable && fontEntry_ >= 0 && !fontNamed_) {
    FontEntry& f = model_->fonts[fontEntry_];
    if (f.name.size() >= 64) return;
    DecodeFontName(f);
    f.name.append(QChar(unit));
  }
}

// Before anything visible is added to the paragraph: the run follows the
// current format.
void Reader::BeginContent() {
  FieldShows();
  cellTabLast_ = false;
  footnoteMark_ = false;
  EnsureRun();
}

void Reader::EnsureRun() {
  if (runOpen_ && runChr_ == cur_.chr) return;
  // Must come before runChr_ changes: the waiting bytes belong to the old run and are decoded by
  // its font.
  FlushBytes();
  runChr_ = cur_.chr;
  runOpen_ = true;
  Run run;
  run.chr = model_->Intern(cur_.chr);
  model_->paras.back().runs.push_back(std::move(run));
}

// Bytes are gathered and decoded together, so a character of several bytes may arrive over several
// calls. Without an open run they are dropped, so flush before clearing runOpen_.
void Reader::FlushBytes() {
  if (bytes_.isEmpty()) return;
  if (runOpen_)
    codePages_.Decode(CodePageOfFont(runChr_.Resolved().font), bytes_, model_->paras.back().runs.back().text);
  bytes_.clear();
}

void Reader::TextWord(Kw kw) {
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

}  // namespace reading
}  // namespace rtf
