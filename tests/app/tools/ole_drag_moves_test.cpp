// What the sender of a drag that left the window deletes after a drop
// notice of its drag: in time or late, from a window of this process or a
// receiver in a second process, and a branch whose file list came too late.
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QLabel>
#include <random>

#include "ole_drag_fixture.h"
#include "platform/escape_poller.h"
#include "support/file_size_limit.h"
#include "support/hang_watchdog.h"
#include "support/small_disk.h"

namespace {

TEST_F(OleDragTest, TheSenderDeletesExactlyTheDraggedBranchOnItsOwnNotice) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("A");
    doc.Item("a\\c").Title("C");
    doc.Item("a\\c\\d").Title("D");
    doc.Item("b").Title("B");
  });
  const std::string other = NewNoticeId();
  const struct {
    const char* what;
    // Runs while the drag runs; writes the receiver's notice or not.
    std::function<void(TMainForm&, const TDragNotice&)> receiver;
    const char* outline;
    bool stopMessage;
  } cases[] = {
      {"no notice", [](TMainForm&, const TDragNotice&) {}, "A\n  C\n    D\nB\n", false},
      {"another drag's notice",
       [&](TMainForm&, const TDragNotice& drag) {
         TDragNotice stale = drag;
         stale.dragId = NewNoticeId();
         WriteNoticeFor(stale, other);
       },
       "A\n  C\n    D\nB\n", false},
      {"another copy moved it", [&](TMainForm&, const TDragNotice& drag) { WriteNoticeFor(drag, other); }, "A\nB\n",
       false},
      {"dropped below itself in this window",
       [&](TMainForm& f, const TDragNotice& drag) {
         WriteNoticeFor(drag, f.DragInstanceId(), static_cast<TOutlineItem*>(Find("D"))->Id());
       },
       "A\n  C\n    D\nB\n", true},
      {"the dragged item is gone: its parent stays",
       [&](TMainForm& f, const TDragNotice& drag) {
         f.DeleteBranch(Find("C"), false);
         WriteNoticeFor(drag, other);
       },
       "A\nB\n", false},
  };
  const std::string path = form.DocFileName();
  for (const auto& c : cases) {
    ASSERT_TRUE(form.OpenDocument(path, false, false, false)) << c.what;
    ASSERT_EQ(Outline(form.MyTreeView1), "A\n  C\n    D\nB\n") << c.what;
    form.MyTreeView1->expandAll();
    // Each case starts from the saved document.
    ASSERT_TRUE(form.SelectNode(Find("C")));
    launcher_.onDrag = [&](QWidget*, const QMimeData& data) {
      c.receiver(form, *ParseDragNotice(data.data(kDragNoticeMime).toStdString()));
      return Qt::CopyAction;
    };
    if (c.stopMessage) prompts_.AnswerMessageBox(IDOK);
    prompts_.asked.clear();
    ASSERT_TRUE(form.StartBranchDrag()) << c.what;
    EXPECT_EQ(Outline(form.MyTreeView1), c.outline) << c.what;
    EXPECT_EQ(!prompts_.asked.empty(), c.stopMessage) << c.what;
    if (c.stopMessage) {
      EXPECT_TRUE(prompts_.asked.back().text.contains("unreasonable to move branch"));
    }
    form.EndDropNoticeWait();
    form.UnloadDocument();  // unsaved: each case starts from the saved document
  }
}

