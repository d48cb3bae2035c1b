// A long, seeded session on the real window: selecting, typing, renaming,
// adding, deleting and undeleting branches, saving, and now and then a drop
// of outline rows or a title edit ended with Tab, in random order, with
// auto-save and the sub-item counter running. The test keeps its own model of
// every item's title and note; after each save it reads a copy of the saved
// file with the library alone and compares it with the model.
#include <cctype>
#include <QBuffer>
#include <QTimer>
#include <random>

#include "support/documents_fixture.h"
#include "support/drop_events.h"
#include "support/note_text.h"

namespace {

struct ModelItem {
  std::string title;
  std::string note;
  bool removed = false;
  ModelItem* parent = nullptr;
  std::vector<std::unique_ptr<ModelItem>> children;
};

class RandomSessionTest : public DocumentsTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  // ---- the model ----
  ModelItem root_;
  std::map<TTreeNode*, ModelItem*> items_;

  ModelItem* Model(TTreeNode* node) {
    auto it = items_.find(node);
    return it == items_.end() ? nullptr : it->second;
  }

  // Adds a tree item that the window just made, at its place in the tree.
  ModelItem* AddToModel(TTreeNode* node) {
    ModelItem* parent = node->parent() ? Model(node->parent()) : &root_;
    EXPECT_NE(parent, nullptr);
    if (!parent) return nullptr;
    const int at = node->parent() ? node->parent()->indexOfChild(node) : form_->MyTreeView1->indexOfTopLevelItem(node);
    auto made = std::make_unique<ModelItem>();
    made->parent = parent;
    ModelItem* raw = made.get();
    parent->children.insert(parent->children.begin() + at, std::move(made));
    items_[node] = raw;
    return raw;
  }

  // ---- what the file holds, read with the library alone ----
  struct Found {
    std::string name, hint;
    int attr;
  };
  static int32_t Collect(int32_t isFolder, const char* name, const char* hint, int32_t attr, intptr_t user) {
    if (isFolder) reinterpret_cast<std::vector<Found>*>(user)->push_back({name, hint ? hint : "", attr});
    return 1;
  }

  void Compare(TStructStorageDocument* doc, const std::string& path, const ModelItem& model, std::string where) {
    std::vector<Found> found;
    ASSERT_TRUE(Dvk().dvk_enum_entries(doc, path.c_str(), &Collect, false, intptr_t(&found))) << path;
    ASSERT_EQ(found.size(), model.children.size()) << "children of " << where;
    for (size_t i = 0; i < found.size(); ++i) {
      const ModelItem& m = *model.children[i];
      const std::string sub = path + found[i].name + "\\";
      const std::string at = where + "/" + m.title;
      EXPECT_EQ(found[i].hint, m.title) << at;
      EXPECT_EQ((found[i].attr & DVK_ATTR_REMOVED) != 0, m.removed) << at;
      std::string note;
      const std::string disk = folder_ + "note.out";
      if (Dvk().dvk_export_file(doc, (sub + "_~_~_notes.rtf").c_str(), disk.c_str()) >= 0) {
        QFile f(QString::fromStdString(disk));
        if (f.open(QIODevice::ReadOnly)) note = NoteTextOf(f.readAll().toStdString());
        QFile::remove(QString::fromStdString(disk));
      }
      EXPECT_EQ(note, m.note) << at;
      Compare(doc, sub, m, at);
    }
  }

