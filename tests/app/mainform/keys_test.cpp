// The window's keys, sent as key events to a real window: every row of the
// key tables runs its command from its scope, and the cases around them
// (focus, modifiers, link mode, the lock frame, in-place editing, a locked
// document) decide what runs and whether the focused control sees the key.
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QToolButton>

#include "forms/list_view.h"
#include "forms/panel.h"
#include "mainform/key_tables.h"
#include "platform/scripted_launcher.h"
#include "support/documents_fixture.h"

namespace {

// Records the key presses a widget receives after the window's tables.
class KeyWitness : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key) saw = true;
    return false;
  }
  int key = 0;
  bool saw = false;
};

enum class Focus { Outline, TitleEditor, Editor, Attachments, FontName, FoundList, Window };
enum class State { Document, NoDocument, Locked, LinkMode, LockFrame };

const char* FocusName(Focus f) {
  switch (f) {
    case Focus::Outline: return "outline";
    case Focus::TitleEditor: return "title editor";
    case Focus::Editor: return "editor";
    case Focus::Attachments: return "attachments";
    case Focus::FontName: return "font name";
    case Focus::FoundList: return "found list";
    case Focus::Window: return "window";
  }
  return "";
}

class KeysTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    path_ = MakeDocument("keys.ozt", {{"0\\", "First", "one"}, {"1\\", "Second", "two"}});
    TMainForm& form = Start();
    form.OnKeyCommand = [this](const QString& command) { commands_.push_back(command); };
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  void TearDown() override {
    ClosePopups();
    DocumentsTest::TearDown();
  }

  TMainForm& Form() { return *form_; }

  static void ClosePopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }

  QLineEdit* TitleEditor() {
    for (QLineEdit* e : Form().MyTreeView1->findChildren<QLineEdit*>())
      if (!e->isHidden()) return e;
    return nullptr;
  }

  // Brings the window into a row's state with the focus where the row wants it.
  void Prepare(State state, Focus focus) {
    TMainForm& form = Form();
    ClosePopups();
    if (QLineEdit* editor = TitleEditor()) {
      form.MyTreeView1->closePersistentEditor(form.MyTreeView1->currentItem());
      editor->hide();
    }
    form.SetLinkMode(false);
    form.Panel_TrueWorkArea->show();
    if (form.isMinimized()) form.showNormal();
    const bool wantDocument = state != State::NoDocument;
    if (form.Document() && form.IsDocLocked()) form.Dvk()->dvk_unlock(form.Document(), "secret");
    if (form.Document() && !wantDocument) {
      ASSERT_TRUE(form.UnloadDocument());
    }
    if (wantDocument && !form.Document()) {
      ASSERT_TRUE(form.OpenDocument(path_, false, false, false));
    }
    if (form.Document()) {
      form.Session().SetBusy(false);
      ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
      if (!form.IsOutlinePaneVisible()) form.ShowOutlinePane(true);
      if (!form.IsAttachmentPaneVisible()) form.ShowAttachmentPane(true);
    }
    if (state == State::Locked) {
      ASSERT_TRUE(form.Dvk()->dvk_lock(form.Document(), "secret"));
    }
    if (state == State::LinkMode) form.SetLinkMode(true);
    if (state == State::LockFrame) form.Panel_TrueWorkArea->hide();
    if (!form.isActiveWindow()) {
      form.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // What is enabled is set when the event loop goes idle, which
    // processEvents() alone never lets it do; a user's key always comes
    // after such a pass.
    form.UpdateUIState();
    switch (focus) {
      case Focus::Outline: form.MyTreeView1->setFocus(); break;
      case Focus::TitleEditor:
        form.MyTreeView1->setFocus();
        form.MyTreeView1->editItem(form.MyTreeView1->currentItem(), 0);
        QApplication::processEvents();
        ASSERT_NE(TitleEditor(), nullptr);
        TitleEditor()->setFocus();
        break;
      case Focus::Editor: form.MyRichEdit1->setFocus(); break;
      case Focus::Attachments: form.ListView1->setFocus(); break;
      case Focus::FontName: form.CBox_FontName->setFocus(); break;
      case Focus::FoundList: form.ListView2->setFocus(); break;
      case Focus::Window:
        if (QWidget* f = form.focusWidget()) f->clearFocus();
        break;
    }
    QApplication::processEvents();
    commands_.clear();
    prompts_.asked.clear();
    prompts_.failures.clear();
  }

  // Sends the key where the window delivers it; whether the control saw it.
  bool Press(int key, unsigned modifiers) {
    QWidget* target = Form().focusWidget() ? Form().focusWidget() : &Form();
    KeyWitness witness;
    witness.key = key;
    target->installEventFilter(&witness);
    Qt::KeyboardModifiers mods;
    if (modifiers != kAnyModifiers) {
      if (modifiers & kCtrl) mods |= Qt::ControlModifier;
      if (modifiers & kAlt) mods |= Qt::AltModifier;
      if (modifiers & kShift) mods |= Qt::ShiftModifier;
    }
    QTest::keyPress(target, Qt::Key(key), mods);
    target->removeEventFilter(&witness);
    QTest::keyRelease(target, Qt::Key(key), mods);
    QApplication::processEvents();
    return witness.saw;
  }

  // The first command the key ran; "none" for none.
  std::string Ran() const { return commands_.empty() ? "none" : commands_.front().toStdString(); }

  std::string path_;
  QStringList commands_;
  TScriptedLauncher launcher_;
  TScopedLauncher scopedLauncher_{launcher_};
};

