// Drags that leave the window (OLE drag on), through the launcher double:
// when a drag starts, what it carries, and which documents refuse it.
#include "ole_drag_fixture.h"
#include "platform/escape_poller.h"

namespace {

// The distance counts on each axis by itself: a press moved by (3, 3) has gone 6 pixels in all and
// still must not drag, while (4, 0) and (0, -4) must. Negative steps are in the table so that a
// check without an absolute value would show.
TEST_F(OleDragTest, ADragStartsAtFourPixelsOnEitherAxisFromAPressOnAnItem) {
  TMainForm& form = Open([](TDocBuilder& doc) { doc.Item("a").Title("A"); });
  TTreeNode* a = Find("A");
  ASSERT_TRUE(form.SelectNode(a));
  const struct {
    int dx, dy;
    bool drags;
  } cases[] = {{3, 3, false}, {-3, 3, false}, {4, 0, true}, {0, 4, true}, {-4, 0, true}, {0, -4, true}};
  for (const auto& c : cases) EXPECT_EQ(PressAndMove(a, c.dx, c.dy), c.drags) << c.dx << "," << c.dy;
  // Four of the six cases drag, so the launcher has run four times; a refused drag must not reach
  // it. This is an ASSERT because `back()` on an empty list below would be undefined.
  ASSERT_EQ(launcher_.Count(), 4);
  EXPECT_EQ(launcher_.sources.back(), form.MyTreeView1);

  // Without OLE drag the window's own drag takes its place.
  ConfigOptions.TreeView.OleDrag = false;
  // Ten pixels is well past the limit, so the option alone decides this result.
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
  // Each of `:`, `/`, `*` and `?` turns into one underscore and the space stays, so "What: a/b*c?"
  // gives "What_ a_b_c_".
  EXPECT_EQ(QFileInfo(files[0]).fileName(), "What_ a_b_c_.ozt");
  const std::string exchange = TExchangeFolder::DefaultPath();
  EXPECT_TRUE(files[0].startsWith(QString::fromStdString(exchange + "/drag-"))) << files[0].toStdString();
  struct stat st;
  ASSERT_EQ(::stat(files[0].toLocal8Bit().constData(), &st), 0);
  // The mask drops the file type bits of `st_mode`. What remains must be read and write for the
  // owner and nothing for group or others, since the branch lies in the exchange folder as a plain
  // file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(form.MyRichEdit1->IsModified()) << "the note was stored first";

  TDVK_DllWrapper& dvk = Dvk();
  TStructStorageDocument* copy = dvk.dvk_open(files[0].toLocal8Bit().constData(), true, nullptr);
  ASSERT_NE(copy, nullptr) << "the library opens the branch file";
  // A node path ends with the entry name and a backslash, here `a\`, so cutting two characters
  // leaves the parent's path. A longer entry name in the fixture above would need a longer cut.
  std::string root = form.GetNodePath(Find("What: a/b*c?"));
  root.resize(root.size() - 2);  // the item's entry name is "a"
  const auto tree = DocTree(dvk, copy, root, folder_ + "scratch");
  std::string titles;
  // The semicolon closes each title, so the searches below match a title's end and not just the
  // beginning of a longer one.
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
  // `files` still holds the first drag's path here; it is refilled only on the next line, so this
  // check has to come before that.
  EXPECT_FALSE(QFileInfo::exists(files[0]));
  files = DraggedFiles();
  ASSERT_EQ(files.size(), 1);
  // The number is not fixed, so the pattern asks only for one or more digits. The anchors rule out
  // anything before "unknown" or after the extension.
  EXPECT_TRUE(QRegularExpression("^unknown[0-9]+\\.ozt$").match(QFileInfo(files[0]).fileName()).hasMatch())
      << files[0].toStdString();
}

TEST_F(OleDragTest, ALongTitleGivesTheLongestFileNameTheFileSystemTakes) {
  // 84 CJK characters are 252 bytes: with ".ozt" one byte too many.
  QString cjk;
  for (int i = 0; i < 84; ++i) cjk += QChar(0x4E00 + i);
  // A name may take 255 bytes and ".ozt" uses 4, which leaves 251 for the title. 83 of the
  // three-byte characters make 249 and one more would make 252. In the last case 250 letters and a
  // two-byte character make 252 as well, so that character goes, and the "d" behind it goes too:
  // the title is cut there, not thinned out.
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
    // The first case has a name outside ASCII, so the path must be turned into the bytes the file
    // system uses before it goes to the library.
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
    // Walks the `drag-*` folders and returns the first `.ozt` file in them. It reads the disk
    // alone, because asking the drag's data for its files would set off the very writing that the
    // test wants to time.
    QDir exchange(QString::fromStdString(TExchangeFolder::DefaultPath()));
    for (const QFileInfo& drag : exchange.entryInfoList({"drag-*"}, QDir::Dirs))
      for (const QFileInfo& file : QDir(drag.filePath()).entryInfoList({"*.ozt"}, QDir::Files)) return file;
    return QFileInfo();
  };

