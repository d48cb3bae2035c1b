// Drops on the window: until the window handles a dropped thing, a drop
// changes nothing. Qt's item views would otherwise copy a dropped row into
// the view only, an item with no entry behind it that shows (and on the next
// save overwrites) its parent's note.
#include <QMimeData>
#include <map>
#include <vector>

#include "forms/list_view.h"
#include "support/documents_fixture.h"
#include "support/drop_events.h"

namespace {

class DropRefusalTest : public DocumentsTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Every entry below the outline's root with its title, read by the window's
  // library binding.
  std::string Entries(TMainForm& form) {
    std::string out;
    std::function<void(const std::string&, int)> walk = [&](const std::string& path, int depth) {
      TFindEntries found;
      form.EnumEntries(path, &found, true);
      for (int i = 0; i < found.folderNames.Count(); ++i) {
        out += std::string(size_t(depth) * 2, ' ') + found.folderNames[i] + " " + found.folderHints[i] + "\n";
        walk(path + found.folderNames[i] + "\\", depth + 1);
      }
      for (int i = 0; i < found.fileNames.Count(); ++i)
        out += std::string(size_t(depth) * 2, ' ') + "file " + found.fileNames[i] + "\n";
    };
    walk("\\Ventrel\\data\\", 0);
    return out;
  }
};

TEST_P(DropRefusalTest, NoDropChangesTheOutlineTheEntriesOrANote) {
  ConfigOptions.TreeView.OleDrag = GetParam();
  const std::string path = MakeDocument(
      "drops.ozt", {{"0\\", "Parent", "parent note"}, {"0\\0\\", "Child", "child note"}, {"1\\", "Other", "other"}});
  TMainForm& form = Start();
  form.resize(900, 600);
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  QApplication::processEvents();
  TMyTreeView* tree = form.MyTreeView1;
  tree->expandAll();
  TTreeNode* parent = tree->topLevelItem(0);
  TTreeNode* child = parent->child(0);
  TTreeNode* other = tree->topLevelItem(1);
  ASSERT_TRUE(form.SelectNode(child));
  const std::string outlineBefore = Outline(tree);
  const std::string entriesBefore = Entries(form);
  const int attachmentsBefore = form.ListView1->topLevelItemCount();

  // What can be dropped: the outline's own rows (a drag inside the outline,
  // or rows dragged out of another program's item view) and text. Files are
  // taken in both modes (attached, opened or offered in a drop menu).
  std::unique_ptr<QMimeData> rows(tree->model()->mimeData({tree->indexFromItem(child)}));
  QMimeData text;
  text.setText("dropped text");
  std::vector<const QMimeData*> payloads = {rows.get(), &text};
  for (const QMimeData* payload : payloads) {
    for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction}) {
      const QPoint onItems[] = {tree->visualItemRect(parent).center(), tree->visualItemRect(other).center(),
                                tree->visualItemRect(other).bottomLeft() + QPoint(4, 20)};
      for (const QPoint& at : onItems) DeliverDrop(tree->viewport(), at, *payload, action);
      DeliverDrop(form.ListView1->viewport(), form.ListView1->viewport()->rect().center(), *payload, action);
    }
  }

  EXPECT_EQ(Outline(tree), outlineBefore);
  EXPECT_EQ(Entries(form), entriesBefore);
  EXPECT_EQ(form.ListView1->topLevelItemCount(), attachmentsBefore);
  // Every row of the outline shows the note of its own entry.
  const std::map<QString, std::string> notes = {{"Parent", "parent note"}, {"Child", "child note"}, {"Other", "other"}};
  std::function<void(TTreeNode*)> visit = [&](TTreeNode* item) {
    ASSERT_TRUE(form.SelectNode(item));
    ASSERT_TRUE(notes.count(item->text(0))) << item->text(0).toStdString();
    EXPECT_EQ(form.MyRichEdit1->toPlainText().toStdString(), notes.at(item->text(0)));
    for (int i = 0; i < item->childCount(); ++i) visit(item->child(i));
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) visit(tree->topLevelItem(i));

  // Saved and read back with the library alone, every note is as it was.
  ASSERT_TRUE(form.SaveDocument(false));
  form_.reset();
  EXPECT_EQ(ReadEntry(path, "\\Ventrel\\data\\0\\_~_~_notes.rtf"), "parent note");
  EXPECT_EQ(ReadEntry(path, "\\Ventrel\\data\\0\\0\\_~_~_notes.rtf"), "child note");
  EXPECT_EQ(ReadEntry(path, "\\Ventrel\\data\\1\\_~_~_notes.rtf"), "other");
  EXPECT_TRUE(prompts_.failures.empty());
}

INSTANTIATE_TEST_SUITE_P(OleDragOnAndOff, DropRefusalTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OleDragOn" : "OleDragOff"; });

}  // namespace
