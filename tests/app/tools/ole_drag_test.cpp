// Drags that leave the window (OLE drag on), through the launcher double:
// when a drag starts, what it carries, and what the sender deletes after a
// drop notice of its drag.
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <map>

#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "forms/list_view.h"
#include "mainform/node_data.h"
#include "content/notes_store.h"
#include "platform/delayed_file_data.h"
#include "platform/drag_notice.h"
#include "platform/drop_notice_wait.h"
#include "platform/exchange_folder.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/drag_launcher_double.h"
#include "support/fixture_package.h"
#include "support/own_temp_folder.h"
#include "platform/escape_poller.h"
#include "tools/branch_transfer.h"

namespace {

void Mouse(QWidget* viewport, QEvent::Type type, const QPoint& at, Qt::MouseButtons held) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(viewport, &event);
}

// What a receiver run in a second process is handed, by environment.
constexpr char kReceiverNotice[] = "ORLUNE_TEST_RECEIVER_NOTICE";
constexpr char kReceiverFile[] = "ORLUNE_TEST_RECEIVER_FILE";
constexpr char kReceiverDocument[] = "ORLUNE_TEST_RECEIVER_DOCUMENT";
constexpr char kReceiverExchange[] = "ORLUNE_TEST_RECEIVER_EXCHANGE";
constexpr char kReceiverPlannedFiles[] = "ORLUNE_TEST_RECEIVER_PLANNED_FILES";

class OleDragTest : public DocumentsTest {
 protected:
  TMainForm& Open(const std::function<void(TDocBuilder&)>& build) {
    const std::string path = folder_ + "source.ozt";
    {
      TDocBuilder doc(Dvk(), path);
      build(doc);
      doc.Save();
    }
    TMainForm& form = Start();
    form.resize(800, 600);
    form.show();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    form.MyTreeView1->expandAll();
    QApplication::processEvents();
    return form;
  }
  TTreeNode* Find(const QString& text) {
    auto found = form_->MyTreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }
  // Presses on the item and moves by (dx, dy) with the button held; whether
  // a drag ran.
  bool PressAndMove(TTreeNode* item, int dx, int dy) {
    QWidget* viewport = form_->MyTreeView1->viewport();
    const QPoint at = form_->MyTreeView1->visualItemRect(item).center();
    const int before = launcher_.Count();
    Mouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(viewport, QEvent::MouseMove, at + QPoint(dx, dy), Qt::LeftButton);
    Mouse(viewport, QEvent::MouseButtonRelease, at + QPoint(dx, dy), Qt::NoButton);
    return launcher_.Count() > before;
  }
  bool PressAndMoveInList(const QPoint& at, int dx) {
    QWidget* viewport = form_->ListView1->ShownView()->viewport();
    const int before = launcher_.Count();
    Mouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(viewport, QEvent::MouseMove, at + QPoint(dx, 0), Qt::LeftButton);
    Mouse(viewport, QEvent::MouseButtonRelease, at + QPoint(dx, 0), Qt::NoButton);
    return launcher_.Count() > before;
  }
  QStringList DraggedFiles() const {
    QStringList files;
    for (const QUrl& url : launcher_.last->urls()) files << url.toLocalFile();
    return files;
  }
  TDragNotice DragNotice() const {
    return ParseDragNotice(launcher_.last->data(kDragNoticeMime).toStdString()).value_or(TDragNotice{});
  }
  // The drop notice a receiver writes after it moved the data of the drag.
  static void WriteNoticeFor(const TDragNotice& drag, const std::string& instance, uint32_t itemId = 0) {
    TDragNotice drop = drag;
    drop.deleteSource = true;
    drop.instanceId = instance;
    drop.itemId = itemId;
    auto folder = TExchangeFolder::OpenDefault();
    ASSERT_TRUE(folder);
    ASSERT_TRUE(WriteDropNotice(*folder, drop));
  }
  static QStringList Rows(const TMainForm& form) {
    QStringList names;
    for (int i = 0; i < form.ListView1->RowCount(); ++i) names << form.ListView1->topLevelItem(i)->text(0);
    return names;
  }

