// What a drop with OLE drag on does: where dropped branches land in the
// outline and in the stored order, moves inside the window and from
// another, and a drag resting over the outline that scrolls it.
#include "ole_drops_fixture.h"

namespace {

// ---- where a dropped branch lands ----

struct LandingCase {
  // Becomes part of the test's name through the generator at the end of the list, so it must be
  // unique and consist of letters and digits.
  const char* name;
  const char* menuItem;
  // Title of the item that the branch is dropped on.
  const char* target;
  const char* parent;  // "" for the top level
  // Titles in outline order joined by commas, the form in which Kids() returns them.
  const char* order;   // the parent's items afterwards
};

class LandingTest : public OleDropsTest, public ::testing::WithParamInterface<std::tuple<LandingCase, bool>> {};

TEST_P(LandingTest, TheOutlineAndTheStoredOrderAgree) {
  const auto [c, removedSibling] = GetParam();
  // Top (A, B below it), Next; with a removed sibling that the outline hides
  // before the first item of each level.
  TMainForm& form = OpenSample([removed = removedSibling](TDocBuilder& doc) {
    // The hidden entries make the stored position differ from the visible one. A is the first
    // child in the outline but the second in storage behind "Gone", so a landing place worked out
    // from outline rows alone would be one off.
    if (removed) doc.Item("0").Title("Gone").Removed();
    doc.Item("1").Title("Top");
    if (removed) doc.Item("1\\0").Title("Gone").Removed();
    doc.Item("1\\1").Title("A");
    doc.Item("1\\2").Title("B");
    doc.Item("2").Title("Next");
  });
  auto data = DragData({QString::fromStdString(branch_)}, From::Outside, TDragKind::Branch, nullptr);
  // Answers are queued before the drop, because the menu opens while DropOn is running.
  prompts_.AnswerMenu(c.menuItem);
  DropOn(Find(c.target), *data);
  TTreeNode* parent = *c.parent ? Find(c.parent) : nullptr;
  EXPECT_EQ(Kids(parent), c.order);
  EXPECT_EQ(form.SelectedNode(), Find("Dropped"));
  // The stored order follows the outline's.
  int previous = -1;
  const int count = parent ? parent->childCount() : form.MyTreeView1->topLevelItemCount();
  for (int i = 0; i < count; ++i) {
    TTreeNode* item = parent ? parent->child(i) : form.MyTreeView1->topLevelItem(i);
    // Only a rising order is required, not consecutive numbers, since a removed sibling may occupy
    // an index that the outline does not show.
    EXPECT_GT(StoredIndex(item), previous) << item->text(0).toStdString();
    previous = StoredIndex(item);
  }
  form.ReloadChildren(nullptr);
  form.MyTreeView1->expandAll();
  // The parent is looked up again by title, because `parent` points to an item from before the
  // reload. The order now comes from the document, so a drop that had changed only the outline
  // would fail here.
  EXPECT_EQ(Kids(*c.parent ? Find(c.parent) : nullptr), c.order) << "after reloading";
  EXPECT_TRUE(prompts_.failures.empty());
}

// Eight landing places, each with and without the removed siblings, make sixteen tests.
INSTANTIATE_TEST_SUITE_P(
    Drops, LandingTest,
    ::testing::Combine(
        ::testing::Values(LandingCase{"AboveFirstChild", "Copy,Sibling,Above", "A", "Top", "Dropped,A,B"},
                          LandingCase{"AboveLastChild", "Copy,Sibling,Above", "B", "Top", "A,Dropped,B"},
                          LandingCase{"BelowFirstChild", "Copy,Sibling,Below", "A", "Top", "A,Dropped,B"},
                          LandingCase{"BelowLastChild", "Copy,Sibling,Below", "B", "Top", "A,B,Dropped"},
                          LandingCase{"AsChild", "Copy,Child", "A", "A", "Dropped"},
                          LandingCase{"AboveFirstTopItem", "Copy,Sibling,Above", "Top", "", "Dropped,Top,Next"},
                          LandingCase{"BelowFirstTopItem", "Copy,Sibling,Below", "Top", "", "Top,Dropped,Next"},
                          LandingCase{"BelowLastTopItem", "Copy,Sibling,Below", "Next", "", "Top,Next,Dropped"}),
        ::testing::Bool()),
    [](const auto& info) {
      // The suffix keeps the two runs of a case apart, as in "AsChild" and
      // "AsChildWithRemovedSibling"; test names within a suite must not repeat.
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "WithRemovedSibling" : "");
    });

