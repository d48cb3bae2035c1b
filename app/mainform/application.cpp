#include "mainform/application.h"

#include "common/my_tools.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "mainform/main_form.h"
#include "platform/app_title.h"
#include "platform/message_box.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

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

int RunOrlune(QApplication& app) {
  std::srand(unsigned(std::time(nullptr)));
  SetApplicationTitle("Orlune");
  app.setApplicationName("Orlune");
  // Temporary files a crashed run left behind go; a day keeps clear of the
  // ones another running copy is using.
  MyTools::RemoveStaleTempEntries(24 * 60 * 60);
  std::unique_ptr<TMainForm> form(CreateMainForm());
  if (!form) return 1;
  const int status = app.exec();
  form.reset();
  return status;
}
