// The token loop and the group stack: what each group opens and closes,
// groups skipped or kept whole, and the dispatch of each control word to
// the destination that reads it.

#include "controls/rtf/rtf_reader_internal.h"

namespace rtf {
namespace reading {

void Reader::Parse(ReadModel& model) {
  model_ = &model;
  model.paras.emplace_back();
  for (;;) {
    Token t = tok_.Next();
    switch (t.kind) {
      case TokenKind::End: ended_ = true; break;
      case TokenKind::GroupOpen: OpenGroup(t.offset); continue;
      case TokenKind::GroupClose:
        CloseGroup();
        if (stack_.empty()) ended_ = true;  // the outermost group is closed: the document ends
        break;
      case TokenKind::Word:
        wordIsFirst_ = cur_.firstToken;
        cur_.firstToken = false;
        Word(t);
        break;
      case TokenKind::Symbol: {
        const bool first = cur_.firstToken;
        cur_.firstToken = false;
        switch (t.param) {
          case '*':
            if (first || cur_.starred) cur_.starred = true;
            cur_.firstToken = first;  // the keyword after "\*" still decides
            break;
          case '\\':
          case '{':
          case '}': TextByte(char(t.param)); break;
          case '~': Unit(0x00A0); break;
          case '-': Unit(0x00AD); break;
          case '_': Unit(0x2011); break;
          default: break;
        }
        break;
      }
      case TokenKind::Hex:
        cur_.firstToken = false;
        TextByte(char(t.param));
        break;
      case TokenKind::Text:
        cur_.firstToken = false;
        Text(t.word);
        break;
    }
    if (ended_) break;
  }
  // Unbalanced input: close what is open. Opaque groups cut off by the end
  // are incomplete and are dropped rather than written back broken.
  pict_.active = false;
  obj_.active = false;
  cutOff_ = true;
  while (!stack_.empty()) CloseGroup();
  FlushBytes();
  runOpen_ = false;
  model.paras.back().props = model.Intern(endSeen_ ? endPara_ : cur_.para);
  model.paras.back().mark = endSeen_ ? endChr_ : cur_.chr;
  model.docCodePage = docCodePage_;
}

void Reader::OpenGroup(qsizetype offset) {
  if (stack_.size() >= kMaxDepth) {
    SkipGroup();
    return;
  }
  if (cur_.dest == Dest::Text) FlushBytes();
  stack_.push_back(cur_);
  cur_.ownsDest = false;
  cur_.starred = false;
  cur_.firstToken = true;
  cur_.start = offset;
  const std::vector<Run>& runs = model_->paras.back().runs;
  cur_.paras = model_->paras.size();
  cur_.runs = runs.size();
  cur_.text = runs.empty() ? 0 : runs.back().text.size();
  cur_.boxRows = 0;
  if (cur_.dest == Dest::StyleSheet && styles_.IsEntry(stack_.size())) styles_.BeginEntry();
}

// An opaque group is kept whole from its brace: what its groups before its
// word showed is in it, and is not shown beside it as well.
void Reader::DropContentOfGroup() {
  FlushBytes();
  runOpen_ = false;
  std::vector<Para>& paras = model_->paras;
  if (paras.size() < cur_.paras) return;
  paras.resize(cur_.paras);
  if (cur_.boxRows > 0 && cur_.boxRows < cur_.paras) {
    // The rows of the text boxes the group held stand before its last
    // paragraph; the groups around it counted them too.
    const size_t rows = cur_.boxRows, last = cur_.paras - 1;
    paras.erase(paras.begin() + std::ptrdiff_t(last - rows), paras.begin() + std::ptrdiff_t(last));
    for (GroupState& g : stack_) {
      if (g.paras < cur_.paras) continue;
      g.paras -= rows;
      g.boxRows -= std::min(g.boxRows, rows);
    }
    cur_.paras -= rows;
    cur_.boxRows = 0;
  }
  std::vector<Run>& runs = paras.back().runs;
  if (runs.size() < cur_.runs) return;
  runs.resize(cur_.runs);
  if (!runs.empty() && runs.back().kind == Run::Text) runs.back().text.truncate(cur_.text);
}

// Skips the rest of the current group and closes it as its brace would,
// so a picture or object it holds is finished, not left open.
void Reader::SkipRestOfGroup() {
  if (stack_.empty()) return;
  if (!SkipGroup()) {
    ended_ = true;  // cut off: the end of input closes everything
    return;
  }
  CloseGroup();
  if (stack_.empty()) ended_ = true;
}

bool Reader::SkipGroup() {
  // Counts braces to the end of the group without keeping state; binary
  // data may hold braces and is stepped over.
  int depth = 1;
  while (depth > 0) {
    Token t = tok_.Next();
    if (t.kind == TokenKind::End) return false;
    if (t.kind == TokenKind::GroupOpen)
      ++depth;
    else if (t.kind == TokenKind::GroupClose)
      --depth;
    else if (t.kind == TokenKind::Word && t.hasParam && t.word == "bin")
      tok_.TakeBinary(t.param);
  }
  return true;
}

void Reader::CloseGroup() {
  if (stack_.empty()) return;
  if (cur_.dest == Dest::Text) FlushBytes();
  const Dest dest = cur_.dest;
  const bool owns = cur_.ownsDest;
  const size_t depth = stack_.size();
  if (owns) {
    switch (dest) {
      case Dest::FontTable: FinishFontEntry(); break;
      case Dest::PnTextBefore:
      case Dest::PnTextAfter:
        // Only printable text goes around a number; a ";" would end the
        // number text of the list table it is also written to.
        pnText_.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char(';'); });
        pnText_.truncate(32);
        (dest == Dest::PnTextBefore ? pn_.before : pn_.after) = pnText_;
        break;
      case Dest::List:
        if (model_->lists.size() < 4096) model_->lists.push_back(listCur_);
        break;
      case Dest::LevelText: FinishLevelText(); break;
      case Dest::ListOverride:
        if (overrideLs_ > 0) model_->overrides.insert(overrideLs_, overrideId_);
        break;
      default: break;
    }
  }
  if (dest == Dest::FontTable && !owns && fontEntry_ >= 0) FinishFontEntry();  // {\f0 ... Arial;}
  if (dest == Dest::StyleSheet && !owns && styles_.IsEntry(depth)) styles_.FinishEntry();
  if (shapes_.TextBoxEndsAt(depth)) EndTextBox();
  skipChars_ = 0;  // the end of a group ends a \u fallback
  if (pict_.active && pict_.depth == depth) FinishPicture();
  if (obj_.active && obj_.depth == depth) FinishObject();
  if (dest == Dest::Text && cur_.chr.field >= 0 && cur_.chr.field != stack_.back().chr.field && !cutOff_)
    KeepFieldWithoutResult();
  if (stack_.size() == 1) {
    endSeen_ = true;
    endPara_ = cur_.para;
    endChr_ = cur_.chr;
  }
  cur_ = stack_.back();
  stack_.pop_back();
  if (owns && dest == Dest::Pn) {
    cur_.para.pn = model_->Intern(pn_);
  }
}

