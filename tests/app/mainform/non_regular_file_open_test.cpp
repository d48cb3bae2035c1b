// Opening something that is not a document file: a named pipe, a device, a
// file of /proc that says it is empty yet reads as text. Each is refused with
// a message that names it, nothing is created or written, and a pipe never
// blocks the window. In the window, from the command line, and in the built
// program started as a user starts it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "support/documents_fixture.h"

namespace {

// Fails the test instead of letting it hang when an open blocks on a pipe:
// at the deadline it opens the pipe's other ends, which lets a blocked open
// return.
class TPipeWatchdog {
 public:
  TPipeWatchdog(std::string pipe, std::chrono::seconds deadline)
      : pipe_(std::move(pipe)), thread_([this, deadline] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (done_.wait_for(lock, deadline, [this] { return finished_; })) return;
          fired = true;
          const int writer = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
          const int reader = ::open(pipe_.c_str(), O_RDONLY | O_NONBLOCK);
          if (writer >= 0) ::close(writer);
          if (reader >= 0) ::close(reader);
        }) {}
  ~TPipeWatchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }
  std::atomic<bool> fired{false};

 private:
  std::string pipe_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

// The names in folder, hidden ones included, one text.
std::string Listing(const std::string& folder) {
  return QDir(QString::fromStdString(folder))
      .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden)
      .join(' ')
      .toStdString();
}

class NonRegularFileOpenTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    pipe_ = folder_ + "pipe.ozt";
    ASSERT_EQ(::mkfifo(pipe_.c_str(), 0600), 0);
  }
  // Opened read-write, path is refused at once as no document, without a
  // question offering to view it read-only.
  void ExpectRefusedReadWrite(TMainForm& form, const std::string& path) {
    prompts_.asked.clear();
    prompts_.AnswerMessageBox(IDOK);
    EXPECT_FALSE(form.OpenDocument(path, false, false, false));
    EXPECT_EQ(prompts_.Pending(), 0);
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_EQ(prompts_.asked[0].text.toStdString(), "' " + path + " ' is not an Orlune document.");
    EXPECT_EQ(form.Document(), nullptr);
  }
  std::string pipe_;
};

TEST_F(NonRegularFileOpenTest, APipeADeviceOrAProcFileIsRefusedByName) {
  TMainForm& form = Start();
  const std::string before = Listing(folder_);
  struct Case {
    std::string path;
    bool readOnly;
    const char* said;  // the message, after the quoted path
  } cases[] = {
      {pipe_, false, " ' is a named pipe, not a document file."},
      {pipe_, true, " ' is a named pipe, not a document file."},
      {"/dev/null", false, " ' is a device, not a document file."},
      {"/dev/zero", true, " ' is a device, not a document file."},
      // It says it is empty yet reads as text: refused before the library
      // opens it.
      {"/proc/self/status", true, " ' is not an Orlune document."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.readOnly ? " read-only" : ""));
    prompts_.asked.clear();
    prompts_.AnswerMessageBox(IDOK);
    {
      TPipeWatchdog watchdog(pipe_, std::chrono::seconds(20));
      EXPECT_FALSE(form.OpenDocument(c.path, c.readOnly, false, false));
      EXPECT_FALSE(watchdog.fired) << "the open blocked";
    }
    EXPECT_EQ(prompts_.Pending(), 0);
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_EQ(prompts_.asked[0].text.toStdString(), "' " + c.path + c.said);
    EXPECT_EQ(form.Document(), nullptr);
  }
  // Read-write, a file of /proc is refused at once: it is not offered
  // read-only first, as a document that may not be written is.
  ExpectRefusedReadWrite(form, "/proc/self/status");
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
  EXPECT_EQ(Listing(folder_), before) << "nothing was created";

  // An empty file is still a new document.
  const std::string empty = folder_ + "new.ozt";
  QFile(QString::fromStdString(empty)).open(QIODevice::WriteOnly);
  EXPECT_TRUE(form.OpenDocument(empty, false, false, false));
  EXPECT_NE(form.Document(), nullptr);
}

