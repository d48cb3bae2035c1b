// Drops on the outline and the attachment list with OLE drag on, delivered
// as the window system delivers them: the menu each drop offers (or its stop
// message), the commands the keys run at once, where dropped branches land
// in the outline and in the stored order, moves inside the window, and
// documents that refuse every drop.
#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QCursor>
#include <QTest>
#include <QScrollBar>
#include <filesystem>

#include <sys/stat.h>

#include "forms/list_view.h"
#include "foundation/window_password.h"
#include "mainform/node_data.h"
#include "platform/drag_notice.h"
#include "platform/exception.h"
#include "platform/exchange_folder.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/drop_events.h"
#include "support/widget_shots.h"
#include "tools/ole_drop_menus.h"

namespace {

enum class From { Outside, OtherWindow, ThisWindow };

class OleDropsTest : public DocumentsTest {
 protected:
  // Parent (First, Last below it), Second; a branch file "Dropped" to drop.
  TMainForm& OpenSample(const std::function<void(TDocBuilder&)>& build = {}) {
    const std::string path = folder_ + "drops.ozt";
    {
      TDocBuilder doc(Dvk(), path);
      if (build) {
        build(doc);
      } else {
        doc.Item("0").Title("Parent");
        doc.Item("0\\0").Title("First");
        doc.Item("0\\1").Title("Last");
        doc.Item("1").Title("Second");
      }
      doc.Save();
    }
    branch_ = MakeDocument("branch.ozt", {{"0\\", "Dropped", "dropped note"}});
    TMainForm& form = Start();
    form.resize(900, 600);
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    form.show();
    form.MyTreeView1->expandAll();
    form.ShowAttachmentPane(true);
    QApplication::processEvents();
    return form;
  }

  TTreeNode* Find(const QString& title) {
    const auto found = form_->MyTreeView1->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }
  std::string Kids(TTreeNode* item) {
    std::string out;
    const int count = item ? item->childCount() : form_->MyTreeView1->topLevelItemCount();
    for (int i = 0; i < count; ++i)
      out += (out.empty() ? "" : ",") +
             (item ? item->child(i) : form_->MyTreeView1->topLevelItem(i))->text(0).toStdString();
    return out;
  }
  int StoredIndex(TTreeNode* item) {
    TFolderEntry* f = Dvk().dvk_get_folder(form_->Document(), form_->GetNodePath(item).c_str(), false);
    return f ? Dvk().dvk_entry_getindex(reinterpret_cast<_TEntryBase*>(f)) : -1;
  }

  // A disk file in "in/".
  QString DiskFile(const std::string& name) {
    std::filesystem::create_directories(folder_ + "in");
    const QString path = QString::fromStdString(folder_ + "in/" + name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("content");
    return path;
  }

  // What an outline drag of the program carries: the files, its notice,
  // and for attachments one attribute line per file.
  std::unique_ptr<QMimeData> DragData(const QStringList& files, From from, TDragKind kind, TTreeNode* dragged,
                                      const std::vector<TAttachmentAttrs>& attrs = {}) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& f : files) urls << QUrl::fromLocalFile(f);
    data->setUrls(urls);
    if (from == From::Outside) return data;
    notice_ = TDragNotice{false,
                          dragged ? static_cast<TOutlineItem*>(dragged)->Id() : 77u,
                          QCoreApplication::applicationPid(),
                          dragged ? form_->GetNodePath(dragged) : "\\Ventrel\\data\\9\\",
                          NewNoticeId(),
                          from == From::ThisWindow ? form_->DragInstanceId() : NewNoticeId(),
                          kind};
    data->setData(kDragNoticeMime, QByteArray::fromStdString(FormatDragNotice(notice_)));
    if (!attrs.empty()) data->setData(kAttachmentAttrsMime, QByteArray::fromStdString(FormatAttachmentAttrs(attrs)));
    return data;
  }