  // Runs the test `test` of this program in a second process as the
  // receiving copy of the drag of data: it gets the drag's notice, the file
  // under fileKey, the path to leave its document at, and the sender's
  // exchange folder.
  static void StartReceiver(QProcess& receiver, const char* test, const QMimeData& data, const char* fileKey,
                            const QString& file, const QString& received) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kReceiverNotice, QString::fromUtf8(data.data(kDragNoticeMime)));
    env.insert(fileKey, file);
    env.insert(kReceiverDocument, received);
    env.insert(kReceiverExchange, qEnvironmentVariable("XDG_RUNTIME_DIR"));
    receiver.setProcessEnvironment(env);
    receiver.start(QCoreApplication::applicationFilePath(),
                   {QString("--gtest_filter=OleDragTest.") + test, "--gtest_brief=1"});
  }

  // A second window, shown, with a document of its own holding one item
  // "Target".
  std::unique_ptr<TMainForm> OpenReceiver() {
    const std::string path = folder_ + "receiver.ozt";
    {
      TDocBuilder doc(Dvk(), path);
      doc.Item("t").Title("Target");
      doc.Save();
    }
    auto receiver = std::make_unique<TMainForm>(nullptr, TMainFormStartup{});
    prompts_.asked.clear();
    EXPECT_TRUE(receiver->OpenDocument(path, false, false, false));
    receiver->resize(800, 600);
    receiver->show();
    QApplication::processEvents();
    return receiver;
  }

  OwnTempFolder temp_;
  TDragLauncherDouble launcher_;
  TScopedDragLauncher scoped_{launcher_};
};

TEST_F(OleDragTest, ADragStartsAtFourPixelsOnEitherAxisFromAPressOnAnItem) {
  TMainForm& form = Open([](TDocBuilder& doc) { doc.Item("a").Title("A"); });
  TTreeNode* a = Find("A");
  ASSERT_TRUE(form.SelectNode(a));
  const struct {
    int dx, dy;
    bool drags;
  } cases[] = {{3, 3, false}, {-3, 3, false}, {4, 0, true}, {0, 4, true}, {-4, 0, true}, {0, -4, true}};
  for (const auto& c : cases) EXPECT_EQ(PressAndMove(a, c.dx, c.dy), c.drags) << c.dx << "," << c.dy;
  ASSERT_EQ(launcher_.Count(), 4);
  EXPECT_EQ(launcher_.sources.back(), form.MyTreeView1);

  // Without OLE drag the window's own drag takes its place.
  ConfigOptions.TreeView.OleDrag = false;
  EXPECT_FALSE(PressAndMove(a, 10, 0));
}