Focus FocusOf(TKeyScope scope, const TKeyRow& row) {
  switch (scope) {
    case TKeyScope::Window: return (row.flags & kEditorFocusOnly) ? Focus::Editor : Focus::Outline;
    case TKeyScope::Outline: return Focus::Outline;
    case TKeyScope::Editor: return Focus::Editor;
    case TKeyScope::Attachments: return Focus::Attachments;
    case TKeyScope::FontBoxes: return Focus::FontName;
    case TKeyScope::WindowItself: return Focus::Window;
  }
  return Focus::Outline;
}

TEST_F(KeysTest, EveryRowRunsItsCommandFromItsScope) {
  const TKeyScope scopes[] = {TKeyScope::Window,      TKeyScope::Outline,   TKeyScope::Editor,
                              TKeyScope::Attachments, TKeyScope::FontBoxes, TKeyScope::WindowItself};
  for (TKeyScope scope : scopes) {
    for (const TKeyRow& row : KeyRows(scope)) {
      SCOPED_TRACE(std::string(row.command) + " key " + std::to_string(row.key) + " modifiers " +
                   std::to_string(row.modifiers));
      const Focus focus = FocusOf(scope, row);
      Prepare((row.flags & kLockedDocOnly) ? State::Locked : State::Document, focus);
      const bool saw = Press(row.key, row.modifiers);
      // Esc runs the window's row first, then the box's.
      EXPECT_TRUE(commands_.contains(row.command)) << commands_.join(", ").toStdString();
      EXPECT_EQ(saw, bool(row.flags & kKeyGoesOn));
    }
  }
}

struct KeyCase {
  const char* what;
  State state;
  Focus focus;
  int key;
  unsigned modifiers;
  const char* runs;  // the first command run, "none" for none
  bool controlSees;
};

