#pragma once
// When a command of the main window can be used: one table of rules, each
// naming a control (a toolbar button, a combo box or a menu item, by its
// object name), the property it sets (Enabled or Checked), the pass that
// sets it (the toolbar at idle, or one menu when it opens) and a condition
// in words ("D and W and S and not removedNode and V"). The window never
// stores a command's state; it takes a snapshot of the document's state and
// evaluates the rules of one pass against it. A control whose command is
// not built yet (mainform/main_form_commands.h) is never enabled. Nothing here touches a widget
// or the library, so the rules are tested without a window.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The facts a condition is made of. Each is one bit of a snapshot.
enum class TCommandAtom : int {
  D,               // a document is open
  W,               // the document is writable: not read-only, locked or busy
  K,               // the document is not locked
  S,               // an outline item is selected
  V,               // the work area is visible (no window lock over it)
  N,               // the outline has items
  F,               // the find text is not empty
  A,               // the attachment pane is visible
  prev,            // the selected item has a previous sibling
  next,            // ... a next sibling
  parent,          // ... a parent
  level2,          // ... its level (0 at the top) is 2 or more
  kids,            // ... children
  sel,             // the editor has a selection of at least one character
  text,            // the editor's selection holds text
  E,               // the editor is shown (not the web view)
  RO,              // W is false or the editor itself is read-only
  objects,         // the editor allows embedded objects
  attSel,          // attachment rows are selected
  attAny,          // the attachment list has rows
  canUndo,         // the editor can undo
  canRedo,         // ... redo
  canPaste,        // ... paste
  readOnly,        // the document is read-only (or none is open)
  locked,          // the document is locked (or none is open)
  viewOnly,        // the window is busy (or no document is open)
  backHist,        // the back history has items
  fwdHist,         // the forward history has items
  canMainDelete,   // the main Delete command has something to delete
  outlineShown,    // the outline pane is visible
  linkShown,       // the item-link pane is visible
  foundShown,      // the found list is visible
  displayRemoved,  // removed items and attachments are shown
  clipMonOn,       // the clipboard monitor is on
  view0,           // the attachment list shows large icons
  view1,           // ... small icons
  view2,           // ... a list
  view3,           // ... details
  removedNode,     // the selected item is in the recycle bin, or not found
  removedAtt,      // the attachment row is removed, not found, or several rows are selected
  Count
};
static_assert(int(TCommandAtom::Count) <= 64, "a snapshot is one 64-bit set");

// The name of an atom as conditions write it; empty for Count.
std::string_view CommandAtomName(TCommandAtom atom);

// The state of the window at one moment, as a set of atoms.
class TCommandSnapshot {
 public:
  TCommandSnapshot& Set(TCommandAtom atom, bool value = true) {
    const uint64_t bit = uint64_t(1) << int(atom);
    bits_ = value ? (bits_ | bit) : (bits_ & ~bit);
    return *this;
  }
  bool Has(TCommandAtom atom) const { return bits_ & (uint64_t(1) << int(atom)); }
  uint64_t Bits() const { return bits_; }

 private:
  uint64_t bits_ = 0;
};

// Where a rule is applied: the toolbar at every idle pass, a menu's items
// when that menu opens.
enum class TCommandPass { Toolbar, File, Outline, Editor, Attachments, Tools };
enum class TCommandProperty { Enabled, Checked };

// One row of the table, as written.
struct TCommandRule {
  const char* control;  // object name of the button, combo box or menu item
  TCommandProperty property;
  TCommandPass pass;
  const char* when;    // the condition: atoms joined by "and", each maybe after "not"
  const char* onlyIf;  // the rule is applied only while this holds; null: always
};

// A conjunction of atoms and negated atoms.
struct TCommandCondition {
  uint64_t require = 0;
  uint64_t forbid = 0;
  bool Holds(const TCommandSnapshot& s) const { return (s.Bits() & require) == require && (s.Bits() & forbid) == 0; }
};

// Parses "D and not RO and sel"; throws std::invalid_argument naming the
// unknown word or the misplaced operator.
TCommandCondition ParseCommandCondition(std::string_view text);

// A row with its conditions parsed.
struct TCompiledCommandRule {
  const TCommandRule* row;
  TCommandCondition when;
  bool gated = false;  // an onlyIf is given
  TCommandCondition onlyIf;
  bool built = true;  // the control's command is built (mainform/main_form_commands.h)
};

// The table, parsed once on first use.
class TCommandTable {
 public:
  static const TCommandTable& Instance();
  // The rows as written, in table order.
  static std::span<const TCommandRule> Rows();

  const std::vector<TCompiledCommandRule>& Rules() const { return rules_; }
  // The rules of one pass, in table order.
  std::vector<const TCompiledCommandRule*> RulesOf(TCommandPass pass) const;
  // The rules of one control (a control may have an Enabled and a Checked rule).
  std::vector<const TCompiledCommandRule*> RulesOf(std::string_view control) const;
  // The value a rule gives in a state; false for a gated rule whose gate is
  // closed (callers test Applies first).
  static bool Evaluate(const TCompiledCommandRule& rule, const TCommandSnapshot& state) {
    return rule.when.Holds(state);
  }
  static bool Applies(const TCompiledCommandRule& rule, const TCommandSnapshot& state) {
    return !rule.gated || rule.onlyIf.Holds(state);
  }
  // The value a rule sets its control to: its condition, except that a
  // control whose command is not built is never enabled.
  static bool Result(const TCompiledCommandRule& rule, const TCommandSnapshot& state) {
    return Evaluate(rule, state) && (rule.built || rule.row->property != TCommandProperty::Enabled);
  }
  // The control runs a built command, or is no command's control at all.
  bool IsBuilt(std::string_view control) const;
  // The value of control's rule for property in state; false when the
  // control has no such rule.
  bool Value(std::string_view control, TCommandProperty property, const TCommandSnapshot& state) const;

 private:
  TCommandTable();
  std::vector<TCompiledCommandRule> rules_;
  std::vector<std::string_view> unbuilt_;  // controls whose command is not built
};
