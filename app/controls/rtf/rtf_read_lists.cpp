// Numbering: the words of a \pn group, of the list table and its
// overrides, and the text of a list level.

#include "controls/rtf/rtf_reader_internal.h"

namespace rtf {
namespace reading {

// The older numbering's group with the text around its number, and the
// list table's lists, levels, number texts and overrides.
void Reader::ListDestination(Kw kw) {
  switch (kw) {
    case Kw::Pn:
      if (cur_.dest != Dest::Text) return;
      pn_ = PnState{};
      cur_.Own(Dest::Pn);
      return;
    case Kw::PnTxtA:
    case Kw::PnTxtB:
      if (cur_.dest != Dest::Pn) return;
      pnText_.clear();
      cur_.Own(kw == Kw::PnTxtA ? Dest::PnTextAfter : Dest::PnTextBefore);
      return;
    case Kw::List:
      if (cur_.dest == Dest::ListTable) {
        listCur_ = ListDef{};
        cur_.Own(Dest::List);
      }
      return;
    case Kw::ListLevel:
      if (cur_.dest == Dest::List) {
        ++listCur_.levels;
        cur_.Own(Dest::ListLevel);
      }
      return;
    case Kw::LevelText:
      if (cur_.dest == Dest::ListLevel) {
        levelText_.clear();
        cur_.Own(Dest::LevelText);
      }
      return;
    case Kw::ListOverride:
      if (cur_.dest == Dest::ListOverrideTable) {
        overrideId_ = overrideLs_ = 0;
        cur_.Own(Dest::ListOverride);
      }
      return;
    default: return;
  }
}

void Reader::PnWord(Kw kw, int n) {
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
}

void Reader::ListWord(Kw kw, int n) {
  if (kw == Kw::ListId && cur_.dest == Dest::List) listCur_.id = n;
  if (cur_.dest == Dest::ListLevel && listCur_.levels <= kMaxListLevels) {
    ListLevelDef& level = listCur_.level[size_t(listCur_.levels - 1)];
    if (kw == Kw::LevelNfc) level.nfc = Clamp(n, 0, 255);
    if (kw == Kw::LevelStartAt) level.start = Clamp(n, 0, 32767);
    if (kw == Kw::Li) level.li = Clamp(n, -kMaxTwips, kMaxTwips), level.hasIndent = true;
    if (kw == Kw::Fi) level.fi = Clamp(n, -kMaxTwips, kMaxTwips), level.hasIndent = true;
  }
}

void Reader::ListOverrideWord(Kw kw, int n) {
  if (kw == Kw::ListId) overrideId_ = n;
  if (kw == Kw::Ls) overrideLs_ = n;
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

}  // namespace reading
}  // namespace rtf