void Reader::Word(const Token& t) {
  if (model_->paras.back().section == Para::kSectionBreak && cur_.dest == Dest::Text)
    model_->paras.back().section = Para::kSectionOpened;
  const Keyword keyword = Lookup(t.word);
  const Kw kw = keyword.kw;
  const int n = t.hasParam ? t.param : 0;
  if (cur_.starred && cur_.ownsDest == false) {
    // "{\*\keyword": the group is ours only when the keyword is known as a
    // destination; any other starred group is skipped whole.
    switch (kw) {
      case Kw::Pn:
      case Kw::ShpPict:
      case Kw::ListTable:
      case Kw::ListOverrideTable:
      case Kw::ObjClass:
      case Kw::ObjData:
      case Kw::SkipDest:
      case Kw::Pict:
      case Kw::Object:
      case Kw::Result:
      case Kw::PnTxtA:
      case Kw::PnTxtB:
      case Kw::FldInst:
      case Kw::FldRslt:
      case Kw::ShpInst:
      case Kw::Do:
      case Kw::Footnote: break;
      case Kw::Cs:  // a character style of the style sheet
        if (cur_.dest == Dest::StyleSheet) break;
        SkipRestOfGroup();
        return;
      default: SkipRestOfGroup(); return;
    }
    cur_.starred = false;
  }
  switch (kw) {
    case Kw::Unknown: return;
    case Kw::U: {
      if (!t.hasParam) return;
      int v = n;
      if (v < 0) v += 65536;
      Unit(char16_t(v & 0xFFFF));
      skipChars_ = cur_.uc;
      return;
    }
    case Kw::Uc: cur_.uc = Clamp(n, 0, 10); return;
    case Kw::Bin: {
      const std::string_view data = tok_.TakeBinary(t.hasParam ? n : 0);
      if (cur_.dest == Dest::Pict)
        pict_.data.append(data.data(), qsizetype(data.size()));
      else if (cur_.dest == Dest::Text)
        Bytes(data);
      return;
    }
    // The document's header; the same words inside an object's data or
    // any other destination belong to that and change nothing here.
    case Kw::AnsiCpg:
      if (n > 0 && n < 70000 && cur_.dest == Dest::Text) docCodePage_ = n;
      return;
    case Kw::Mac:
      if (cur_.dest == Dest::Text) docCodePage_ = 10000;
      return;
    case Kw::Pc:
      if (cur_.dest == Dest::Text) docCodePage_ = 437;
      return;
    case Kw::Pca:
      if (cur_.dest == Dest::Text) docCodePage_ = 850;
      return;
    case Kw::Deff:
      if (cur_.dest == Dest::Text) model_->deff = n;
      return;
    case Kw::Rtf:
    case Kw::Ansi: return;
    default: break;
  }
  if (keyword.group == Group::Destination) {
    Destination(kw, t);
    return;
  }
  switch (cur_.dest) {
    case Dest::FontTable: FontTableWord(kw, n); return;
    case Dest::ColorTable: ColorTableWord(kw, n); return;
    case Dest::Pict: PictureWord(kw, n); return;
    case Dest::Object: ObjectWord(kw, n); return;
    case Dest::Pn: PnWord(kw, n); return;
    case Dest::List:
    case Dest::ListLevel: ListWord(kw, n); return;
    case Dest::ListOverride: ListOverrideWord(kw, n); return;
    case Dest::ShapeInst: shapes_.Word(kw, n); return;
    case Dest::StyleSheet:
      if (styles_.IsEntry(stack_.size())) styles_.EntryWord(keyword, t.param, t.hasParam);
      return;
    case Dest::Text: break;
    default: return;
  }
  switch (keyword.group) {
    case Group::Char:
      cur_.charNamed = kw == Kw::Plain ? 0 : cur_.charNamed | CharPropertyBit(kw);
      CharWord(kw, t);
      return;
    case Group::Para:
      cur_.paraNamed = kw == Kw::Pard ? 0 : cur_.paraNamed | ParaPropertyBit(kw);
      ParaWord(kw, t);
      return;
    case Group::Text: break;
    default: return;
  }
  TextWord(kw);
}

}  // namespace reading
}  // namespace rtf