TEST_F(OleDragTest, TheBranchIsOfferedAsACompleteDocumentNamedByItsTitle) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("What: a/b*c?").Notes(FormattedNote("old"));
    doc.Item("a\\c").Title("Child");
    doc.Item("b").Title("");
  });
  ASSERT_TRUE(form.SelectNode(Find("What: a/b*c?")));
  // An edit not stored yet goes into the document before the export.
  form.MyRichEdit1->selectAll();
  form.MyRichEdit1->insertPlainText("edited before the drag");
  ASSERT_TRUE(form.StartBranchDrag());
  QStringList files = DraggedFiles();
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(QFileInfo(files[0]).fileName(), "What_ a_b_c_.ozt");
  const std::string exchange = TExchangeFolder::DefaultPath();
  EXPECT_TRUE(files[0].startsWith(QString::fromStdString(exchange + "/drag-"))) << files[0].toStdString();
  struct stat st;
  ASSERT_EQ(::stat(files[0].toLocal8Bit().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(form.MyRichEdit1->IsModified()) << "the note was stored first";

  TDVK_DllWrapper& dvk = Dvk();
  TStructStorageDocument* copy = dvk.dvk_open(files[0].toLocal8Bit().constData(), true, nullptr);
  ASSERT_NE(copy, nullptr) << "the library opens the branch file";
  std::string root = form.GetNodePath(Find("What: a/b*c?"));
  root.resize(root.size() - 2);  // the item's entry name is "a"
  const auto tree = DocTree(dvk, copy, root, folder_ + "scratch");
  std::string titles;
  for (const auto& [path, entry] : tree) titles += entry.hint + ";";
  EXPECT_NE(titles.find("What: a/b*c?;"), std::string::npos) << titles;
  EXPECT_NE(titles.find("Child;"), std::string::npos) << titles;
  dvk.dvk_close(copy);

  const TDragNotice notice = DragNotice();
  EXPECT_EQ(notice.kind, TDragKind::Branch);
  EXPECT_EQ(notice.instanceId, form.DragInstanceId());
  EXPECT_EQ(notice.itemId, static_cast<TOutlineItem*>(Find("What: a/b*c?"))->Id());
  EXPECT_FALSE(notice.deleteSource);
  EXPECT_EQ(notice.storagePath, form.GetNodePath(Find("What: a/b*c?")));

  // An empty title: "unknown" and a number; the earlier drag's files go.
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(1)));
  ASSERT_TRUE(form.StartBranchDrag());
  EXPECT_FALSE(QFileInfo::exists(files[0]));
  files = DraggedFiles();
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(QRegularExpression("^unknown[0-9]+\\.ozt$").match(QFileInfo(files[0]).fileName()).hasMatch())
      << files[0].toStdString();
}

TEST_F(OleDragTest, ALongTitleGivesTheLongestFileNameTheFileSystemTakes) {
  // 84 CJK characters are 252 bytes: with ".ozt" one byte too many.
  QString cjk;
  for (int i = 0; i < 84; ++i) cjk += QChar(0x4E00 + i);
  const struct {
    QString title;
    QString expected;  // the file's name
  } cases[] = {
      {cjk, cjk.left(83) + ".ozt"},
      {QString(251, 'a'), QString(251, 'a') + ".ozt"},
      {QString(300, 'b'), QString(251, 'b') + ".ozt"},
      {QString(250, 'c') + QChar(0xE9) + "d", QString(250, 'c') + ".ozt"},  // a two-byte character is not split
  };
  TMainForm& form = Open([&](TDocBuilder& doc) {
    for (size_t i = 0; i < std::size(cases); ++i)
      doc.Item(std::to_string(i)).Title(cases[i].title.toStdString());
  });
  for (const auto& c : cases) {
    ASSERT_TRUE(form.SelectNode(Find(c.title)));
    ASSERT_TRUE(form.StartBranchDrag()) << c.title.size();
    const QStringList files = DraggedFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFileInfo(files[0]).fileName(), c.expected);
    TStructStorageDocument* copy = Dvk().dvk_open(QFile::encodeName(files[0]).constData(), true, nullptr);
    EXPECT_NE(copy, nullptr) << "the branch is in it";
    Dvk().dvk_close(copy);
  }
}

