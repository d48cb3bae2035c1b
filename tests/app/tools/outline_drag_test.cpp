// Drags inside the window and files dropped from other programs, driven by
// synthesised drag events (an offscreen platform cannot drag); the drag
// timer's scrolling as a pure function and its expanding.
#include <sys/stat.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QPainter>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "controls/my_tree_view.h"
#include "forms/list_view.h"
#include "platform/drag_launcher.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/escape_poller_double.h"
#include "support/widget_shots.h"
#include "tools/drag_scroll.h"
#include "tools/file_drops.h"

namespace {

// Keeps what a drag would carry instead of running it.
class TRecordingDragLauncher : public TDragLauncher {
 public:
  // Keeps the data alive after the call, which a real drag would not need. Returning IgnoreAction
  // tells the caller that no target took the drag, so nothing further is done on its account. A
  // second drag replaces last, while sources grows by one for each drag that really started.
  Qt::DropAction Exec(QWidget* source, std::unique_ptr<QMimeData> data) override {
    sources.push_back(source);
    last = std::move(data);
    return Qt::IgnoreAction;
  }
  std::vector<QWidget*> sources;
  std::unique_ptr<QMimeData> last;
};

// Opens a small document in a shown window and sends it drag events by hand. Data for an item drag
// comes from the window's own start of a drag through launcher_; data for dropped files comes from
// Files().
class OutlineDragTest : public DocumentsTest {
 protected:
  // Writes the document first and opens it second. The inner block ends the builder before the
  // window opens the same path.
  TMainForm& Open(const std::function<void(TDocBuilder&)>& build, bool readOnly = false) {
    const std::string path = folder_ + "drag.ozt";
    {
      TDocBuilder doc(Dvk(), path);
      build(doc);
      doc.Save();
    }
    // These drags and drops are the window's own only with OLE drag off.
    ConfigOptions.TreeView.OleDrag = false;
    TMainForm& form = Start();
    form.resize(800, 600);
    form.show();
    // EXPECT and not ASSERT, because the fatal assertions return without a value and this method
    // has to return the form.
    EXPECT_TRUE(form.OpenDocument(path, readOnly, false, false));
    // Lets the events of showing and laying out run, so that the rectangles At() reads belong to
    // the finished window.
    QApplication::processEvents();
    return form;
  }
  // Gives the first match only. Once a test has copied an item there are two with the same title,
  // and the tests then go by topLevelItem() where it matters which one is meant. Null when nothing
  // matches.
  TTreeNode* Find(const QString& text) {
    auto found = form_->MyTreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }
  // In coordinates of the viewport, as the drag events want them. The item must be visible: one
  // below a collapsed parent has no rectangle to take a centre from.
  QPoint At(TTreeNode* item) { return form_->MyTreeView1->visualItemRect(item).center(); }

