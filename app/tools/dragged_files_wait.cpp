#include "tools/dragged_files_wait.h"

#include <signal.h>
#include <sys/stat.h>

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "foundation/config_options.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/exchange_folder.h"
#include "platform/message_box.h"
#include "platform/text_kinds.h"
#include "tools/long_operation.h"

namespace {

constexpr int kLookMs = 100;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The sender's word, once it is there; the why of a failure is filled in.
std::optional<TDragFilesState> SendersWord(TMainForm& form, const TDragNotice& notice, const std::string& file) {
  // The drag's folder is one of the user's own exchange folder, never a
  // place the drag's data could name elsewhere.
  const std::string folder = FolderOf(file);
  const TExchangeFolder* exchange = form.ExchangeFolder();
  if (!exchange || FolderOf(folder) != exchange->Path())
    return TDragFilesState{false, ConfigOptions.GetLangText("OleDragDrop.BranchElsewhere",
                                                            "its file lies outside the folder the windows of Orlune "
                                                            "exchange drags through")};
  if (!IsFolder(folder))
    return TDragFilesState{false, ConfigOptions.GetLangText("OleDragDrop.BranchRemoved",
                                                            "the window it was dragged from has removed its file "
                                                            "(it started another drag or was closed)")};
  if (const auto own = TExchangeFolder::Open(folder))
    if (const auto text = own->ReadFile(kDragFilesStateName, kMaxNoticeBytes))
      if (auto state = ParseDragFilesState(*text)) return state;
  // The file is there from the drag's start until the sender removes one it
  // could not write whole; its word may not fit on a full disk.
  struct stat st;
  if (::lstat(file.c_str(), &st) != 0 && errno == ENOENT) return TDragFilesState{false, BranchNotWrittenReason()};
  if (notice.processId > 0 && ::kill(pid_t(notice.processId), 0) != 0 && errno == ESRCH)
    return TDragFilesState{false, ConfigOptions.GetLangText("OleDragDrop.SenderEnded",
                                                            "the window it was dragged from ended before it had "
                                                            "written it")};
  return std::nullopt;
}

// Waits for the sender's word; nothing when Esc stopped the wait.
std::optional<TDragFilesState> WaitForWord(TMainForm& form, const TDragNotice& notice, const std::string& file) {
  TLongOperation operation(form);
  TAutoHintLine hint(ConfigOptions.GetLangQText("OleDragDrop.WaitingForBranch",
                                                "Receiving the branch from the window it was dragged from "
                                                "(Esc:Abort) ..."),
                     true, false);
  for (;;) {
    if (auto word = SendersWord(form, notice, file)) return word;
    if (PeekEscapeKey(&form)) return std::nullopt;
    QEventLoop pause;
    QTimer::singleShot(kLookMs, &pause, &QEventLoop::quit);
    pause.exec();
  }
}

// The branch is named as the user dragged it: its drag file carries its
// title, and the folder that file sits in is the program's own.
void ShowNotArrived(const std::string& file, const std::string& why) {
  const std::string branch = PathFromUi(QFileInfo(QString::fromStdString(file)).completeBaseName());
  ShowAppMessageBox(ConfigOptions.GetLangFilled("OleDragDrop.BranchDidNotArrive",
                                                "The dragged branch ' %s ' did not arrive: %s.", {branch, why}),
                    MB_OK | MB_ICONSTOP);
}

}  // namespace

std::function<bool()> DraggedFilesWaiter(TMainForm& form, const TDragNotice& notice, const QStringList& files) {
  auto answer = std::make_shared<int>(-1);  // -1 not asked yet, else 0 or 1
  const std::string file = PathFromUi(files.value(0));
  return [&form, notice, file, answer] {
    if (*answer >= 0) return *answer == 1;
    *answer = 0;
    const std::optional<TDragFilesState> word = WaitForWord(form, notice, file);
    if (!word) return false;
    if (!word->ready) {
      ShowNotArrived(file, word->why);
      return false;
    }
    *answer = 1;
    return true;
  };
}

std::string BranchNotWrittenReason() {
  return ConfigOptions.GetLangText("OleDragDrop.BranchNotWritten",
                                   "the window it was dragged from could not write it; that window says why");
}

std::function<bool()> ProducedFilesReporter(TMainForm& form, const TDragNotice& notice, const QStringList& files,
                                            std::function<bool()> produce) {
  auto answer = std::make_shared<int>(-1);  // -1 not asked yet, else 0 or 1
  const std::string file = PathFromUi(files.value(0));
  return [&form, notice, file, answer, produce = std::move(produce)] {
    if (*answer >= 0) return *answer == 1;
    *answer = produce() ? 1 : 0;
    if (*answer == 0) {
      const std::optional<TDragFilesState> word = SendersWord(form, notice, file);
      ShowNotArrived(file, word && !word->why.empty() ? word->why : BranchNotWrittenReason());
    }
    return *answer == 1;
  };
}