TEST_F(KeysTest, FocusModifiersAndStateDecideWhatRuns) {
  const KeyCase cases[] = {
      {"Insert in the editor adds a sibling", State::Document, Focus::Editor, Qt::Key_Insert, kNoModifiers,
       "Menu_NewSiblingBelow", false},
      {"Ctrl+I in the list inverts its selection", State::Document, Focus::Attachments, Qt::Key_I, kCtrl,
       "Menu_InvertFileSelection", true},
      {"Ctrl+I in the editor toggles italics", State::Document, Focus::Editor, Qt::Key_I, kCtrl, "Btn_FontItalic",
       false},
      {"Ctrl+I in the outline", State::Document, Focus::Outline, Qt::Key_I, kCtrl, "none", true},
      {"Ctrl+Alt+N in the editor", State::Document, Focus::Editor, Qt::Key_N, kCtrl | kAlt, "none", true},
      {"Ctrl+Alt+N with the window focused", State::Document, Focus::Window, Qt::Key_N, kCtrl | kAlt, "FontNameList",
       false},
      {"Ctrl+Shift+F from the outline", State::Document, Focus::Outline, Qt::Key_F, kCtrl | kShift, "FontNameList",
       false},
      {"Ctrl+Shift+F from the editor", State::Document, Focus::Editor, Qt::Key_F, kCtrl | kShift, "FontNameList",
       false},
      {"Ctrl+Shift+F from the list", State::Document, Focus::Attachments, Qt::Key_F, kCtrl | kShift, "FontNameList",
       false},
      {"Ctrl+F needs exact modifiers", State::Document, Focus::Outline, Qt::Key_F, kCtrl | kAlt, "none", true},
      {"the lock frame stops every row", State::LockFrame, Focus::Outline, Qt::Key_N, kCtrl, "none", true},
      {"the lock frame stops Insert", State::LockFrame, Focus::Editor, Qt::Key_Insert, kNoModifiers, "none", true},
      {"F2 while a title is edited", State::Document, Focus::TitleEditor, Qt::Key_F2, kNoModifiers, "none", true},
      {"Delete while a title is edited", State::Document, Focus::TitleEditor, Qt::Key_Delete, kNoModifiers, "none",
       true},
      {"Ctrl+L while a title is edited", State::Document, Focus::TitleEditor, Qt::Key_L, kCtrl, "Menu_MakeLink", true},
      {"Ctrl+C in an unlocked editor copies", State::Document, Focus::Editor, Qt::Key_C, kCtrl, "Menu_EditorCopy",
       true},
      {"Ctrl+C in a locked document", State::Locked, Focus::Editor, Qt::Key_C, kCtrl, "LockedCopyRefused", false},
      {"Ctrl+Insert in a locked document", State::Locked, Focus::Editor, Qt::Key_Insert, kCtrl, "LockedCopyRefused",
       false},
      {"Ctrl+X in a locked outline", State::Locked, Focus::Outline, Qt::Key_X, kCtrl, "LockedCopyRefused", false},
      {"Esc goes on to the control", State::Document, Focus::Editor, Qt::Key_Escape, kShift, "EscPressed", true},
      {"Enter in the font box goes back to the editor", State::Document, Focus::FontName, Qt::Key_Return, kNoModifiers,
       "FocusEditor", true},
      {"Ctrl+Up in the outline is not the tree's own", State::Document, Focus::Outline, Qt::Key_Up, kCtrl,
       "Menu_MoveNodeUp", false},
      {"a letter in the outline", State::Document, Focus::Outline, Qt::Key_A, kNoModifiers, "none", true},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " (" + FocusName(c.focus) + ")");
    Prepare(c.state, c.focus);
    const bool saw = Press(c.key, c.modifiers);
    EXPECT_EQ(Ran(), c.runs);
    EXPECT_EQ(saw, c.controlSees);
  }
}

TEST_F(KeysTest, KeysHaveTheirEffects) {
  TMainForm& form = Form();
  // Insert in the editor: a sibling below the selected item, nothing typed.
  Prepare(State::Document, Focus::Editor);
  Press(Qt::Key_Insert, kNoModifiers);
  EXPECT_EQ(form.MyTreeView1->topLevelItemCount(), 3);
  EXPECT_EQ(form.MyTreeView1->indexOfTopLevelItem(form.SelectedNode()), 1);
  // Ctrl+I toggles italics in the editor and the button follows.
  Prepare(State::Document, Focus::Editor);
  form.MyRichEdit1->selectAll();
  const bool italic = form.Btn_FontItalic->isChecked();
  Press(Qt::Key_I, kCtrl);
  EXPECT_NE(form.Btn_FontItalic->isChecked(), italic);
  EXPECT_EQ(form.MyRichEdit1->textCursor().charFormat().fontItalic(), !italic);
  // Ctrl+Shift+F drops the font-name list down.
  Prepare(State::Document, Focus::Attachments);
  Press(Qt::Key_F, kCtrl | kShift);
  EXPECT_TRUE(form.CBox_FontName->view()->isVisible());
  ClosePopups();
  // Esc is the abort request of a running search.
  Prepare(State::Document, Focus::Outline);
  Press(Qt::Key_Escape, kNoModifiers);
  EXPECT_TRUE(form.EscPressed());
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(KeysTest, AnyKeyEndsLinkModeEvenBehindTheLockFrame) {
  TMainForm& form = Form();
  for (State state : {State::LinkMode}) {
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_A), int(Qt::Key_F12)}) {
      Prepare(state, Focus::Outline);
      Press(key, kNoModifiers);
      EXPECT_FALSE(form.LinkMode()) << key;
      Prepare(state, Focus::Editor);
      form.Panel_TrueWorkArea->hide();
      Press(key, kNoModifiers);
      EXPECT_FALSE(form.LinkMode()) << key << " behind the lock frame";
    }
  }
}