  // A drag move at the point of the outline's viewport; whether it was
  // accepted, and with which action.
  bool Over(const QMimeData& data, const QPoint& at, Qt::KeyboardModifiers keys, Qt::DropAction* action = nullptr) {
    QWidget* viewport = form_->MyTreeView1->viewport();
    // All three actions are on offer, so the action that comes back is the window's choice from
    // the keys and not the only one possible.
    const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, possible, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, possible, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(viewport, &move);
    // Read after the move was delivered, since the handler sets the action on the event itself. It
    // is written even when the move was refused, so it means something only together with a true
    // result.
    if (action) *action = move.dropAction();
    return move.isAccepted();
  }
  // Drops data at the point of a viewport with the keys; the drop's work runs
  // once the drag has ended.
  bool Drop(QWidget* viewport, const QMimeData& data, const QPoint& at, Qt::KeyboardModifiers keys) {
    const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // As the window system does: a drop follows the drag's enter and move.
    QDragEnterEvent enter(at, possible, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, possible, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(at), possible, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(viewport, &drop);
    // Runs the work the drop left in the event queue, so the caller can check the document
    // straight away. The result says only that the drop was accepted, not that anything was copied
    // or attached.
    QApplication::processEvents();
    return drop.isAccepted();
  }
  // The data of a drag of the selected item, started as the view starts it.
  std::unique_ptr<QMimeData> DragSelectedItem() {
    // The launcher is put in place for this call alone. Moving last out leaves it null, so a later
    // drag that never starts gives null and not the data of an earlier one.
    TScopedDragLauncher scoped(launcher_);
    form_->MyTreeView1->_OnStartDrag();
    return std::move(launcher_.last);
  }
  static std::unique_ptr<QMimeData> Files(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    // An entry holding "://" is taken as a URL as it stands, anything else as a local path. A test
    // can so mix remote addresses with paths such as /dev/zero in one drop.
    for (const QString& p : paths) urls.append(p.contains("://") ? QUrl(p) : QUrl::fromLocalFile(p));
    data->setUrls(urls);
    return data;
  }
  TRecordingDragLauncher launcher_;
};

// One drag of A serves for all the steps. The expected outlines show that a drop acts on the item
// selected at that moment, which is why the test selects again before each of the later drops.
TEST_F(OutlineDragTest, ItemDragsRefuseItselfAndItsDescendantsAndKeysChooseTheCommand) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("A");
    doc.Item("a\\c").Title("C");
    doc.Item("b").Title("B");
  });
  // C must be visible, or there would be no point on its row to drag over.
  form.MyTreeView1->expandAll();
  ASSERT_TRUE(form.SelectNode(Find("A")));
  std::unique_ptr<QMimeData> drag = DragSelectedItem();
  ASSERT_NE(drag, nullptr);
  EXPECT_FALSE(Over(*drag, At(Find("A")), Qt::NoModifier)) << "onto itself";
  EXPECT_FALSE(Over(*drag, At(Find("C")), Qt::NoModifier)) << "onto its descendant";
  // A refused target must not stay painted as if a drop there would work.
  EXPECT_EQ(form.DropHighlight(), nullptr);
  Qt::DropAction action;
  EXPECT_TRUE(Over(*drag, At(Find("B")), Qt::ControlModifier, &action));
  EXPECT_EQ(action, Qt::CopyAction);
  EXPECT_EQ(form.DropHighlight(), Find("B")) << "painted, not selected";
  // The highlight is kept apart from the selection: moving the selection to B would change what is
  // being dragged.
  EXPECT_EQ(form.SelectedNode(), Find("A"));
  EXPECT_TRUE(Over(*drag, At(Find("B")), Qt::ShiftModifier, &action));
  EXPECT_EQ(action, Qt::MoveAction);

  // Ctrl copies as the last child.
  EXPECT_TRUE(Drop(form.MyTreeView1->viewport(), *drag, At(Find("B")), Qt::ControlModifier));
  // Outline() indents each level by two spaces. The original A with C stays at the top, and the
  // copy brings C along under B.
  EXPECT_EQ(Outline(form.MyTreeView1), "A\n  C\nB\n  A\n    C\n");
  EXPECT_EQ(form.DropHighlight(), nullptr);
  // Shift moves above.
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(0)));
  EXPECT_TRUE(Drop(form.MyTreeView1->viewport(), *drag, At(Find("B")), Qt::ShiftModifier));
  EXPECT_EQ(Outline(form.MyTreeView1), "A\n  C\nB\n  A\n    C\n") << "above its next sibling: unchanged";
  // No key opens the drop menu.
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(1)));
  // The answer has to be queued before the drop, because the menu opens and is answered while
  // Drop() runs.
  prompts_.AnswerMenu("4. Move,Child,Last");
  EXPECT_TRUE(Drop(form.MyTreeView1->viewport(), *drag, At(form.MyTreeView1->topLevelItem(0)), Qt::NoModifier));
  EXPECT_EQ(prompts_.asked.back().kind, TPromptKind::PopupMenu);
  EXPECT_EQ(Outline(form.MyTreeView1), "A\n  C\n  B\n    A\n      C\n");
  EXPECT_TRUE(prompts_.failures.empty());

  // A drag from another running copy is not ours.
  QMimeData foreign;
  foreign.setData("application/x-orlune-outline-item", "other copy");
  // With Ctrl held, so that the key is not what makes the drag unwelcome: the right format name
  // alone does not make the data the window's own.
  EXPECT_FALSE(Over(foreign, At(Find("A")), Qt::ControlModifier));
}

