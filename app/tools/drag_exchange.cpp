// The window's side of the exchange between windows and running copies: the
// exchange folder that every window of the user shares.
#include <optional>

#include "mainform/main_form.h"
#include "platform/exchange_folder.h"
#include "platform/message_box.h"

namespace {
std::string& ExchangeFolderPath() {
  static std::string path = TExchangeFolder::DefaultPath();
  return path;
}
}  // namespace

void TMainForm::SetExchangeFolderPath(const std::string& path) {
  ExchangeFolderPath() = path.empty() ? TExchangeFolder::DefaultPath() : path;
}

const TExchangeFolder* TMainForm::ExchangeFolder() const {
  // Opened once per path; a refused folder is reported each time it is
  // wanted, so the user learns why drags between copies do not move.
  static std::optional<TExchangeFolder> folder;
  static std::string openedPath;
  if (!folder || openedPath != ExchangeFolderPath()) {
    std::string error;
    folder = TExchangeFolder::Open(ExchangeFolderPath(), &error);
    openedPath = ExchangeFolderPath();
    if (!folder) {
      ShowAppMessageBox(error, MB_OK | MB_ICONERROR);
      return nullptr;
    }
  }
  return &*folder;
}