  void DropOn(TTreeNode* item, const QMimeData& data, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QTreeWidget* tree = form_->MyTreeView1;
    const QPoint at = item ? tree->visualItemRect(item).center() : QPoint(40, tree->viewport()->height() - 5);
    DeliverDrop(tree->viewport(), at, data, Qt::CopyAction, keys);
  }
  void DropOnList(const QMimeData& data, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    // A list to drop on is on display.
    if (!form_->IsAttachmentPaneVisible()) form_->ShowAttachmentPane(true);
    QApplication::processEvents();
    DeliverDrop(form_->ListView1->viewport(), form_->ListView1->viewport()->rect().center(), data, Qt::CopyAction,
                keys);
  }

  // The drop menu's entries, "-" for a separator, joined by " | ".
  std::string Menu() {
    std::string out;
    for (QAction* a : form_->PopMenu_OleDrag->actions())
      out += (out.empty() ? "" : " | ") + (a->isSeparator() ? std::string("-") : a->text().toStdString());
    return out;
  }
  std::optional<TDragNotice> DropNotice() {
    const auto text = TExchangeFolder::OpenDefault()->ReadFile(kDropNoticeFileName, kMaxNoticeBytes);
    return text ? ParseDragNotice(*text) : std::nullopt;
  }
  void SetUp() override {
    DocumentsTest::SetUp();
    ConfigOptions.TreeView.OleDrag = true;
    // An exchange folder of the test's own, mode 0700 like the real one.
    ASSERT_TRUE(exchange_.isValid());
    savedRuntimeDir_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", exchange_.path().toLocal8Bit());
  }
  void TearDown() override {
    DocumentsTest::TearDown();
    if (savedRuntimeDir_.isNull())
      qunsetenv("XDG_RUNTIME_DIR");
    else
      qputenv("XDG_RUNTIME_DIR", savedRuntimeDir_);
  }

  QTemporaryDir exchange_;
  QByteArray savedRuntimeDir_;
  std::string branch_;
  TDragNotice notice_;
};

// ---- the menus a drop offers ----

struct WindowMenuCase {
  const char* name;
  bool document;  // the branch file alone, else two plain files
  From from;
  TDragKind kind;
  const char* dragged;  // title of the dragged item (this window)
  const char* target;   // title, "" for empty space, "list" for the attachment list
  const char* menu;     // the entries, or "" for none
  const char* stop;     // the stop message, or "" for none
};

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

TEST_F(OleDropsTest, EachDropOffersItsMenuOrItsStopMessage) {
  TMainForm& form = OpenSample();
  ASSERT_TRUE(form.SelectNode(Find("Parent")));
  for (const WindowMenuCase& c : kWindowMenus) {
    SCOPED_TRACE(c.name);
    prompts_.asked.clear();
    form.PopMenu_OleDrag->clear();
    const QStringList files =
        c.document ? QStringList{QString::fromStdString(branch_)} : QStringList{DiskFile("a.txt"), DiskFile("b.txt")};
    auto data = DragData(files, c.from, c.kind, c.dragged[0] ? Find(c.dragged) : nullptr);
    if (*c.menu) prompts_.AnswerMenu("");
    if (*c.stop) prompts_.AnswerMessageBox(IDOK);
    if (std::string(c.target) == "list")
      DropOnList(*data);
    else
      DropOn(*c.target ? Find(c.target) : nullptr, *data);
    EXPECT_EQ(Menu(), c.menu);
    ASSERT_EQ(prompts_.asked.size(), (*c.menu || *c.stop) ? 1u : 0u);
    if (*c.stop) {
      EXPECT_EQ(prompts_.asked[0].text.toStdString(), c.stop);
    }
    if (*c.menu) {
      EXPECT_EQ(prompts_.asked[0].kind, TPromptKind::PopupMenu);
    }
    EXPECT_EQ(form.DropHighlight(), nullptr);
  }
  EXPECT_EQ(Kids(Find("Parent")), "First,Last");
  EXPECT_TRUE(prompts_.failures.empty());
}

// ---- keys ----