// Files of the kernel chosen in File > Open: each is refused, naming it,
// whether it says it is empty and reads as text or fails every read; none
// opens as an empty document, and no question offers to view one read-only.
TEST_F(NonRegularFileOpenTest, FilesOfTheKernelAreRefusedInFileOpen) {
  TMainForm& form = Start();
  const struct {
    const char* path;
    bool readOnly;
  } cases[] = {
      {"/proc/self/mem", true},  {"/proc/self/pagemap", true},        {"/proc/self/clear_refs", false},
      {"/proc/self/mem", false}, {"/sys/kernel/uevent_seqnum", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.readOnly ? " read-only" : ""));
    if (::access(c.path, F_OK) != 0) continue;
    // Chosen by a name the dialog takes as it stands: it adds ".ozt" to a
    // name without an extension.
    const std::string chosen = folder_ + "kernel-" + std::to_string(&c - cases) + ".ozt";
    ASSERT_EQ(::symlink(c.path, chosen.c_str()), 0);
    prompts_.asked.clear();
    prompts_.AnswerDialog(QDialog::Accepted, [&](QDialog& d) {
      static_cast<QFileDialog&>(d).selectFile(QString::fromStdString(chosen));
      if (auto* box = d.findChild<QCheckBox*>("ReadOnlyBox")) box->setChecked(c.readOnly);
    });
    // Refused before the open document closes, by a plain message.
    prompts_.AnswerMessageBox(IDOK);
    form.Menu_OpenDocClick(nullptr);
    EXPECT_EQ(form.Document(), nullptr);
    EXPECT_EQ(prompts_.Pending(), 0);
    ASSERT_FALSE(prompts_.asked.empty());
    EXPECT_EQ(prompts_.asked.back().text.toStdString(), "' " + chosen + " ' is not an Orlune document.");
  }
  // Where no probe file can be made beside it, a file that is not a
  // document is refused at once; one that fails every read is no exception.
  ExpectRefusedReadWrite(form, "/proc/self/clear_refs");
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

TEST_F(NonRegularFileOpenTest, APipeOnTheCommandLineIsNamed) {
  prompts_.AnswerMessageBox(IDOK);
  TMainFormStartup startup;
  startup.arguments = QStringList{QString::fromStdString(pipe_)};
  {
    TPipeWatchdog watchdog(pipe_, std::chrono::seconds(20));
    form_ = std::make_unique<TMainForm>(nullptr, std::move(startup));
    EXPECT_FALSE(watchdog.fired) << "the start blocked";
  }
  EXPECT_EQ(form_->Document(), nullptr);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text.toStdString(), "' " + pipe_ + " ' is a named pipe, not a document file.");
}

// ---- the built program ----

// An X server of the test's own, where the program shows its windows as for
// a user; it picks a free display and names it on its output.
class TXServer {
 public:
  TXServer() {
    server_.setProgram("Xvfb");
    server_.setArguments({"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x900x24"});
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start();
    if (!server_.waitForStarted(10000)) return;
    const QDeadlineTimer deadline(60000);
    while (!server_.canReadLine() && server_.state() == QProcess::Running && !deadline.hasExpired())
      server_.waitForReadyRead(int(deadline.remainingTime()));
    const QByteArray number = server_.readLine().trimmed();
    if (!number.isEmpty()) display = ":" + QString::fromLatin1(number);
  }
  ~TXServer() {
    server_.kill();
    server_.waitForFinished(10000);
  }
  QString display;  // empty when the server did not start

 private:
  QProcess server_;
};

// Runs the window waiter of the install tests on display; its output, or ""
// when the windows did not show within its bound.
QString AwaitWindows(const QString& display, const QStringList& arguments) {
  QProcess waiter;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  waiter.setProcessEnvironment(env);
  waiter.start("python3", QStringList{ORLUNE_SOURCE_DIR "/tests/install/await_window.py", "30"} + arguments);
  if (!waiter.waitForFinished(60000) || waiter.exitCode() != 0) return QString();
  return QString::fromLatin1(waiter.readAllStandardOutput()).trimmed();
}