  void CheckSavedFile(const std::string& path, int step) {
    const std::string copy = folder_ + "copy.ozt";
    QFile::remove(QString::fromStdString(copy));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(path), QString::fromStdString(copy)));
    TStructStorageDocument* doc = Dvk().dvk_open(copy.c_str(), true, nullptr);
    ASSERT_NE(doc, nullptr) << "step " << step;
    SCOPED_TRACE("after the save of step " + std::to_string(step));
    Compare(doc, "\\Ventrel\\data\\", root_, "");
    Dvk().dvk_close(doc);
  }

  // ---- the user's hands ----
  // What the action queued is done: its posted events, the deletions it
  // deferred and the timers it set to run at once.
  void Settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  QLineEdit* TitleEditor() {
    QApplication::processEvents();
    for (QLineEdit* e : form_->MyTreeView1->findChildren<QLineEdit*>())
      if (e->isVisible()) return e;
    return nullptr;
  }

  void Click(TTreeNode* node) {
    form_->MyTreeView1->scrollToItem(node);
    QApplication::processEvents();
    const QPoint at = form_->MyTreeView1->visualItemRect(node).center();
    QTest::mouseClick(form_->MyTreeView1->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    Settle();
  }

  // Types a title into the open title editor (blank keeps a title of blanks)
  // and ends the edit with the key: Return, Tab, Shift+Tab or Esc.
  void EnterTitle(QLineEdit* editor, const std::string& title, Qt::Key end) {
    editor->selectAll();
    QTest::keyClicks(editor, QString::fromStdString(title));
    QTest::keyClick(editor, end);
    Settle();
  }

  std::vector<TTreeNode*> AllNodes() {
    std::vector<TTreeNode*> out;
    std::function<void(TTreeNode*)> walk = [&](TTreeNode* n) {
      out.push_back(n);
      for (int i = 0; i < n->childCount(); ++i) walk(n->child(i));
    };
    for (int i = 0; i < form_->MyTreeView1->topLevelItemCount(); ++i) walk(form_->MyTreeView1->topLevelItem(i));
    return out;
  }

  static std::string Trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
  }
};