// A press on a locked item can begin a drag although the item was never selected. B is then the
// refused node while A was the last good selection, and starting a drag must not carry either of
// them.
TEST_F(OutlineDragTest, ADragFromAClickWhosePasswordWasRefusedNeverStarts) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("A");
    doc.Item("b").Title("B");
    doc.FolderPassword("b", "fp");
  });
  ASSERT_TRUE(form.SelectNode(Find("A")));
  prompts_.AnswerPassword("", false);
  EXPECT_FALSE(form.SelectNode(Find("B")));
  ASSERT_EQ(form.RefusedNode(), Find("B"));
  EXPECT_EQ(DragSelectedItem(), nullptr);
  // Null data could also come from a launcher that was given nothing. No recorded source shows
  // that it was not called, and the idle timer that no scrolling was begun.
  EXPECT_TRUE(launcher_.sources.empty());
  EXPECT_FALSE(form.Timer_Dragging->isActive());
}

TEST_F(OutlineDragTest, TheDropMenuOpensOverAHighlightedTarget) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("Groceries");
    doc.Item("b").Title("Projects");
    doc.Item("b\\1").Title("Garden");
    doc.Item("c").Title("Reading list");
  });
  ASSERT_TRUE(form.SelectNode(Find("Groceries")));
  std::unique_ptr<QMimeData> drag = DragSelectedItem();
  // A move with no drop after it leaves the highlight on Projects, which is the state the picture
  // needs.
  ASSERT_TRUE(Over(*drag, At(Find("Projects")), Qt::NoModifier));
  // The menu as a drop shows it, beside the highlighted target.
  QMenu* menu = form.PopMenu_DropTreeNode;
  // popup() returns at once, where exec() would wait for a choice, so the test can go on and take
  // its pictures while the menu is open.
  menu->popup(form.MyTreeView1->viewport()->mapToGlobal(At(Find("Projects")) + QPoint(20, 8)));
  QApplication::processEvents();
  const QImage window = form.grab().toImage();
  const QImage shot = menu->grab().toImage();
  QImage both(window.width(), window.height(), QImage::Format_ARGB32);
  {
    // The window goes in first as the background, then the menu at its screen position turned into
    // window coordinates. The block ends the painter before the image is saved.
    QPainter p(&both);
    p.drawImage(0, 0, window);
    p.drawImage(form.mapFromGlobal(menu->pos()), shot);
  }
  ASSERT_TRUE(both.save(ScreenshotPath("outline_drop_menu.png")));
  menu->hide();
  // The highlight is the palette's, on the target row only.
  const QRect row = form.MyTreeView1->visualItemRect(Find("Projects"));
  const QImage tree = form.MyTreeView1->viewport()->grab().toImage();
  // Two pixels in from the left edge at half height, a spot chosen to meet the row's background
  // and not its text.
  EXPECT_EQ(tree.pixelColor(row.left() + 2, row.center().y()), form.MyTreeView1->palette().color(QPalette::Highlight));
  // No drop and no leaving drag has ended the highlight here, so it is taken off by hand.
  form.SetDropHighlight(nullptr);
}

TEST_F(OutlineDragTest, FilesFromOtherProgramsOpenOrAttachOrAreSkipped) {
  TMainForm& form = Open([](TDocBuilder& doc) { doc.Item("a").Title("A"); });
  // The upper-case ending makes this a test of the comparison too: the file has to count as a
  // document for the drop to open it.
  const QString other = QString::fromStdString(MakeDocument("Other.OZT", {{"9\\", "In the other", ""}}));
  QWidget* viewport = form.MyTreeView1->viewport();
  // One document alone opens.
  EXPECT_TRUE(Drop(viewport, *Files({other}), At(Find("A")), Qt::NoModifier));
  EXPECT_EQ(form.DocFileName(), other.toStdString());
  EXPECT_EQ(Outline(form.MyTreeView1), "In the other\n");
  // Empty space does nothing, and a name that only holds ".ozt" is no
  // document.
  EXPECT_FALSE(IsDocumentFileName("a.ozt.txt"));
  EXPECT_TRUE(IsDocumentFileName("X.OzT"));

  // A remote address is left out; a FIFO and a device go on to be named
  // where they are left out.
  const QString fifo = QString::fromStdString(folder_ + "pipe");
  // A FIFO is the telling case, since opening one for reading normally waits until somebody writes
  // to it. A program that tried would hang here.
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  const QString plain = QString::fromStdString(folder_ + "a.ozt.txt");
  QFile(plain).open(QIODevice::WriteOnly);
  // The order of the drop is kept, and only the remote address goes. Whether a path is a regular
  // file is not decided at this stage.
  EXPECT_EQ(DroppedLocalFiles(*Files({fifo, "/dev/zero", "https://example.org/x.txt", plain})),
            (QStringList{fifo, "/dev/zero", plain}));

  // A read-only document says so.
  ASSERT_TRUE(form.OpenDocument(other.toStdString(), true, false, false));
  prompts_.AnswerMessageBox(IDOK);
  // The file is no document by its name, so the drop would have to attach it, and that is what the
  // read-only document refuses. The answer for the message box is queued first, as the box comes
  // up inside Drop().
  Drop(viewport, *Files({plain}), At(form.MyTreeView1->topLevelItem(0)), Qt::NoModifier);
  ASSERT_FALSE(prompts_.asked.empty());
  EXPECT_EQ(prompts_.asked.back().text.toStdString(), "Can not modify a read-only document!");
  EXPECT_EQ(form.DropHighlight(), nullptr);
}

