#pragma once
// TApplication: the program's application object. Its notify is the last
// guard against an exception leaving an event handler: whatever a handler
// let through is shown by the main window instead of ending the program.

#include <QApplication>
#include <memory>

class TApplication : public QApplication {
  Q_OBJECT
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Connects to the display and makes the application object. Without a
// display it says "cannot open a display" in one line and ends the process
// with status 1.
std::unique_ptr<TApplication> OpenApplication(int& argc, char** argv);

// Creates the main window and runs the program; the exit status. A start
// that fails shows its message and returns a non-zero status.
int RunOrlune(QApplication& app);
// What earlier runs left in the private temporary folder, removed at start:
// the drag folders that no running copy holds (a copy killed during a drag)
// and other entries a day old.
void RemoveEarlierRunsLeftovers();
// Creates the main window; null, with the message shown, when the start
// failed.
class TMainForm;
TMainForm* CreateMainForm();
