// Configuration commands, undelete mode, options and the example document.
#include <QApplication>
#include <QTreeWidget>

#include "common/auto_temp_state.h"
#include "common/my_tools.h"
#include "controls/my_tree_view.h"
#include "forms/panel.h"
#include "foundation/config_options.h"
#include "foundation/user_folders.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "tools/locate_path.h"
#include "tools/options_dialog.h"

namespace {

// The storage path of the selected item; empty without one.
std::string SelectedPath(TMainForm& form) {
  TTreeNode* item = form.GetSelectedNode();
  return item ? form.GetNodePath(item) : std::string();
}

}  // namespace

void TMainForm::Menu_OptionsClick(QObject* sender) {
  // The guard holds the clipboard monitor off until the handler returns, so both the dialog and
  // the applying of the options run without it.
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  TDlgBox_Options dialog(this, &ConfigOptions);
  if (Prompts().ExecDialog(dialog, "options") != QDialog::Accepted) return;
  // The item is shown again with the new settings.
  const std::string path = SelectedPath(*this);
  // The path is taken before this line clears the selection, since afterwards there would be no
  // selected item to ask. Selecting it by path at the end brings the item back under the new
  // options.
  SelectNode(nullptr);
  ApplyOptions();
  if (!path.empty()) SelectNodeByPath(path.c_str());
}

void TMainForm::Menu_SaveConfigFileClick(QObject* sender) {
  TAutoHintLine status("Saving config ...", true, false);
  SaveConfig();
}

void TMainForm::Menu_ReloadConfigFileClick(QObject* sender) {
  TAutoHintLine status("Loading config ...", true, false);
  // The place is kept as a path, not as an item pointer, because reloading the outline from the
  // top can replace the items.
  const std::string path = SelectedPath(*this);
  LoadConfig();
  if (Document()) ReloadChildren(nullptr);
  SendMessage(this, WM_APPLY_BARLAYOUT, 0, 0);
  status.SetHint("Locate last path ...");
  if (!path.empty()) SelectNodeByPath(path.c_str());
}

void TMainForm::Menu_AdvancedUndoModeClick(QObject* sender) {
  const std::string path = SelectedPath(*this);
  // The check mark follows the setting; the setting is read now.
  const bool mode = !ConfigOptions.DataSafe.DisplayRemoved;
  // One switch drives three settings. DisplayRemoved is flipped and the other two take its new
  // value rather than being flipped themselves: with DisplayRemoved off and ShowDvkPath already
  // on, a click leaves both on.
  ConfigOptions.DataSafe.DisplayRemoved = mode;
  ConfigOptions.TreeView.ShowDvkPath = mode;
  ConfigOptions.DvkPathBar.visible = mode;
  if (Menu_AdvancedUndoMode) Menu_AdvancedUndoMode->setChecked(mode);
  SendMessage(this, WM_APPLY_BARLAYOUT, 0, 0);
  if (Panel_PathBar) {
    const QString caption = ConfigOptions.TreeView.ShowDvkPath ? QStringLiteral("Caption") : QStringLiteral("Path");
    // The caption is compared first, so the panel is laid out again only when its text really
    // changes.
    if (Panel_PathBar->Caption() != caption) {
      Panel_PathBar->SetCaption(caption);
      Panel_PathBarResize(Panel_PathBar);
    }
  }
  // The settings, check mark and bars change even with no document open; only the outline steps
  // below need one.
  if (!Document()) return;
  TAutoHintLine status("Refresh tree outline ...", true, false);
  ReloadChildren(nullptr);
  status.SetHint("Locate last path ...");
  if (!path.empty()) SelectNodeByPath(path.c_str());
}

void TMainForm::Menu_LoadExampleClick(QObject* sender) {
  // An installed program opens the user's own copy, writable, not its
  // read-only original.
  std::string error;
  const std::string path = UserExampleDocument(ConfigOptions.programFolder, &error);
  if (path.empty()) {
    ShowAppMessageBox(error, MB_OK | MB_ICONERROR);
    return;
  }
  if (!MyTools::PathExists(path.c_str())) {
    ShowAppMessageBox(ConfigOptions.GetLangText("Prompt.ExampleMissing", "The example document was missing."),
                      MB_OK | MB_ICONINFORMATION);
    return;
  }
  // The folder to reopen is looked up and selected only once the document has opened.
  if (OpenDocument(path, false, false, false)) SelectNodeByPath(ConfigOptions.GetReopenFolder(path.c_str()).c_str());
}
