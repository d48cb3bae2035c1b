// The window's keys, sent as key events to a real window: every row of the
// key tables runs its command from its scope, and the cases around them
// (focus, modifiers, link mode, the lock frame, in-place editing, a locked
// document) decide what runs and whether the focused control sees the key.
#include <QClipboard>
#include <QComboBox>
#include <QKeySequence>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextBlock>
#include <QToolButton>
#include <optional>
#include <set>

#include "forms/list_view.h"
#include "forms/main_form_buttons.h"
#include "forms/main_form_menus.h"
#include "forms/panel.h"
#include "mainform/key_tables.h"
#include "platform/scripted_launcher.h"
#include "support/documents_fixture.h"

namespace {

// Records the key presses a widget receives after the window's tables.
class KeyWitness : public QObject {
 public:
  // Returning false lets the event go on to the widget, so the witness only takes note. A key the
  // window keeps for itself never gets here and leaves saw false.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key) saw = true;
    return false;
  }
  int key = 0;
  bool saw = false;
};

// Where the keyboard focus is when the key is pressed. Window means that no control inside the
// window has it.
enum class Focus { Outline, TitleEditor, Editor, Attachments, FontName, FoundList, Links, Window };
// Only NoDocument is without an open document; Locked, LinkMode and LockFrame are each set on top
// of one.
enum class State { Document, NoDocument, Locked, LinkMode, LockFrame };

const char* FocusName(Focus f) {
  // No default case, so a compiler can warn when a value is added to Focus without a name here.
  switch (f) {
    case Focus::Outline: return "outline";
    case Focus::TitleEditor: return "title editor";
    case Focus::Editor: return "editor";
    case Focus::Attachments: return "attachments";
    case Focus::FontName: return "font name";
    case Focus::FoundList: return "found list";
    case Focus::Links: return "item-link list";
    case Focus::Window: return "window";
  }
  return "";
}

class KeysTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    // The file is only made here. The window opens it in the first Prepare that wants a document,
    // so a test may still change the file before that.
    path_ = MakeDocument("keys.ozt", {{"0\\", "First", "one"}, {"1\\", "Second", "two"}});
    TMainForm& form = Start();
    // The window reports the name of each command a key runs, and commands_ keeps them in order.
    // The checks read this list and need not know what a command does.
    form.OnKeyCommand = [this](const QString& command) { commands_.push_back(command); };
    form.show();
    form.activateWindow();
    // Without an active window the focus calls in Prepare would not take effect at once.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  void TearDown() override {
    // A key may have dropped a list or a menu down; it is closed while the window it belongs to
    // still exists.
    ClosePopups();
    DocumentsTest::TearDown();
  }

  TMainForm& Form() { return *form_; }

  // Closing one popup can make the one beneath it active, so this goes on until none is left.
  static void ClosePopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }

  // Qt deletes an in-place editor some time after it closes, so a hidden QLineEdit can linger in
  // the tree. Only one that is not hidden counts as open.
  QLineEdit* TitleEditor() {
    for (QLineEdit* e : Form().MyTreeView1->findChildren<QLineEdit*>())
      if (!e->isHidden()) return e;
    return nullptr;
  }

  // Brings the window into a row's state with the focus where the row wants it.
  void Prepare(State state, Focus focus) {
    // First undoes what an earlier case left behind (popup, title editor, link mode, lock frame,
    // minimised window, lock), then sets up the document, the state and the focus in that order.
    // The window is shared by all rows of a table test, so each row relies on this.
    TMainForm& form = Form();
    ClosePopups();
    if (QLineEdit* editor = TitleEditor()) {
      form.MyTreeView1->closePersistentEditor(form.MyTreeView1->currentItem());
      // Hidden as well as closed, so that TitleEditor() finds nothing even if the widget is
      // deleted later.
      editor->hide();
    }
    form.SetLinkMode(false);
    form.Panel_TrueWorkArea->show();
    if (form.isMinimized()) form.showNormal();
    const bool wantDocument = state != State::NoDocument;
    // A lock from an earlier Locked case is taken off with the password it was set with further
    // down, so the open document can serve the next case.
    if (form.Document() && form.IsDocLocked()) form.Dvk()->dvk_unlock(form.Document(), "secret");
    if (form.Document() && !wantDocument) {
      ASSERT_TRUE(form.UnloadDocument());
    }
    if (wantDocument && !form.Document()) {
      ASSERT_TRUE(form.OpenDocument(path_, false, false, false));
    }
    if (form.Document()) {
      // A busy session counts as not writable, which would change what the keys do. The steps
      // after it bring back the first node and the panes, since a hidden control cannot take the
      // focus.
      form.Session().SetBusy(false);
      if (form.IsWebBrowserShown()) form.ShowWebBrowser(false);
      ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
      if (!form.IsOutlinePaneVisible()) form.ShowOutlinePane(true);
      if (!form.IsAttachmentPaneVisible()) form.ShowAttachmentPane(true);
    }
    if (state == State::Locked) {
      // Locked only after the document is open and its first node selected, so that this setup
      // runs on an unlocked one.
      ASSERT_TRUE(form.Dvk()->dvk_lock(form.Document(), "secret"));
    }
    if (state == State::LinkMode) form.SetLinkMode(true);
    if (state == State::LockFrame) form.Panel_TrueWorkArea->hide();
    // A closed popup or a restored window can leave the form inactive, and the focus set below
    // needs an active one.
    if (!form.isActiveWindow()) {
      form.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // What is enabled is set when the event loop goes idle, which
    // processEvents() alone never lets it do; a user's key always comes
    // after such a pass.
    form.UpdateUIState();
    // The focus comes after the state and the enabling, because Qt gives no focus to a disabled
    // control.
    switch (focus) {
      case Focus::Outline: form.MyTreeView1->setFocus(); break;
      case Focus::TitleEditor:
        form.MyTreeView1->setFocus();
        form.MyTreeView1->editItem(form.MyTreeView1->currentItem(), 0);
        QApplication::processEvents();
        ASSERT_NE(TitleEditor(), nullptr);
        // The line editor gets the focus itself; otherwise the key would go to the tree around it.
        TitleEditor()->setFocus();
        break;
      case Focus::Editor: form.MyRichEdit1->setFocus(); break;
      case Focus::Attachments: form.ListView1->setFocus(); break;
      case Focus::FontName: form.CBox_FontName->setFocus(); break;
      case Focus::FoundList:
        if (!form.IsFoundListVisible()) form.Panel_FoundList->show();
        form.ListView2->setFocus();
        break;
      case Focus::Links:
        if (!form.IsLinkPaneVisible()) form.ShowItemLinkPane(true);
        form.ListView3->setFocus();
        break;
      case Focus::Window:
        // With the focus cleared, Press finds no focus widget and sends the key to the form.
        if (QWidget* f = form.focusWidget()) f->clearFocus();
        break;
    }
    QApplication::processEvents();
    // The setup can run commands and raise prompts of its own. They are dropped here, so what a
    // test finds afterwards comes from its key.
    commands_.clear();
    prompts_.asked.clear();
    prompts_.failures.clear();
  }

  // Sends the key where the window delivers it; whether the control saw it.
  bool Press(int key, unsigned modifiers) {
    QWidget* target = Form().focusWidget() ? Form().focusWidget() : &Form();
    KeyWitness witness;
    witness.key = key;
    // The witness lives only in this call, so it is removed again before it goes out of scope, and
    // before the release, which it does not look at.
    target->installEventFilter(&witness);
    Qt::KeyboardModifiers mods;
    // kAnyModifiers is a mark and not a set of bits to send, so a row that has it is pressed with
    // no modifier.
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
  // Built from launcher_ and therefore declared after it; members are destroyed in reverse order,
  // so this one goes first.
  TScopedLauncher scopedLauncher_{launcher_};
};

Focus FocusOf(TKeyScope scope, const TKeyRow& row) {
  switch (scope) {
    // Rows of the window scope are tried from the outline, except those flagged to work only with
    // the focus in the editor.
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
      // A row for locked documents would not run in an unlocked one, so its flag chooses the
      // state.
      Prepare((row.flags & kLockedDocOnly) ? State::Locked : State::Document, focus);
      const bool saw = Press(row.key, row.modifiers);
      // Esc runs the window's row first, then the box's.
      EXPECT_TRUE(commands_.contains(row.command)) << commands_.join(", ").toStdString();
      // The flag says whether the control gets the key as well. The cast is needed because the
      // masked value is a number: a flag bit of 4 would not equal true.
      EXPECT_EQ(saw, bool(row.flags & kKeyGoesOn));
    }
  }
}