TEST_F(OleDragTest, TheBranchFileIsWrittenOnlyWhenAReceiverAsksForIt) {
  const std::string big(4 << 20, 'x');
  TMainForm& form = Open([&](TDocBuilder& doc) {
    doc.Item("a").Title("Big").Attach("big.bin", big, DVK_PACK_STORED);
    doc.Item("b").Title("Other");
  });
  // The placeholder of the running drag, found without asking the data.
  auto placeholder = [] {
    QDir exchange(QString::fromStdString(TExchangeFolder::DefaultPath()));
    for (const QFileInfo& drag : exchange.entryInfoList({"drag-*"}, QDir::Dirs))
      for (const QFileInfo& file : QDir(drag.filePath()).entryInfoList({"*.ozt"}, QDir::Files)) return file;
    return QFileInfo();
  };

  // A program the drop lands on asks for the files: they are complete then.
  qint64 sizeBefore = -1;
  launcher_.onDrag = [&](QWidget*, const QMimeData& data) {
    EXPECT_TRUE(data.hasUrls());
    sizeBefore = placeholder().size();
    const QList<QUrl> urls = data.urls();
    EXPECT_EQ(urls.size(), 1);
    const QString file = urls.value(0).toLocalFile();
    EXPECT_GT(QFileInfo(file).size(), 0);
    TStructStorageDocument* copy = Dvk().dvk_open(QFile::encodeName(file).constData(), true, nullptr);
    EXPECT_NE(copy, nullptr) << "a complete document";
    Dvk().dvk_close(copy);
    EXPECT_EQ(QByteArray(data.data("text/uri-list")).trimmed(), urls.value(0).toEncoded()) << "as raw bytes too";
    return Qt::CopyAction;
  };
  ASSERT_TRUE(form.SelectNode(Find("Big")));
  ASSERT_TRUE(form.StartBranchDrag());
  EXPECT_EQ(sizeBefore, 0) << "nothing was written when the drag started";

  // A move onto an item of the same window moves inside the document and
  // never writes the file.
  launcher_.onDrag = [&](QWidget*, const QMimeData& data) {
    const QPoint at = form.MyTreeView1->visualItemRect(Find("Other")).center();
    EXPECT_TRUE(form.DropFileTarget3Take(data, at, Qt::ShiftModifier));
    QApplication::processEvents();
    return Qt::MoveAction;
  };
  ASSERT_TRUE(form.SelectNode(Find("Big")));
  ASSERT_TRUE(form.StartBranchDrag());
  form.MyTreeView1->expandAll();
  EXPECT_EQ(Find("Big")->parent(), Find("Other")) << "the branch moved";
  EXPECT_EQ(placeholder().size(), 0);
}

// Looks at the drag's folder at every poll of the copy that writes the branch.
class TDragFolderWatch : public TEscapePoller {
 public:
  explicit TDragFolderWatch(QString placeholder) : placeholder_(std::move(placeholder)) {}
  bool PeekEscapeKey(QWidget*) override {
    ++polls;
    largest = std::max(largest, QFileInfo(placeholder_).size());
    return false;
  }
  int polls = 0;
  qint64 largest = 0;

 private:
  QString placeholder_;
};

// A receiver that opens the dragged file while it is being written finds it
// empty, never part of a package: the branch takes the file's name whole.
TEST_F(OleDragTest, TheBranchFileHoldsNoPartOfAPackageWhileItIsWritten) {
  const std::string part(1 << 20, 'p');
  TMainForm& form = Open([&](TDocBuilder& doc) {
    doc.Item("a").Title("Big");
    for (int i = 0; i < 4; ++i)
      doc.Item("a\\" + std::to_string(i)).Title("Part").Attach("p.bin", part + char('0' + i), DVK_PACK_STORED);
  });
  std::unique_ptr<TDragFolderWatch> watch;
  std::unique_ptr<TScopedEscapePoller> polling;
  QString file;
  QStringList besides;
  launcher_.onDrag = [&](QWidget*, const QMimeData& data) {
    file = QString::fromUtf8(data.data(kDragFilesMime)).trimmed();
    watch = std::make_unique<TDragFolderWatch>(file);
    polling = std::make_unique<TScopedEscapePoller>(*watch);
    EXPECT_EQ(data.urls().value(0).toLocalFile(), file);
    besides = QFileInfo(file).dir().entryList(QDir::Files | QDir::Hidden);
    return Qt::CopyAction;
  };
  ASSERT_TRUE(form.SelectNode(Find("Big")));
  ASSERT_TRUE(form.StartBranchDrag());
  ASSERT_TRUE(watch);
  EXPECT_GT(watch->polls, 0);
  EXPECT_EQ(watch->largest, 0) << "no part of the package under the file's name";
  TStructStorageDocument* copy = Dvk().dvk_open(QFile::encodeName(file).constData(), true, nullptr);
  EXPECT_NE(copy, nullptr) << "a complete document";
  if (copy) {
    EXPECT_TRUE(Dvk().dvk_path_exists(copy, "\\Ventrel\\data\\a\\3\\"));
    Dvk().dvk_close(copy);
  }
  EXPECT_FALSE(besides.join(' ').contains(".~")) << besides.join(' ').toStdString();
  polling.reset();
}