TEST_F(OutlineDragTest, TheListWithNoItemSelectedTakesNoFiles) {
  TMainForm& form = Open([](TDocBuilder& doc) { doc.Item("a").Title("A"); });
  const QString plain = QString::fromStdString(folder_ + "x.txt");
  QFile(plain).open(QIODevice::WriteOnly);
  std::unique_ptr<QMimeData> owned = Files({plain});
  const QMimeData& files = *owned;
  QWidget* list = form.ListView1->viewport();
  const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction;
  // The list adds files to the selected item. With none selected there is nowhere for them to go,
  // so the drag is refused at its enter.
  ASSERT_TRUE(form.SelectNode(nullptr));
  // A drag reaches a widget with its enter first.
  QDragEnterEvent refused(list->rect().center(), possible, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list, &refused);
  EXPECT_FALSE(refused.isAccepted());
  ASSERT_TRUE(form.SelectNode(Find("A")));
  // A fresh enter is needed after the selection changed, because the first one was refused and its
  // event keeps that answer.
  QDragEnterEvent enter(list->rect().center(), possible, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list, &enter);
  QDragMoveEvent taken(list->rect().center(), possible, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list, &taken);
  EXPECT_TRUE(taken.isAccepted());
  // Move was on offer as well. Taking Copy tells the other program that its files stay where they
  // are.
  EXPECT_EQ(taken.dropAction(), Qt::CopyAction);
}

// S and T share one name, b.txt, with different contents. Any command that takes all of S's files
// to T therefore meets exactly one conflict, between two files that have none.
class AttachmentDropTest : public OutlineDragTest {
 protected:
  TMainForm& OpenWithFiles(bool readOnly = false) {
    return Open(
        [](TDocBuilder& doc) {
          doc.Item("s").Title("S").Attach("a.txt", "A").Attach("b.txt", "B new").Attach("c.txt", "C");
          doc.Item("t").Title("T").Attach("b.txt", "B old");
        },
        readOnly);
  }
  // The path is given from the root with backslashes, such as "t\\a.txt" for the file a.txt of
  // item T.
  bool Has(const std::string& file) { return Dvk().dvk_path_exists(form_->Document(), (kDocRoot + file).c_str()); }
  // The rows are those of the selected item, so S has to be selected first. A failing count leaves
  // only this helper, and the test itself goes on.
  void SelectAllRows() {
    ASSERT_EQ(form_->ListView1->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i) form_->ListView1->topLevelItem(i)->setSelected(true);
  }
};