// One key press with its setting and two separate results: the command it runs and whether the
// control sees the key. Ctrl+C in the editor runs the copy command and is seen; in a locked
// document it runs the refusal and is kept from the editor.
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
    // Prepared afresh for each case, so the lock frame or the lock of one row does not reach the
    // next.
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
  // The document starts with two top-level items and the first is selected. The new one makes
  // three and lands between them, at index 1.
  EXPECT_EQ(form.MyTreeView1->topLevelItemCount(), 3);
  EXPECT_EQ(form.MyTreeView1->indexOfTopLevelItem(form.SelectedNode()), 1);
  // Ctrl+I toggles italics in the editor and the button follows.
  Prepare(State::Document, Focus::Editor);
  // Selected before the button is read, because the button shows the format of the text at the
  // cursor, and the key then changes that same text.
  form.MyRichEdit1->selectAll();
  const bool italic = form.Btn_FontItalic->isChecked();
  Press(Qt::Key_I, kCtrl);
  EXPECT_NE(form.Btn_FontItalic->isChecked(), italic);
  EXPECT_EQ(form.MyRichEdit1->textCursor().charFormat().fontItalic(), !italic);
  // Ctrl+Shift+F drops the font-name list down.
  Prepare(State::Document, Focus::Attachments);
  Press(Qt::Key_F, kCtrl | kShift);
  // An open list is a popup that would take the next keys, so it is closed right after this check.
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
    // One key with a meaning of its own, one letter and one function key, to show that the choice
    // of key does not matter.
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_A), int(Qt::Key_F12)}) {
      Prepare(state, Focus::Outline);
      Press(key, kNoModifiers);
      EXPECT_FALSE(form.LinkMode()) << key;
      Prepare(state, Focus::Editor);
      // Prepare sets one state at a time, so the lock frame is added by hand on top of link mode,
      // after the editor has got its focus.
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
  // A digit or a full stop brings no message, and neither does a letter with Ctrl. Of the keys
  // tried here only plain and shifted letters are answered.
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
  // Qt keeps the current item and the selection apart, so both are cleared.
  Form().MyTreeView1->setCurrentItem(nullptr);
  Form().MyTreeView1->clearSelection();
  if (!Form().GetSelectedNode()) {
    // Leaving the item may raise prompts of its own; cleared, the count of one belongs to the key.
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
  // Only some platforms, such as X11, have a separate selection clipboard, so it is filled and
  // checked only where it exists.
  if (clipboard->supportsSelection()) clipboard->setText("selection before", QClipboard::Selection);
  for (auto [key, modifiers] :
       {std::pair{int(Qt::Key_C), kCtrl}, {int(Qt::Key_X), kCtrl}, {int(Qt::Key_Insert), kCtrl}}) {
    SCOPED_TRACE(key);
    Prepare(State::Locked, Focus::Editor);
    // On X11 selecting text is by itself enough to put it on the selection clipboard, so this step
    // is under test as well as the copy key.
    form.MyRichEdit1->selectAll();
    Press(key, modifiers);
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_EQ(prompts_.asked[0].text, "Information in locked documents can not be copied or exported.");
    // The mask keeps the icon bits of the message box flags and leaves out the buttons.
    EXPECT_EQ(prompts_.asked[0].flags & 0xF0, MB_ICONSTOP);
    EXPECT_EQ(clipboard->text(QClipboard::Clipboard), "before");
    if (clipboard->supportsSelection()) {
      EXPECT_EQ(clipboard->text(QClipboard::Selection), "selection before");
    }
  }
}

TEST_F(KeysTest, TheMainDeleteButtonFollowsTheActiveControl) {
  TMainForm& form = Form();
  // The spies count how often each action is triggered, whether or not it goes on to change
  // anything.
  QSignalSpy deleteNode(form.Menu_DeleteNode, &QAction::triggered);
  QSignalSpy clear(form.Menu_EditorClear, &QAction::triggered);
  Prepare(State::Document, Focus::FoundList);
  // The handler is called directly, since a real click could move the focus that decides what is
  // deleted.
  form.Btn_MainDeleteClick(form.Btn_MainDelete);
  EXPECT_EQ(deleteNode.count() + clear.count(), 0);
  Prepare(State::Document, Focus::Editor);
  form.MyRichEdit1->selectAll();
  form.Btn_MainDeleteClick(form.Btn_MainDelete);
  EXPECT_EQ(clear.count(), 1);
  EXPECT_TRUE(form.MyRichEdit1->toPlainText().isEmpty());
  Prepare(State::Document, Focus::TitleEditor);
  // The item's deletion asks first. The answer no keeps the item for the next step, while the
  // action still counts as triggered.
  prompts_.AnswerMessageBox(IDNO);
  form.Btn_MainDeleteClick(form.Btn_MainDelete);
  EXPECT_EQ(deleteNode.count(), 1);
  Prepare(State::Locked, Focus::Outline);
  form.Btn_MainDeleteClick(form.Btn_MainDelete);
  // The counts run through the whole test, so 1 means that the locked document added nothing to
  // the deletion above.
  EXPECT_EQ(deleteNode.count(), 1);
}

// The key a menu item or a button's hint shows ("Ctrl+Alt+Up", "Del"); none
// when the text is no key.
std::optional<std::pair<int, unsigned>> ShownKey(const QString& label) {
  const QKeySequence sequence = QKeySequence::fromString(label, QKeySequence::PortableText);
  // A label is a key only if it parses as a single combination and prints back as the same text.
  // "Ctrl+B" does; ordinary words in brackets do not, and "Ctrl+K, Ctrl+B" counts two.
  if (sequence.count() != 1 || sequence.toString(QKeySequence::PortableText) != label) return std::nullopt;
  const QKeyCombination combination = sequence[0];
  // Passed through the key tables' own functions, so that Press can send the pair as it would a
  // table row.
  return std::pair{NormalizedKey(combination.key(), combination.keyboardModifiers(), 0),
                   KeyModifiersOf(combination.keyboardModifiers())};
}

// Where a menu's or a button's command applies.
Focus FocusOfControl(const std::string& menu, const std::string& name) {
  // Buttons come with an empty menu name, so for them the name alone decides: first "Found"
  // anywhere in it, then the editor prefixes. What fits nothing is tried from the outline.
  if (menu == "PopMenu_Editor") return Focus::Editor;
  if (menu == "PopMenu_Attachments") return Focus::Attachments;
  if (menu == "PopMenu_FoundList" || name.find("Found") != std::string::npos) return Focus::FoundList;
  if (menu == "PopMenu_FolderLinks") return Focus::Links;
  for (const char* editorButton : {"Btn_Font", "Btn_Align", "Btn_LineSpace", "Btn_Editor"})
    if (name.starts_with(editorButton)) return Focus::Editor;
  return Focus::Outline;
}

TEST_F(KeysTest, EveryKeyAMenuOrAButtonShowsRunsItsCommand) {
  struct Shown {
    std::string control, menu, handler;
    QString label;
  };
  // Collected first from the menus and then from the button hints, and pressed one by one
  // afterwards.
  std::vector<Shown> shown;
  for (const TMenuItemRow& row : MainFormMenuRows())
    if (row.shortcut) shown.push_back({row.name, row.menu, row.handler ? row.handler : "", row.shortcut});
  // A hint shows its key in brackets: "Bold (Ctrl+B)|Bold text".
  for (const TButtonRow& row : MainFormButtonRows()) {
    const QWidget* button = Form().findChild<QWidget*>(row.name);
    ASSERT_NE(button, nullptr) << row.name;
    // Takes the text between one pair of brackets, so "Bold (Ctrl+B)|Bold text" yields "Ctrl+B".
    // Bracketed words that are no key are sorted out by ShownKey.
    const QRegularExpression bracketed(R"(\(([^()]+)\))");
    for (const QString& hint : {button->toolTip(), button->statusTip()})
      for (const QRegularExpressionMatch& m : bracketed.globalMatch(hint))
        if (ShownKey(m.captured(1))) shown.push_back({row.name, "", row.handler, m.captured(1)});
  }
  // Guards against an empty pass: if the hints or the shortcuts were not found, the loop below
  // would check little or nothing and still succeed.
  ASSERT_GT(shown.size(), 60u);
  for (const Shown& item : shown) {
    SCOPED_TRACE(item.control + " shows " + item.label.toStdString());
    const auto key = ShownKey(item.label);
    ASSERT_TRUE(key) << "not a key";
    const Focus focus = FocusOfControl(item.menu, item.control);
    Prepare(State::Document, focus);
    if (item.control == "Menu_EditorClear") {
      // The editor's own Delete removes the selection, as the item does.
      Form().MyRichEdit1->selectAll();
      // The proof here is that the editor sees the key and its text is gone, so the list of
      // commands is not consulted.
      EXPECT_TRUE(Press(key->first, key->second));
      EXPECT_TRUE(Form().MyRichEdit1->toPlainText().isEmpty());
      continue;
    }
    // The control itself, or the menu item that runs its handler with the same key.
    std::set<std::string> wanted{item.control};
    // A button and a menu item can share a key, and the key is then reported under one name. The
    // other name is accepted only when both the label and the handler agree, and rows without a
    // handler never match.
    for (const TMenuItemRow& row : MainFormMenuRows())
      if (row.shortcut && item.label == row.shortcut && row.handler && item.handler == row.handler)
        wanted.insert(row.name);
    // The main Delete button deletes in the focused control; Enter opens
    // the attachments with their programs.
    if (item.control == "Btn_MainDelete") wanted.insert("Menu_DeleteNode");
    if (item.control == "Menu_OpenAttachmentsWith") wanted.insert(std::string(TKeyAction::kOpenAttachments));
    Press(key->first, key->second);
    bool ran = false;
    // Looks through all commands and not just the first, because one key can run more than one
    // row.
    for (const QString& command : commands_) ran = ran || wanted.contains(command.toStdString());
    EXPECT_TRUE(ran) << FocusName(focus) << " ran: " << commands_.join(", ").toStdString() << " focus "
                     << (Form().focusWidget() ? Form().focusWidget()->objectName().toStdString() : "none");
  }
}

TEST_F(KeysTest, RedoLineSpacingAndInvertingHaveTheirEffects) {
  // Two attachments on the first item.
  TStructStorageDocument* doc = Dvk().dvk_open(path_.c_str(), false, nullptr);
  // Done before the first Prepare, while the window does not yet have the file open, so the window
  // finds both attachments when it opens it.
  ASSERT_NE(doc, nullptr);
  const std::string disk = folder_ + "file.txt";
  {
    // The file is closed at the end of this block, which puts its text on disk before it is
    // imported.
    QFile f(QString::fromStdString(disk));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("text");
  }
  for (const char* name : {"a.txt", "b.txt"})
    ASSERT_GE(Dvk().dvk_import_file(doc, (std::string("\\Ventrel\\data\\0\\") + name).c_str(), disk.c_str()), 0);
  ASSERT_TRUE(Dvk().dvk_save(doc));
  ASSERT_TRUE(Dvk().dvk_close(doc));
  TMainForm& form = Form();

  // Ctrl+Z undoes what was typed, Ctrl+Y and Ctrl+Shift+Z redo it.
  for (const unsigned redo : {unsigned(kCtrl), kCtrl | kShift}) {
    Prepare(State::Document, Focus::Editor);
    // With the history empty, Ctrl+Z can undo nothing older than the two letters typed below.
    form.MyRichEdit1->ClearUndo();
    // Read again in each pass: the document stays open, so the "xy" redone in the first pass may
    // still be in the note.
    const QString before = form.MyRichEdit1->toPlainText();
    form.MyRichEdit1->moveCursor(QTextCursor::End);
    QTest::keyClicks(form.MyRichEdit1, "xy");
    Press(Qt::Key_Z, kCtrl);
    // One Ctrl+Z takes both letters back, so they have to form a single undo step.
    EXPECT_EQ(form.MyRichEdit1->toPlainText(), before);
    // Ctrl alone goes with Y, Ctrl+Shift with Z.
    Press(redo == kCtrl ? Qt::Key_Y : Qt::Key_Z, redo);
    EXPECT_EQ(form.MyRichEdit1->toPlainText(), before + "xy") << redo;
  }
  // Ctrl+1, Ctrl+5 and Ctrl+2 set the line spacing.
  for (auto [key, height] : {std::pair{int(Qt::Key_2), 200.0}, {int(Qt::Key_5), 150.0}, {int(Qt::Key_1), 100.0}}) {
    Prepare(State::Document, Focus::Editor);
    Press(key, kCtrl);
    const QTextBlockFormat block = form.MyRichEdit1->textCursor().blockFormat();
    // The heights are percentages of a line, so 200 is double spacing and 100 single.
    EXPECT_EQ(block.lineHeight(), height) << key;
  }
  // Ctrl+I in the attachment list inverts its selection, in every view.
  for (const int style : {3, 0}) {
    Prepare(State::Document, Focus::Attachments);
    form.ListView1->SetViewStyle(style);
    // Another view style can show another widget, so the focus Prepare set is moved to the one now
    // shown.
    form.ListView1->ShownView()->setFocus();
    ASSERT_EQ(form.ListView1->RowCount(), 2);
    form.ListView1->clearSelection();
    // With row 0 of two selected, the inverse is row 1 alone.
    form.ListView1->topLevelItem(0)->setSelected(true);
    Press(Qt::Key_I, kCtrl);
    EXPECT_FALSE(form.ListView1->topLevelItem(0)->isSelected()) << style;
    EXPECT_TRUE(form.ListView1->topLevelItem(1)->isSelected()) << style;
  }
  form.ListView1->SetViewStyle(3);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

}  // namespace