TEST_F(OleDropsTest, CtrlShiftAndCtrlShiftRunTheirCommandsAtOnce) {
  TMainForm& form = OpenSample();
  ASSERT_TRUE(form.SelectNode(Find("Second")));
  const QString file = DiskFile("a.txt");
  auto document = DragData({QString::fromStdString(branch_)}, From::Outside, TDragKind::Branch, nullptr);
  auto files = DragData({file}, From::Outside, TDragKind::Branch, nullptr);

  // A document with Ctrl: copied as the last child, no menu.
  DropOn(Find("First"), *document, Qt::ControlModifier);
  EXPECT_EQ(Kids(Find("First")), "Dropped");
  EXPECT_TRUE(prompts_.asked.empty());
  // With Shift from a file manager there is no move: the menu comes.
  prompts_.AnswerMenu("");
  DropOn(Find("Last"), *document, Qt::ShiftModifier);
  EXPECT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(Kids(Find("Last")), "");
  prompts_.asked.clear();
  // Files: Ctrl attaches, Ctrl+Shift makes shortcuts, Shift asks.
  const std::string last = form.GetNodePath(Find("Last"));
  const std::string first = form.GetNodePath(Find("First"));
  DropOn(Find("Last"), *files, Qt::ControlModifier);
  TFileEntry* attached = Dvk().dvk_get_file(form.Document(), (last + "a.txt").c_str(), false);
  ASSERT_NE(attached, nullptr);
  EXPECT_EQ(Dvk().dvk_entry_getappattr(reinterpret_cast<_TEntryBase*>(attached)), 0);
  DropOn(Find("First"), *files, Qt::ControlModifier | Qt::ShiftModifier);
  TFileEntry* shortcut = Dvk().dvk_get_file(form.Document(), (first + "a.txt").c_str(), false);
  ASSERT_NE(shortcut, nullptr);
  EXPECT_EQ(Dvk().dvk_entry_getappattr(reinterpret_cast<_TEntryBase*>(shortcut)) & 1, 1);
  EXPECT_TRUE(prompts_.asked.empty());
  prompts_.AnswerMenu("");
  DropOn(Find("Parent"), *files, Qt::ShiftModifier);
  EXPECT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(Dvk().dvk_get_file(form.Document(), (form.GetNodePath(Find("Parent")) + "a.txt").c_str(), false), nullptr);
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(OleDropsTest, OnTheListCtrlAndShiftCopyAndShortcutsRefuseDraggedAttachments) {
  TMainForm& form = OpenSample();
  ASSERT_TRUE(form.SelectNode(Find("Second")));
  const std::string second = form.GetNodePath(Find("Second"));
  auto moved = DragData({DiskFile("a.txt")}, From::OtherWindow, TDragKind::Attachments, nullptr, {{0, 0, "a"}});
  DropOnList(*moved, Qt::ShiftModifier);
  EXPECT_NE(Dvk().dvk_get_file(form.Document(), (second + "a.txt").c_str(), false), nullptr);
  EXPECT_FALSE(DropNotice()) << "Shift on the list copies";
  auto copied = DragData({DiskFile("b.txt")}, From::OtherWindow, TDragKind::Attachments, nullptr, {{0, 0, "b"}});
  DropOnList(*copied, Qt::ControlModifier);
  EXPECT_NE(Dvk().dvk_get_file(form.Document(), (second + "b.txt").c_str(), false), nullptr);
  EXPECT_TRUE(prompts_.asked.empty());
  prompts_.AnswerMessageBox(IDOK);
  DropOnList(*copied, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text.toStdString(),
            "Shortcuts should be linked to external disk files, but not to branches nor attachments else!");
  EXPECT_EQ(form.ListView1->topLevelItemCount(), 2);
}

// What is there but is no regular file is never opened: the drop names it,
// as Add attachments does, and what is a regular file arrives.
TEST_F(OleDropsTest, WhatIsNoRegularFileIsNamedAndLeftOut) {
  TMainForm& form = OpenSample();
  ASSERT_TRUE(form.SelectNode(Find("Second")));
  const QString fifo = QString::fromStdString(folder_ + "pipe");
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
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
    const std::string item = form.GetNodePath(list ? Find("Second") : Find(c.target));
    EXPECT_EQ(Dvk().dvk_get_filecount(form.Document(), item.c_str(), -1), *c.arrives ? 1 : 0);
    if (*c.arrives) {
      EXPECT_NE(Dvk().dvk_get_file(form.Document(), (item + c.arrives).c_str(), false), nullptr);
    }
  }
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

TEST_F(OleDropsTest, AnUnknownTagIsAProgramError) {
  TMainForm& form = OpenSample();
  for (int tag : {-1, 6, 9, 42}) {
    try {
      form.DropBranchCommand(tag);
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
  form.DroppingMessage().Notice = notice_;
  form.DroppingMessage().Notice->itemId = 0xfffffff0u;
  form.DroppingMessage().Node = static_cast<TOutlineItem*>(Find("Last"))->Id();
  form.DropLinkCommand();
  EXPECT_EQ(form.FolderLinks().Count(), 1);
}

// ---- where a dropped branch lands ----

struct LandingCase {
  const char* name;
  const char* menuItem;
  const char* target;
  const char* parent;  // "" for the top level
  const char* order;   // the parent's items afterwards
};

class LandingTest : public OleDropsTest, public ::testing::WithParamInterface<std::tuple<LandingCase, bool>> {};

TEST_P(LandingTest, TheOutlineAndTheStoredOrderAgree) {
  const auto [c, removedSibling] = GetParam();
  // Top (A, B below it), Next; with a removed sibling that the outline hides
  // before the first item of each level.
  TMainForm& form = OpenSample([removed = removedSibling](TDocBuilder& doc) {
    if (removed) doc.Item("0").Title("Gone").Removed();
    doc.Item("1").Title("Top");
    if (removed) doc.Item("1\\0").Title("Gone").Removed();
    doc.Item("1\\1").Title("A");
    doc.Item("1\\2").Title("B");
    doc.Item("2").Title("Next");
  });
  auto data = DragData({QString::fromStdString(branch_)}, From::Outside, TDragKind::Branch, nullptr);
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
    EXPECT_GT(StoredIndex(item), previous) << item->text(0).toStdString();
    previous = StoredIndex(item);
  }
  form.ReloadChildren(nullptr);
  form.MyTreeView1->expandAll();
  EXPECT_EQ(Kids(*c.parent ? Find(c.parent) : nullptr), c.order) << "after reloading";
  EXPECT_TRUE(prompts_.failures.empty());
}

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
  form.FolderLinks().AddLink(kDocRoot + "a\\x\\", kDocRoot + "b\\");
  // The drag carries the branch as a file; inside the window the document's
  // own move is used instead.
  auto data = DragData({QString::fromStdString(branch_)}, From::ThisWindow, TDragKind::Branch, Find("A"));
  prompts_.AnswerPassword("fp");
  DropOn(Find("B"), *data, Qt::ShiftModifier);
  EXPECT_EQ(Kids(nullptr), "B");
  EXPECT_EQ(Kids(Find("B")), "A");
  EXPECT_EQ(form.SelectedNode(), Find("A"));
  const std::string moved = form.GetNodePath(Find("A"));
  ASSERT_EQ(form.FolderLinks().Count(), 1);
  EXPECT_EQ(form.FolderLinks().Item(0)->path1, moved + "x\\");
  EXPECT_FALSE(DropNotice()) << "nothing is left for the sender to delete";
  EXPECT_EQ(Find("Dropped"), nullptr);
  ASSERT_TRUE(form.SaveDocument(false));
  form_.reset();
  TStructStorageDocument* doc = Dvk().dvk_open(path.c_str(), true, nullptr);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Dvk().dvk_get_folder(doc, moved.c_str(), false), nullptr) << "opened without its password";
  Dvk().dvk_close(doc);
}

