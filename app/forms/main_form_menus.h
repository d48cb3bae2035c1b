#pragma once
// The rows of the main window's menus (main_form_menus.cpp).

#include <span>

struct TMenuItemRow {
  const char* menu;      // the popup menu, "PopMenu_File"
  const char* parent;    // the submenu item it sits in; null at the top level
  const char* name;      // "Menu_NewDoc"; separators "N1" ...
  const char* caption;   // English caption; "-" for a separator
  const char* shortcut;  // key label ("Ctrl+N"); null for none
  const char* handler;   // click handler's name; null for none
  bool hidden;
};

std::span<const TMenuItemRow> MainFormMenuRows();

// The popup menus in declaration order; the first six are the menu bar's.
std::span<const char* const> MainFormMenuNames();