TEST_F(OleDragTest, AttachmentsDragFromEveryViewStyleWithAlignedAttributeLines) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("a")
        .Title("A")
        .Attach("one.txt", "1", DVK_PACK_ZLIB, "first, with a comma\r\nand a line break", 0x20, 0)
        .Attach("two.txt", "22")
        .Shortcut("three.lnk", "/tmp/x");
  });
  ASSERT_TRUE(form.SelectNode(Find("A")));
  form.ShowAttachmentPane(true);
  form.ListView1->setMinimumHeight(200);  // room below the rows
  QApplication::processEvents();
  ASSERT_EQ(Rows(form), (QStringList{"one.txt", "two.txt", "three.lnk"}));

  for (int style : {3, 0, 1, 2}) {
    form.ListView1->SetViewStyle(style);
    QApplication::processEvents();
    QAbstractItemView* view = form.ListView1->ShownView();
    const QPoint onRow = view->visualRect(view->model()->index(0, 0)).center();
    EXPECT_FALSE(PressAndMoveInList(QPoint(view->viewport()->width() - 3, view->viewport()->height() - 3), 10))
        << "empty space, style " << style;
    EXPECT_FALSE(PressAndMoveInList(onRow, 3)) << "style " << style;
    ASSERT_TRUE(PressAndMoveInList(onRow, 4)) << "style " << style;
    EXPECT_EQ(launcher_.sources.back(), view);
  }

  // The second entry cannot be fetched any more: it is left out of both
  // lists.
  form.ListView1->SetViewStyle(3);
  form.ListView1->selectAll();
  ASSERT_NE(Dvk().dvk_mark_removed(form.Document(), (form.GetNodePath(Find("A")) + "two.txt").c_str()), 0);
  ASSERT_TRUE(form.StartAttachmentDrag());
  const QStringList files = DraggedFiles();
  ASSERT_EQ(files.size(), 2);
  EXPECT_EQ(QFileInfo(files[0]).fileName(), "one.txt");
  EXPECT_EQ(QFileInfo(files[1]).fileName(), "three.lnk");
  QFile first(files[0]);
  ASSERT_TRUE(first.open(QIODevice::ReadOnly));
  EXPECT_EQ(first.readAll(), "1") << "the content is written before the drag";
  const auto attrs = ParseAttachmentAttrs(launcher_.last->data(kAttachmentAttrsMime).toStdString());
  ASSERT_TRUE(attrs);
  ASSERT_EQ(attrs->size(), 2u);
  EXPECT_EQ((*attrs)[0], (TAttachmentAttrs{0x20, 0, "first, with a comma\r\nand a line break"}));
  EXPECT_EQ((*attrs)[1].appAttributes & 1, 1u) << "the shortcut mark";
  EXPECT_EQ(DragNotice().kind, TDragKind::Attachments);
}

// Names that meet once made disk names ("." and "..", names cut to 255
// bytes) are all dragged, each as a file of its own.
TEST_F(OleDragTest, AttachmentsWhoseDiskNamesMeetAreDraggedAsFilesOfTheirOwn) {
  const std::string path = folder_ + "odd.ozt";
  ASSERT_TRUE(MakeFixture("odd-names", path));
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(Find("Names")));
  form.ShowAttachmentPane(true);
  form.ListView1->selectAll();
  ASSERT_TRUE(form.StartAttachmentDrag());
  std::map<std::string, std::string> dragged;
  for (const QString& file : DraggedFiles()) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    dragged[QFileInfo(file).fileName().toStdString()] = f.readAll().toStdString();
  }
  EXPECT_EQ(dragged, (std::map<std::string, std::string>{{"_", "one dot"},
                                                         {"_1", "two dots"},
                                                         {std::string(255, 'n'), "long a"},
                                                         {std::string(254, 'n') + "1", "long b"},
                                                         {"plain.txt", "plain"}}));
}

