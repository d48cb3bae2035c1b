#include "platform/launcher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QMimeType>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "platform/file_type.h"

namespace {

// ---- Desktop files -------------------------------------------------------

// One group of an INI-like XDG file as key -> raw value.
using TGroup = QHash<QString, QString>;

TGroup ReadGroup(const QString& file, const QString& group) {
  TGroup out;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return out;
  bool inGroup = false;
  while (!f.atEnd()) {
    const QString line = QString::fromUtf8(f.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line.startsWith('[')) {
      inGroup = line == '[' + group + ']';
      continue;
    }
    if (!inGroup) continue;
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    if (!out.contains(key)) out.insert(key, line.mid(eq + 1).trimmed());
  }
  return out;
}

// The escapes of a desktop-entry string value: \s \n \t \r \\.
QString UnescapeValue(const QString& v) {
  QString out;
  for (qsizetype i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) {
      const QChar c = v[++i];
      if (c == 's')
        out += ' ';
      else if (c == 'n')
        out += '\n';
      else if (c == 't')
        out += '\t';
      else if (c == 'r')
        out += '\r';
      else if (c == '\\')
        out += '\\';
      else {
        out += '\\';
        out += c;
      }
    } else {
      out += v[i];
    }
  }
  return out;
}

QStringList DataDirs() { return QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation); }
QStringList ConfigDirs() { return QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation); }

// The desktop entry file of an id, looked up in the applications folders;
// "a-b.desktop" may also live as "a/b.desktop".
QString FindDesktopFile(const QString& id) {
  if (id.isEmpty() || id.contains("..") || id.startsWith('/')) return QString();
  for (const QString& dir : DataDirs()) {
    const QString direct = dir + "/applications/" + id;
    if (QFileInfo(direct).isFile()) return direct;
    QString nested = id;
    for (qsizetype i = nested.indexOf('-'); i >= 0; i = nested.indexOf('-', i + 1)) {
      QString candidate = nested;
      candidate[i] = '/';
      const QString path = dir + "/applications/" + candidate;
      if (QFileInfo(path).isFile()) return path;
    }
  }
  return QString();
}

bool IsUsableEntry(const QString& desktopFile) {
  const TGroup g = ReadGroup(desktopFile, QStringLiteral("Desktop Entry"));
  return !g.value("Exec").isEmpty() && g.value("Hidden") != "true";
}

// The ids listed for a type in one group of the given files, in order.
QStringList IdsFrom(const QStringList& files, const QString& group, const QString& mimeType) {
  QStringList ids;
  for (const QString& file : files) {
    const TGroup g = ReadGroup(file, group);
    for (const QString& id : g.value(mimeType).split(';', Qt::SkipEmptyParts)) ids << id.trimmed();
  }
  return ids;
}

QStringList MimeAppsFiles() {
  QStringList files;
  for (const QString& dir : ConfigDirs()) files << dir + "/mimeapps.list";
  for (const QString& dir : DataDirs()) files << dir + "/applications/mimeapps.list";
  return files;
}

// ---- Processes -----------------------------------------------------------

int gHandOffWindowMs = 3000;

// Runs every waiting callback once; callbacks may add or drop handles.
void RunListeners(std::vector<std::function<void()>>& listeners) {
  std::vector<std::function<void()>> now;
  now.swap(listeners);
  for (auto& call : now)
    if (call) call();
}

// What the handle and the watcher of one child share: the watcher may
// outlive the handle, so that a program still running when its handle is
// dropped is reaped when it ends and never stays a zombie.
struct TChildState : std::enable_shared_from_this<TChildState> {
  pid_t pid = 0;
  int pidfd = -1;
  bool generic = false;  // a generic opener: it never is the program itself
  bool ended = false;
  int status = 0;
  qint64 runMs = 0;
  QElapsedTimer started;
  QPointer<QObject> watcher;
  std::vector<std::function<void()>> listeners;

  // Collects the child's status when it has ended; true once it has.
  bool Reap() {
    if (ended) return true;
    int st = 0;
    const pid_t r = ::waitpid(pid, &st, WNOHANG);
    if (r == 0) return false;
    ended = true;
    status = r == pid ? st : -1;
    runMs = started.elapsed();
    if (auto* notifier = qobject_cast<QSocketNotifier*>(watcher.data())) notifier->setEnabled(false);
    if (pidfd >= 0) {
      ::close(pidfd);
      pidfd = -1;
    }
    if (watcher) watcher->deleteLater();
    // Whoever noticed the end, the waiting callbacks run from the loop.
    QTimer::singleShot(0, QCoreApplication::instance(), [self = shared_from_this()] { RunListeners(self->listeners); });
    return true;
  }
};