TEST_F(OleDragTest, ANoticeBeforeTheDeadlineCompletesTheMoveOneAfterItOrAfterACancelDoesNot) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("A").Attach("one.txt", "1").Attach("two.txt", "2").Attach("three.txt", "3");
    doc.Item("b").Title("B");
  });
  const std::string other = NewNoticeId();
  ASSERT_TRUE(form.SelectNode(Find("A")));
  form.ShowAttachmentPane(true);
  QApplication::processEvents();
  form.ListView1->topLevelItem(0)->setSelected(true);
  form.ListView1->topLevelItem(2)->setSelected(true);

  // A notice that comes after the drag returned, while the sender waits.
  ASSERT_TRUE(form.StartAttachmentDrag());
  const TDragNotice drag = DragNotice();
  ASSERT_NE(form.DropNoticeWaiting(), nullptr);
  // The user selects something else meanwhile: the recorded names go.
  form.ListView1->clearSelection();
  form.ListView1->topLevelItem(1)->setSelected(true);
  WriteNoticeFor(drag, other);
  ASSERT_TRUE(form.DropNoticeWaiting()->Check());
  EXPECT_EQ(Rows(form), QStringList{"two.txt"});
  EXPECT_EQ(form.DropNoticeWaiting(), nullptr);

  // After the deadline a notice deletes nothing.
  form.ListView1->selectAll();
  ASSERT_TRUE(form.StartAttachmentDrag());
  TDropNoticeWait* wait = form.DropNoticeWaiting();
  ASSERT_NE(wait, nullptr);
  wait->Expire();
  WriteNoticeFor(DragNotice(), other);
  EXPECT_FALSE(wait->Check());
  EXPECT_EQ(Rows(form), QStringList{"two.txt"});

  // A cancelled drag waits for nothing.
  launcher_.result = Qt::IgnoreAction;
  ASSERT_TRUE(form.StartAttachmentDrag());
  EXPECT_EQ(form.DropNoticeWaiting(), nullptr);
  WriteNoticeFor(DragNotice(), other);
  QApplication::processEvents();
  EXPECT_EQ(Rows(form), QStringList{"two.txt"});

  // Attachments dropped back on their own item delete nothing.
  launcher_.result = Qt::CopyAction;
  launcher_.onDrag = [&](QWidget*, const QMimeData& data) {
    WriteNoticeFor(*ParseDragNotice(data.data(kDragNoticeMime).toStdString()), form.DragInstanceId(),
                   static_cast<TOutlineItem*>(Find("A"))->Id());
    return Qt::CopyAction;
  };
  prompts_.AnswerMessageBox(IDOK);
  ASSERT_TRUE(form.StartAttachmentDrag());
  EXPECT_EQ(Rows(form), QStringList{"two.txt"});
  ASSERT_FALSE(prompts_.asked.empty());
  EXPECT_TRUE(prompts_.asked.back().text.contains("unreasonable to move attachments"));
}

// Two windows of one process, each with its own document: the receiver
// stands in for the drop target (it imports what is dropped and writes the
// drop notice of a move), the sender is the real one.
TEST_F(OleDragTest, TwoWindowsMoveABranchAndAttachmentsEndToEnd) {
  TMainForm& sender = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("A");
    doc.Item("a\\c").Title("C");
    doc.Item("b")
        .Title("B")
        .Attach("keep.txt", "k")
        .Attach("one.txt", "1", DVK_PACK_ZLIB, "a comment, with commas, two", 0x20, 0)
        .Shortcut("link.lnk", "/tmp/target");
  });
  prompts_.AnswerMessageBox(IDNO);  // first use
  auto receiver = OpenReceiver();
  ASSERT_NE(receiver->Document(), nullptr);
  EXPECT_NE(sender.DragInstanceId(), receiver->DragInstanceId());
  TTreeNode* target = receiver->MyTreeView1->topLevelItem(0);

  std::optional<std::vector<TAttachmentAttrs>> arrivedAttrs;
  launcher_.onDrag = [&](QWidget*, const QMimeData& data) {
    const auto drag = ParseDragNotice(data.data(kDragNoticeMime).toStdString());
    EXPECT_TRUE(drag);
    if (!drag) return Qt::IgnoreAction;
    if (drag->kind == TDragKind::Attachments)
      arrivedAttrs = ParseAttachmentAttrs(data.data(kAttachmentAttrsMime).toStdString());
    // The receiver's own drop target takes the drop on its item, Shift
    // moving: its command runs once the drop event has returned and writes
    // the drop notice.
    const QPoint at = receiver->MyTreeView1->visualItemRect(target).center();
    EXPECT_TRUE(receiver->DropFileTarget3Take(data, at, Qt::ShiftModifier));
    QApplication::processEvents();
    return Qt::MoveAction;
  };

  ASSERT_TRUE(sender.SelectNode(Find("A")));
  ASSERT_TRUE(sender.StartBranchDrag());
  EXPECT_EQ(Outline(sender.MyTreeView1), "B\n");
  receiver->MyTreeView1->expandAll();
  EXPECT_EQ(Outline(receiver->MyTreeView1), "Target\n  A\n    C\n");

  ASSERT_TRUE(sender.SelectNode(Find("B")));
  sender.ShowAttachmentPane(true);
  QApplication::processEvents();
  ASSERT_EQ(Rows(sender), (QStringList{"keep.txt", "one.txt", "link.lnk"}));
  sender.ListView1->topLevelItem(1)->setSelected(true);
  sender.ListView1->topLevelItem(2)->setSelected(true);
  ASSERT_TRUE(sender.StartAttachmentDrag());
  // Exactly the dragged attachments went to the recycle bin.
  const std::string folder = sender.GetNodePath(Find("B"));
  for (const auto& [name, stays] : {std::pair{"keep.txt", true}, {"one.txt", false}, {"link.lnk", false}})
    EXPECT_EQ(sender.Dvk()->dvk_get_file(sender.Document(), (folder + name).c_str(), false) != nullptr, stays) << name;
  ASSERT_TRUE(arrivedAttrs);
  ASSERT_EQ(arrivedAttrs->size(), 2u);
  EXPECT_EQ((*arrivedAttrs)[0], (TAttachmentAttrs{0x20, 0, "a comment, with commas, two"}));
  EXPECT_EQ((*arrivedAttrs)[1].appAttributes & 1, 1u);
  // They arrived with their comment and shortcut mark.
  const std::string into = receiver->GetNodePath(target);
  auto* one = reinterpret_cast<_TEntryBase*>(
      receiver->Dvk()->dvk_get_file(receiver->Document(), (into + "one.txt").c_str(), false));
  ASSERT_NE(one, nullptr);
  EXPECT_STREQ(receiver->Dvk()->dvk_entry_gethint(one), "a comment, with commas, two");
  auto* link = reinterpret_cast<_TEntryBase*>(
      receiver->Dvk()->dvk_get_file(receiver->Document(), (into + "link.lnk").c_str(), false));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(receiver->Dvk()->dvk_entry_getappattr(link) & 1, 1);
  receiver.reset();
}