TEST_F(OleDropsTest, AMoveFromAnotherWindowTellsItsSenderAndACopyDoesNot) {
  TMainForm& form = OpenSample();
  auto copy = DragData({QString::fromStdString(branch_)}, From::OtherWindow, TDragKind::Branch, nullptr);
  DropOn(Find("First"), *copy, Qt::ControlModifier);
  EXPECT_EQ(Kids(Find("First")), "Dropped");
  EXPECT_FALSE(DropNotice());
  auto move = DragData({QString::fromStdString(branch_)}, From::OtherWindow, TDragKind::Branch, nullptr);
  DropOn(Find("Last"), *move, Qt::ShiftModifier);
  EXPECT_EQ(Kids(Find("Last")), "Dropped");
  const auto notice = DropNotice();
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->deleteSource);
  EXPECT_EQ(notice->dragId, notice_.dragId);
  EXPECT_EQ(notice->instanceId, form.DragInstanceId());
  EXPECT_EQ(notice->storagePath, form.GetNodePath(Find("Last")));
  EXPECT_TRUE(prompts_.asked.empty());
}

TEST_F(OleDropsTest, MovedAttachmentsTellTheSenderOnlyWhenAllArrived) {
  TMainForm& form = OpenSample();
  ASSERT_TRUE(form.SelectNode(Find("Second")));
  const std::string first = form.GetNodePath(Find("First"));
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
  TExchangeFolder::OpenDefault()->RemoveFile(kDropNoticeFileName);
  // The second is there already and the user keeps it: no notice.
  data = DragData({DiskFile("a.txt"), DiskFile("c.txt")}, From::OtherWindow, TDragKind::Attachments, nullptr,
                  {{0, 0, ""}, {0, 0, ""}});
  prompts_.AnswerMenu("Move attachments").AnswerMessageBox(IDNO);
  DropOn(Find("First"), *data);
  EXPECT_FALSE(DropNotice());
  EXPECT_TRUE(prompts_.failures.empty());
}