TEST_F(KeysTest, LettersInTheEditorWithoutAPlaceToGoAreExplained) {
  Prepare(State::NoDocument, Focus::Editor);
  Press(Qt::Key_A, kShift);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text, "To put your text here, please first open an existing file or create a new file. ");
  for (int key : {int(Qt::Key_1), int(Qt::Key_Period)}) {
    Prepare(State::NoDocument, Focus::Editor);
    Press(key, kNoModifiers);
    EXPECT_TRUE(prompts_.asked.empty()) << key;
  }
  Prepare(State::NoDocument, Focus::Editor);
  Press(Qt::Key_A, kCtrl);
  EXPECT_TRUE(prompts_.asked.empty()) << "Ctrl+A";
  // A document without a selected item.
  Prepare(State::Document, Focus::Editor);
  Form().MyTreeView1->setCurrentItem(nullptr);
  Form().MyTreeView1->clearSelection();
  if (!Form().GetSelectedNode()) {
    prompts_.asked.clear();
    Press(Qt::Key_B, kNoModifiers);
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_TRUE(prompts_.asked[0].text.startsWith("Please select an item in the left outline"));
  }
}

TEST_F(KeysTest, LockedDocumentsKeepTheClipboardAndTheSelection) {
  TMainForm& form = Form();
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->setText("before", QClipboard::Clipboard);
  if (clipboard->supportsSelection()) clipboard->setText("selection before", QClipboard::Selection);
  for (auto [key, modifiers] :
       {std::pair{int(Qt::Key_C), kCtrl}, {int(Qt::Key_X), kCtrl}, {int(Qt::Key_Insert), kCtrl}}) {
    SCOPED_TRACE(key);
    Prepare(State::Locked, Focus::Editor);
    form.MyRichEdit1->selectAll();
    Press(key, modifiers);
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_EQ(prompts_.asked[0].text, "Information in locked documents can not be copied or exported.");
    EXPECT_EQ(prompts_.asked[0].flags & 0xF0, MB_ICONSTOP);
    EXPECT_EQ(clipboard->text(QClipboard::Clipboard), "before");
    if (clipboard->supportsSelection()) {
      EXPECT_EQ(clipboard->text(QClipboard::Selection), "selection before");
    }
  }
}

TEST_F(KeysTest, TheMainDeleteButtonFollowsTheActiveControl) {
  TMainForm& form = Form();
  QSignalSpy deleteNode(form.Menu_DeleteNode, &QAction::triggered);
  QSignalSpy clear(form.Menu_EditorClear, &QAction::triggered);
  Prepare(State::Document, Focus::FoundList);
  form.Btn_MainDeleteClick(form.Btn_MainDelete);
  EXPECT_EQ(deleteNode.count() + clear.count(), 0);
  Prepare(State::Document, Focus::Editor);
  form.MyRichEdit1->selectAll();
  form.Btn_MainDeleteClick(form.Btn_MainDelete);
  EXPECT_EQ(clear.count(), 1);
  EXPECT_TRUE(form.MyRichEdit1->toPlainText().isEmpty());
  Prepare(State::Document, Focus::TitleEditor);
  prompts_.AnswerMessageBox(IDNO);
  form.Btn_MainDeleteClick(form.Btn_MainDelete);
  EXPECT_EQ(deleteNode.count(), 1);
  Prepare(State::Locked, Focus::Outline);
  form.Btn_MainDeleteClick(form.Btn_MainDelete);
  EXPECT_EQ(deleteNode.count(), 1);
}

}  // namespace
