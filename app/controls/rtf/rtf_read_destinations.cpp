// Destinations: the group a destination word opens, and the state it
// starts with.

#include "controls/rtf/rtf_reader_internal.h"

namespace rtf {
namespace reading {

void Reader::Destination(Kw kw, const Token& t) {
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
        cur_.Own(Dest::FontTable);
        fontEntry_ = -1;
      } else if (kw == Kw::ColorTable) {
        cur_.Own(Dest::ColorTable);
        model_->colors.clear();
        colorSeen_ = false;
      } else {
        cur_.Own(kw == Kw::ListTable ? Dest::ListTable : Dest::ListOverrideTable);
      }
      return;
    case Kw::ShpPict: return;  // its picture is read as usual, in the field around it if any
    case Kw::Shp:
    case Kw::ShpInst:
    case Kw::ShpTxt:
    case Kw::ShpRslt:
    case Kw::Sn:
    case Kw::Sv:
    case Kw::Do:
    case Kw::DpTxbxText: ShapeDestination(kw); return;
    case Kw::StyleSheet: StyleSheetDestination(); return;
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
    case Kw::Object:
    case Kw::ObjClass:
    case Kw::Result: PictureDestination(kw); return;
    case Kw::Pn:
    case Kw::PnTxtA:
    case Kw::PnTxtB:
    case Kw::List:
    case Kw::ListLevel:
    case Kw::LevelText:
    case Kw::ListOverride: ListDestination(kw); return;
    default: return;
  }
  (void)t;
}

}  // namespace reading
}  // namespace rtf
