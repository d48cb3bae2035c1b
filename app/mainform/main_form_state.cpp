// Command state, the status panels and the configuration of the window:
// placeholders that keep the window working until that code is in.
#include "foundation/config_options.h"
#include "mainform/main_form.h"

void TMainForm::UpdateUIState() {}

void TMainForm::CheckReadOnly() {}

bool TMainForm::LoadConfig() {
  const std::string path = GetConfigFilePath(ConfigOptions.programFolder, false);
  ConfigOptions.LoadConfigFile(path.c_str());
  return true;
}

bool TMainForm::SaveConfig() {
  const std::string path = GetConfigFilePath(ConfigOptions.programFolder, true);
  return ConfigOptions.SaveConfigFile(path.c_str());
}

void TMainForm::PopMenu_FilePopup(QObject* sender) {}
void TMainForm::PopMenu_OutlinePopup(QObject* sender) {}
void TMainForm::PopMenu_EditorPopup(QObject* sender) {}
void TMainForm::PopMenu_AttachmentsPopup(QObject* sender) {}
void TMainForm::PopMenu_ToolsPopup(QObject* sender) {}
void TMainForm::PopMenu_ReopenPopup(QObject* sender) {}
void TMainForm::WMUpdateNodeStat(TMessage& message) {}

void TMainForm::Menu_ExitClick(QObject* sender) { close(); }
void TMainForm::Menu_ViewStyleClick(QObject* sender) {}
void TMainForm::Menu_ShowOutlineClick(QObject* sender) {}
void TMainForm::Menu_ShowAttachmentsClick(QObject* sender) {}
void TMainForm::Btn_HideTreeClick(QObject* sender) {}
void TMainForm::Btn_HideAttachmentsClick(QObject* sender) {}