// Waits until the program's main window shows with a message box over it;
// the box's kind ("error", "question"...), or "" when none showed.
QString ShownMessageKind(const QString& display) {
  const QStringList windows = AwaitWindows(display, {"--count", "2"}).split('\n', Qt::SkipEmptyParts);
  if (windows.size() != 2) return QString();
  const QString told = AwaitWindows(display, {"--kind", "--not", windows[0]});
  return told.section(' ', 1);
}

// Whether the process holds a descriptor on the file at path.
bool HoldsFile(qint64 pid, const std::string& path) {
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return false;
  std::error_code error;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    struct stat st {};
    if (::stat(fd.path().c_str(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino) return true;
  }
  return false;
}

// The built program, started as a user starts it: a program folder of its
// own (a copy of the program beside the library), its own settings and
// temporary folders, on an X server of the test's own. Once the message it
// shows is on the screen, waiting for an answer, the test looks at what the
// program holds and then ends it.
TEST_F(NonRegularFileOpenTest, TheBuiltProgramNeitherBlocksOnAPipeNorOpensAProcFile) {
  const QString built = QStringLiteral(ORLUNE_PROGRAM_DIR "/orlune");
  if (!QFile::exists(built)) GTEST_SKIP() << "the program is not built";
  for (const char* tool : {"Xvfb", "xwd", "python3"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is missing";
  TXServer x;
  ASSERT_FALSE(x.display.isEmpty()) << "Xvfb did not start";
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QString programDir = scratch.filePath("program");
  ASSERT_TRUE(QDir().mkpath(programDir));
  ASSERT_TRUE(QFile::copy(built, programDir + "/orlune"));
  ASSERT_TRUE(QFile::link(QStringLiteral(ORLUNE_PROGRAM_DIR "/libdvk.so"), programDir + "/libdvk.so"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("DISPLAY", x.display);
  env.remove("WAYLAND_DISPLAY");
  env.remove("XAUTHORITY");
  env.insert("HOME", scratch.filePath("home"));
  env.insert("XDG_CONFIG_HOME", scratch.filePath("config"));
  env.insert("XDG_RUNTIME_DIR", scratch.filePath("runtime"));
  QDir().mkpath(scratch.filePath("runtime"));
  const std::string before = Listing(folder_);

  struct Case {
    QString label;
    QStringList arguments;
    std::string file;  // "" for the program's own status file
  } cases[] = {
      {"pipe", {QString::fromStdString(pipe_)}, pipe_},
      {"pipe read-only", {"--read-only", QString::fromStdString(pipe_)}, pipe_},
      {"its own status in /proc, read-only", {"--read-only", "/proc/self/status"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label.toStdString());
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(programDir + "/orlune", c.arguments);
    ASSERT_TRUE(program.waitForStarted(10000));
    const qint64 pid = program.processId();
    const QString shown = ShownMessageKind(x.display);
    const bool waits = shown == "error";
    EXPECT_TRUE(waits) << "the program showed no error message but '" << shown.toStdString() << "'";
    const std::string file = c.file.empty() ? QString("/proc/%1/status").arg(pid).toStdString() : c.file;
    EXPECT_FALSE(HoldsFile(pid, file)) << "the file is open as a document";
    if (!c.file.empty()) {
      // Nobody reads the pipe: an open for writing finds no reader.
      const int writer = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
      EXPECT_LT(writer, 0) << "the program opened the pipe";
      if (writer >= 0) ::close(writer);
    }
    program.kill();
    program.waitForFinished(10000);
    if (!waits) ADD_FAILURE() << program.readAll().toStdString();
  }
  EXPECT_EQ(Listing(folder_), before) << "nothing was created beside the files";
}

}  // namespace
