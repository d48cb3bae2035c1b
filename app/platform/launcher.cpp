#include "platform/launcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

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

// A program started detached (it outlives us and is never our zombie). Its
// end is seen through a pidfd, which becomes readable when the process
// exits; where the kernel has no pidfd, a 100 ms timer asks whether the
// process still exists.
class TDetachedProcess : public TProcessHandle {
 public:
  explicit TDetachedProcess(qint64 pid) : pid_(pid) {
#ifdef SYS_pidfd_open
    pidfd_ = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (pidfd_ < 0 && errno == ESRCH) ended_ = true;
#endif
  }
  ~TDetachedProcess() override {
    if (pidfd_ >= 0) ::close(pidfd_);
  }

  bool IsRunning() const override {
    if (ended_) return false;
    if (pidfd_ >= 0) {
      pollfd p{pidfd_, POLLIN, 0};
      if (::poll(&p, 1, 0) > 0) ended_ = true;
    } else if (::kill(pid_t(pid_), 0) != 0 && errno == ESRCH) {
      ended_ = true;
    }
    return !ended_;
  }

  bool WaitForExit(const bool* cancel) override {
    if (!IsRunning()) return true;
    if (cancel && *cancel) return false;
    QEventLoop loop;
    std::unique_ptr<QSocketNotifier> notifier;
    if (pidfd_ >= 0) {
      notifier = std::make_unique<QSocketNotifier>(pidfd_, QSocketNotifier::Read);
      QObject::connect(notifier.get(), &QSocketNotifier::activated, &loop, [this, &loop] {
        ended_ = true;
        loop.quit();
      });
    }
    // The cancel flag is set by a handler that runs inside this loop (a wait
    // dialog's button); the timer looks at it between events.
    QTimer tick;
    tick.setInterval(pidfd_ >= 0 ? 50 : 100);
    QObject::connect(&tick, &QTimer::timeout, &loop, [this, cancel, &loop] {
      if ((cancel && *cancel) || !IsRunning()) loop.quit();
    });
    tick.start();
    loop.exec();
    return !IsRunning();
  }

 private:
  qint64 pid_;
  int pidfd_ = -1;
  mutable bool ended_ = false;
};

// Nothing to wait for: the desktop took the request and gave no process.
class TFinishedProcess : public TProcessHandle {
 public:
  bool IsRunning() const override { return false; }
  bool WaitForExit(const bool*) override { return true; }
};

class TDesktopLauncher : public TLauncher {
 public:
  TProcessPtr Start(const QString& program, const QStringList& arguments) override {
    if (program.isEmpty()) return nullptr;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The started program shares none of our standard streams.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid) || pid <= 0) return nullptr;
    return std::make_shared<TDetachedProcess>(pid);
  }

  TProcessPtr OpenDocument(const QString& path) override {
    if (path.isEmpty()) return nullptr;
    if (const auto cmd = DefaultHandlerCommand(path)) return Start(cmd->program, cmd->arguments);
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty()) return Start(xdgOpen, {QFileInfo(path).absoluteFilePath()});
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())))
      return std::make_shared<TFinishedProcess>();
    return nullptr;
  }

  bool OpenUrl(const QUrl& url) override { return IsWebOrMailUrl(url) && QDesktopServices::openUrl(url); }
};

TLauncher* gInstalled = nullptr;

}  // namespace

TProcessPtr FinishedProcess() { return std::make_shared<TFinishedProcess>(); }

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
  const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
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
