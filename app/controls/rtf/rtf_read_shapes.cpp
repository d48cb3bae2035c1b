// Shapes ({\shp}) and the drawing objects of older writers ({\*\do}): of
// their properties only the text box, the text the shape draws and the
// picture are shown. A text
// box's paragraphs become a one-cell table row of their own, put before the
// paragraph that holds the shape's anchor, so the box's text is seen, edited
// and stored with the note.

#include "controls/rtf/rtf_reader_internal.h"

namespace rtf {
namespace reading {

namespace {

using G = Group;

// Shapes and the drawing objects of older writers, with their text boxes.
constexpr NamedKeyword kShapeKeywordTable[] = {
    {"shp", {Kw::Shp, G::Destination}},
    {"shpgrp", {Kw::Shp, G::Destination}},
    {"shpinst", {Kw::ShpInst, G::Destination}},
    {"shptxt", {Kw::ShpTxt, G::Destination}},
    {"shprslt", {Kw::ShpRslt, G::Destination}},
    {"sn", {Kw::Sn, G::Destination}},
    {"sv", {Kw::Sv, G::Destination}},
    {"do", {Kw::Do, G::Destination}},
    {"dptxbxtext", {Kw::DpTxbxText, G::Destination}},
    {"shpleft", {Kw::ShpLeft, G::Shape}},
    {"shpright", {Kw::ShpRight, G::Shape}},
    {"dpxsize", {Kw::DpXSize, G::Shape}},
};

}  // namespace

std::span<const NamedKeyword> ShapeKeywords() { return kShapeKeywordTable; }

void Reader::ShapeDestination(Kw kw) {
  const bool inShape = cur_.dest == Dest::ShapeInst;
  switch (kw) {
    case Kw::Shp:
      if (cur_.dest == Dest::Text && !shapes_.InTextBox()) shapes_.Start();
      return;
    case Kw::ShpInst:
    case Kw::Do:
      // A drawing object stands on its own or in a shape's result.
      if (!wordIsFirst_ || stack_.empty() || (cur_.dest != Dest::Text && !inShape)) {
        SkipRestOfGroup();
        return;
      }
      cur_.Own(Dest::ShapeInst);
      return;
    case Kw::Sv:
      // The text a shape draws in its own letters (LibreOffice writes a
      // shape's text so) is a box of the shape too.
      if (!inShape || !wordIsFirst_ || !shapes_.PropertyIs("gtextUNICODE")) return;
      [[fallthrough]];
    case Kw::ShpTxt:
    case Kw::DpTxbxText:
      if (!inShape || !wordIsFirst_) return;
      shapes_.Shown();
      if (!shapes_.InTextBox()) {
        BeginTextBox();
      } else {
        // A box in a box: its text goes on in the outer box.
        cur_.Own(Dest::Text);
      }
      return;
    case Kw::ShpRslt:
      // What the shape shows to readers that do not know shapes: the same
      // box or picture again, once the shape's own was shown.
      if (cur_.dest == Dest::Text && shapes_.WasShown()) SkipRestOfGroup();
      return;
    case Kw::Sn:
      if (!inShape) return;
      shapes_.StartPropertyName();
      cur_.Own(Dest::ShapePropName);
      return;
    default: return;
  }
}

void Reader::BeginTextBox() {
  FlushBytes();
  runOpen_ = false;
  shapes_.BeginTextBox(*model_, stack_.size());
  cur_.Own(Dest::Text);
  cur_.para = ParaState{};
  cellTabLast_ = false;
}

void Reader::EndTextBox() {
  FieldShows();
  FlushBytes();
  runOpen_ = false;
  model_->paras.back().props = model_->Intern(cur_.para);
  model_->paras.back().mark = cur_.chr;
  shapes_.EndTextBox(*model_, stack_);
}

void ShapeReader::Word(Kw kw, int n) {
  switch (kw) {
    case Kw::ShpLeft: left_ = Clamp(n, -kMaxTwips, kMaxTwips); return;
    case Kw::ShpRight: right_ = Clamp(n, -kMaxTwips, kMaxTwips); return;
    case Kw::DpXSize:
      left_ = 0;
      right_ = Clamp(n, 0, kMaxTwips);
      return;
    default: return;
  }
}

void ShapeReader::PropertyNameText(std::string_view bytes) {
  if (property_.size() < 64) property_ += QString::fromLatin1(bytes.data(), qsizetype(bytes.size())).trimmed();
}

void ShapeReader::BeginTextBox(ReadModel& model, size_t depth) {
  boxFirst_ = model.paras.size() - 1;
  boxAnchor_ = std::move(model.paras.back());
  model.paras.back() = Para{};
  boxDepth_ = depth;
}

void ShapeReader::EndTextBox(ReadModel& model, std::vector<GroupState>& stack) {
  boxDepth_ = 0;
  std::vector<Para>& paras = model.paras;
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
    ParaState props = model.paraStates[size_t(paras[boxFirst_].props)];
    props.intbl = 1;
    row.props = model.Intern(props);
    for (size_t i = boxFirst_; i < end; ++i) {
      if (i > boxFirst_) {
        Run separator;
        separator.chr = model.Intern(paras[i - 1].mark);
        separator.text = QString(QChar(0x2028));
        row.runs.push_back(std::move(separator));
      }
      for (Run& r : paras[i].runs) row.runs.push_back(std::move(r));
    }
    row.mark = paras[end - 1].mark;
    row.tableRow = true;
    if (right_ > left_) row.cells = QString::number(std::min(right_ - left_, kMaxTwips));
  }
  const bool shown = end > boxFirst_;
  paras.resize(boxFirst_);
  if (shown) {
    paras.push_back(std::move(row));
    // The groups around the shape count the anchor's paragraph as their
    // last, where it still is, one further on.
    for (GroupState& g : stack) {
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
