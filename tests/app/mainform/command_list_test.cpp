// The command list against the tables that name its handlers (menu rows,
// button rows, command rules) and against the README's list of what is not
// built; no window.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <set>
#include <string>

#include "forms/main_form_buttons.h"
#include "forms/main_form_menus.h"
#include "mainform/command_state.h"
#include "mainform/main_form_commands.h"

namespace {

bool Contains(const std::vector<std::string_view>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(CommandListTest, ListMenusButtonsAndRulesAreInStep) {
  std::set<std::string_view> handlers;
  for (const TMainFormCommand& command : kMainFormCommands) {
    EXPECT_TRUE(handlers.insert(command.handler).second) << "twice in the list: " << command.handler;
    EXPECT_FALSE(command.title.empty()) << command.handler;
    EXPECT_LT(int(command.group), int(TCommandGroup::Count)) << command.handler;
  }
  std::set<std::string_view> used;
  std::set<std::string_view> controls;
  for (const TMenuItemRow& row : MainFormMenuRows()) {
    controls.insert(row.name);
    if (!row.handler) continue;
    EXPECT_TRUE(handlers.count(row.handler)) << row.name << " runs " << row.handler << ", not in the list";
    used.insert(row.handler);
  }
  for (const TButtonRow& row : MainFormButtonRows()) {
    EXPECT_TRUE(controls.insert(row.name).second) << "a control bound twice: " << row.name;
    EXPECT_TRUE(handlers.count(row.handler)) << row.name << " runs " << row.handler << ", not in the list";
    used.insert(row.handler);
  }
  // A command nothing runs is a stale row.
  for (std::string_view handler : handlers) EXPECT_TRUE(used.count(handler)) << "no control runs " << handler;
  // Every rule governs a menu item or button of the tables.
  for (const TCommandRule& rule : TCommandTable::Rows())
    EXPECT_TRUE(controls.count(rule.control)) << "rule for an unknown control " << rule.control;
}

TEST(CommandListTest, ControlsOfUnbuiltCommandsAreNeverEnabled) {
  const std::vector<std::string_view> unbuilt = UnbuiltControlNames();
  for (const TMenuItemRow& row : MainFormMenuRows()) {
    if (row.handler) {
      EXPECT_EQ(Contains(unbuilt, row.name), !IsCommandBuilt(row.handler)) << row.name;
    }
  }
  for (const TButtonRow& row : MainFormButtonRows())
    EXPECT_EQ(Contains(unbuilt, row.name), !IsCommandBuilt(row.handler)) << row.name;
  // A submenu goes with its items: off when none of them is built, at any
  // depth; a submenu of no command (filled at run time) or a closing item
  // stays.
  auto noneBuilt = [](std::initializer_list<const char*> handlers) {
    return std::none_of(handlers.begin(), handlers.end(), [](const char* h) { return IsCommandBuilt(h); });
  };
  struct Case {
    const char* submenu;
    bool unbuilt;
  } cases[] = {
      {"Menu_MoveNode", noneBuilt({"Menu_MoveNodeClick"})},
      {"Menu_OutlineImport",
       noneBuilt({"Menu_ImportTreeBranchClick", "Menu_ImportDiskDirClick", "Menu_ImportBookmarksIEClick",
                  "Menu_ImportFromWinFolderClick", "Menu_ImportCDROMIndexesClick"})},
      {"Menu_EditorInsert",
       noneBuilt({"Menu_EditorInsTabClick", "Menu_EditorInsDateTimeClick", "Menu_EditorInsHorizontalLineClick",
                  "Menu_EditorInsFileLinksClick", "Menu_EditorInsFolderLinkClick", "Menu_EditorInsTextFileClick",
                  "Menu_InsObjClick"})},
      {"Menu_OpenAttachmentsWith",
       noneBuilt({"Menu_OpenAttachmentsClick", "Menu_BrowseWebPageInplaceClick", "Menu_OpenWithEditorClick"})},
      {"Menu_OutlineUtilities", false},  // holds Reload and Expand
      {"Menu_ViewStyle", false},
      {"Menu_Reopen", false},
      {"Menu_CancelURL", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Contains(unbuilt, c.submenu), c.unbuilt) << c.submenu;
  // No state enables them: not the one their own rule asks for, nor all facts at once.
  TCommandSnapshot everything;
  for (int a = 0; a < int(TCommandAtom::Count); ++a) everything.Set(TCommandAtom(a));
  for (const TCompiledCommandRule& rule : TCommandTable::Instance().Rules()) {
    const TCommandSnapshot own = [&] {
      TCommandSnapshot s;
      for (int a = 0; a < int(TCommandAtom::Count); ++a)
        if (rule.when.require & (uint64_t(1) << a)) s.Set(TCommandAtom(a));
      return s;
    }();
    ASSERT_TRUE(TCommandTable::Evaluate(rule, own)) << rule.row->control;
    const bool built = !Contains(unbuilt, rule.row->control);
    EXPECT_EQ(rule.built, built) << rule.row->control;
    if (rule.row->property == TCommandProperty::Enabled) {
      EXPECT_EQ(TCommandTable::Result(rule, own), built) << rule.row->control;
      if (!built) {
        EXPECT_FALSE(TCommandTable::Result(rule, everything)) << rule.row->control;
      }
    } else {
      EXPECT_TRUE(TCommandTable::Result(rule, own)) << "a check mark stays the rule's: " << rule.row->control;
    }
  }
}

// The lines of README.md's "Not built yet" list: the indented items after
// the line that opens it.
std::string ReadmeNotBuiltList() {
  QFile file(QStringLiteral(ORLUNE_SOURCE_DIR "/README.md"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return "README.md cannot be read";
  std::string list;
  bool inList = false;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const std::string text = line.toStdString();
    if (text.rfind("- Not built yet:", 0) == 0) {
      inList = true;
    } else if (inList && text.rfind("  - ", 0) == 0) {
      list += text + "\n";
    } else if (inList && !list.empty()) {
      break;
    }
  }
  return list;
}

TEST(CommandListTest, ReadmeListsExactlyTheCommandsNotBuilt) {
  const std::string expected = NotBuiltCommandsText();
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(ReadmeNotBuiltList(), expected) << "README.md's \"Not built yet\" list should read:\n" << expected;
}

}  // namespace