// The receiving window of the next test, run by it in a second process:
// it imports the dropped branch into its document, saves it, and writes the
// drop notice of a move. Skipped when run on its own.
TEST_F(OleDragTest, ReceiverProcess) {
  if (qEnvironmentVariableIsEmpty(kReceiverNotice)) GTEST_SKIP() << "run by the test of the second process";
  const auto drag = ParseDragNotice(qgetenv(kReceiverNotice).toStdString());
  ASSERT_TRUE(drag);
  TMainForm& form = Open([](TDocBuilder& doc) { doc.Item("t").Title("Target"); });
  TTreeNode* target = form.MyTreeView1->topLevelItem(0);
  ASSERT_TRUE(ImportBranchFromFile(form, target, qgetenv(kReceiverFile).toStdString()));
  ASSERT_TRUE(form.Session().Save());
  ASSERT_TRUE(QFile::copy(QString::fromStdString(form.DocFileName()), qEnvironmentVariable(kReceiverDocument)));
  // The sender's exchange folder: this test's fixture made a folder of its own.
  qputenv("XDG_RUNTIME_DIR", qgetenv(kReceiverExchange));
  WriteNoticeFor(*drag, form.DragInstanceId(), static_cast<TOutlineItem*>(target)->Id());
}

TEST_F(OleDragTest, AReceiverInASecondProcessCompletesTheMoveAfterTheDragReturned) {
  TMainForm& sender = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("A");
    doc.Item("a\\c").Title("C");
    doc.Item("b").Title("B");
  });
  const QString received = QString::fromStdString(folder_ + "received.ozt");
  QProcess receiver;
  receiver.setProcessChannelMode(QProcess::ForwardedChannels);
  launcher_.onDrag = [&](QWidget*, const QMimeData& data) {
    // The drop is taken; the other copy does its work after the drag ended.
    StartReceiver(receiver, "ReceiverProcess", data, kReceiverFile, data.urls().value(0).toLocalFile(), received);
    return Qt::MoveAction;
  };
  ASSERT_TRUE(sender.SelectNode(Find("A")));
  ASSERT_TRUE(sender.StartBranchDrag());
  ASSERT_NE(sender.DropNoticeWaiting(), nullptr) << "the sender waits for the other copy";
  EXPECT_EQ(Outline(sender.MyTreeView1), "A\n  C\nB\n");
  EXPECT_TRUE(QTest::qWaitFor([&] { return sender.DropNoticeWaiting() == nullptr; }, 60000));
  ASSERT_TRUE(receiver.state() == QProcess::NotRunning || receiver.waitForFinished(60000));
  EXPECT_EQ(receiver.exitCode(), 0);
  EXPECT_EQ(Outline(sender.MyTreeView1), "B\n");

  TStructStorageDocument* doc = Dvk().dvk_open(received.toLocal8Bit().constData(), true, nullptr);
  ASSERT_NE(doc, nullptr);
  std::string titles;
  for (const auto& [path, entry] : DocTree(Dvk(), doc, "\\", folder_ + "scratch")) titles += entry.hint + ";";
  Dvk().dvk_close(doc);
  EXPECT_NE(titles.find("A;"), std::string::npos) << titles;
  EXPECT_NE(titles.find("C;"), std::string::npos) << titles;
}