// ---- documents that refuse ----

TEST_F(OleDropsTest, ReadOnlyDocumentsRefuseEveryDropWithTheirMessage) {
  const std::string path = folder_ + "drops.ozt";
  OpenSample();
  ASSERT_TRUE(form_->CloseDocument());
  TMainForm& form = *form_;
  ASSERT_TRUE(form.OpenDocument(path, true, false, false));
  form.MyTreeView1->expandAll();
  ASSERT_TRUE(form.SelectNode(Find("Second")));
  const std::string before = Outline(form.MyTreeView1);
  const QString readOnly =
      "The document is in READONLY mode.\n\nTo edit, please reopen the document without Readonly attribute.";
  auto document = DragData({QString::fromStdString(branch_)}, From::OtherWindow, TDragKind::Branch, nullptr);
  auto files = DragData({DiskFile("a.txt")}, From::Outside, TDragKind::Branch, nullptr);
  struct Case {
    const char* name;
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
    if (*c.menuItem) prompts_.AnswerMenu(c.menuItem);
    prompts_.AnswerMessageBox(IDOK);
    if (std::string(c.target) == "list")
      DropOnList(*c.data, c.keys);
    else
      DropOn(Find(c.target), *c.data, c.keys);
    ASSERT_FALSE(prompts_.asked.empty());
    EXPECT_EQ(prompts_.asked.back().text, readOnly);
    EXPECT_EQ(Outline(form.MyTreeView1), before);
    EXPECT_EQ(form.ListView1->topLevelItemCount(), 0);
  }
  EXPECT_FALSE(DropNotice());
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(OleDropsTest, ALockedWindowTakesNoDrop) {
  TMainForm& form = OpenSample();
  ASSERT_TRUE(form.SelectNode(Find("Second")));
  SetWindowPassword(ConfigOptions, "open sesame");
  form.AppMinimize(nullptr);
  ASSERT_TRUE(form.IsWindowLocked());
  auto files = DragData({DiskFile("a.txt")}, From::Outside, TDragKind::Branch, nullptr);
  // Straight to the controls, as a drag that reached them would.
  for (QWidget* target : {form.MyTreeView1->viewport(), form.ListView1->viewport()}) {
    const QPoint at = target == form.MyTreeView1->viewport() ? form.MyTreeView1->visualItemRect(Find("First")).center()
                                                             : target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, files.get(), Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, files.get(), Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_FALSE(drop.isAccepted());
  }
  QApplication::processEvents();
  form.UnlockWindow();
  EXPECT_TRUE(prompts_.asked.empty());
  EXPECT_EQ(form.ListView1->topLevelItemCount(), 0);
  EXPECT_EQ(Dvk().dvk_get_file(form.Document(), (form.GetNodePath(Find("First")) + "a.txt").c_str(), false), nullptr);
}

// ---- screenshots ----

// The window with its drop menu open at the point of the widget, as the
// drop shows it.
QImage WindowWithMenu(TMainForm& form, QWidget* widget, const QPoint& at) {
  QMenu& menu = *form.PopMenu_OleDrag;
  menu.popup(widget->mapToGlobal(at));
  QApplication::processEvents();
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
  prompts_.AnswerMenu("");
  DropOn(Find("First"), *branch);
  // The highlight stays on the item while its menu is open.
  form.SetDropHighlight(Find("First"));
  const QRect item = form.MyTreeView1->visualItemRect(Find("First"));
  QImage shot = WindowWithMenu(form, form.MyTreeView1->viewport(), QPoint(item.left() + 40, item.bottom()));
  form.SetDropHighlight(nullptr);
  EXPECT_TRUE(shot.save(ScreenshotPath("drop-menu-branch.png")));

  auto files = DragData({DiskFile("a.txt"), DiskFile("b.txt")}, From::Outside, TDragKind::Branch, nullptr);
  prompts_.AnswerMenu("Attach files");
  DropOnList(*files);
  prompts_.AnswerMenu("");
  DropOnList(*DragData({DiskFile("c.txt")}, From::Outside, TDragKind::Branch, nullptr));
  shot = WindowWithMenu(form, form.ListView1->viewport(), QPoint(120, 50));
  EXPECT_TRUE(shot.save(ScreenshotPath("drop-menu-files.png")));
  EXPECT_EQ(form.ListView1->topLevelItemCount(), 2);
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(OleDropsTest, ADragOverTheOutlineScrollsItAndOpensTheItemItRestsOn) {
  TMainForm& form = OpenSample([](TDocBuilder& doc) {
    for (int i = 0; i < 60; ++i) doc.Item(std::to_string(i)).Title("Item " + std::to_string(i));
    doc.Item("59\\0").Title("Inside");
  });
  ConfigOptions.TreeView.ExpandDelay = 100;
  QTreeWidget* tree = form.MyTreeView1;
  tree->collapseAll();
  tree->scrollToTop();
  QApplication::processEvents();
  const auto data = DragData({DiskFile("a.txt")}, From::Outside, TDragKind::Branch, nullptr);
  const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  QWidget* viewport = tree->viewport();
  auto over = [&](const QPoint& at) {
    QCursor::setPos(viewport->mapToGlobal(at));
    QDragMoveEvent move(at, possible, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
  };
  const QPoint nearBottom(40, viewport->height() - 5);
  QDragEnterEvent enter(nearBottom, possible, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  over(nearBottom);
  for (int i = 0; i < 200 && tree->verticalScrollBar()->value() < tree->verticalScrollBar()->maximum(); ++i) {
    QTest::qWait(20);
    over(nearBottom);
  }
  EXPECT_EQ(tree->verticalScrollBar()->value(), tree->verticalScrollBar()->maximum()) << "scrolled to the end";

  TTreeNode* last = Find("Item 59");
  const QPoint onLast = tree->visualItemRect(last).center();
  over(onLast);
  for (int i = 0; i < 100 && !last->isExpanded(); ++i) {
    QTest::qWait(20);
    over(onLast);
  }
  EXPECT_TRUE(last->isExpanded()) << "the item the drag rested on opened";
  LeaveDrag(viewport);
  tree->scrollToTop();
  QTest::qWait(400);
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
  form.EnableDragTimer(false);  // its ticks come from the test
  TTreeNode* before = form.DropHighlight();
  ASSERT_NE(before, nullptr);
  for (int tick = 0; tick < 3; ++tick) {
    form.DragTimerTick(resting, 0);
    QApplication::processEvents();
  }
  TTreeNode* under = tree->itemAt(resting);
  ASSERT_NE(under, before) << "the outline scrolled";
  EXPECT_EQ(form.DropHighlight(), under);

  // The drop comes without a move before it: the pointer did not move.
  prompts_.AnswerMenu("Attach files");
  QDropEvent drop(QPointF(resting), possible, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  QApplication::processEvents();
  EXPECT_EQ(prompts_.Pending(), 0) << "no drop menu";
  const std::string landed = form.GetNodePath(under) + "a.txt";
  EXPECT_TRUE(Dvk().dvk_path_exists(form.Document(), landed.c_str())) << "the files landed elsewhere";
  EXPECT_FALSE(Dvk().dvk_path_exists(form.Document(), (form.GetNodePath(before) + "a.txt").c_str()));
  EXPECT_EQ(form.DropHighlight(), nullptr) << "the highlight goes with the drop";
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

}  // namespace
