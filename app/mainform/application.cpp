#include "mainform/application.h"

#include "common/held_scratch_file.h"
#include "common/my_tools.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "mainform/main_form.h"
#include "mainform/version_text.h"
#include "platform/app_title.h"
#include "platform/exchange_folder.h"
#include "platform/message_box.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

namespace {

// What Qt says while the application object connects to the display is held
// back, so that a failed connection reads as one line and the rest is said
// after a good one.
struct THeldMessage {
  QtMsgType type;
  const char* category;  // Qt's categories are static texts
  QString text;
};
std::vector<THeldMessage> heldMessages;

std::string DisplayNamed() {
  for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"})
    if (const char* value = std::getenv(name); value && *value) return std::string(" (") + name + "=" + value + ")";
  return " (DISPLAY is not set)";
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    // Qt would abort; a start without a display is a failed start, not a
    // crash.
    std::fprintf(stderr, "orlune: cannot open a display%s\n", DisplayNamed().c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  heldMessages.push_back({type, context.category, text});
}

}  // namespace

std::unique_ptr<TApplication> OpenApplication(int& argc, char** argv) {
  const QtMessageHandler previous = qInstallMessageHandler(&HoldMessage);
  auto app = std::make_unique<TApplication>(argc, argv);
  qInstallMessageHandler(previous);
  for (const THeldMessage& m : heldMessages)
    qt_message_output(m.type, QMessageLogContext(nullptr, 0, nullptr, m.category), m.text);
  heldMessages.clear();
  return app;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    if (MainForm)
      MainForm->HandleException(std::current_exception());
    else
      std::fprintf(stderr, "orlune: an error left an event handler\n");
    return false;
  }
}

TMainForm* CreateMainForm() {
  try {
    return new TMainForm(nullptr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orlune: %s\n", e.what());
    ShowAppMessageBox(e.what(), MB_OK | MB_ICONERROR);
  } catch (...) {
    ShowAppMessageBox("The program could not start.", MB_OK | MB_ICONERROR);
  }
  return nullptr;
}

void RemoveEarlierRunsLeftovers() {
  // A drag's files and the library's scratch files go as soon as no
  // running copy holds them; other temporary files after a day, which keeps
  // clear of the ones another running copy is using.
  if (const auto exchange = TExchangeFolder::OpenDefault()) exchange->RemoveUnheldDragFolders();
  RemoveUnheldScratchFiles();
  MyTools::RemoveStaleTempEntries(24 * 60 * 60);
}

int RunOrlune(QApplication& app) {
  std::srand(unsigned(std::time(nullptr)));
  SetApplicationTitle("Orlune");
  app.setApplicationName("Orlune");
  app.setApplicationVersion(QString::fromStdString(VersionText()));
  // Desktops match the window to its desktop entry by this name.
  app.setDesktopFileName(QStringLiteral("org.orlune.Orlune"));
  RemoveEarlierRunsLeftovers();
  std::unique_ptr<TMainForm> form(CreateMainForm());
  if (!form) return 1;
  const int status = app.exec();
  form.reset();
  return status;
}