  // A program the drop lands on asks for the files: they are complete then.
  qint64 sizeBefore = -1;
  // The handler runs inside StartBranchDrag, in place of the real drag loop, and its return value
  // stands for the action the receiver chose.
  launcher_.onDrag = [&](QWidget*, const QMimeData& data) {
    EXPECT_TRUE(data.hasUrls());
    // The order matters: `hasUrls()` above must leave the file empty, the size is taken now, and
    // `urls()` on the next line is what has the branch written. `sizeBefore` starts at -1, which
    // no file has, so the later check for 0 also proves that this handler ran.
    sizeBefore = placeholder().size();
    const QList<QUrl> urls = data.urls();
    EXPECT_EQ(urls.size(), 1);
    const QString file = urls.value(0).toLocalFile();
    EXPECT_GT(QFileInfo(file).size(), 0);
    TStructStorageDocument* copy = Dvk().dvk_open(QFile::encodeName(file).constData(), true, nullptr);
    EXPECT_NE(copy, nullptr) << "a complete document";
    Dvk().dvk_close(copy);
    // A URI list ends its lines with CR and LF, so the raw bytes are trimmed before they are
    // compared with the single URL.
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
    // The drop is delivered while StartBranchDrag is still running, as when the user lets go over
    // the same window. Shift asks for a move, so no menu answer is queued.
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
  // Returns false each time, so the copy is never cancelled and runs to its end while being
  // watched.
  bool PeekEscapeKey(QWidget*) override {
    ++polls;
    // A QFileInfo keeps what it has read, so a new one is made at each poll; a stored one could go
    // on reporting the first size.
    largest = std::max(largest, QFileInfo(placeholder_).size());
    return false;
  }
  // Shows that the copy polled at all; without a poll `largest` would stay 0 and prove nothing.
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
    // Four children of about 1 MiB each give the copy enough work to poll in between. The last
    // character differs, so no two attachments have the same content.
    for (int i = 0; i < 4; ++i)
      doc.Item("a\\" + std::to_string(i)).Title("Part").Attach("p.bin", part + char('0' + i), DVK_PACK_STORED);
  });
  // `polling` refers to `*watch`, so it is declared second and thereby destroyed first, also when
  // an ASSERT leaves the test early. Both live outside the handler because they are still needed
  // after it returns.
  std::unique_ptr<TDragFolderWatch> watch;
  std::unique_ptr<TScopedEscapePoller> polling;
  QString file;
  QStringList besides;
  launcher_.onDrag = [&](QWidget*, const QMimeData& data) {
    // The name comes from the drag's own format, not from `urls()`, so the watch is in place
    // before the request below starts the writing.
    file = QString::fromUtf8(data.data(kDragFilesMime)).trimmed();
    watch = std::make_unique<TDragFolderWatch>(file);
    polling = std::make_unique<TScopedEscapePoller>(*watch);
    EXPECT_EQ(data.urls().value(0).toLocalFile(), file);
    // Taken after the file is complete, with hidden files included, so a temporary file left
    // beside it would be listed.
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
    // Entry 3 is the last of the four children, so finding it shows that the copy reached the end
    // of the branch.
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
    // The press is three pixels in from the lower right corner, below the rows. The move of ten
    // pixels would be enough, so only the place of the press can refuse the drag.
    EXPECT_FALSE(PressAndMoveInList(QPoint(view->viewport()->width() - 3, view->viewport()->height() - 3), 10))
        << "empty space, style " << style;
    EXPECT_FALSE(PressAndMoveInList(onRow, 3)) << "style " << style;
    // The list has the same limit as the outline: three pixels are too few, four start the drag.
    // The source must be the view shown for the current style, which is why it is fetched anew in
    // each round.
    ASSERT_TRUE(PressAndMoveInList(onRow, 4)) << "style " << style;
    EXPECT_EQ(launcher_.sources.back(), view);
  }

  // The second entry cannot be fetched any more: it is left out of both
  // lists.
  form.ListView1->SetViewStyle(3);
  form.ListView1->selectAll();
  // The entry is removed directly in the document after the rows were selected, so the selection
  // still names three attachments when the drag starts.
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
  // Attributes belong to files by position. Had "two.txt" been left out of the file list only, its
  // attributes would stand at index 1 and be applied to "three.lnk".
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
  // Keyed by file name, so the order of the drag does not matter, and two attachments written to
  // one path would show up as a missing entry.
  std::map<std::string, std::string> dragged;
  for (const QString& file : DraggedFiles()) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    dragged[QFileInfo(file).fileName().toStdString()] = f.readAll().toStdString();
  }
  // A name that is already taken gets a number: ".." would be "_" again and becomes "_1". At 255
  // bytes there is no room to append, so the second long name gives up its last letter and ends in
  // "1", still 255 bytes long.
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
  // The lock comes after the selection, so both drags have something to carry and are refused for
  // the lock alone.
  ASSERT_TRUE(Dvk().dvk_lock(form.Document(), "pw"));
  for (bool branch : {true, false}) {
    prompts_.AnswerMessageBox(IDOK);
    EXPECT_FALSE(branch ? form.StartBranchDrag() : form.StartAttachmentDrag());
    ASSERT_FALSE(prompts_.asked.empty());
    EXPECT_TRUE(prompts_.asked.back().text.contains("locked documents can not be copied"));
  }
  // The refusal has to come before the launcher is called, not after a drag has begun.
  EXPECT_EQ(launcher_.Count(), 0);
  Dvk().dvk_unlock(form.Document(), "pw");
}

}  // namespace
