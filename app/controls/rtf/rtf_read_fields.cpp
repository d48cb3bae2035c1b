// Fields and footnotes: what a field shows, its instruction kept for
// writing back, a field without a result, and footnotes kept whole.

#include "controls/rtf/rtf_reader_internal.h"

#include "controls/rtf/rtf_field_instruction.h"

namespace rtf {
namespace reading {

// What a field inside another shows, the outer one shows too: neither is
// kept as a field without a result beside it. A paragraph mark in a field's
// group is something it shows, which a group kept whole would repeat.
void Reader::FieldShows() {
  for (int f = cur_.chr.field; f >= 0 && !model_->fields[size_t(f)].result; f = model_->fields[size_t(f)].parent)
    model_->fields[size_t(f)].result = true;
}

// The instruction group is kept whole, from its brace to its end, for
// writing back; a hyperlink's address is taken from it.
void Reader::FieldInstruction() {
  if (stack_.empty() || !wordIsFirst_) {
    SkipRestOfGroup();  // an instruction opens its group; elsewhere the word is not one
    return;
  }
  const qsizetype start = cur_.start;
  const int field = cur_.chr.field;
  if (cur_.dest == Dest::Text) DropContentOfGroup();
  if (!SkipGroup()) {
    ended_ = true;  // cut off: an incomplete instruction is not kept
    return;
  }
  if (field >= 0 && size_t(field) < model_->fields.size() && model_->fields[size_t(field)].instruction.isEmpty() &&
      stack_.back().chr.field == field) {
    FieldDef& def = model_->fields[size_t(field)];
    def.instruction = QByteArray(input_.data() + start, tok_.Offset() - start);
    def.address = HyperlinkAddress(def.instruction, docCodePage_);
  }
  CloseGroup();
  if (stack_.empty()) ended_ = true;
}

// A field the stream gave no result (a MACROBUTTON placeholder, a field
// its writer leaves to the reader to compute) is kept whole at its place and
// written back as read. A placeholder's display text is text of the note;
// any other such field shows its name as an object.
void Reader::KeepFieldWithoutResult() {
  const int index = cur_.chr.field;
  FieldDef& field = model_->fields[size_t(index)];
  if (field.instruction.isEmpty() || stack_.back().dest != Dest::Text) return;
  if (field.result) {
    KeepPlaceholderResult();
    return;
  }
  DropContentOfGroup();
  const QByteArray group(input_.data() + cur_.start, tok_.Offset() - cur_.start);
  const auto [shown, display] = ShownTextOfField(field.instruction, docCodePage_);
  const CharState saved = cur_.chr;
  cur_.chr = stack_.back().chr;
  BeginContent();
  FlushBytes();
  runOpen_ = false;
  Run run;
  if (display) {
    run.text = shown;
    QTextCharFormat placeholder;
    placeholder.setProperty(kFieldPlaceholder, group);
    placeholder.setProperty(kFieldId, index + 1);
    run.format = placeholder;
  } else {
    run.kind = Run::Object;
    run.format = MakeOpaqueObjectFormat(group, kObjectField, QSizeF());
    run.format.setProperty(kObjectClass, shown);
  }
  run.chr = model_->Intern(cur_.chr);
  cur_.chr = saved;
  model_->paras.back().runs.push_back(std::move(run));
}

// A MACROBUTTON whose result is its display text in one run, as our
// writer gives it for readers that draw the placeholder in its result's
// look, is the placeholder still: kept as the field without its result.
void Reader::KeepPlaceholderResult() {
  const int index = cur_.chr.field;
  const FieldDef& field = model_->fields[size_t(index)];
  std::vector<Run>& runs = model_->paras.back().runs;
  if (runs.empty()) return;
  Run& run = runs.back();
  if (run.kind != Run::Text || run.format.isValid() || model_->chars[size_t(run.chr)].field != index) return;
  if (runs.size() > 1 && model_->chars[size_t(runs[runs.size() - 2].chr)].field == index) return;
  FlushBytes();
  const auto [shown, display] = ShownTextOfField(field.instruction, docCodePage_);
  if (!display || run.text != shown) return;
  QTextCharFormat placeholder;
  placeholder.setProperty(kFieldPlaceholder, QByteArray("{\\field" + field.instruction + "}"));
  placeholder.setProperty(kFieldId, index + 1);
  run.format = placeholder;
  CharState chr = model_->chars[size_t(run.chr)];
  chr.field = stack_.back().chr.field;
  run.chr = model_->Intern(chr);
  runOpen_ = false;
}

// A footnote is not note text: its group is kept whole at its place, with
// the automatic number of the reference before it, and written back so.
void Reader::Footnote() {
  if (stack_.empty() || cur_.dest != Dest::Text || !wordIsFirst_) {
    SkipRestOfGroup();
    return;
  }
  const qsizetype start = cur_.start;
  const bool mark = footnoteMark_;
  DropContentOfGroup();
  if (!SkipGroup()) {
    ended_ = true;  // cut off: an incomplete footnote is not kept
    return;
  }
  QByteArray group(input_.data() + start, tok_.Offset() - start);
  if (mark) group.prepend("{\\super\\chftn}");
  CloseGroup();
  BeginContent();
  FlushBytes();
  runOpen_ = false;
  Run run;
  run.kind = Run::Object;
  run.format = MakeOpaqueObjectFormat(group, kObjectFootnote, QSizeF(9, 14));
  // The mark is raised inside the group kept; raised around it as well,
  // the raising would stay on after the group when written back.
  CharState around = cur_.chr;
  around.vertical = VerticalPos::Normal;
  around.offset = 0;
  run.chr = model_->Intern(around);
  model_->paras.back().runs.push_back(std::move(run));
  if (stack_.empty()) ended_ = true;
}

}  // namespace reading
}  // namespace rtf