// What the window system hands a receiver in another running copy that
// asked for the file list of a branch drag and stopped waiting (5 s) while
// the sender still writes a large branch: the drag's notice and the files'
// paths, no file list.
std::unique_ptr<QMimeData> LateBranchData(const QByteArray& notice, const QByteArray& planned) {
  auto late = std::make_unique<QMimeData>();
  late->setData(kDragNoticeMime, notice);
  late->setData(kDragFilesMime, planned);
  late->setData("text/uri-list", QByteArray(""));  // offered, but the answer did not come
  return late;
}

// Makes the file kReceiverWaiting names at the first look for Esc: the
// receiver looks for it between its looks for the sender's word, and not
// before it waits.
class TWaitingMarker : public TEscapePoller {
 public:
  bool PeekEscapeKey(QWidget*) override {
    if (!marked_) {
      QFile marker(qEnvironmentVariable(kReceiverWaiting));
      marked_ = marker.open(QIODevice::WriteOnly);
    }
    return false;
  }

 private:
  bool marked_ = false;
};

// The receiving window of the next test, run by it in a second process: it
// takes the late drop on its item with Ctrl (copy as a child), waits for
// the sender's word (saying so by a file), imports the branch and saves.
// Skipped when run alone.
TEST_F(OleDragTest, LateReceiverProcess) {
  if (qEnvironmentVariableIsEmpty(kReceiverNotice)) GTEST_SKIP() << "run by the test of the second process";
  // The sender's exchange folder, where the drag's folder lies.
  qputenv("XDG_RUNTIME_DIR", qgetenv(kReceiverExchange));
  TMainForm& form = Open([](TDocBuilder& doc) { doc.Item("t").Title("Target"); });
  TTreeNode* target = form.MyTreeView1->topLevelItem(0);
  const auto late = LateBranchData(qgetenv(kReceiverNotice), qgetenv(kReceiverPlannedFiles));
  TWaitingMarker marker;
  TScopedEscapePoller markWaiting(marker);
  ASSERT_TRUE(form.DropFileTarget3Take(*late, form.MyTreeView1->visualItemRect(target).center(), Qt::ControlModifier));
  QApplication::processEvents();  // the drop's command: it waits, then imports
  form.MyTreeView1->expandAll();
  ASSERT_EQ(Outline(form.MyTreeView1), "Target\n  Big\n");
  EXPECT_TRUE(prompts_.asked.empty()) << prompts_.asked.front().text.toStdString();
  ASSERT_TRUE(form.Session().Save());
  ASSERT_TRUE(QFile::copy(QString::fromStdString(form.DocFileName()), qEnvironmentVariable(kReceiverDocument)));
}