// A program started as our child, in a session of its own with its standard
// streams on /dev/null. Its end is seen through a pidfd, which becomes
// readable when the process exits; where the kernel has no pidfd, a 100 ms
// timer asks.
class TChildProcess : public TProcessHandle {
 public:
  explicit TChildProcess(std::shared_ptr<TChildState> state) : state_(std::move(state)) {
#ifdef SYS_pidfd_open
    state_->pidfd = int(::syscall(SYS_pidfd_open, state_->pid, 0));
#endif
    // The watcher keeps the state alive until the child is reaped.
    auto onChange = [keep = state_] { keep->Reap(); };
    if (state_->pidfd >= 0) {
      auto* notifier = new QSocketNotifier(state_->pidfd, QSocketNotifier::Read, QCoreApplication::instance());
      QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, onChange] {
        notifier->setEnabled(false);
        onChange();
      });
      state_->watcher = notifier;
    } else {
      auto* timer = new QTimer(QCoreApplication::instance());
      timer->setInterval(100);
      QObject::connect(timer, &QTimer::timeout, timer, onChange);
      timer->start();
      state_->watcher = timer;
    }
  }

  bool IsRunning() const override { return !state_->Reap(); }

  bool WaitForExit(const bool* cancel) override {
    if (!IsRunning()) return true;
    if (cancel && *cancel) return false;
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    OnEnded([guard] {
      if (guard) guard->quit();
    });
    // The cancel flag is set by a handler that runs inside this loop (a
    // dialog's button); the timer looks at it between events.
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, &loop, [cancel, &loop] {
      if (cancel && *cancel) loop.quit();
    });
    if (cancel) tick.start();
    loop.exec();
    return !IsRunning();
  }

  void OnEnded(std::function<void()> ended) override {
    if (IsRunning()) {
      state_->listeners.push_back(std::move(ended));
    } else {
      QTimer::singleShot(0, QCoreApplication::instance(), std::move(ended));
    }
  }

  TProcessOutcome Outcome() const override {
    if (IsRunning()) return TProcessOutcome::Running;
    const bool success = WIFEXITED(state_->status) && WEXITSTATUS(state_->status) == 0;
    if (state_->generic) return success ? TProcessOutcome::ReturnedAtOnce : TProcessOutcome::FailedAtOnce;
    if (state_->runMs > gHandOffWindowMs) return TProcessOutcome::Finished;
    return success ? TProcessOutcome::ReturnedAtOnce : TProcessOutcome::FailedAtOnce;
  }

 private:
  std::shared_ptr<TChildState> state_;
};

// Starts a program with an argument list, never through a shell. Null when
// it cannot be started (no such program, not executable).
TProcessPtr SpawnChild(const QString& program, const QStringList& arguments, bool generic) {
  if (program.isEmpty()) return nullptr;
  std::vector<QByteArray> bytes;
  bytes.push_back(QFile::encodeName(program));
  for (const QString& a : arguments) bytes.push_back(QFile::encodeName(a));
  std::vector<char*> argv;
  for (QByteArray& b : bytes) argv.push_back(b.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawnattr_init(&attributes);
  for (int fd : {0, 1, 2}) ::posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
  // A session of its own (our terminal's signals stay ours), no blocked
  // signals and the usual dispositions, as a freshly started program has.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, sig);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  auto state = std::make_shared<TChildState>();
  state->generic = generic;
  state->started.start();
  const int error = ::posix_spawnp(&state->pid, argv[0], &actions, &attributes, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  if (error != 0 || state->pid <= 0) return nullptr;
  return std::make_shared<TChildProcess>(std::move(state));
}

// Nothing to wait for: the desktop took the request and gave no process.
class TFinishedProcess : public TProcessHandle {
 public:
  bool IsRunning() const override { return false; }
  bool WaitForExit(const bool*) override { return true; }
  void OnEnded(std::function<void()> ended) override {
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(ended));
  }
  TProcessOutcome Outcome() const override { return TProcessOutcome::ReturnedAtOnce; }
};

class TDesktopLauncher : public TLauncher {
 public:
  TProcessPtr Start(const QString& program, const QStringList& arguments) override {
    return SpawnChild(program, arguments, false);
  }

  TProcessPtr OpenDocument(const QString& path) override {
    if (path.isEmpty()) return nullptr;
    if (const auto cmd = DefaultHandlerCommand(path)) return Start(cmd->program, cmd->arguments);
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty()) return SpawnChild(xdgOpen, {QFileInfo(path).absoluteFilePath()}, true);
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())))
      return std::make_shared<TFinishedProcess>();
    return nullptr;
  }

  bool OpenUrl(const QUrl& url) override { return IsWebOrMailUrl(url) && QDesktopServices::openUrl(url); }
};

TLauncher* gInstalled = nullptr;

}  // namespace

TProcessPtr FinishedProcess() { return std::make_shared<TFinishedProcess>(); }