// ---- moves ----

TEST_F(OleDropsTest, AMoveInsideTheWindowKeepsTheFolderPasswordAndTheLinks) {
  const std::string path = folder_ + "drops.ozt";
  TMainForm& form = OpenSample([](TDocBuilder& doc) {
    doc.Item("a").Title("A");
    doc.Item("a\\x").Title("X");
    doc.Item("b").Title("B");
    doc.FolderPassword("a", "fp");
  });
  // One end of the link lies inside the branch that moves and the other is the item it moves to,
  // so the first path must be rewritten by the move.
  form.FolderLinks().AddLink(kDocRoot + "a\\x\\", kDocRoot + "b\\");
  // The drag carries the branch as a file; inside the window the document's
  // own move is used instead.
  auto data = DragData({QString::fromStdString(branch_)}, From::ThisWindow, TDragKind::Branch, Find("A"));
  // The folder's password is put ready before the drop, in case the move asks for it.
  prompts_.AnswerPassword("fp");
  DropOn(Find("B"), *data, Qt::ShiftModifier);
  EXPECT_EQ(Kids(nullptr), "B");
  EXPECT_EQ(Kids(Find("B")), "A");
  EXPECT_EQ(form.SelectedNode(), Find("A"));
  const std::string moved = form.GetNodePath(Find("A"));
  ASSERT_EQ(form.FolderLinks().Count(), 1);
  // The link must follow the branch: its first path is now A's new path with `x\` behind it.
  EXPECT_EQ(form.FolderLinks().Item(0)->path1, moved + "x\\");
  EXPECT_FALSE(DropNotice()) << "nothing is left for the sender to delete";
  // "Dropped" is the title inside the branch file. Its absence shows that the file was not
  // imported in addition to the move.
  EXPECT_EQ(Find("Dropped"), nullptr);
  ASSERT_TRUE(form.SaveDocument(false));
  // The window is let go so that the check below reads what was saved to disk. `moved` is a string
  // of its own and outlives it; `form` must not be used from here on.
  form_.reset();
  TStructStorageDocument* doc = Dvk().dvk_open(path.c_str(), true, nullptr);
  ASSERT_NE(doc, nullptr);
  // No password has been given to this newly opened document, so the folder must stay closed at
  // its new place too.
  EXPECT_EQ(Dvk().dvk_get_folder(doc, moved.c_str(), false), nullptr) << "opened without its password";
  Dvk().dvk_close(doc);
}

TEST_F(OleDropsTest, AMoveFromAnotherWindowTellsItsSenderAndACopyDoesNot) {
  TMainForm& form = OpenSample();
  auto copy = DragData({QString::fromStdString(branch_)}, From::OtherWindow, TDragKind::Branch, nullptr);
  // Control stands for copy and Shift, further down, for move. With a key held no menu is needed,
  // which the empty `asked` list confirms at the end.
  DropOn(Find("First"), *copy, Qt::ControlModifier);
  EXPECT_EQ(Kids(Find("First")), "Dropped");
  EXPECT_FALSE(DropNotice());
  auto move = DragData({QString::fromStdString(branch_)}, From::OtherWindow, TDragKind::Branch, nullptr);
  DropOn(Find("Last"), *move, Qt::ShiftModifier);
  EXPECT_EQ(Kids(Find("Last")), "Dropped");
  const auto notice = DropNotice();
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->deleteSource);
  // The notice repeats the id of the drag it answers, so the sender can match the two, while the
  // instance id and the storage path are those of the receiving window and the item dropped on.
  EXPECT_EQ(notice->dragId, notice_.dragId);
  EXPECT_EQ(notice->instanceId, form.DragInstanceId());
  EXPECT_EQ(notice->storagePath, form.GetNodePath(Find("Last")));
  EXPECT_TRUE(prompts_.asked.empty());
}