TEST_F(AttachmentDropTest, CtrlCopiesAskingOnceForANamePresentAndAttachmentsNeverDropOnTheirOwnItem) {
  TMainForm& form = OpenWithFiles();
  ASSERT_TRUE(form.SelectNode(Find("S")));
  SelectAllRows();
  // Stays in place to the end of the test, and last is not moved out, so the same data serves the
  // moves and the drop.
  TScopedDragLauncher scoped(launcher_);
  form.ListView1->OnStartDrag();
  ASSERT_NE(launcher_.last, nullptr);
  EXPECT_FALSE(Over(*launcher_.last, At(Find("S")), Qt::ControlModifier)) << "onto their own item";
  EXPECT_TRUE(Over(*launcher_.last, At(Find("T")), Qt::ControlModifier));
  // One answer is enough, because a.txt and c.txt are new to T and raise no question. The count of
  // prompts below confirms it.
  prompts_.AnswerMessageBox(IDNO);
  EXPECT_TRUE(Drop(form.MyTreeView1->viewport(), *launcher_.last, At(Find("T")), Qt::ControlModifier));
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text.toStdString(),
            "Attachment 'b.txt' already exists in the droping folder. Do you want to overwrite it?");
  EXPECT_TRUE(Has("t\\a.txt"));
  EXPECT_TRUE(Has("t\\c.txt"));
  // No kept the old b.txt: nothing went to the recycle bin.
  EXPECT_EQ(Dvk().dvk_get_filecount(form.Document(), (kDocRoot + "t\\").c_str(), -1), 3);
  EXPECT_EQ(form.ListView1->topLevelItemCount(), 3) << "a copy keeps the rows";
  EXPECT_TRUE(Has("s\\a.txt"));
}

TEST_F(AttachmentDropTest, AMoveRemovesTheRowsAtOnceAndEscStopsBetweenTwoFiles) {
  TMainForm& form = OpenWithFiles();
  ASSERT_TRUE(form.SelectNode(Find("S")));
  SelectAllRows();
  {
    // Esc at the second file: the first one alone moves.
    TEscapeAfterPolls esc(2);
    TScopedEscapePoller poller(esc);
    EXPECT_EQ(form.MoveDroppedAttachments(Find("S"), Find("T")), 1);
  }
  EXPECT_EQ(form.ListView1->topLevelItemCount(), 2);
  EXPECT_TRUE(Has("t\\a.txt"));
  EXPECT_FALSE(Has("s\\a.txt"));
  // Yes replaces the old file, which goes to the recycle bin.
  prompts_.AnswerMessageBox(IDYES);
  // Nothing is selected again in between: the two rows left over from the stopped move are still
  // selected, and both go now.
  EXPECT_EQ(form.MoveDroppedAttachments(Find("S"), Find("T")), 2);
  EXPECT_EQ(form.ListView1->topLevelItemCount(), 0);
  EXPECT_TRUE(Has("t\\b.txt"));
  EXPECT_TRUE(Has("t\\c.txt"));
  // a.txt, the new b.txt and c.txt, plus the old b.txt in the recycle bin, make 4.
  EXPECT_EQ(Dvk().dvk_get_filecount(form.Document(), (kDocRoot + "t\\").c_str(), -1), 4);
}

TEST_F(AttachmentDropTest, AReadOnlyDocumentAbsorbsTheRefusalQuietly) {
  TMainForm& form = OpenWithFiles(true);
  ASSERT_TRUE(form.SelectNode(Find("S")));
  SelectAllRows();
  // The copy itself throws on a read-only document. The drop handler below meets the same refusal
  // but reports the drop as handled and shows no message.
  EXPECT_ANY_THROW(form.CopyDroppedAttachments(Find("S"), Find("T")));
  EXPECT_TRUE(form.DropListItems(Find("T"), Qt::ControlModifier, QPoint()));
  EXPECT_TRUE(prompts_.asked.empty());
  EXPECT_FALSE(Has("t\\a.txt"));
}

