#pragma once
// The commands that run while the window is locked by its password: the
// ones that neither show nor change the document's content. Nothing here
// includes Qt.

#include <string_view>

inline constexpr std::string_view kCommandsWhileLocked[] = {"Menu_ExitClick", "Menu_AboutClick", "Menu_SaveDocClick",
                                                            "Menu_TrayIconShowHideClick"};

constexpr bool RunsWhileWindowLocked(std::string_view handler) {
  for (std::string_view allowed : kCommandsWhileLocked)
    if (allowed == handler) return true;
  return false;
}
