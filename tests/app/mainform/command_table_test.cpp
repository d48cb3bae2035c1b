// The command-enabling table on its own: parsing, the tricky rows, and
// invariants that must hold for every rule.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "mainform/command_state.h"

namespace {

using A = TCommandAtom;

TCommandSnapshot Of(std::initializer_list<A> atoms) {
  TCommandSnapshot s;
  for (A a : atoms) s.Set(a);
  return s;
}

bool Enabled(const char* control, const TCommandSnapshot& s) {
  return TCommandTable::Instance().Value(control, TCommandProperty::Enabled, s);
}

TEST(CommandTableTest, ParsesConditionsAndRejectsBrokenOnes) {
  const TCommandCondition c = ParseCommandCondition("D and not RO and sel");
  EXPECT_TRUE(c.Holds(Of({A::D, A::sel})));
  EXPECT_FALSE(c.Holds(Of({A::D, A::sel, A::RO})));
  EXPECT_FALSE(c.Holds(Of({A::D})));
  for (const char* broken : {"", "D and", "and D", "D W", "not", "not not D", "D and Q", "D and not"})
    EXPECT_THROW(ParseCommandCondition(broken), std::invalid_argument) << '"' << broken << '"';
}

TEST(CommandTableTest, EveryRowParsesAndNamesEachControlPropertyOnce) {
  const TCommandTable& table = TCommandTable::Instance();  // parses every row
  ASSERT_EQ(table.Rules().size(), TCommandTable::Rows().size());
  std::set<std::pair<std::string, TCommandProperty>> seen;
  for (const TCommandRule& row : TCommandTable::Rows())
    EXPECT_TRUE(seen.insert({row.control, row.property}).second) << row.control;
}

TEST(CommandTableTest, TrickyRows) {
  const TCommandSnapshot writable = Of({A::D, A::W, A::K, A::S, A::V});
  auto with = [](TCommandSnapshot s, std::initializer_list<A> atoms) {
    for (A a : atoms) s.Set(a);
    return s;
  };
  struct Case {
    const char* control;
    TCommandSnapshot state;
    bool enabled;
  } cases[] = {
      // Moving left needs a parent and level 2 or deeper.
      {"Btn_MoveNodeLeft", with(writable, {A::parent}), false},
      {"Btn_MoveNodeLeft", with(writable, {A::parent, A::level2}), true},
      // The toolbar button needs D; the menu item does not.
      {"Btn_MoveNodeUp", Of({A::S, A::W, A::prev}), false},
      {"Menu_MoveNodeUp", Of({A::S, A::W, A::prev}), true},
      // Unlock: a locked document that is neither read-only nor busy.
      {"Menu_UnlockFile", Of({A::D, A::locked}), true},
      {"Menu_UnlockFile", Of({A::D, A::locked, A::readOnly}), false},
      {"Menu_UnlockFile", Of({A::D, A::locked, A::viewOnly}), false},
      {"Menu_UnlockFile", Of({A::D}), false},
      // Reloading reads only, but not while busy.
      {"Menu_ReloadChildren", Of({A::D, A::S}), true},
      {"Menu_ReloadChildren", Of({A::D, A::S, A::viewOnly}), false},
      // Copying needs K, not W.
      {"Btn_EditorCopy", Of({A::D, A::sel, A::K}), true},
      {"Btn_EditorCopy", Of({A::D, A::sel}), false},
      {"Menu_EditorCopy", Of({A::D, A::sel, A::K, A::E}), false},  // the menu item also needs V
      // Export from the toolbar does not ask for a document.
      {"Btn_ExportAttachments", Of({A::attSel, A::A, A::K}), true},
      // Undelete: a removed row (several rows count as removed).
      {"Menu_UndeleteAttachments", with(writable, {A::attSel, A::A, A::removedAtt}), true},
      {"Menu_UndeleteAttachments", with(writable, {A::attSel, A::A}), false},
      {"Menu_DeleteNode", with(writable, {A::removedNode}), false},
      {"Menu_UndeleteNode", with(writable, {A::removedNode}), true},
      // The menu's New Child needs V; the button does not.
      {"Btn_NewChild", Of({A::D, A::W}), true},
      {"Menu_NewSub", Of({A::D, A::W}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Enabled(c.control, c.state), c.enabled) << c.control;
}

TEST(CommandTableTest, CheckedRules) {
  const TCommandTable& table = TCommandTable::Instance();
  const auto checked = [&](const char* control, const TCommandSnapshot& s) {
    return table.Value(control, TCommandProperty::Checked, s);
  };
  EXPECT_TRUE(checked("Menu_ByList", Of({A::view2})));
  EXPECT_FALSE(checked("Menu_ByDetails", Of({A::view2})));
  EXPECT_TRUE(checked("Menu_ShowWebBrowser", Of({})));
  EXPECT_FALSE(checked("Menu_ShowRTFEditor", Of({})));
  // The clipboard monitor: checked while on and writable, enabled while writable.
  EXPECT_FALSE(checked("Menu_ClipboardMonitor", Of({A::clipMonOn})));
  EXPECT_TRUE(checked("Menu_ClipboardMonitor", Of({A::clipMonOn, A::W})));
  EXPECT_TRUE(Enabled("Menu_ClipboardMonitor", Of({A::W})));
}

TEST(CommandTableTest, InvariantsOverManyStates) {
  const TCommandTable& table = TCommandTable::Instance();
  const TCommandCondition needsD = ParseCommandCondition("D");
  const TCommandCondition needsW = ParseCommandCondition("W");
  // Generated states: every atom on or off by a simple mixing of the index.
  for (uint64_t n = 0; n < 4096; ++n) {
    uint64_t bits = n * 0x9E3779B97F4A7C15ull;
    TCommandSnapshot s;
    for (int a = 0; a < int(A::Count); ++a) s.Set(A(a), (bits >> (a % 64)) & 1);
    TCommandSnapshot noDoc = s;
    noDoc.Set(A::D, false);
    TCommandSnapshot busy = s;
    busy.Set(A::W, false).Set(A::viewOnly, true);
    for (const TCompiledCommandRule& rule : table.Rules()) {
      if (rule.when.require & needsD.require) {
        EXPECT_FALSE(TCommandTable::Evaluate(rule, noDoc)) << rule.row->control;
      }
      if (rule.when.require & needsW.require) {
        EXPECT_FALSE(TCommandTable::Evaluate(rule, busy)) << rule.row->control;
      }
    }
  }
  // The move items are gated by "Move item" itself.
  for (const TCompiledCommandRule* rule : table.RulesOf("Menu_MoveNodeLeft")) {
    EXPECT_TRUE(rule->gated);
    EXPECT_FALSE(TCommandTable::Applies(*rule, Of({A::S, A::W})));
    EXPECT_TRUE(TCommandTable::Applies(*rule, Of({A::S, A::W, A::V})));
  }
}

}  // namespace
