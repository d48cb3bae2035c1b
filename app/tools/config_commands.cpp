// Configuration commands, undelete mode, options and the example document.
#include "common/my_tools.h"
#include "foundation/config_options.h"
#include "platform/message_box.h"
#include "tools/locate_path.h"
#include "mainform/main_form.h"

void TMainForm::Menu_LoadExampleClick(QObject* sender) {
  const std::string path = MyTools::CombinePath(ConfigOptions.programFolder, "example.ozt");
  if (!MyTools::PathExists(path.c_str())) {
    ShowAppMessageBox(ConfigOptions.GetLangText("Prompt.ExampleMissing", "The example document was missing."),
                      MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (OpenDocument(path, false, false, false)) SelectNodeByPath(ConfigOptions.GetReopenFolder(path.c_str()).c_str());
}