// A branch with an attachment of 200 MB dragged to another running copy
// whose file list came too late: the receiver waits for the sender's word
// in the drag's folder, and the branch arrives whole.
TEST_F(OleDragTest, ABranchOfTwoHundredMegabytesArrivesAfterTheFileListCameTooLate) {
  const std::string big = folder_ + "big.bin";
  {
    QFile f(QString::fromStdString(big));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(qint64(200) << 20));  // sparse
  }
  TMainForm& sender = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("Big");
    doc.Item("b").Title("Other");
  });
  {
    _TTempChangePackOptions stored(sender.Dvk(), sender.Session().DocumentSlot(), DVK_PACK_STORED);
    ASSERT_GE(sender.Dvk()->dvk_import_file(sender.Document(), (sender.GetNodePath(Find("Big")) + "big.bin").c_str(),
                                            big.c_str()),
              0);
  }
  const QString received = QString::fromStdString(folder_ + "received.ozt");
  QProcess receiver;
  receiver.setProcessChannelMode(QProcess::ForwardedChannels);
  const QString waiting = QString::fromStdString(folder_ + "receiver-waits");
  qputenv(kReceiverWaiting, waiting.toUtf8());
  launcher_.onDrag = [&](QWidget*, const QMimeData& data) {
    StartReceiver(receiver, "LateReceiverProcess", data, kReceiverPlannedFiles,
                  QString::fromUtf8(data.data(kDragFilesMime)), received);
    return Qt::CopyAction;
  };
  ASSERT_TRUE(sender.SelectNode(Find("Big")));
  ASSERT_TRUE(sender.StartBranchDrag());
  ASSERT_TRUE(receiver.waitForStarted(30000));
  // The sender answers the request for the file list once the receiver has
  // stopped waiting for the answer and waits for the word instead.
  {
    QEventLoop loop;
    QFileSystemWatcher watcher({QString::fromStdString(folder_)});
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&] {
      if (QFileInfo::exists(waiting)) loop.quit();
    });
    QObject::connect(&receiver, &QProcess::finished, &loop, &QEventLoop::quit);
    if (!QFileInfo::exists(waiting) && receiver.state() != QProcess::NotRunning) loop.exec();
  }
  qunsetenv(kReceiverWaiting);
  ASSERT_TRUE(QFileInfo::exists(waiting)) << "the receiver never waited for the sender's word";
  EXPECT_TRUE(dynamic_cast<const TDelayedFileData&>(*launcher_.last).Producer()());
  ASSERT_TRUE(receiver.waitForFinished(120000));
  EXPECT_EQ(receiver.exitCode(), 0);

  TStructStorageDocument* doc = Dvk().dvk_open(received.toLocal8Bit().constData(), true, nullptr);
  ASSERT_NE(doc, nullptr);
  int32_t size = -1;
  for (const auto& [path, entry] : DocTree(Dvk(), doc, "\\", folder_ + "scratch"))
    if (path.size() >= 8 && path.compare(path.size() - 8, 8, "\\big.bin") == 0)
      size = Dvk().dvk_file_getsize(Dvk().dvk_get_file(doc, path.c_str(), false), false);
  Dvk().dvk_close(doc);
  EXPECT_EQ(size, int32_t(200) << 20);
  // The drag's files stay after the drop, for a receiver still reading.
  const QString planned = QString::fromUtf8(launcher_.last->data(kDragFilesMime)).trimmed();
  EXPECT_TRUE(QFileInfo(planned).isFile() && QFileInfo(planned).size() > 0);
}

