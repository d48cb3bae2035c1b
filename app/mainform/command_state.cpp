// The command-enabling table of the main window and its evaluation.
#include "mainform/command_state.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <stdexcept>

#include "mainform/main_form_commands.h"

namespace {

// The position of a name is the value of its enumerator and also its bit number in a compiled
// condition, so this list and TCommandAtom must change together and in the same order. "D" is bit
// 0, "W" bit 1, "RO" bit 16. A name too many does not compile, but one too few does and leaves an
// empty name at the end. Names are case-sensitive, may hold no blank, and cannot be "and" or
// "not", which the parser takes for itself.
constexpr std::array<std::string_view, size_t(TCommandAtom::Count)> kAtomNames = {"D",
                                                                                  "W",
                                                                                  "K",
                                                                                  "S",
                                                                                  "V",
                                                                                  "N",
                                                                                  "F",
                                                                                  "A",
                                                                                  "prev",
                                                                                  "next",
                                                                                  "parent",
                                                                                  "level2",
                                                                                  "kids",
                                                                                  "sel",
                                                                                  "text",
                                                                                  "E",
                                                                                  "RO",
                                                                                  "objects",
                                                                                  "attSel",
                                                                                  "attAny",
                                                                                  "canUndo",
                                                                                  "canRedo",
                                                                                  "canPaste",
                                                                                  "readOnly",
                                                                                  "locked",
                                                                                  "viewOnly",
                                                                                  "backHist",
                                                                                  "fwdHist",
                                                                                  "canMainDelete",
                                                                                  "outlineShown",
                                                                                  "linkShown",
                                                                                  "foundShown",
                                                                                  "displayRemoved",
                                                                                  "clipMonOn",
                                                                                  "view0",
                                                                                  "view1",
                                                                                  "view2",
                                                                                  "view3",
                                                                                  "removedNode",
                                                                                  "removedAtt"};

using P = TCommandPass;
// Short names that keep a table row on one line. A row gives the control, the property it sets,
// the pass it belongs to, the condition, and a second condition or null. A control may have a row
// for each property, as Menu_ClipboardMonitor has.
constexpr TCommandProperty En = TCommandProperty::Enabled;
constexpr TCommandProperty Ck = TCommandProperty::Checked;

// The move items of the Outline menu keep their states while "Move item"
// itself is disabled.
constexpr const char* kMoveGate = "S and W and V";

// clang-format off
const TCommandRule kRows[] = {
    // ---- Toolbar buttons, at every idle pass ----
    {"Btn_SaveDoc", En, P::Toolbar, "D and W", nullptr},
    {"Btn_SaveSleep", En, P::Toolbar, "D and W", nullptr},
    {"Btn_MainDelete", En, P::Toolbar, "canMainDelete", nullptr},
    {"Btn_Print", En, P::Toolbar, "D", nullptr},
    {"Btn_Find", En, P::Toolbar, "D and N and V", nullptr},
    {"Btn_FindNext", En, P::Toolbar, "D and N and F and V", nullptr},
    {"Btn_FindPrev", En, P::Toolbar, "D and N and F and V", nullptr},
    {"Btn_NewAttachment", En, P::Toolbar, "D and W and A", nullptr},
    {"Btn_AddAttachments", En, P::Toolbar, "D and W and A", nullptr},
    {"Btn_AddShortcuts", En, P::Toolbar, "D and W and A", nullptr},
    {"Btn_ExportAttachments", En, P::Toolbar, "attSel and A and K", nullptr},
    {"Btn_OpenAttachments", En, P::Toolbar, "attSel and A and K", nullptr},
    {"Btn_CloseDoc", En, P::Toolbar, "D", nullptr},
    {"CBox_FontName", En, P::Toolbar, "D and not RO", nullptr},
    {"CBox_FontSize", En, P::Toolbar, "D and not RO", nullptr},
    {"Btn_FontColor", En, P::Toolbar, "D and not RO", nullptr},
    {"Btn_FontBold", En, P::Toolbar, "D and not RO", nullptr},
    {"Btn_FontItalic", En, P::Toolbar, "D and not RO", nullptr},
    {"Btn_FontUnderline", En, P::Toolbar, "D and not RO", nullptr},
    {"Btn_AlignLeft", En, P::Toolbar, "D and not RO", nullptr},
    {"Btn_AlignCenter", En, P::Toolbar, "D and not RO", nullptr},
    {"Btn_AlignRight", En, P::Toolbar, "D and not RO", nullptr},
    {"Btn_Arabic", En, P::Toolbar, "D and not RO", nullptr},
    {"Btn_Bullet", En, P::Toolbar, "D and not RO", nullptr},
    {"Btn_LineSpace1", En, P::Toolbar, "D and not RO", nullptr},
    {"Btn_LineSpace15", En, P::Toolbar, "D and not RO", nullptr},
    {"Btn_LineSpace2", En, P::Toolbar, "D and not RO", nullptr},
    {"Btn_Dedent", En, P::Toolbar, "D and not RO", nullptr},
    {"Btn_Indent", En, P::Toolbar, "D and not RO", nullptr},
    {"Btn_EditorCut", En, P::Toolbar, "D and not RO and sel and K", nullptr},
    {"Btn_EditorCopy", En, P::Toolbar, "D and sel and K", nullptr},
    {"Btn_EditorPaste", En, P::Toolbar, "D and not RO and canPaste", nullptr},
    {"Btn_EditorUndo", En, P::Toolbar, "D and not RO and canUndo", nullptr},
    {"Btn_EditorRedo", En, P::Toolbar, "D and not RO and canRedo", nullptr},
    {"Btn_MoveNodeUp", En, P::Toolbar, "D and S and W and prev", nullptr},
    {"Btn_MoveNodeDown", En, P::Toolbar, "D and S and W and next", nullptr},
    {"Btn_MoveNodeLeft", En, P::Toolbar, "D and S and W and parent and level2", nullptr},
    {"Btn_MoveNodeRight", En, P::Toolbar, "D and S and W and prev", nullptr},
    {"Btn_NewChild", En, P::Toolbar, "D and W", nullptr},
    {"Btn_NewSibling", En, P::Toolbar, "D and S and W", nullptr},
    {"Btn_NavigateBack", En, P::Toolbar, "backHist", nullptr},
    {"Btn_NavigateForward", En, P::Toolbar, "fwdHist", nullptr},
    {"Btn_GoUp", En, P::Toolbar, "D and N", nullptr},
    {"Btn_GoDown", En, P::Toolbar, "D and N", nullptr},

    // ---- File menu ----
    {"Menu_CloseDoc", En, P::File, "D", nullptr},
    {"Menu_Print", En, P::File, "D", nullptr},
    {"Menu_DocProperty", En, P::File, "D", nullptr},
    {"Menu_SaveDoc", En, P::File, "D and W", nullptr},
    {"Menu_SaveMinimize", En, P::File, "D and W", nullptr},
    {"Menu_SaveMirror", En, P::File, "D and K and V", nullptr},
    {"Menu_DocPasswd", En, P::File, "D and W and V", nullptr},
    {"Menu_DocPackOptions", En, P::File, "D and W and V", nullptr},
    {"Menu_LockFile", En, P::File, "D and W and V", nullptr},
    {"Menu_UnlockFile", En, P::File, "D and not readOnly and not viewOnly and locked", nullptr},

    // ---- Outline menu ----
    {"Menu_NewSub", En, P::Outline, "D and W and V", nullptr},
    {"Menu_NewSiblingAbove", En, P::Outline, "D and W and S and V", nullptr},
    {"Menu_NewSiblingBelow", En, P::Outline, "D and W and S and V", nullptr},
    {"Menu_RenameNode", En, P::Outline, "D and W and S and V", nullptr},
    {"Menu_DeleteNode", En, P::Outline, "D and W and S and not removedNode and V", nullptr},
    {"Menu_SortOutline", En, P::Outline, "D and W and S and kids and V", nullptr},
    {"Menu_Find", En, P::Outline, "D and N and V", nullptr},
    {"Menu_FindNext", En, P::Outline, "D and N and F and V", nullptr},
    {"Menu_FindPrev", En, P::Outline, "D and N and F and V", nullptr},
    {"Menu_MoveNode", En, P::Outline, "S and W and V", nullptr},
    {"Menu_MoveNodeUp", En, P::Outline, "S and W and prev", kMoveGate},
    {"Menu_MoveNodeRight", En, P::Outline, "S and W and prev", kMoveGate},
    {"Menu_MoveNodeDown", En, P::Outline, "S and W and next", kMoveGate},
    {"Menu_MoveNodeLeft", En, P::Outline, "S and W and parent and level2", kMoveGate},
    {"Menu_OutlineImport", En, P::Outline, "D and W and V", nullptr},
    {"Menu_OutlineExport", En, P::Outline, "D and S and K and V", nullptr},
    {"Menu_OutlineUtilities", En, P::Outline, "D and S and V", nullptr},
    {"Menu_TimestampTitle", En, P::Outline, "D and W", nullptr},
    {"Menu_NodePasswd", En, P::Outline, "D and W and S", nullptr},
    {"Menu_ExpandCollapse", En, P::Outline, "D and S and kids", nullptr},
    {"Menu_NumberItems", En, P::Outline, "D and W and S and kids", nullptr},
    {"Menu_ReloadChildren", En, P::Outline, "D and S and not viewOnly", nullptr},
    {"Menu_UndeleteNode", En, P::Outline, "D and W and S and removedNode", nullptr},
    {"Menu_MakeLink", En, P::Outline, "D and W and V", nullptr},
    {"Menu_RemoveTitleSpace", En, P::Outline, "D and W and V", nullptr},
    {"Menu_RedirectShortcuts", En, P::Outline, "D and W and V", nullptr},

    // ---- Text (editor) menu ----
    {"Menu_EditorFont", En, P::Editor, "D and not RO and S and E and V and text", nullptr},
    {"Menu_EditorParagraph", En, P::Editor, "D and not RO and S and E and V", nullptr},
    {"Menu_EditorUndo", En, P::Editor, "D and not RO and canUndo and S and E and V", nullptr},
    {"Menu_EditorRedo", En, P::Editor, "D and not RO and canRedo and S and E and V", nullptr},
    {"Menu_EditorCut", En, P::Editor, "D and not RO and sel and S and E and V", nullptr},
    {"Menu_EditorClear", En, P::Editor, "D and not RO and sel and S and E and V", nullptr},
    {"Menu_EditorCopy", En, P::Editor, "D and sel and E and K and V", nullptr},
    {"Menu_EditorPaste", En, P::Editor, "D and not RO and canPaste and S and E and V", nullptr},
    {"Menu_EditorPasteEspical", En, P::Editor, "D and not RO and canPaste and S and E and V", nullptr},
    {"Menu_EditorSelectAll", En, P::Editor, "D and E and V", nullptr},
    {"Menu_EditorInsert", En, P::Editor, "D and S and not RO and E and V", nullptr},
    {"Menu_EditorUtilities", En, P::Editor, "D and S and E and V", nullptr},
    {"Menu_EditorInsTab", En, P::Editor, "D and S and not RO and E", nullptr},
    {"Menu_EditorInsHorizontalLine", En, P::Editor, "D and S and not RO and E", nullptr},
    {"Menu_EditorInsDateTime", En, P::Editor, "D and S and not RO and E", nullptr},
    {"Menu_EditorInsFileLinks", En, P::Editor, "D and S and not RO and E", nullptr},
    {"Menu_EditorInsFolderLink", En, P::Editor, "D and S and not RO and E", nullptr},
    {"Menu_EditorInsImageFile", En, P::Editor, "D and S and not RO and E", nullptr},
    {"Menu_EditorInsTextFile", En, P::Editor, "D and S and not RO and E", nullptr},
    {"Menu_EditorInsQuicktext", En, P::Editor, "D and S and not RO and E", nullptr},
    {"Menu_LoadTextFile", En, P::Editor, "D and S and not RO and E", nullptr},
    {"Menu_EditorInsObject", En, P::Editor, "D and S and not RO and E and objects", nullptr},
    {"Menu_EditorRemoveSpecial", En, P::Editor, "D and S and not RO and E and sel and text", nullptr},
    {"Menu_OpenAsURL", En, P::Editor, "D and sel and E and text", nullptr},
    {"Menu_CopyToCaption", En, P::Editor, "D and W and S and sel and E and text", nullptr},
    {"Menu_SaveTextFile", En, P::Editor, "D and S and E and K", nullptr},
    {"Menu_FindText", En, P::Editor, "D", nullptr},
    {"Menu_ReplaceText", En, P::Editor, "D and W and not RO", nullptr},

    // ---- Attachment menu ----
    {"Menu_ViewStyle", En, P::Attachments, "A", nullptr},
    {"Menu_NewAttachment", En, P::Attachments, "D and W and S and V", nullptr},
    {"Menu_AddAttachments", En, P::Attachments, "D and W and S and V", nullptr},
    {"Menu_AddShortcuts", En, P::Attachments, "D and W and S and V", nullptr},
    {"Menu_DeleteAttachments", En, P::Attachments, "D and W and attSel and A and S and V", nullptr},
    {"Menu_UndeleteAttachments", En, P::Attachments, "D and W and attSel and A and S and removedAtt and V", nullptr},
    {"Menu_RenameAttachment", En, P::Attachments, "D and W and attSel and A and S", nullptr},
    {"Menu_ExportAttachments", En, P::Attachments, "D and attSel and A and S and K and V", nullptr},
    {"Menu_OpenWithDefProgram", En, P::Attachments, "D and attSel and A and S and K and V", nullptr},
    {"Menu_OpenWithBrowser", En, P::Attachments, "D and attSel and A and S and K and V", nullptr},
    {"Menu_OpenAttachmentsWith", En, P::Attachments, "D and attSel and A and S and V", nullptr},
    {"Menu_OpenWithEditor", En, P::Attachments, "D and attSel and A and S and V", nullptr},
    {"Menu_FilenameToTitle", En, P::Attachments, "D and W and attSel and A and S and V", nullptr},
    {"Menu_AttachmentComment", En, P::Attachments, "D and W and attSel and A and S and V", nullptr},
    {"Menu_AttachmentProperties", En, P::Attachments, "D and attSel and A and S", nullptr},
    {"Menu_SelectAllFiles", En, P::Attachments, "D and attAny and A and S", nullptr},
    {"Menu_InvertFileSelection", En, P::Attachments, "D and attAny and A and S", nullptr},
    {"Menu_RefreshFiles", En, P::Attachments, "D and A and S", nullptr},
    {"Menu_ByLargeIcons", Ck, P::Attachments, "view0", nullptr},
    {"Menu_BySmallIcons", Ck, P::Attachments, "view1", nullptr},
    {"Menu_ByList", Ck, P::Attachments, "view2", nullptr},
    {"Menu_ByDetails", Ck, P::Attachments, "view3", nullptr},

    // ---- Tools menu ----
    {"Menu_ShowAttachments", Ck, P::Tools, "A", nullptr},
    {"Menu_ShowOutline", Ck, P::Tools, "outlineShown", nullptr},
    {"Menu_ShowFoundList", Ck, P::Tools, "foundShown", nullptr},
    {"Menu_ShowItemLink", Ck, P::Tools, "linkShown", nullptr},
    {"Menu_ShowRTFEditor", Ck, P::Tools, "E", nullptr},
    {"Menu_ShowWebBrowser", Ck, P::Tools, "not E", nullptr},
    {"Menu_AdvancedUndoMode", Ck, P::Tools, "displayRemoved", nullptr},
    {"Menu_EmptyRecycleBin", En, P::Tools, "D and W and V", nullptr},
    {"Menu_OptimizeForSize", En, P::Tools, "D and W and V", nullptr},
    {"Menu_SetWinPwd", En, P::Tools, "V", nullptr},
    {"Menu_ClipboardMonitor", Ck, P::Tools, "clipMonOn and W", nullptr},
    {"Menu_ClipboardMonitor", En, P::Tools, "W", nullptr},
};
// clang-format on

int AtomIndex(std::string_view word) {
  // Compares whole words with exact case. The linear search is enough because conditions are
  // parsed while the table is being built, not each time a state is evaluated.
  for (size_t i = 0; i < kAtomNames.size(); ++i)
    if (kAtomNames[i] == word) return int(i);
  return -1;
}

}  // namespace