TEST_F(OleDragTest, ALockedDocumentRefusesBothDrags) {
  TMainForm& form = Open([](TDocBuilder& doc) { doc.Item("a").Title("A").Attach("one.txt", "1"); });
  ASSERT_TRUE(form.SelectNode(Find("A")));
  form.ShowAttachmentPane(true);
  form.ListView1->selectAll();
  ASSERT_TRUE(Dvk().dvk_lock(form.Document(), "pw"));
  for (bool branch : {true, false}) {
    prompts_.AnswerMessageBox(IDOK);
    EXPECT_FALSE(branch ? form.StartBranchDrag() : form.StartAttachmentDrag());
    ASSERT_FALSE(prompts_.asked.empty());
    EXPECT_TRUE(prompts_.asked.back().text.contains("locked documents can not be copied"));
  }
  EXPECT_EQ(launcher_.Count(), 0);
  Dvk().dvk_unlock(form.Document(), "pw");
}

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

}  // namespace

namespace {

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

}  // namespace

namespace {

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

// The receiving window of the next test, run by it in a second process: it
// takes the late drop on its item with Ctrl (copy as a child), waits for
// the sender's word, imports the branch and saves. Skipped when run alone.
TEST_F(OleDragTest, LateReceiverProcess) {
  if (qEnvironmentVariableIsEmpty(kReceiverNotice)) GTEST_SKIP() << "run by the test of the second process";
  // The sender's exchange folder, where the drag's folder lies.
  qputenv("XDG_RUNTIME_DIR", qgetenv(kReceiverExchange));
  TMainForm& form = Open([](TDocBuilder& doc) { doc.Item("t").Title("Target"); });
  TTreeNode* target = form.MyTreeView1->topLevelItem(0);
  const auto late = LateBranchData(qgetenv(kReceiverNotice), qgetenv(kReceiverPlannedFiles));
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
  launcher_.onDrag = [&](QWidget*, const QMimeData& data) {
    StartReceiver(receiver, "LateReceiverProcess", data, kReceiverPlannedFiles,
                  QString::fromUtf8(data.data(kDragFilesMime)), received);
    return Qt::CopyAction;
  };
  ASSERT_TRUE(sender.SelectNode(Find("Big")));
  ASSERT_TRUE(sender.StartBranchDrag());
  ASSERT_TRUE(receiver.waitForStarted(30000));
  // The sender answers the request for the file list, while the receiver
  // has stopped waiting for the answer and waits for the word instead.
  QTest::qWait(1000);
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

// The sender's word is that it could not write the branch: the receiver
// says why, naming the file, and nothing arrives.
TEST_F(OleDragTest, ABranchTheSenderCouldNotWriteIsNamedWithTheReason) {
  TMainForm& sender = Open([](TDocBuilder& doc) { doc.Item("a").Title("Big"); });
  auto receiver = OpenReceiver();
  ASSERT_NE(receiver->Document(), nullptr);
  TTreeNode* target = receiver->MyTreeView1->topLevelItem(0);
  QString planned;
  launcher_.onDrag = [&](QWidget*, const QMimeData& data) {
    planned = QString::fromUtf8(data.data(kDragFilesMime)).trimmed();
    const auto own = TExchangeFolder::Open(QFileInfo(planned).path().toStdString());
    EXPECT_TRUE(own && own->WriteFile(kDragFilesStateName, FormatDragFilesState({false, "the disk is full"})));
    const auto late = LateBranchData(data.data(kDragNoticeMime), data.data(kDragFilesMime));
    EXPECT_TRUE(receiver->DropFileTarget3Take(*late, receiver->MyTreeView1->visualItemRect(target).center(),
                                              Qt::ControlModifier));
    QApplication::processEvents();
    return Qt::CopyAction;
  };
  prompts_.AnswerMessageBox(IDOK);
  ASSERT_TRUE(sender.SelectNode(Find("Big")));
  ASSERT_TRUE(sender.StartBranchDrag());
  EXPECT_EQ(Outline(receiver->MyTreeView1), "Target\n");
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text, "The dragged branch ' " + planned + " ' did not arrive: the disk is full.");
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
  receiver.reset();
}

}  // namespace
