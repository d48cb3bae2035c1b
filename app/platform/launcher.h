#pragma once
// Opening files and addresses in other programs. Programs are started with
// an argument list, never through a shell; a document is opened with the
// handler the desktop's MIME defaults name for its type (mimeapps.list and
// the desktop entry's Exec line). Waiting for a started program runs the
// event loop and wakes when the process ends. Tests install a scripted
// launcher (scripted_launcher.h) so that nothing is started.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

// How a started program ended, as far as the one who waits for it cares.
enum class TProcessOutcome {
  Running,
  // It ran and ended: whatever it did to its files is done.
  Finished,
  // It handed the request on and returned: ended successfully within the
  // hand-off window, or it was a generic opener, or the desktop gave no
  // process at all. The program that has the file may still be running.
  ReturnedAtOnce,
  // It ended unsuccessfully within the hand-off window: nothing was opened.
  FailedAtOnce,
};

// A started program. The program keeps running when the handle is dropped.
class TProcessHandle {
 public:
  virtual ~TProcessHandle() = default;
  virtual bool IsRunning() const = 0;
  // Keeps the event loop running until the process has ended (true) or
  // *cancel became true (false); cancel may be null. Returns at once when the
  // process has already ended.
  virtual bool WaitForExit(const bool* cancel) = 0;
  // Calls `ended` once from the event loop when the process has ended; when
  // it already has, the call is posted. Several callbacks may wait.
  virtual void OnEnded(std::function<void()> ended) = 0;
  virtual TProcessOutcome Outcome() const = 0;
};
using TProcessPtr = std::shared_ptr<TProcessHandle>;
// A handle with nothing to wait for: the desktop took a request (an address
// handed to the browser) and gave no process.
TProcessPtr FinishedProcess();

// A program that ends successfully within this time after its start is
// taken to have handed its file to a copy that was already running (3 s).
int HandOffWindowMs();
void SetHandOffWindowMs(int ms);

struct TLaunchCommand {
  QString program;
  QStringList arguments;
  bool operator==(const TLaunchCommand&) const = default;
};

class TLauncher {
 public:
  virtual ~TLauncher() = default;
  // Starts a program with these arguments; null when it cannot be started.
  virtual TProcessPtr Start(const QString& program, const QStringList& arguments) = 0;
  // Opens a file with its type's default program; null when none can be started.
  virtual TProcessPtr OpenDocument(const QString& path) = 0;
  // Hands a web or mail address (IsWebOrMailUrl) to the desktop: the user's
  // browser or mail program. Any other address is refused (false); local
  // files go through OpenDocument.
  virtual bool OpenUrl(const QUrl& url) = 0;
};

// The launcher in use: the one installed last, else the desktop launcher.
TLauncher& Launcher();
// Installs a launcher (not owned); null goes back to the desktop launcher.
TLauncher* SetLauncher(TLauncher* launcher);

class TScopedLauncher {
 public:
  explicit TScopedLauncher(TLauncher& launcher) : previous_(SetLauncher(&launcher)) {}
  ~TScopedLauncher() { SetLauncher(previous_); }
  TScopedLauncher(const TScopedLauncher&) = delete;
  TScopedLauncher& operator=(const TScopedLauncher&) = delete;

 private:
  TLauncher* previous_;
};

// http, https and ftp addresses with a host, and mailto addresses: what a
// document or a language file may have opened.
bool IsWebOrMailUrl(const QUrl& url);

// The command that opens `path` with the default handler of its MIME type
// (FileTypeOf: by name, or by a head read through the one reader of user
// files; or of the nearest parent type), from the XDG mimeapps.list files, the
// mimeinfo.cache files and the handler's desktop entry. Empty when the
// desktop names no handler that is installed.
std::optional<TLaunchCommand> DefaultHandlerCommand(const QString& path);
// The desktop-file id of the default handler of a MIME type; empty when none.
QString DefaultHandlerId(const QString& mimeType);
// An Exec value of a desktop entry split into arguments (quoting and
// escapes as desktop entries write them), field codes left in place.
QStringList SplitExecLine(const QString& exec);
// The arguments of an Exec line for one file: %f %F %u %U become the file,
// %i %c %k become the icon, name and entry file, %% becomes %, other codes
// are dropped; a line without a file code gets the file appended.
QStringList ExpandExecLine(const QStringList& exec, const QString& file, const QString& icon, const QString& name,
                           const QString& entryFile);
