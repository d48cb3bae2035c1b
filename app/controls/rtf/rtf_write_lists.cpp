// Lists: the list table with its overrides, the number text of each item
// and the older \pn group for readers that know no list table.

#include "controls/rtf/rtf_writer_internal.h"

#include <QTextBlock>
#include <QTextList>

#include <algorithm>

namespace rtf {
namespace writing {

namespace {

int NfcOf(int numbering) {
  switch (numbering) {
    case kNumberingUpperRoman: return 1;
    case kNumberingLowerRoman: return 2;
    case kNumberingUpperLetter: return 3;
    case kNumberingLowerLetter: return 4;
    case kNumberingBullet: return 23;
    default: return 0;
  }
}

QByteArray NumberText(int numbering, int n) {
  if (n < 1 && numbering != kNumberingArabic) n = 1;
  switch (numbering) {
    case kNumberingLowerLetter:
    case kNumberingUpperLetter: {
      QByteArray s;
      for (int v = n; v > 0; v = (v - 1) / 26) s.prepend(char('a' + (v - 1) % 26));
      return numbering == kNumberingUpperLetter ? s.toUpper() : s;
    }
    case kNumberingLowerRoman:
    case kNumberingUpperRoman: {
      static const std::pair<int, const char*> digits[] = {
          {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
          {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
      QByteArray s;
      int v = std::min(n, 3999);
      for (const auto& [value, text] : digits)
        while (v >= value) s += text, v -= value;
      return numbering == kNumberingUpperRoman ? s.toUpper() : s;
    }
    default: return QByteArray::number(n);
  }
}

}  // namespace

int Writer::ListNumberOf(const QTextList* list, const QTextListFormat& format, const WParaState& w) {
  auto known = lsOfList_.constFind(list);
  if (known != lsOfList_.constEnd()) return *known;
  const int level = w.props.ilvl;
  const qint64 id =
      format.hasProperty(kListId) ? qint64(format.intProperty(kListId)) : -1 - qint64(list->objectIndex());
  int ls = lsOfId_.value(id, 0);
  if (ls > 0 && level == 0 && firstLevelOf_.value(ls, list) != list) ls = 0;
  // A level numbered otherwise than the level the list table already holds
  // gets a list of its own, so that readers number it as it is.
  if (ls > 0) {
    const ListLevelOut& held = lists_[size_t(ls - 1)][size_t(level)];
    if (held.set &&
        (held.pn.numbering != w.pn.numbering || held.pn.start != w.pn.start || held.pn.before != w.pn.before ||
         held.pn.after != w.pn.after || held.pn.levelText != w.pn.levelText))
      ls = 0;
  }
  if (ls == 0) {
    lists_.emplace_back();
    ls = int(lists_.size());
    lsOfId_.insert(id, ls);
  }
  if (level == 0 && !firstLevelOf_.contains(ls)) firstLevelOf_.insert(ls, list);
  ListLevelOut& out = lists_[size_t(ls - 1)][size_t(level)];
  if (!out.set) out = ListLevelOut{true, w.pn, w.props.li, w.props.fi};
  lsOfList_.insert(list, ls);
  return ls;
}

// The list table that programs of today number by (\ls, \ilvl); levels
// no paragraph uses count like the first level a paragraph uses. Those
// before it take its start too: a reader may number its items by the
// list's first level (LibreOffice does, for a list that starts deeper).
void Writer::ListTable() {
  if (lists_.empty()) return;
  out_ += "{\\*\\listtable";
  for (size_t i = 0; i < lists_.size(); ++i) {
    const ListOut& list = lists_[i];
    const QByteArray id = QByteArray::number(qsizetype(i + 1));
    out_ += "\r\n{\\list\\listtemplateid" + id;
    const auto used = std::find_if(list.begin(), list.end(), [](const ListLevelOut& l) { return l.set; });
    for (int k = 0; k < kMaxListLevels; ++k) {
      ListLevelOut level = list[size_t(k)];
      if (!level.set) {
        level.pn = used != list.end() ? used->pn : PnState{};
        if (level.pn.numbering == kNumberingNone) level.pn.numbering = kNumberingArabic;
        // Another level's number text shows numbers of levels around that one.
        if (used != list.begin()) level.pn.levelText.clear();
        if (k > used - list.begin()) level.pn.start = 1;
        level.li = 360 * (k + 1);
        level.fi = -360;
      }
      const PnState& pn = level.pn;
      const QByteArray nfc = QByteArray::number(NfcOf(pn.numbering));
      out_ += "\r\n{\\listlevel\\levelnfc" + nfc + "\\levelnfcn" + nfc +
              "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat" + QByteArray::number(pn.start);
      if (pn.numbering == kNumberingBullet) {
        out_ += "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}";
      } else {
        // The number text: this level's number between its prefix and
        // suffix, or the text as read with other levels' numbers in it.
        const QString text = !pn.levelText.isEmpty() ? pn.levelText : pn.before + QChar(char16_t(k)) + pn.after;
        QByteArray numbers;
        out_ += "{\\leveltext\\'";
        out_ += kHex[(text.size() >> 4) & 15];
        out_ += kHex[text.size() & 15];
        afterWord_ = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
          if (text[i].unicode() < kMaxListLevels) {
            out_ += "\\'0";
            out_ += kHex[text[i].unicode()];
            afterWord_ = false;
            numbers += "\\'";
            numbers += kHex[((i + 1) >> 4) & 15];
            numbers += kHex[(i + 1) & 15];
          } else {
            Text(text.constData() + i, 1, options_.codePage, false);
          }
        }
        out_ += ";}{\\levelnumbers" + numbers + ";}";
      }
      out_ += "\\fi" + QByteArray::number(level.fi) + "\\li" + QByteArray::number(level.li) + "}";
    }
    out_ += "\\listid" + id + "}";
  }
  out_ += "}\r\n{\\*\\listoverridetable";
  for (size_t i = 0; i < lists_.size(); ++i) {
    const QByteArray id = QByteArray::number(qsizetype(i + 1));
    out_ += "{\\listoverride\\listid" + id + "\\listoverridecount0\\ls" + id + "}";
  }
  out_ += "}\r\n";
  afterWord_ = false;
}

int Writer::BulletFont(const QString& name) {
  if (name.isEmpty()) return 0;
  namesFonts_ = true;
  for (size_t i = 0; i < fonts_.size() && i < 256; ++i)
    if (fonts_[i].name == name) return int(i);
  return FontIndex(FontKey{name, name == QLatin1String("Symbol") ? 2 : 0, 0, 0});
}

void Writer::Numbering(const QTextBlock& block, const WParaState& w, bool pnGroup) {
  const PnState& pn = w.pn;
  const bool bullet = pn.numbering == kNumberingBullet;
  const int font = BulletFont(pn.font);
  // The number as text, for readers that do not number themselves; ours
  // skips it.
  out_ += "{\\pntext\\f";
  out_ += QByteArray::number(font);
  if (bullet) {
    out_ += "\\'B7";
  } else {
    // Items come in order: counting on from the last one spares the list's
    // linear search for every item.
    QTextList* list = block.textList();
    int item = 0;
    if (list && list == lastList_ && lastItemBlock_ == block.previous().blockNumber()) {
      item = lastItem_ + 1;
    } else if (list) {
      item = list->itemNumber(block);
    }
    lastList_ = list;
    lastItem_ = item;
    lastItemBlock_ = block.blockNumber();
    const int n = pn.start + item;
    out_ += ' ';
    afterWord_ = false;
    Text(pn.before, options_.codePage, false);
    out_ += NumberText(pn.numbering, n);
    Text(pn.after, options_.codePage, false);
  }
  out_ += "\\tab}";
  afterWord_ = false;
  if (pnGroup) PnGroup(w);
}

void Writer::PnGroup(const WParaState& w) {
  const PnState& pn = w.pn;
  const bool bullet = pn.numbering == kNumberingBullet;
  const int font = BulletFont(pn.font);
  out_ += "{\\*\\pn";
  if (bullet) {
    out_ += "\\pnlvlblt\\pnf" + QByteArray::number(font) + "\\pnindent" + QByteArray::number(pn.indent) +
            "{\\pntxtb\\'B7}}";
    return;
  }
  out_ += "\\pnlvlbody\\pnf" + QByteArray::number(font) + "\\pnindent" + QByteArray::number(pn.indent) + "\\pnstart" +
          QByteArray::number(pn.start);
  switch (pn.numbering) {
    case kNumberingLowerLetter: out_ += "\\pnlcltr"; break;
    case kNumberingUpperLetter: out_ += "\\pnucltr"; break;
    case kNumberingLowerRoman: out_ += "\\pnlcrm"; break;
    case kNumberingUpperRoman: out_ += "\\pnucrm"; break;
    default: out_ += "\\pndec"; break;
  }
  if (!pn.before.isEmpty()) {
    out_ += "{\\pntxtb";
    afterWord_ = true;
    Text(pn.before, options_.codePage, false);
    out_ += '}';
  }
  if (!pn.after.isEmpty()) {
    out_ += "{\\pntxta";
    afterWord_ = true;
    Text(pn.after, options_.codePage, false);
    out_ += '}';
  }
  out_ += '}';
  afterWord_ = false;
}

}  // namespace writing
}  // namespace rtf