int HandOffWindowMs() { return gHandOffWindowMs; }
void SetHandOffWindowMs(int ms) { gHandOffWindowMs = ms; }

TLauncher& Launcher() {
  if (gInstalled) return *gInstalled;
  static TDesktopLauncher desktop;
  return desktop;
}

TLauncher* SetLauncher(TLauncher* launcher) { return std::exchange(gInstalled, launcher); }

bool IsWebOrMailUrl(const QUrl& url) {
  static const QStringList schemes{"http", "https", "ftp", "mailto"};
  return url.isValid() && schemes.contains(url.scheme().toLower()) &&
         (url.scheme() == "mailto" || !url.host().isEmpty());
}

QString DefaultHandlerId(const QString& mimeType) {
  if (mimeType.isEmpty()) return QString();
  const QStringList files = MimeAppsFiles();
  // Defaults first, then added associations, then the installed handlers
  // that the desktop database lists for the type.
  QStringList ids = IdsFrom(files, QStringLiteral("Default Applications"), mimeType);
  ids += IdsFrom(files, QStringLiteral("Added Associations"), mimeType);
  QStringList caches;
  for (const QString& dir : DataDirs()) caches << dir + "/applications/mimeinfo.cache";
  ids += IdsFrom(caches, QStringLiteral("MIME Cache"), mimeType);
  const QStringList removed = IdsFrom(files, QStringLiteral("Removed Associations"), mimeType);
  for (const QString& id : ids) {
    if (removed.contains(id)) continue;
    const QString file = FindDesktopFile(id);
    if (!file.isEmpty() && IsUsableEntry(file)) return id;
  }
  return QString();
}

std::optional<TLaunchCommand> DefaultHandlerCommand(const QString& path) {
  const QFileInfo info(path);
  const QMimeType mime = FileTypeOf(path);
  QStringList types{mime.name()};
  types += mime.allAncestors();
  for (const QString& type : types) {
    const QString id = DefaultHandlerId(type);
    if (id.isEmpty()) continue;
    const QString file = FindDesktopFile(id);
    const TGroup g = ReadGroup(file, QStringLiteral("Desktop Entry"));
    QStringList exec = ExpandExecLine(SplitExecLine(UnescapeValue(g.value("Exec"))), info.absoluteFilePath(),
                                      UnescapeValue(g.value("Icon")), UnescapeValue(g.value("Name")), file);
    if (exec.isEmpty()) continue;
    if (g.value("Terminal") == "true") {
      // A console program needs a terminal window, else it would run unseen
      // and the wait for it would never end.
      const QString terminal = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
      if (terminal.isEmpty()) continue;
      exec = QStringList{terminal, QStringLiteral("-e")} + exec;
    }
    return TLaunchCommand{exec.first(), exec.mid(1)};
  }
  return std::nullopt;
}

QStringList SplitExecLine(const QString& exec) {
  QStringList out;
  QString current;
  bool inQuotes = false;
  bool hasToken = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (inQuotes) {
      if (c == '"') {
        inQuotes = false;
      } else if (c == '\\' && i + 1 < exec.size() && QStringLiteral("\"`$\\").contains(exec[i + 1])) {
        current += exec[++i];
      } else {
        current += c;
      }
    } else if (c == '"') {
      inQuotes = true;
      hasToken = true;
    } else if (c == ' ' || c == '\t') {
      if (hasToken) out << current;
      current.clear();
      hasToken = false;
    } else {
      current += c;
      hasToken = true;
    }
  }
  if (hasToken) out << current;
  return out;
}

QStringList ExpandExecLine(const QStringList& exec, const QString& file, const QString& icon, const QString& name,
                           const QString& entryFile) {
  QStringList out;
  bool fileUsed = false;
  for (const QString& arg : exec) {
    // A lone code that stands for a list or an optional value is one argument
    // or none; inside a longer argument it is replaced in place.
    if (arg == "%i") {
      if (!icon.isEmpty()) out << QStringLiteral("--icon") << icon;
      continue;
    }
    QString expanded;
    bool drop = false;
    for (qsizetype i = 0; i < arg.size(); ++i) {
      if (arg[i] != '%' || i + 1 >= arg.size()) {
        expanded += arg[i];
        continue;
      }
      const QChar code = arg[++i];
      switch (code.unicode()) {
        case 'f':
        case 'F':
        case 'u':
        case 'U':
          expanded += file;
          fileUsed = true;
          break;
        case 'c': expanded += name; break;
        case 'k': expanded += entryFile; break;
        case '%': expanded += '%'; break;
        default:
          // Deprecated and unknown codes are removed; an argument that was
          // only such a code disappears.
          if (arg.size() == 2) drop = true;
          break;
      }
    }
    if (!drop) out << expanded;
  }
  if (!out.isEmpty() && !fileUsed) out << file;
  return out;
}
