// The drag files of a copy of the program killed during its drag go at the
// next start; those of a copy still running stay.
#include <signal.h>

#include "mainform/application.h"
#include "ole_drag_fixture.h"
#include "platform/escape_poller.h"

namespace {

inline constexpr char kKilledSender[] = "ORLUNE_TEST_KILLED_SENDER";

// The drag folders in the exchange folder, by name.
QStringList DragFolders() {
  return QDir(QString::fromStdString(TExchangeFolder::DefaultPath()))
      .entryList({"drag-*"}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Kills this process once a branch copy's files lie in a drag's folder:
// the copy looks for Esc before each entry it copies.
class TKillWhileCopying : public TEscapePoller {
 public:
  bool PeekEscapeKey(QWidget*) override {
    const QDir exchange(QString::fromStdString(TExchangeFolder::DefaultPath()));
    for (const QString& drag : exchange.entryList({"drag-*"}, QDir::Dirs))
      if (!QDir(exchange.filePath(drag)).entryList({"copy-*"}, QDir::Dirs).isEmpty()) ::kill(::getpid(), SIGKILL);
    return false;
  }
};

// The sending copy of the next test, run by it in a second process: it is
// killed while it writes its dragged branch for a receiver. Skipped when
// run alone.
TEST_F(OleDragTest, KilledSenderProcess) {
  if (qEnvironmentVariableIsEmpty(kKilledSender)) GTEST_SKIP() << "run by the test of the second process";
  qputenv("XDG_RUNTIME_DIR", qgetenv(kReceiverExchange));
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("Theirs").Attach("one.bin", std::string(4096, '1')).Attach("two.bin", std::string(4096, '2'));
    doc.Item("a\\b").Title("Below").Attach("three.bin", std::string(4096, '3'));
  });
  ASSERT_TRUE(form.SelectNode(Find("Theirs")));
  TKillWhileCopying killer;
  TScopedEscapePoller killing(killer);
  launcher_.onDrag = [](QWidget*, const QMimeData& data) {
    dynamic_cast<const TDelayedFileData&>(data).Producer()();  // a receiver asks for the branch
    return Qt::CopyAction;
  };
  form.StartBranchDrag();
  ADD_FAILURE() << "the copy was not killed while it wrote its branch";
}

TEST_F(OleDragTest, TheDragFilesOfACopyKilledDuringItsDragGoAtTheNextStartAndLiveOnesStay) {
  TMainForm& form = Open([](TDocBuilder& doc) { doc.Item("a").Title("Mine"); });
  // This copy's drag waits for its drop notice: its files are live.
  launcher_.onDrag = [](QWidget*, const QMimeData&) { return Qt::CopyAction; };
  ASSERT_TRUE(form.SelectNode(Find("Mine")));
  ASSERT_TRUE(form.StartBranchDrag());
  const QDir exchange(QString::fromStdString(TExchangeFolder::DefaultPath()));
  const auto listing = [&] {
    return exchange.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name).join(" ");
  };
  const QStringList live = DragFolders();
  ASSERT_EQ(live.size(), 1);
  const QString before = listing();

  QProcess killed;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kKilledSender, "1");
  env.insert(kReceiverExchange, qEnvironmentVariable("XDG_RUNTIME_DIR"));
  killed.setProcessEnvironment(env);
  killed.setProcessChannelMode(QProcess::ForwardedChannels);
  killed.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=OleDragTest.KilledSenderProcess"});
  ASSERT_TRUE(killed.waitForFinished(60000));
  ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit) << "killed while it wrote its branch";
  QStringList left = DragFolders();
  left.removeAll(live.front());
  ASSERT_EQ(left.size(), 1) << "the killed copy's drag folder";
  // The copy's own files lie in it, beside the branch file cut short.
  EXPECT_EQ(QDir(exchange.filePath(left.front())).entryList({"copy-*"}, QDir::Dirs).size(), 1);

  RemoveEarlierRunsLeftovers();  // what the next start does
  EXPECT_EQ(listing().toStdString(), before.toStdString()) << "all the killed copy left has gone";
  EXPECT_TRUE(QFileInfo(exchange.filePath(live.front())).isDir()) << "this copy's live drag stays";
  form.EndDropNoticeWait();
}

}  // namespace