TEST_F(OleDropsTest, MovedAttachmentsTellTheSenderOnlyWhenAllArrived) {
  TMainForm& form = OpenSample();
  // The selected item is not the one dropped on, so attachments put under the selection would be
  // missed by the lookups in "First".
  ASSERT_TRUE(form.SelectNode(Find("Second")));
  const std::string first = form.GetNodePath(Find("First"));
  // One record per file in the same order: the first belongs to "a.txt", and its comma must arrive
  // as part of the comment and not split it.
  const std::vector<TAttachmentAttrs> attrs = {{0x1, 0, "one, with a comma"}, {0, 1, "two"}};
  auto data =
      DragData({DiskFile("a.txt"), DiskFile("b.txt")}, From::OtherWindow, TDragKind::Attachments, nullptr, attrs);
  prompts_.AnswerMenu("Move attachments");
  DropOn(Find("First"), *data);
  const auto notice = DropNotice();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->dragId, notice_.dragId);
  EXPECT_EQ(notice->kind, TDragKind::Attachments);
  _TEntryBase* a =
      reinterpret_cast<_TEntryBase*>(Dvk().dvk_get_file(form.Document(), (first + "a.txt").c_str(), false));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(std::string(Dvk().dvk_entry_gethint(a)), "one, with a comma");
  EXPECT_EQ(Dvk().dvk_entry_getattr(a), 0x1);
  // The first drop's notice is cleared away; otherwise the check after the second drop would find
  // it and fail.
  TExchangeFolder::OpenDefault()->RemoveFile(kDropNoticeFileName);
  // The second is there already and the user keeps it: no notice.
  data = DragData({DiskFile("a.txt"), DiskFile("c.txt")}, From::OtherWindow, TDragKind::Attachments, nullptr,
                  {{0, 0, ""}, {0, 0, ""}});
  // The No keeps the "a.txt" that is already there. One of two files has then not arrived, and a
  // notice would let the sender delete an attachment that exists nowhere else in its new form.
  prompts_.AnswerMenu("Move attachments").AnswerMessageBox(IDNO);
  DropOn(Find("First"), *data);
  EXPECT_FALSE(DropNotice());
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(OleDropsTest, ADragOverTheOutlineScrollsItAndOpensTheItemItRestsOn) {
  TMainForm& form = OpenSample([](TDocBuilder& doc) {
    for (int i = 0; i < 60; ++i) doc.Item(std::to_string(i)).Title("Item " + std::to_string(i));
    doc.Item("59\\0").Title("Inside");
  });
  ConfigOptions.TreeView.ExpandDelay = 100;
  QTreeWidget* tree = form.MyTreeView1;
  // Item 59 has to start closed, or finding it open at the end would say nothing about the drag
  // resting on it.
  tree->collapseAll();
  tree->scrollToTop();
  QApplication::processEvents();
  const auto data = DragData({DiskFile("a.txt")}, From::Outside, TDragKind::Branch, nullptr);
  const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  QWidget* viewport = tree->viewport();
  auto over = [&](const QPoint& at) {
    // The real pointer is moved along with the event, so code that asks for the cursor's position
    // and code that reads the event get the same point.
    QCursor::setPos(viewport->mapToGlobal(at));
    QDragMoveEvent move(at, possible, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
  };
  const QPoint nearBottom(40, viewport->height() - 5);
  // Qt sends an enter event before the first move, and the test keeps to that order.
  QDragEnterEvent enter(nearBottom, possible, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  over(nearBottom);
  // Waits for at most 200 rounds of 20 ms, about four seconds, and stops as soon as the end is
  // reached. The move is repeated in each round to keep the drag resting near the edge.
  for (int i = 0; i < 200 && tree->verticalScrollBar()->value() < tree->verticalScrollBar()->maximum(); ++i) {
    QTest::qWait(20);
    over(nearBottom);
  }
  EXPECT_EQ(tree->verticalScrollBar()->value(), tree->verticalScrollBar()->maximum()) << "scrolled to the end";

  TTreeNode* last = Find("Item 59");
  // Taken only after the scrolling, because the rectangle is in viewport coordinates and changes
  // with the scroll position.
  const QPoint onLast = tree->visualItemRect(last).center();
  over(onLast);
  for (int i = 0; i < 100 && !last->isExpanded(); ++i) {
    QTest::qWait(20);
    over(onLast);
  }
  EXPECT_TRUE(last->isExpanded()) << "the item the drag rested on opened";
  // Only the drag timer scrolls: it runs while the drag is over the outline
  // and stops when the drag leaves.
  ASSERT_TRUE(form.Timer_Dragging->isActive());
  LeaveDrag(viewport);
  EXPECT_FALSE(form.Timer_Dragging->isActive()) << "the drag left: nothing scrolls any more";
  tree->scrollToTop();
  QApplication::processEvents();
  EXPECT_EQ(tree->verticalScrollBar()->value(), 0) << "no scrolling after the drag left";
}

// While the outline scrolls under a resting drag, the highlight follows the
// item under the pointer, and the drop, its menu and the highlight it leaves
// all name that item: the files land where the highlight was.
TEST_F(OleDropsTest, WhileTheOutlineScrollsUnderADragTheHighlightAndTheDropFollowThePointer) {
  TMainForm& form = OpenSample([](TDocBuilder& doc) {
    for (int i = 0; i < 60; ++i) doc.Item(std::to_string(100 + i)).Title("Item " + std::to_string(i));
  });
  QTreeWidget* tree = form.MyTreeView1;
  tree->scrollToTop();
  QApplication::processEvents();
  const auto data = DragData({DiskFile("a.txt")}, From::Outside, TDragKind::Branch, nullptr);
  const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  QWidget* viewport = tree->viewport();
  // The pointer rests in the bottom edge zone; only the timer moves things.
  const QPoint resting(40, viewport->height() - 5);
  QCursor::setPos(viewport->mapToGlobal(resting));
  QDragEnterEvent enter(resting, possible, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  QDragMoveEvent move(resting, possible, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  ASSERT_TRUE(move.isAccepted());
  // With the timer off, the outline moves only in the three ticks below and the result does not
  // depend on how fast the machine is.
  form.EnableDragTimer(false);  // its ticks come from the test
  TTreeNode* before = form.DropHighlight();
  ASSERT_NE(before, nullptr);
  for (int tick = 0; tick < 3; ++tick) {
    form.DragTimerTick(resting, 0);
    QApplication::processEvents();
  }
  TTreeNode* under = tree->itemAt(resting);
  // The same viewport point must now lie over another item. Without this the test could pass with
  // no scrolling at all, since the old and the new target would be one.
  ASSERT_NE(under, before) << "the outline scrolled";
  EXPECT_EQ(form.DropHighlight(), under);

  // The drop comes without a move before it: the pointer did not move.
  prompts_.AnswerMenu("Attach files");
  QDropEvent drop(QPointF(resting), possible, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  QApplication::processEvents();
  // The queued answer has been used up, so the drop did open its menu.
  EXPECT_EQ(prompts_.Pending(), 0) << "no drop menu";
  const std::string landed = form.GetNodePath(under) + "a.txt";
  EXPECT_TRUE(Dvk().dvk_path_exists(form.Document(), landed.c_str())) << "the files landed elsewhere";
  // The item highlighted before the scrolling must get nothing: a target remembered from the last
  // move event would put the file here.
  EXPECT_FALSE(Dvk().dvk_path_exists(form.Document(), (form.GetNodePath(before) + "a.txt").c_str()));
  EXPECT_EQ(form.DropHighlight(), nullptr) << "the highlight goes with the drop";
  // The message after an expectation is built only when it fails, so `front()` is not reached
  // while the list is empty.
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

}  // namespace