TEST_F(AttachmentDropTest, DroppedFilesBecomeAttachmentsOfTheItemUnderThePoint) {
  TMainForm& form = OpenWithFiles();
  // Writes a file holding its own name as its contents. The QFile closes when the lambda returns,
  // so the file is complete before it is dropped.
  auto disk = [&](const std::string& name) {
    const QString p = QString::fromStdString(folder_ + name);
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(name.c_str());
    return p;
  };
  const QString notOpened = disk("a.ozt.txt");
  const QString doc1 = disk("one.ozt"), doc2 = disk("two.ozt");
  const QString forbidden = disk("x:y?.txt"), after = disk("z.txt");
  QWidget* viewport = form.MyTreeView1->viewport();
  Drop(viewport, *Files({notOpened}), At(Find("T")), Qt::NoModifier);
  EXPECT_TRUE(Has("t\\a.ozt.txt"));
  // One document alone would have been opened in place of this one. Two together are attached, and
  // the file name checked below shows that the window kept its document.
  Drop(viewport, *Files({doc1, doc2}), At(Find("T")), Qt::NoModifier);
  EXPECT_TRUE(Has("t\\one.ozt"));
  EXPECT_TRUE(Has("t\\two.ozt"));
  EXPECT_EQ(form.DocFileName(), folder_ + "drag.ozt");
  // A name that entries forbid arrives made valid, and the files after it too.
  Drop(viewport, *Files({forbidden, after}), At(Find("S")), Qt::NoModifier);
  EXPECT_TRUE(Has("s\\x_y_.txt"));
  EXPECT_TRUE(Has("s\\z.txt"));
  // Empty space takes nothing.
  const int before = Dvk().dvk_get_filecount(form.Document(), (kDocRoot + "s\\").c_str(), -1);
  // The outline has only two rows, so a point five pixels above the bottom edge lies below both of
  // them.
  Drop(viewport, *Files({after}), QPoint(5, viewport->height() - 5), Qt::NoModifier);
  EXPECT_EQ(Dvk().dvk_get_filecount(form.Document(), (kDocRoot + "s\\").c_str(), -1), before);
  // The attachment list adds to the selected item.
  ASSERT_TRUE(form.SelectNode(Find("T")));
  Drop(form.ListView1->viewport(), *Files({disk("list.txt")}), form.ListView1->viewport()->rect().center(),
       Qt::NoModifier);
  EXPECT_TRUE(Has("t\\list.txt"));

  // What is not a regular file is never opened: it is left out and named,
  // as Add attachments names it, and the regular file beside it arrives.
  const QString fifo = QString::fromStdString(folder_ + "pipe");
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  // The outline case drops on S while T is still selected, so the two cases also tell the item
  // under the point from the selected one.
  const struct {
    const char* name;
    QWidget* viewport;
    QPoint at;
    const char* file;
  } targets[] = {
      {"outline", viewport, At(Find("S")), "s\\by_outline.txt"},
      {"attachment list", form.ListView1->viewport(), form.ListView1->viewport()->rect().center(), "t\\by_list.txt"},
  };
  for (const auto& t : targets) {
    SCOPED_TRACE(t.name);
    // Cleared for each round, so that the count of 1 below is this round's own message.
    prompts_.asked.clear();
    prompts_.AnswerMessageBox(IDOK);
    // Cuts the item's name and the backslash off: "s\\by_outline.txt" becomes "by_outline.txt",
    // the name of the file on disk.
    const QString regular = disk(std::string(t.file).substr(2));
    // The regular file stands between the two others, so it arrives only if the first one left out
    // does not end the work.
    Drop(t.viewport, *Files({fifo, regular, "/dev/zero"}), t.at, Qt::NoModifier);
    EXPECT_TRUE(Has(t.file));
    ASSERT_EQ(prompts_.asked.size(), 1u);
    // A single message names both files in the order of the drop, and not one message for each.
    EXPECT_EQ(prompts_.asked[0].text,
              "These are not regular files (named pipes, devices, sockets or folders) and were "
              "left out:\n" +
                  fifo + "\n/dev/zero");
  }
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST(DragScrollStep, FollowsThePointOutsideAndInsideTheOutline) {
  const TDragScrollSettings defaults;
  // current is the interval in force before the step. Outside the outline the results fit 4 less
  // for each pixel: 10 above gives 150 - 40 = 110, and 40 above would give -10, which is raised to
  // 10.
  struct Case {
    QPoint p;
    int current;
    int horizontal, vertical, interval;
  } cases[] = {
      {{-5, 100}, 150, 0, 0, 150},   // vertically only by default
      {{50, -10}, 150, 0, -1, 110},  // 10 pixels above
      {{50, -40}, 150, 0, -1, 10},   // 40 above: the lower limit
      {{50, 5}, 110, 0, -1, 110},    // the edge zone keeps the interval
      {{50, 100}, 10, 0, 0, 150},    // the middle restores it
      {{50, 195}, 150, 0, 1, 150},   // the bottom edge zone
      {{50, 210}, 150, 0, 1, 110},   // 10 below
  };
  for (const Case& c : cases) {
    // The outline is 300 wide and 200 high here, so a y of 195 is inside by 5 and a y of 210 is
    // outside by 10.
    const TDragScrollStep step = DragScrollStep(c.p, 300, 200, defaults, c.current);
    EXPECT_EQ(step.horizontal, c.horizontal) << c.p.x() << "," << c.p.y();
    EXPECT_EQ(step.vertical, c.vertical) << c.p.x() << "," << c.p.y();
    EXPECT_EQ(step.interval, c.interval) << c.p.x() << "," << c.p.y();
  }
  TDragScrollSettings sideways = defaults;
  sideways.scrollX = true;
  // The same height as the middle case above, so any step can come only from the sides, which
  // count once scrollX is on.
  EXPECT_EQ(DragScrollStep({5, 100}, 300, 200, sideways, 150).horizontal, -1);
  EXPECT_EQ(DragScrollStep({295, 100}, 300, 200, sideways, 150).horizontal, 1);
  EXPECT_EQ(ClampDragInterval(700000), 600000);
}

TEST_F(OutlineDragTest, WhileTheTimerScrollsTheHighlightedItemIsTheOneDroppedOn) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    // Sixty rows do not fit into the window, so there is something to scroll. The names run from
    // 100 to 159.
    for (int i = 0; i < 60; ++i) doc.Item(std::to_string(100 + i)).Title("I" + std::to_string(i));
  });
  ASSERT_TRUE(form.SelectNode(Find("I0")));
  std::unique_ptr<QMimeData> drag = DragSelectedItem();
  QWidget* viewport = form.MyTreeView1->viewport();
  // The pointer rests in the bottom edge zone; only the timer moves things.
  const QPoint resting(40, viewport->height() - 5);
  // Ctrl makes the later drop a copy without a menu. This move sets the first highlight.
  ASSERT_TRUE(Over(*drag, resting, Qt::ControlModifier));
  TTreeNode* first = form.DropHighlight();
  ASSERT_NE(first, nullptr);
  for (int tick = 0; tick < 3; ++tick) {
    // The elapsed time of 0 keeps the expanding out of it, so each tick can only scroll and set
    // the highlight anew.
    form.DragTimerTick(resting, 0);
    QApplication::processEvents();
  }
  TTreeNode* under = form.MyTreeView1->itemAt(resting);
  ASSERT_NE(under, first) << "the outline scrolled";
  EXPECT_EQ(form.DropHighlight(), under);
  // The drop comes without a move before it: the pointer did not move.
  const QString target = under->text(0);
  // Built here and not with Drop(), whose enter and move would set the highlight themselves and
  // hide a timer that failed to.
  QDropEvent drop(QPointF(resting), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, drag.get(), Qt::LeftButton,
                  Qt::ControlModifier);
  QApplication::sendEvent(viewport, &drop);
  QApplication::processEvents();
  ASSERT_NE(Find(target), nullptr);
  ASSERT_EQ(Find(target)->childCount(), 1) << "copied onto the highlighted item";
  EXPECT_EQ(Find(target)->child(0)->text(0), "I0");
  // The item that was under the pointer before the scrolling must get nothing.
  EXPECT_EQ(first->childCount(), 0);
}

// The ticks are called directly with the time the pointer has rested, so the test waits for no
// real delay and can stand on either side of the limit.
TEST_F(OutlineDragTest, TheTimerExpandsACollapsedItemWithChildrenAfterTheDelayOnly) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("A");
    doc.Item("a\\1").Title("A1");
    doc.Item("b").Title("B");
  });
  form.EnableDragTimer(true);
  EXPECT_EQ(form.Timer_Dragging->interval(), 150);
  // One below the limit of 1500, on the same item that expands below with 1500.
  form.DragTimerTick(At(Find("A")), 1499);
  EXPECT_FALSE(Find("A")->isExpanded());
  form.DragTimerTick(At(Find("B")), 1500);
  EXPECT_FALSE(Find("B")->isExpanded()) << "no children";
  form.DragTimerTick(At(Find("A")), 1500);
  EXPECT_TRUE(Find("A")->isExpanded());
  // Ten pixels above the outline shortens the interval from 150 to 110, so the result of the step
  // really reaches the timer.
  form.DragTimerTick(QPoint(10, -10), 0);
  EXPECT_EQ(form.Timer_Dragging->interval(), 110);
  form.EnableDragTimer(false);
  EXPECT_FALSE(form.Timer_Dragging->isActive());
}

}  // namespace
