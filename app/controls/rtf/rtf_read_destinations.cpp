// Destinations: the group a destination word opens, and the state it
// starts with.

#include "controls/rtf/rtf_reader_internal.h"

namespace rtf {
namespace reading {

void Reader::Destination(Kw kw, const Token& t) {
  auto own = [&](Dest d) {
    cur_.dest = d;
    cur_.ownsDest = true;
  };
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
        own(Dest::FontTable);
        fontEntry_ = -1;
      } else if (kw == Kw::ColorTable) {
        own(Dest::ColorTable);
        model_->colors.clear();
        colorSeen_ = false;
      } else {
        own(kw == Kw::ListTable ? Dest::ListTable : Dest::ListOverrideTable);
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
    case Kw::StyleSheet:
      if (cur_.dest != Dest::Text || !wordIsFirst_ || stack_.empty()) {
        SkipRestOfGroup();
        return;
      }
      own(Dest::StyleSheet);
      styleSheetDepth_ = stack_.size();
      return;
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
      // An opaque group is kept from its brace, so it must open there.
      // Of a shape's properties only its picture (pib) is one to show.
      if (pict_.active || stack_.empty() || !wordIsFirst_ ||
          (cur_.dest == Dest::ShapeInst && shapeProp_ != QLatin1String("pib"))) {
        SkipRestOfGroup();
        return;
      }
      if (cur_.dest == Dest::Text) DropContentOfGroup();
      pict_ = PictState{};
      pict_.active = true;
      pict_.depth = stack_.size();
      pict_.start = cur_.start;
      own(Dest::Pict);
      return;
    case Kw::Object:
      if (obj_.active || stack_.empty() || cur_.dest != Dest::Text || !wordIsFirst_) {
        SkipRestOfGroup();
        return;
      }
      DropContentOfGroup();
      obj_ = ObjectState{};
      obj_.active = true;
      obj_.depth = stack_.size();
      obj_.start = cur_.start;
      own(Dest::Object);
      return;
    case Kw::ObjClass:
      if (cur_.dest == Dest::Object) own(Dest::ObjClass);
      return;
    case Kw::Result:
      if (cur_.dest == Dest::Object) own(Dest::ObjResult);
      return;
    case Kw::Pn:
      if (cur_.dest != Dest::Text) return;
      pn_ = PnState{};
      own(Dest::Pn);
      return;
    case Kw::PnTxtA:
    case Kw::PnTxtB:
      if (cur_.dest != Dest::Pn) return;
      pnText_.clear();
      own(kw == Kw::PnTxtA ? Dest::PnTextAfter : Dest::PnTextBefore);
      return;
    case Kw::List:
      if (cur_.dest == Dest::ListTable) {
        listCur_ = ListDef{};
        own(Dest::List);
      }
      return;
    case Kw::ListLevel:
      if (cur_.dest == Dest::List) {
        ++listCur_.levels;
        own(Dest::ListLevel);
      }
      return;
    case Kw::LevelText:
      if (cur_.dest == Dest::ListLevel) {
        levelText_.clear();
        own(Dest::LevelText);
      }
      return;
    case Kw::ListOverride:
      if (cur_.dest == Dest::ListOverrideTable) {
        overrideId_ = overrideLs_ = 0;
        own(Dest::ListOverride);
      }
      return;
    default: return;
  }
  (void)t;
}

}  // namespace reading
}  // namespace rtf
