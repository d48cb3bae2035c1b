// What the command list says beyond the handlers: the controls that stay
// disabled because their command is not built, and the README's list of
// those commands.
#include "mainform/main_form_commands.h"

#include <array>
#include <string>
#include <vector>

#include "forms/main_form_buttons.h"
#include "forms/main_form_menus.h"

namespace {

// Indexed by the numeric value of TCommandGroup, so the names must keep the order of the
// enumerators. Too many names fail to compile, but a missing one silently leaves an empty view at
// the end.
constexpr std::array<std::string_view, size_t(TCommandGroup::Count)> kGroupNames = {
    "File menu",      "Outline menu", "Text menu",          "Attachment menu",        "Tools menu",
    "Help menu",      "Main toolbar", "Formatting toolbar", "Outline pane buttons",   "Attachment pane buttons",
    "Item-link pane", "Found list",   "Status bar buttons", "Web-link menu of notes", "Drop menus",
    "Tray menu"};

// A submenu item runs no handler itself; it stands for its items.
bool HasBuiltItem(std::string_view submenu, bool& hasCommand) {
  // The loop doesn't stop at the first built item. hasCommand is only ever set to true, through
  // nested submenus too, so the caller must start it at false.
  bool built = false;
  for (const TMenuItemRow& row : MainFormMenuRows()) {
    if (!row.parent || submenu != row.parent) continue;
    if (row.handler) {
      hasCommand = true;
      built = built || IsCommandBuilt(row.handler);
    } else if (HasBuiltItem(row.name, hasCommand)) {
      built = true;
    }
  }
  return built;
}

}  // namespace

std::string_view CommandGroupName(TCommandGroup group) {
  const size_t i = size_t(group);
  return i < kGroupNames.size() ? kGroupNames[i] : std::string_view();
}

std::vector<std::string_view> UnbuiltControlNames() {
  std::vector<std::string_view> names;
  for (const TMenuItemRow& row : MainFormMenuRows()) {
    if (row.handler) {
      if (!IsCommandBuilt(row.handler)) names.push_back(row.name);
    } else {
      bool hasCommand = false;
      // A handlerless row with no command beneath it is left out: with nothing to run, it isn't
      // unbuilt.
      if (!HasBuiltItem(row.name, hasCommand) && hasCommand) names.push_back(row.name);
    }
  }
  for (const TButtonRow& row : MainFormButtonRows())
    if (!IsCommandBuilt(row.handler)) names.push_back(row.name);
  return names;
}

std::string NotBuiltCommandsText() {
  std::string text;
  for (size_t g = 0; g < size_t(TCommandGroup::Count); ++g) {
    std::string line;
    for (const TMainFormCommand& command : kMainFormCommands) {
      if (command.built || size_t(command.group) != g) continue;
      // The first title of a group opens the line and later ones follow a comma. With
      // Menu_SendEMailClick as the one NotBuilt row, the result is "  - Text menu: Copy to
      // e-mail." and a newline.
      line += line.empty() ? "  - " + std::string(kGroupNames[g]) + ": " : std::string(", ");
      line += command.title;
    }
    if (!line.empty()) text += line + ".\n";
  }
  return text;
}
