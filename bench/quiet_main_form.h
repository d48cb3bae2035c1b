#pragma once
// The main window the program's benchmarks drive: made once, on the default
// options, with every question answered by the scripted prompts and no
// document open.

#include <QApplication>
#include <QStringList>

#include "common/my_tools.h"
#include "foundation/config_options.h"
#include "mainform/main_form.h"
#include "platform/message_box.h"
#include "platform/scripted_prompts.h"

inline TMainForm& QuietMainForm(TScriptedPrompts& prompts) {
  static TMainForm* form = [&prompts] {
    SetPromptService(&prompts);
    ConfigOptions.SetDefaultOptions();
    ConfigOptions.programFolder = MyTools::GetProgramFolder() + "../";
    ConfigOptions.DataSafe.BackupOnOpen = false;
    prompts.AnswerMessageBox(IDNO);  // the first start's offer of the example
    TMainFormStartup startup;
    startup.arguments = QStringList();
    return new TMainForm(nullptr, startup);
  }();
  return *form;
}

// Shows the window at the size the benchmarks measure, so that a selection
// pays for its painting as on a desktop.
inline void ShowAtBenchSize(TMainForm& form) {
  form.resize(1000, 700);
  form.show();
  QApplication::processEvents();
}