std::string_view CommandAtomName(TCommandAtom atom) {
  // The range is tested on the int, so a value cast from elsewhere, or Count itself, gives an
  // empty name instead of reading outside the array.
  const int i = int(atom);
  return i >= 0 && i < int(kAtomNames.size()) ? kAtomNames[size_t(i)] : std::string_view();
}

// Compiles a condition into two bit masks: terms that must hold and terms that must not. The
// grammar is terms joined by "and", each with at most one "not" before it; there is no "or" and
// there are no parentheses. "D and not RO" gives require 0x1 and forbid 0x10000. Text that breaks
// the grammar throws std::invalid_argument with the offending text in the message.
TCommandCondition ParseCommandCondition(std::string_view text) {
  TCommandCondition out;
  // Set between a "not" and the term it belongs to.
  bool negate = false;
  bool expectAtom = true;  // an atom (maybe after "not") must come next
  size_t pos = 0;
  while (pos < text.size()) {
    // Blanks only separate words, so several in a row, or some at either end, change nothing.
    if (text[pos] == ' ') {
      ++pos;
      continue;
    }
    // After the last word find returns npos; min turns that into the text's length, so pos lands
    // exactly on the end and the loop stops.
    const size_t end = std::min(text.find(' ', pos), text.size());
    const std::string_view word = text.substr(pos, end - pos);
    pos = end;
    if (word == "and") {
      // Rejects an "and" at the start, two in a row, and one straight after "not", because a "not"
      // leaves expectAtom set.
      if (expectAtom) throw std::invalid_argument("misplaced \"and\" in \"" + std::string(text) + "\"");
      expectAtom = true;
    } else if (word == "not") {
      // Rejects "D not W", where the "and" is missing, and "not not D".
      if (!expectAtom || negate) throw std::invalid_argument("misplaced \"not\" in \"" + std::string(text) + "\"");
      negate = true;
    } else {
      // Two terms side by side, as in "D W", are an error and not a silent "and".
      if (!expectAtom) throw std::invalid_argument("missing \"and\" in \"" + std::string(text) + "\"");
      const int index = AtomIndex(word);
      // A misspelt term in the table thus stops the table from being built, instead of leaving a
      // command with a wrong state.
      if (index < 0) throw std::invalid_argument("unknown term \"" + std::string(word) + "\"");
      // The cast comes before the shift because the later terms lie beyond bit 31: "removedAtt" is
      // bit 39, which a 32-bit int cannot hold. One 64-bit mask sets the limit at 64 terms; there
      // are 40 now. Naming a term twice just sets its bit again.
      const uint64_t bit = uint64_t(1) << index;
      (negate ? out.forbid : out.require) |= bit;
      // A "not" covers one term only. In "D and not readOnly and not viewOnly and locked" the
      // second "not" is needed, and "locked" is required: require is 0x1000001 and forbid
      // 0x2800000.
      negate = false;
      expectAtom = false;
    }
  }
  // Catches an empty or blank text as well as one that ends in "and" or "not". A row that should
  // hold in every state therefore cannot be written as an empty condition.
  if (expectAtom) throw std::invalid_argument("incomplete condition \"" + std::string(text) + "\"");
  return out;
}

