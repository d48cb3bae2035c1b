// What a drop on the outline and the attachment list offers with OLE drag
// on: the menu of each drop (or its stop message), the commands the keys
// run at once, and documents that refuse every drop.
#include <sys/stat.h>

#include "ole_drops_fixture.h"

namespace {

// ---- the menus a drop offers ----

struct WindowMenuCase {
  const char* name;
  bool document;  // the branch file alone, else two plain files
  From from;
  // Only read for drags from a window of the program. For From::Outside, DragData returns before
  // it builds a notice, so the Branch in those rows has no effect.
  TDragKind kind;
  // With "" DragData gets a null item and, for a drag from another window, fills the notice with a
  // fixed id and path instead.
  const char* dragged;  // title of the dragged item (this window)
  const char* target;   // title, "" for empty space, "list" for the attachment list
  const char* menu;     // the entries, or "" for none
  // At most one of menu and stop is filled in a row. With both empty the drop must pass without
  // any prompt.
  const char* stop;     // the stop message, or "" for none
};

// The rows aimed at "list" rely on the test having selected "Parent", because the list takes drops
// for the selected item. That is why attachments dragged from "Parent" onto the list count as
// dropped on their own item.
const WindowMenuCase kWindowMenus[] = {
    {"DocumentOnEmptySpace", true, From::Outside, TDragKind::Branch, "", "", "Open file | View file | - | Cancel", ""},
    {"DraggedBranchOnEmptySpace", true, From::OtherWindow, TDragKind::Branch, "", "", "", ""},
    {"DocumentOnItem", true, From::Outside, TDragKind::Branch, "", "First",
     "Copy,Sibling,Above | Copy,Sibling,Below | Copy,Child | - | Save as attachment | Create shortcuts | - | Cancel",
     ""},
    {"BranchOfAnotherWindow", true, From::OtherWindow, TDragKind::Branch, "", "First",
     "Copy,Sibling,Above | Copy,Sibling,Below | Copy,Child | - | Move,Sibling,Above | Move,Sibling,Below | Move,Child "
     "| - | - | Cancel",
     ""},
    {"BranchOfThisWindow", true, From::ThisWindow, TDragKind::Branch, "Second", "First",
     "Copy,Sibling,Above | Copy,Sibling,Below | Copy,Child | - | Move,Sibling,Above | Move,Sibling,Below | Move,Child "
     "| - | Create link | - | Cancel",
     ""},
    {"BranchOntoItself", true, From::ThisWindow, TDragKind::Branch, "Parent", "Parent", "",
     "It's unreasonable to drag/drop branch onto self or downto its sub branch."},
    {"BranchBelowItself", true, From::ThisWindow, TDragKind::Branch, "Parent", "Last", "",
     "It's unreasonable to drag/drop branch onto self or downto its sub branch."},
    {"FilesOnItem", false, From::Outside, TDragKind::Branch, "", "First",
     "Attach files | Create shortcuts | - | Cancel", ""},
    {"FilesOnEmptySpace", false, From::Outside, TDragKind::Branch, "", "", "", ""},
    {"AttachmentsOfAnotherWindow", false, From::OtherWindow, TDragKind::Attachments, "", "First",
     "Copy attachments | Move attachments | - | Cancel", ""},
    {"AttachmentsOntoTheirItem", false, From::ThisWindow, TDragKind::Attachments, "Parent", "Parent", "",
     "It's unreasonable to drag/drop attachments onto self."},
    {"AttachmentsBelowTheirItem", false, From::ThisWindow, TDragKind::Attachments, "Parent", "First",
     "Copy attachments | Move attachments | - | Cancel", ""},
    // A dragged attachment that is a document stays an attachment.
    {"DocumentAttachmentOnItem", true, From::OtherWindow, TDragKind::Attachments, "", "First",
     "Copy attachments | Move attachments | - | Cancel", ""},
    {"FilesOnTheList", false, From::Outside, TDragKind::Branch, "", "list",
     "Attach files | Create shortcuts | - | Cancel", ""},
    {"AttachmentsOntoTheirOwnList", false, From::ThisWindow, TDragKind::Attachments, "Parent", "list", "",
     "It's unreasonable to drag/drop attachments onto self."},
    // A dragged branch never becomes attachments.
    {"BranchOnTheList", true, From::OtherWindow, TDragKind::Branch, "", "list", "", ""},
};

// All rows run against one window and one document, so a row must leave nothing behind for the
// next one. Menus are closed without a choice, and the outline is compared once at the end.
TEST_F(OleDropsTest, EachDropOffersItsMenuOrItsStopMessage) {
  TMainForm& form = OpenSample();
  ASSERT_TRUE(form.SelectNode(Find("Parent")));
  for (const WindowMenuCase& c : kWindowMenus) {
    SCOPED_TRACE(c.name);
    prompts_.asked.clear();
    // The menu keeps its entries after a drop. Without this, "DraggedBranchOnEmptySpace", which
    // expects no menu, would still read the four entries of the row before it.
    form.PopMenu_OleDrag->clear();
    const QStringList files =
        c.document ? QStringList{QString::fromStdString(branch_)} : QStringList{DiskFile("a.txt"), DiskFile("b.txt")};
    auto data = DragData(files, c.from, c.kind, c.dragged[0] ? Find(c.dragged) : nullptr);
    // An answer is queued only where the row expects a prompt. The empty text closes the menu
    // without choosing an entry.
    if (*c.menu) prompts_.AnswerMenu("");
    if (*c.stop) prompts_.AnswerMessageBox(IDOK);
    if (std::string(c.target) == "list")
      DropOnList(*data);
    else
      DropOn(*c.target ? Find(c.target) : nullptr, *data);
    EXPECT_EQ(Menu(), c.menu);
    // Exactly one prompt for a menu or a stop message, none for an ignored drop. This is an ASSERT
    // because the checks below read asked[0].
    ASSERT_EQ(prompts_.asked.size(), (*c.menu || *c.stop) ? 1u : 0u);
    if (*c.stop) {
      EXPECT_EQ(prompts_.asked[0].text.toStdString(), c.stop);
    }
    if (*c.menu) {
      EXPECT_EQ(prompts_.asked[0].kind, TPromptKind::PopupMenu);
    }
    // Whatever the outcome, no item may stay highlighted once the drop is over.
    EXPECT_EQ(form.DropHighlight(), nullptr);
  }
  // The first level under "Parent" is as it was built, so no dismissed menu copied or moved
  // anything there.
  EXPECT_EQ(Kids(Find("Parent")), "First,Last");
  EXPECT_TRUE(prompts_.failures.empty());
}

// ---- keys ----

TEST_F(OleDropsTest, CtrlShiftAndCtrlShiftRunTheirCommandsAtOnce) {
  TMainForm& form = OpenSample();
  // None of the drops below lands on the selected item, so the results have to follow the drop
  // point and not the selection.
  ASSERT_TRUE(form.SelectNode(Find("Second")));
  const QString file = DiskFile("a.txt");
  auto document = DragData({QString::fromStdString(branch_)}, From::Outside, TDragKind::Branch, nullptr);
  auto files = DragData({file}, From::Outside, TDragKind::Branch, nullptr);

  // A document with Ctrl: copied as the last child, no menu.
  DropOn(Find("First"), *document, Qt::ControlModifier);
  // "First" starts without children, so the only name listed is the title of the item in the
  // branch file.
  EXPECT_EQ(Kids(Find("First")), "Dropped");
  EXPECT_TRUE(prompts_.asked.empty());
  // With Shift from a file manager there is no move: the menu comes.
  prompts_.AnswerMenu("");
  DropOn(Find("Last"), *document, Qt::ShiftModifier);
  EXPECT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(Kids(Find("Last")), "");
  // Emptied so that the check after the two file drops counts only their prompts, which must be
  // none.
  prompts_.asked.clear();
  // Files: Ctrl attaches, Ctrl+Shift makes shortcuts, Shift asks.
  const std::string last = form.GetNodePath(Find("Last"));
  // A node path ends with its separator, so appending the file name directly gives the path of the
  // attachment.
  const std::string first = form.GetNodePath(Find("First"));
  DropOn(Find("Last"), *files, Qt::ControlModifier);
  TFileEntry* attached = Dvk().dvk_get_file(form.Document(), (last + "a.txt").c_str(), false);
  ASSERT_NE(attached, nullptr);
  // Zero attributes mean a plain attachment with its content in the document. The shortcut below
  // has the lowest bit set, and only that bit is tested there.
  EXPECT_EQ(Dvk().dvk_entry_getappattr(reinterpret_cast<_TEntryBase*>(attached)), 0);
  // The same disk file goes to a different item, so the two entries cannot clash by name and each
  // can be looked up on its own.
  DropOn(Find("First"), *files, Qt::ControlModifier | Qt::ShiftModifier);
  TFileEntry* shortcut = Dvk().dvk_get_file(form.Document(), (first + "a.txt").c_str(), false);
  ASSERT_NE(shortcut, nullptr);
  EXPECT_EQ(Dvk().dvk_entry_getappattr(reinterpret_cast<_TEntryBase*>(shortcut)) & 1, 1);
  EXPECT_TRUE(prompts_.asked.empty());
  prompts_.AnswerMenu("");
  DropOn(Find("Parent"), *files, Qt::ShiftModifier);
  EXPECT_EQ(prompts_.asked.size(), 1u);
  // The menu was closed without a choice, so "Parent" must not have received the file.
  EXPECT_EQ(Dvk().dvk_get_file(form.Document(), (form.GetNodePath(Find("Parent")) + "a.txt").c_str(), false), nullptr);
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(OleDropsTest, OnTheListCtrlAndShiftCopyAndShortcutsRefuseDraggedAttachments) {
  TMainForm& form = OpenSample();
  // A drop on the list goes to the selected item, so the attachments are looked up below "Second".
  ASSERT_TRUE(form.SelectNode(Find("Second")));
  const std::string second = form.GetNodePath(Find("Second"));
  auto moved = DragData({DiskFile("a.txt")}, From::OtherWindow, TDragKind::Attachments, nullptr, {{0, 0, "a"}});
  DropOnList(*moved, Qt::ShiftModifier);
  EXPECT_NE(Dvk().dvk_get_file(form.Document(), (second + "a.txt").c_str(), false), nullptr);
  // DropNotice is empty when the notice file cannot be read or does not parse. The fixture points
  // the exchange folder at a directory of its own, so a notice left by another program cannot
  // disturb this check.
  EXPECT_FALSE(DropNotice()) << "Shift on the list copies";
  auto copied = DragData({DiskFile("b.txt")}, From::OtherWindow, TDragKind::Attachments, nullptr, {{0, 0, "b"}});
  DropOnList(*copied, Qt::ControlModifier);
  EXPECT_NE(Dvk().dvk_get_file(form.Document(), (second + "b.txt").c_str(), false), nullptr);
  EXPECT_TRUE(prompts_.asked.empty());
  prompts_.AnswerMessageBox(IDOK);
  // The same data that was just copied with Ctrl is refused with both keys, so the refusal comes
  // from the command asked for and not from the data.
  DropOnList(*copied, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text.toStdString(),
            "Shortcuts should be linked to external disk files, but not to branches nor attachments else!");
  // The two accepted drops, a.txt and b.txt. The refused one added no third row.
  EXPECT_EQ(form.ListView1->topLevelItemCount(), 2);
}

// What is there but is no regular file is never opened: the drop names it,
// as Add attachments does, and what is a regular file arrives.
TEST_F(OleDropsTest, WhatIsNoRegularFileIsNamedAndLeftOut) {
  TMainForm& form = OpenSample();
  ASSERT_TRUE(form.SelectNode(Find("Second")));
  const QString fifo = QString::fromStdString(folder_ + "pipe");
  // Opening a named pipe for reading normally blocks until a writer appears. No writer exists
  // here, so a drop that opened the pipe would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  // In the first case the pipe comes before the regular file, so the drop must carry on after
  // naming it. In the second nothing is left to attach, and the message is the only result.
  const struct {
    const char* name;
    QStringList files;
    const char* target;   // title, or "list"
    const char* arrives;  // the attachment that arrives, or ""
  } cases[] = {
      {"with a file on an item", {fifo, DiskFile("a.txt")}, "First", "a.txt"},
      {"alone on the list", {fifo}, "list", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prompts_.asked.clear();
    prompts_.AnswerMessageBox(IDOK);
    auto data = DragData(c.files, From::Outside, TDragKind::Branch, nullptr);
    const bool list = std::string(c.target) == "list";
    if (list)
      DropOnList(*data, Qt::ControlModifier);
    else
      DropOn(Find(c.target), *data, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_EQ(prompts_.asked[0].text, "'" + fifo + "' is a named pipe, not a regular file: it is not read.");
    // For the list the receiving item is the selected one, "Second", which has had no files until
    // then.
    const std::string item = form.GetNodePath(list ? Find("Second") : Find(c.target));
    // Two files dropped on "First" must give a count of 1 and the lone pipe on the list a count of
    // 0, so the pipe leaves no entry of its own.
    EXPECT_EQ(Dvk().dvk_get_filecount(form.Document(), item.c_str(), -1), *c.arrives ? 1 : 0);
    if (*c.arrives) {
      EXPECT_NE(Dvk().dvk_get_file(form.Document(), (item + c.arrives).c_str(), false), nullptr);
    }
  }
  // The streamed text is evaluated only when the check fails. The list then has at least one
  // element, so front() is valid.
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

TEST_F(OleDropsTest, AnUnknownTagIsAProgramError) {
  TMainForm& form = OpenSample();
  // Three of these are real menu tags: -1 is Cancel, 6 is Move attachments and 9 is Create link.
  // DropBranchCommand must throw for them just as it does for 42, which no menu uses.
  for (int tag : {-1, 6, 9, 42}) {
    try {
      form.DropBranchCommand(tag);
      // Reached only when nothing was thrown. It does not end the test, so the remaining tags are
      // still tried.
      ADD_FAILURE() << tag;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Program Errors.");
    }
  }
}

TEST_F(OleDropsTest, LinksOnlyBetweenItemsOfThisWindow) {
  TMainForm& form = OpenSample();
  auto other = DragData({QString::fromStdString(branch_)}, From::OtherWindow, TDragKind::Branch, nullptr);
  prompts_.AnswerMessageBox(IDOK);
  // Ctrl+Shift asks for a link when a branch is dragged. The notice carries the instance id of
  // another window, so the link is refused before any question about it.
  DropOn(Find("First"), *other, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text.toStdString(),
            "Node links can not be created between different documents currently!");
  prompts_.asked.clear();
  auto own = DragData({QString::fromStdString(branch_)}, From::ThisWindow, TDragKind::Branch, Find("Second"));
  prompts_.AnswerMessageBox(IDYES);  // the link question
  DropOn(Find("First"), *own, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(form.FolderLinks().Count(), 1);
  // The dragged item gone: nothing to link.
  own = DragData({QString::fromStdString(branch_)}, From::ThisWindow, TDragKind::Branch, Find("Second"));
  // No drop event runs in this part. DragData has left the notice in notice_, and the test hands
  // it to the window itself, together with the target item, before calling the command.
  form.DroppingMessage().Notice = notice_;
  // Replaces the id of "Second" with one that stands for an item no longer there. The command must
  // then return without a link, so the count stays at 1.
  form.DroppingMessage().Notice->itemId = 0xfffffff0u;
  form.DroppingMessage().Node = static_cast<TOutlineItem*>(Find("Last"))->Id();
  form.DropLinkCommand();
  EXPECT_EQ(form.FolderLinks().Count(), 1);
}

// ---- documents that refuse ----

TEST_F(OleDropsTest, ReadOnlyDocumentsRefuseEveryDropWithTheirMessage) {
  // Must be the same path OpenSample writes, because the document is reopened from it below.
  const std::string path = folder_ + "drops.ozt";
  // Writes the file and opens it for editing first. The document has to be closed again before it
  // can be opened read-only.
  OpenSample();
  ASSERT_TRUE(form_->CloseDocument());
  TMainForm& form = *form_;
  ASSERT_TRUE(form.OpenDocument(path, true, false, false));
  // "First" is a child of "Parent". Under a collapsed parent it would have no visible rectangle,
  // and DropOn would aim at the wrong point.
  form.MyTreeView1->expandAll();
  ASSERT_TRUE(form.SelectNode(Find("Second")));
  const std::string before = Outline(form.MyTreeView1);
  const QString readOnly =
      "The document is in READONLY mode.\n\nTo edit, please reopen the document without Readonly attribute.";
  auto document = DragData({QString::fromStdString(branch_)}, From::OtherWindow, TDragKind::Branch, nullptr);
  auto files = DragData({DiskFile("a.txt")}, From::Outside, TDragKind::Branch, nullptr);
  struct Case {
    const char* name;
    // Borrowed from the unique_ptrs above, which outlive the table.
    const QMimeData* data;
    const char* target;
    Qt::KeyboardModifiers keys;
    const char* menuItem;  // chosen from the menu first; "" for none
  } cases[] = {
      {"BranchWithCtrl", document.get(), "First", Qt::ControlModifier, ""},
      {"BranchFromTheMenu", document.get(), "First", Qt::NoModifier, "Move,Child"},
      {"FilesFromTheMenu", files.get(), "First", Qt::NoModifier, "Attach files"},
      {"ShortcutsWithCtrlShift", files.get(), "First", Qt::ControlModifier | Qt::ShiftModifier, ""},
      {"FilesOnTheList", files.get(), "list", Qt::NoModifier, ""},
      {"FilesOnTheListWithCtrl", files.get(), "list", Qt::ControlModifier, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts_.asked.clear();
    // Dropped on an item without keys, the menu still opens and the refusal follows the choice.
    // Dropped on the list, the refusal comes at once, so "FilesOnTheList" names no menu entry.
    if (*c.menuItem) prompts_.AnswerMenu(c.menuItem);
    prompts_.AnswerMessageBox(IDOK);
    if (std::string(c.target) == "list")
      DropOnList(*c.data, c.keys);
    else
      DropOn(Find(c.target), *c.data, c.keys);
    ASSERT_FALSE(prompts_.asked.empty());
    // The message is the last prompt, not the only one: the cases that go through the menu ask
    // twice, first the menu and then the message.
    EXPECT_EQ(prompts_.asked.back().text, readOnly);
    EXPECT_EQ(Outline(form.MyTreeView1), before);
    EXPECT_EQ(form.ListView1->topLevelItemCount(), 0);
  }
  // Not even "Move,Child" on a branch from another window may leave a drop notice when the
  // document refuses it.
  EXPECT_FALSE(DropNotice());
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(OleDropsTest, ALockedWindowTakesNoDrop) {
  TMainForm& form = OpenSample();
  ASSERT_TRUE(form.SelectNode(Find("Second")));
  // The password has to be set before the window is minimized for it to lock. The assert below
  // stops the test if it did not, since the refusals would then prove nothing.
  SetWindowPassword(ConfigOptions, "open sesame");
  form.AppMinimize(nullptr);
  ASSERT_TRUE(form.IsWindowLocked());
  auto files = DragData({DiskFile("a.txt")}, From::Outside, TDragKind::Branch, nullptr);
  // Straight to the controls, as a drag that reached them would.
  for (QWidget* target : {form.MyTreeView1->viewport(), form.ListView1->viewport()}) {
    const QPoint at = target == form.MyTreeView1->viewport() ? form.MyTreeView1->visualItemRect(Find("First")).center()
                                                             : target->rect().center();
    // With Ctrl a file is attached at once and without a menu, so a drop that got through would
    // show up as an attachment in the checks at the end.
    QDragEnterEvent enter(at, Qt::CopyAction, files.get(), Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, files.get(), Qt::LeftButton, Qt::ControlModifier);
    // Sent although the enter event was refused, so the drop handler has to refuse on its own and
    // cannot rely on the enter handler.
    QApplication::sendEvent(target, &drop);
    EXPECT_FALSE(drop.isAccepted());
  }
  // Runs whatever a handler may have queued while the window is still locked, before the results
  // are read.
  QApplication::processEvents();
  form.UnlockWindow();
  EXPECT_TRUE(prompts_.asked.empty());
  EXPECT_EQ(form.ListView1->topLevelItemCount(), 0);
  // The list above shows the files of "Second". The drop on the outline was aimed at "First", so
  // that item is checked separately.
  EXPECT_EQ(Dvk().dvk_get_file(form.Document(), (form.GetNodePath(Find("First")) + "a.txt").c_str(), false), nullptr);
}

// ---- screenshots ----

// The window with its drop menu open at the point of the widget, as the
// drop shows it.
QImage WindowWithMenu(TMainForm& form, QWidget* widget, const QPoint& at) {
  // popup() returns at once, unlike exec(), so the menu is still open while the pictures are
  // taken. It shows the entries the last drop put into it, so a drop has to come first.
  QMenu& menu = *form.PopMenu_OleDrag;
  menu.popup(widget->mapToGlobal(at));
  QApplication::processEvents();
  // The menu is a window of its own and is missing from the grab of the form. It is grabbed
  // separately and painted in at its screen position, converted to the form's coordinates.
  QImage shot = form.grab().toImage();
  QPainter painter(&shot);
  painter.drawPixmap(form.mapFromGlobal(menu.geometry().topLeft()), menu.grab());
  painter.end();
  menu.hide();
  return shot;
}

TEST_F(OleDropsTest, ScreenshotsOfTheBranchAndFileDropMenus) {
  ConfigOptions.ListView.height = 260;
  TMainForm& form = OpenSample();
  ASSERT_TRUE(form.SelectNode(Find("Second")));
  auto branch = DragData({QString::fromStdString(branch_)}, From::OtherWindow, TDragKind::Branch, nullptr);
  // The drop is made only to fill the menu. Closing it without a choice leaves its entries in
  // place for the picture.
  prompts_.AnswerMenu("");
  DropOn(Find("First"), *branch);
  // The highlight stays on the item while its menu is open.
  form.SetDropHighlight(Find("First"));
  const QRect item = form.MyTreeView1->visualItemRect(Find("First"));
  QImage shot = WindowWithMenu(form, form.MyTreeView1->viewport(), QPoint(item.left() + 40, item.bottom()));
  form.SetDropHighlight(nullptr);
  EXPECT_TRUE(shot.save(ScreenshotPath("drop-menu-branch.png")));

  auto files = DragData({DiskFile("a.txt"), DiskFile("b.txt")}, From::Outside, TDragKind::Branch, nullptr);
  // This drop really attaches a.txt and b.txt, so the list has rows in the picture. The next one
  // only fills the menu again and is dismissed, which is why the count below is 2 and not 3.
  prompts_.AnswerMenu("Attach files");
  DropOnList(*files);
  prompts_.AnswerMenu("");
  DropOnList(*DragData({DiskFile("c.txt")}, From::Outside, TDragKind::Branch, nullptr));
  shot = WindowWithMenu(form, form.ListView1->viewport(), QPoint(120, 50));
  EXPECT_TRUE(shot.save(ScreenshotPath("drop-menu-files.png")));
  EXPECT_EQ(form.ListView1->topLevelItemCount(), 2);
  EXPECT_TRUE(prompts_.failures.empty());
}

}  // namespace
