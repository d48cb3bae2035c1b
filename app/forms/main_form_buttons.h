#pragma once
// The buttons and boxes of the main window that run a command, as data: one
// row per control, naming the control and the handler it runs
// (main_form_buttons.cpp). Menu items are in main_form_menus.h.

#include <span>

struct TButtonRow {
  const char* name;     // "Btn_NewDoc"
  const char* handler;  // "Menu_NewDocClick": a command of mainform/main_form_commands.h
};

std::span<const TButtonRow> MainFormButtonRows();