// The rows as written, with their conditions still as text and in table order. The array is
// static, so the span stays valid while the program runs.
std::span<const TCommandRule> TCommandTable::Rows() { return kRows; }

// Compiles every row once, so that later evaluations need no parsing. The list of unbuilt controls
// is filled before the body runs, which the IsBuilt call in the loop depends on. An error in any
// condition leaves through the constructor, and no partly filled table remains.
TCommandTable::TCommandTable() : unbuilt_(UnbuiltControlNames()) {
  rules_.reserve(std::size(kRows));
  for (const TCommandRule& row : kRows) {
    // The compiled rule points back at its row instead of copying it, which holds because kRows is
    // static. The last two values stand for a row without a second condition.
    TCompiledCommandRule rule{&row, ParseCommandCondition(row.when), false, {}};
    if (row.onlyIf) {
      // The flag tells a row with a second condition from one without, whose masks are merely
      // empty.
      rule.gated = true;
      // For the four move items the text is "S and W and V": bits 3, 1 and 4, so require is 26 and
      // forbid 0.
      rule.onlyIf = ParseCommandCondition(row.onlyIf);
    }
    // A row of an unbuilt control is marked, not dropped, so the compiled rules stay in step with
    // the rows, one for one and in the same order.
    rule.built = IsBuilt(row.control);
    rules_.push_back(rule);
  }
}