// The sender could not write the branch: it says so in the drag's folder,
// or, where even that did not fit, its file is gone. The receiver says why,
// naming the file, and nothing arrives.
TEST_F(OleDragTest, ABranchTheSenderCouldNotWriteIsNamedWithTheReason) {
  TMainForm& sender = Open([](TDocBuilder& doc) { doc.Item("a").Title("Big"); });
  auto receiver = OpenReceiver();
  ASSERT_NE(receiver->Document(), nullptr);
  TTreeNode* target = receiver->MyTreeView1->topLevelItem(0);
  // What the sender does while the receiver waits for its word: the wait
  // looks for Esc between its looks at the drag's folder.
  class TWhileWaiting : public TEscapePoller {
   public:
    bool PeekEscapeKey(QWidget*) override {
      if (act) std::exchange(act, nullptr)();
      return false;
    }
    std::function<void()> act;
  } whileWaiting;
  TScopedEscapePoller looking(whileWaiting);
  const struct {
    const char* what;
    std::function<void(const QString& planned)> sender;
    QString reason;
  } cases[] = {
      {"its word",
       [](const QString& planned) {
         const auto own = TExchangeFolder::Open(QFileInfo(planned).path().toStdString());
         EXPECT_TRUE(own && own->WriteFile(kDragFilesStateName, FormatDragFilesState({false, "the disk is full"})));
       },
       "the disk is full"},
      {"no word, the file removed", [](const QString& planned) { EXPECT_TRUE(QFile::remove(planned)); },
       "the window it was dragged from could not write it; that window says why"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QString planned;
    launcher_.onDrag = [&](QWidget*, const QMimeData& data) {
      planned = QString::fromUtf8(data.data(kDragFilesMime)).trimmed();
      whileWaiting.act = [&] { c.sender(planned); };
      const auto late = LateBranchData(data.data(kDragNoticeMime), data.data(kDragFilesMime));
      EXPECT_TRUE(receiver->DropFileTarget3Take(*late, receiver->MyTreeView1->visualItemRect(target).center(),
                                                Qt::ControlModifier));
      QApplication::processEvents();
      return Qt::CopyAction;
    };
    prompts_.asked.clear();
    prompts_.AnswerMessageBox(IDOK);
    ASSERT_TRUE(sender.SelectNode(Find("Big")));
    {
      THangWatchdog watchdog(std::chrono::seconds(60), "the receiver's wait for the sender's word");
      ASSERT_TRUE(sender.StartBranchDrag());
    }
    EXPECT_EQ(Outline(receiver->MyTreeView1), "Target\n");
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_EQ(prompts_.asked[0].text, "The dragged branch ' Big ' did not arrive: " + c.reason + ".");
    EXPECT_FALSE(whileWaiting.act) << "the receiver waited for the word";
  }
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
  receiver.reset();
}

// With the private folder too small for the dragged branch's attachment, the
// branch cannot be written whole: the drop offers nothing, the receiving
// window says why nothing arrived and takes nothing, no drop notice is
// written and the sender keeps its branch with the attachment. The sender
// named the cause, and its drag's folder holds no branch file and says the
// files are not ready.
TEST_F(OleDragTest, ABranchThatCouldNotBeWrittenWholeNeverArrivesAndTheSenderKeepsIt) {
  TSmallDisk disk(folder_ + "runtime", "1m");
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(disk.folder()));
  std::string big(3 << 20, '\0');  // does not compress: it cannot fit
  std::mt19937 random(7);
  for (char& c : big) c = char(random());
  TMainForm& sender = Open([&](TDocBuilder& doc) {
    doc.Item("a").Title("Big").Attach("big.bin", big, DVK_PACK_STORED);
    doc.Item("b").Title("Other");
  });
  auto receiver = OpenReceiver();
  ASSERT_NE(receiver->Document(), nullptr);
  TTreeNode* target = receiver->MyTreeView1->topLevelItem(0);
  QString planned;
  std::unique_ptr<TFileSizeLimit> limit;  // where no disk can be mounted here
  launcher_.onDrag = [&](QWidget*, const QMimeData& data) {
    planned = QString::fromUtf8(data.data(kDragFilesMime)).trimmed();
    if (!disk.mounted()) limit = std::make_unique<TFileSizeLimit>(512 << 10);
    // Dropped with Shift: moved as a child of the receiver's item.
    EXPECT_TRUE(
        receiver->DropFileTarget3Take(data, receiver->MyTreeView1->visualItemRect(target).center(), Qt::ShiftModifier));
    QApplication::processEvents();
    limit.reset();
    return Qt::MoveAction;
  };
  QString reported;
  prompts_.AnswerDialog(QDialog::Accepted, [&](QDialog& dialog) {
    for (QLabel* label : dialog.findChildren<QLabel*>()) reported += label->text() + "\n";
  });
  prompts_.AnswerMessageBox(IDOK);
  ASSERT_TRUE(sender.SelectNode(Find("Big")));
  ASSERT_TRUE(sender.StartBranchDrag());

  EXPECT_EQ(Outline(receiver->MyTreeView1), "Target\n");
  EXPECT_FALSE(TExchangeFolder::OpenDefault()->ReadFile(kDropNoticeFileName, kMaxNoticeBytes));
  EXPECT_EQ(Outline(sender.MyTreeView1), "Big\nOther\n");
  // The sender names the dragged branch it could not write, and why: its
  // file in the drag's folder is the program's own, never named to the user.
  const QString drags = QFileInfo(planned).path();
  const QString expected =
      disk.mounted()
          ? "The dragged branch ' Big ' cannot be written: the disk of the drag's files ' " + drags + " ' is full."
          : "The dragged branch ' Big ' cannot be written into ' " + drags + " ': ";
  EXPECT_TRUE(reported.contains(expected)) << reported.toStdString();
  EXPECT_FALSE(reported.contains("Big.ozt")) << reported.toStdString();
  ASSERT_EQ(prompts_.asked.size(), 2u);
  EXPECT_TRUE(prompts_.asked[1].text.startsWith("The dragged branch ' Big ' did not arrive: "))
      << prompts_.asked[1].text.toStdString();
  EXPECT_FALSE(prompts_.asked[1].text.contains("Big.ozt")) << "the drag's own file is never named";
  TFileEntry* kept =
      Dvk().dvk_get_file(sender.Document(), (sender.GetNodePath(Find("Big")) + "big.bin").c_str(), false);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(Dvk().dvk_file_getsize(kept, false), int32_t(big.size()));
  EXPECT_FALSE(QFileInfo::exists(planned)) << "a branch file cut short is never offered";
  const auto own = TExchangeFolder::Open(QFileInfo(planned).path().toStdString());
  ASSERT_TRUE(own);
  const auto state = ParseDragFilesState(own->ReadFile(kDragFilesStateName, kMaxNoticeBytes).value_or(""));
  ASSERT_TRUE(state);
  EXPECT_FALSE(state->ready);
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
  sender.EndDropNoticeWait();
  receiver.reset();
}

}  // namespace
