// Shapes ({\shp}) and the drawing objects of older writers ({\*\do}): of
// their properties only the text box, the text the shape draws and the
// picture are shown. A text
// box's paragraphs become a one-cell table row of their own, put before the
// paragraph that holds the shape's anchor, so the box's text is seen, edited
// and stored with the note.

#include "controls/rtf/rtf_reader_internal.h"

namespace rtf {
namespace reading {

void Reader::ShapeDestination(Kw kw) {
  const bool inShape = cur_.dest == Dest::ShapeInst;
  switch (kw) {
    case Kw::Shp:
      if (cur_.dest == Dest::Text && boxDepth_ == 0) {
        shapeShown_ = false;
        shapeLeft_ = shapeRight_ = 0;
      }
      return;
    case Kw::ShpInst:
    case Kw::Do:
      // A drawing object stands on its own or in a shape's result.
      if (!wordIsFirst_ || stack_.empty() || (cur_.dest != Dest::Text && !inShape)) {
        SkipRestOfGroup();
        return;
      }
      cur_.dest = Dest::ShapeInst;
      cur_.ownsDest = true;
      return;
    case Kw::Sv:
      // The text a shape draws in its own letters (LibreOffice writes a
      // shape's text so) is a box of the shape too.
      if (!inShape || !wordIsFirst_ || shapeProp_ != QLatin1String("gtextUNICODE")) return;
      [[fallthrough]];
    case Kw::ShpTxt:
    case Kw::DpTxbxText:
      if (!inShape || !wordIsFirst_) return;
      shapeShown_ = true;
      if (boxDepth_ == 0) {
        BeginTextBox();
      } else {
        // A box in a box: its text goes on in the outer box.
        cur_.dest = Dest::Text;
        cur_.ownsDest = true;
      }
      return;
    case Kw::ShpRslt:
      // What the shape shows to readers that do not know shapes: the same
      // box or picture again, once the shape's own was shown.
      if (cur_.dest == Dest::Text && shapeShown_) SkipRestOfGroup();
      return;
    case Kw::Sn:
      if (!inShape) return;
      shapeProp_.clear();
      cur_.dest = Dest::ShapePropName;
      cur_.ownsDest = true;
      return;
    default: return;
  }
}

void Reader::ShapeWord(Kw kw, int n) {
  switch (kw) {
    case Kw::ShpLeft: shapeLeft_ = Clamp(n, -kMaxTwips, kMaxTwips); return;
    case Kw::ShpRight: shapeRight_ = Clamp(n, -kMaxTwips, kMaxTwips); return;
    case Kw::DpXSize:
      shapeLeft_ = 0;
      shapeRight_ = Clamp(n, 0, kMaxTwips);
      return;
    default: return;
  }
}

// The box's paragraphs are read in place of the anchor's paragraph, which
// waits aside until the box ends.
void Reader::BeginTextBox() {
  FlushBytes();
  runOpen_ = false;
  boxFirst_ = model_->paras.size() - 1;
  boxAnchor_ = std::move(model_->paras.back());
  model_->paras.back() = Para{};
  boxDepth_ = stack_.size();
  cur_.dest = Dest::Text;
  cur_.ownsDest = true;
  cur_.para = ParaState{};
  cellTabLast_ = false;
}

void Reader::EndTextBox() {
  FieldShows();
  FlushBytes();
  runOpen_ = false;
  boxDepth_ = 0;
  std::vector<Para>& paras = model_->paras;
  paras.back().props = model_->Intern(cur_.para);
  paras.back().mark = cur_.chr;
  auto shows = [](const Para& p) {
    for (const Run& r : p.runs)
      if (r.kind != Run::Text || !r.text.trimmed().isEmpty()) return true;
    return false;
  };
  size_t end = paras.size();
  while (end > boxFirst_ && !shows(paras[end - 1])) --end;
  Para row;
  if (end > boxFirst_) {
    // Paragraphs of one cell are kept apart by paragraph separators, as a
    // table cell's are.
    ParaState props = model_->paraStates[size_t(paras[boxFirst_].props)];
    props.intbl = 1;
    row.props = model_->Intern(props);
    for (size_t i = boxFirst_; i < end; ++i) {
      if (i > boxFirst_) {
        Run separator;
        separator.chr = model_->Intern(paras[i - 1].mark);
        separator.text = QString(QChar(0x2028));
        row.runs.push_back(std::move(separator));
      }
      for (Run& r : paras[i].runs) row.runs.push_back(std::move(r));
    }
    row.mark = paras[end - 1].mark;
    row.tableRow = true;
    if (shapeRight_ > shapeLeft_) row.cells = QString::number(std::min(shapeRight_ - shapeLeft_, kMaxTwips));
  }
  const bool shown = end > boxFirst_;
  paras.resize(boxFirst_);
  if (shown) {
    paras.push_back(std::move(row));
    // The groups around the shape count the anchor's paragraph as their
    // last, where it still is, one further on.
    for (GroupState& g : stack_) {
      if (g.paras <= boxFirst_) continue;
      ++g.paras;
      ++g.boxRows;
    }
  }
  paras.push_back(std::move(boxAnchor_));
  boxAnchor_ = Para{};
}

}  // namespace reading
}  // namespace rtf