const TCommandTable& TCommandTable::Instance() {
  // Built at the first call, and by one thread only if several arrive together. If the constructor
  // throws, the exception reaches the caller and the next call tries again.
  static const TCommandTable table;
  return table;
}

// The pointers lead into the table's own vector, so they are valid only while the table lives and
// its vector is not changed; callers must not delete them. Rules come in table order, and a pass
// without rows gives an empty vector.
std::vector<const TCompiledCommandRule*> TCommandTable::RulesOf(TCommandPass pass) const {
  std::vector<const TCompiledCommandRule*> out;
  for (const TCompiledCommandRule& r : rules_)
    if (r.row->pass == pass) out.push_back(&r);
  return out;
}

// Gives the rules of one control across all passes and properties. "Menu_ClipboardMonitor" yields
// two, the checked rule before the enabled one, as they stand in the table; an unknown name yields
// none.
std::vector<const TCompiledCommandRule*> TCommandTable::RulesOf(std::string_view control) const {
  std::vector<const TCompiledCommandRule*> out;
  for (const TCompiledCommandRule& r : rules_)
    if (control == r.row->control) out.push_back(&r);
  return out;
}

// Evaluates the first rule that matches both the control and the property. A second row for the
// same pair would never be reached here, although both RulesOf overloads would return it, so a
// pair should stand in the table once.
bool TCommandTable::Value(std::string_view control, TCommandProperty property, const TCommandSnapshot& state) const {
  for (const TCompiledCommandRule& r : rules_)
    if (r.row->property == property && control == r.row->control) return Evaluate(r, state);
  // No such rule also reads as false, so a caller cannot tell it from a condition that does not
  // hold. Asking for the checked state of "Btn_Print", which has only an enabled row, ends here.
  return false;
}

// Answers from the list of unbuilt names alone, so a control that has no row, or does not exist,
// counts as built. It must not depend on the rules, because the constructor calls it while they
// are still being filled.
bool TCommandTable::IsBuilt(std::string_view control) const {
  return std::find(unbuilt_.begin(), unbuilt_.end(), control) == unbuilt_.end();
}
