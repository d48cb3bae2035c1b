// Paragraphs: the paragraph words, table rows and their cells, and the
// end of a paragraph.

#include "controls/rtf/rtf_reader_internal.h"

namespace rtf {
namespace reading {

void Reader::ParaWord(Kw kw, const Token& t) {
  ParaState& p = cur_.para;
  const int n = t.param;
  switch (kw) {
    case Kw::Pard:
      p = ParaState{};
      // \pard also closes the row's definition, so border words that follow it are taken as a
      // paragraph's and RowLookWord ignores them.
      rowDef_ = false;
      return;
    case Kw::S: ApplyStyle(false, n); return;
    case Kw::PageBreak:
      // A break ends the paragraph that is open; right after a paragraph
      // mark none is (LibreOffice writes \par\sect at each section change).
      if (!p.intbl && model_->paras.back().runs.empty()) {
        // The three break words share one Kw, so only the token's word tells a section break.
        // \page and \column leave no mark on an empty paragraph.
        if (t.word == "sect") model_->paras.back().section = Para::kSectionBreak;
        return;
      }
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
      // \fi sets only the general flag, so a left indent that was given, even \li0, can be told
      // from a first-line indent alone.
      p.leftIndented = 1;
      return;
    case Kw::Ri:
      p.ri = Clamp(n, -kMaxTwips, kMaxTwips);
      p.rightIndented = 1;
      return;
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
        // An alignment word holds for one stop: \tqr\tx2000\tx3000 gives a right tab at 2000 and a
        // left tab at 3000. The reset below also runs when the list is full and the stop is
        // dropped.
        p.tabs[p.tabCount].kind = kw == Kw::Tx ? p.pendingTabKind : TabKind::Left;
        ++p.tabCount;
      }
      p.pendingTabKind = TabKind::Left;
      return;
    // Levels 0 to 8 become -2 to -10; any other number gives 0.
    case Kw::OutlineLevel: p.heading = (n >= 0 && n <= 8) ? -(n + 2) : 0; return;
    case Kw::Ls: p.ls = Clamp(n, 0, 0xFFFF); return;
    case Kw::CbPat: p.back = Clamp(n, 0, 0xFFFF); return;
    case Kw::Ilvl: p.ilvl = Clamp(n, 0, kMaxListLevels - 1); return;
    case Kw::Intbl: p.intbl = true; return;
    case Kw::Trowd:
      rowCells_.clear();
      rowWords_.clear(), cellWords_.clear(), cellLooks_.clear();
      rowDef_ = true;
      cellBorder_ = false;
      return;
    case Kw::Cellx:
      // Position and look are added or dropped together, so they stay in step.
      // \cellx1000\cellx2000 gives "1000 2000" and one "|" part for each cell. A cell's words come
      // before its \cellx, so they are cleared after it.
      if (rowCells_.size() < 1024) {
        if (!rowCells_.isEmpty()) rowCells_ += QLatin1Char(' ');
        rowCells_ += QString::number(Clamp(n, -kMaxTwips, kMaxTwips));
        cellLooks_ += QLatin1Char('|') + cellWords_;
      }
      cellWords_.clear();
      cellBorder_ = false;
      return;
    case Kw::RowLook: RowLookWord(t); return;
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

// A word of the row's look, outside a row's definition none (paragraph
// borders are not kept).
void Reader::RowLookWord(const Token& t) {
  if (!rowDef_ || rowWords_.size() + cellWords_.size() + cellLooks_.size() > 0x10000) return;
  const std::string_view word = t.word;
  if (word.substr(0, 2) == "tr") cellBorder_ = false;
  if (word.substr(0, 2) == "cl") cellBorder_ = true;
  // A border's style words name no owner, so they follow the last "tr" or "cl" word: in
  // \trbrdrt\brdrs the "brdrs" goes to the row, in \clbrdrt\brdrs to the cell.
  QString& to = word.substr(0, 2) == "tr" || (word.substr(0, 2) != "cl" && !cellBorder_) ? rowWords_ : cellWords_;
  QString text = QString::fromLatin1(word.data(), qsizetype(word.size()));
  if (word == "brdrcf") {
    // The colour is kept by its name, as in "brdrcf#ff0000", so the kept look does not depend on
    // table indexes. Without a usable colour the whole word is dropped.
    if (t.param <= 0 || size_t(t.param) >= model_->colors.size() || !model_->colors[size_t(t.param)].isValid()) return;
    text += model_->colors[size_t(t.param)].name();
  } else if (t.hasParam) {
    text += QString::number(Clamp(t.param, -kMaxTwips, kMaxTwips));
  }
  if (!to.isEmpty()) to += QLatin1Char(' ');
  to += text;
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
  // The paragraph state is stored but not reset, so the next paragraph starts with it until \pard.
  // The row's definition likewise stays for a following row without \trowd.
  para.props = model_->Intern(cur_.para);
  para.mark = cur_.chr;
  if (tableRow) {
    para.tableRow = true;
    para.cells = rowCells_;
    // A string of bars alone, such as "||", means two cells without a look, and then rowLook is
    // not set.
    if (!rowWords_.isEmpty() || cellLooks_.count(QLatin1Char('|')) < cellLooks_.size())
      para.rowLook = rowWords_ + cellLooks_;
  }
  // This must come last: growing the list can invalidate the reference para. It also keeps an open
  // paragraph at the end, which calls to back() rely on.
  model_->paras.emplace_back();
}

}  // namespace reading
}  // namespace rtf