TEST_P(RandomSessionTest, NotesAndTitlesLandWhereTheyBelong) {
  const unsigned seed = GetParam();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  auto chance = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  auto word = [&] {
    static const char* const words[] = {"apple", "Birch", "cedar", "dune", "ember", "fjord", "grove", "heron"};
    return std::string(words[chance(8)]) + std::to_string(chance(100));
  };

  ConfigOptions.DataSafe.DisplayRemoved = true;  // deleted branches stay in view and can come back
  ConfigOptions.DataSafe.PurgeOnSave = false;
  ConfigOptions.DataSafe.AutoSave = true;
  ConfigOptions.DataSafe.IntervalAutoSave = 0.0005;  // 30 ms
  ConfigOptions.TreeView.AutoEditing = true;
  const std::string path =
      MakeDocument("session.ozt", {{"0\\", "Inbox", "first"}, {"0\\0\\", "Letter", "dear"}, {"1\\", "Work", ""}});
  TMainForm& form = Start();
  form.resize(900, 600);
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.Timer_AutoSave->isActive());
  form.MyTreeView1->expandAll();
  // The model of what the document holds.
  {
    TTreeNode* inbox = form.MyTreeView1->topLevelItem(0);
    ModelItem* m = AddToModel(inbox);
    m->title = "Inbox", m->note = "first";
    m = AddToModel(inbox->child(0));
    m->title = "Letter", m->note = "dear";
    m = AddToModel(form.MyTreeView1->topLevelItem(1));
    m->title = "Work";
  }

  auto ending = [&] {
    const int n = chance(8);
    return n == 0 ? Qt::Key_Escape : n == 1 ? Qt::Key_Tab : n == 2 ? Qt::Key_Backtab : Qt::Key_Return;
  };
  int saves = 0;
  for (int step = 0; step < 300 && !HasFatalFailure(); ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    TTreeNode* selected = form.SelectedNode();
    const int action = chance(21);
    if (action < 5) {  // select another item with the mouse
      std::vector<TTreeNode*> nodes = AllNodes();
      TTreeNode* target = nodes[size_t(chance(int(nodes.size())))];
      if (target == selected) continue;
      Click(target);
      ASSERT_EQ(form.SelectedNode(), target);
    } else if (action < 10) {  // type at the end of the note
      const std::string typed = " " + word();
      form.MyRichEdit1->setFocus();
      form.MyRichEdit1->moveCursor(QTextCursor::End);
      // Without a selected item every letter is answered with why it is not taken.
      const size_t asked = prompts_.asked.size();
      if (!form.SelectedNode())
        for (char c : typed)
          if (std::isalpha(static_cast<unsigned char>(c))) prompts_.AnswerMessageBox(IDOK);
      QTest::keyClicks(form.MyRichEdit1, QString::fromStdString(typed));
      Settle();
      if (!form.SelectedNode()) prompts_.asked.resize(asked);
      if (ModelItem* m = Model(selected)) {
        m->note += typed;
      } else {
        // Nothing selected: no note could keep the text, so none is taken.
        ASSERT_EQ(form.MyRichEdit1->WideGetText(), QString());
        ASSERT_FALSE(form.MyRichEdit1->Modified());
      }
    } else if (action < 12) {  // rename
      if (!selected || !form.TriggerCommand(form.Menu_RenameNode)) continue;
      QLineEdit* editor = TitleEditor();
      if (!editor) continue;
      const bool blank = chance(8) == 0;
      const Qt::Key end = ending();
      const std::string title = blank ? "   " : word();
      EnterTitle(editor, title, end);
      if (end != Qt::Key_Escape) Model(selected)->title = Trimmed(title);
      ASSERT_EQ(TitleEditor(), nullptr) << "the edit ended, and no other began";
    } else if (action < 15) {  // add a sibling below or a sub-item
      QAction* command = chance(2) ? form.Menu_NewSiblingBelow : form.Menu_NewSub;
      if (!form.TriggerCommand(command)) continue;
      Settle();
      TTreeNode* made = form.SelectedNode();
      ASSERT_NE(made, nullptr);
      ASSERT_EQ(Model(made), nullptr) << "the new item is selected";
      ModelItem* m = AddToModel(made);
      ASSERT_NE(m, nullptr);
      if (QLineEdit* editor = TitleEditor()) {
        const Qt::Key end = ending();
        const std::string title = word();
        EnterTitle(editor, title, end);
        if (end != Qt::Key_Escape) m->title = title;
        ASSERT_EQ(TitleEditor(), nullptr) << "the edit ended, and no other began";
      }
    } else if (action == 20) {  // drop outline rows on an item: nothing may change
      std::vector<TTreeNode*> nodes = AllNodes();
      TTreeNode* dragged = nodes[size_t(chance(int(nodes.size())))];
      TTreeNode* onto = nodes[size_t(chance(int(nodes.size())))];
      std::unique_ptr<QMimeData> rows(form.MyTreeView1->model()->mimeData({form.MyTreeView1->indexFromItem(dragged)}));
      form.MyTreeView1->scrollToItem(onto);
      QApplication::processEvents();
      DeliverDrop(form.MyTreeView1->viewport(), form.MyTreeView1->visualItemRect(onto).center(), *rows,
                  chance(2) ? Qt::CopyAction : Qt::MoveAction);
      Settle();
    } else if (action < 16) {  // delete the selected branch
      ModelItem* m = Model(selected);
      if (!m || m->removed) continue;
      prompts_.AnswerMessageBox(IDYES);
      ASSERT_TRUE(form.TriggerCommand(form.Menu_DeleteNode));
      Settle();
      m->removed = true;
    } else if (action < 17) {  // undelete a deleted branch
      TTreeNode* target = nullptr;
      for (TTreeNode* n : AllNodes())
        if (Model(n) && Model(n)->removed && (!target || chance(2))) target = n;
      if (!target) continue;
      if (target != selected) Click(target);
      ASSERT_EQ(form.SelectedNode(), target);
      if (!form.TriggerCommand(form.Menu_UndeleteNode)) continue;
      Settle();
      Model(target)->removed = false;
    } else {  // save
      ASSERT_TRUE(form.TriggerCommand(form.Menu_SaveDoc));
      Settle();
      ++saves;
      CheckSavedFile(path, step);
    }
    // The outline shows exactly the model's items.
    std::vector<TTreeNode*> nodes = AllNodes();
    ASSERT_EQ(nodes.size(), items_.size());
    for (TTreeNode* n : nodes) ASSERT_NE(Model(n), nullptr) << "an item with no entry: " << n->text(0).toStdString();
    // What the editor shows is the selected item's note.
    if (ModelItem* m = Model(form.SelectedNode())) {
      ASSERT_EQ(form.MyRichEdit1->WideGetText().toStdString(), m->note);
    }
    ASSERT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
  }
  EXPECT_GT(saves, 5);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_SaveDoc));
  CheckSavedFile(path, 300);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSessionTest, ::testing::Values(1u, 2u, 3u));

}  // namespace
