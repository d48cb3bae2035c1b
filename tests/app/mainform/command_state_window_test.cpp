// Command states on a real window over real documents: the document-state
// panel, the bellwether controls of each pass, the refusal of editing
// commands, the busy guard, and a menu item triggered with a stale state.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <memory>
#include <optional>

#include "support/main_form_fixture.h"
#include "common/my_exception.h"
#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "forms/list_view.h"
#include "forms/panel.h"
#include "mainform/main_form_state.h"
#include "platform/message_box.h"

namespace {

enum class Doc { None, Clean, EditorModified, ReadOnly, Locked, LockedReadOnly, Busy, NestedBusy };

class CommandStateTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Distinct glyphs tell which document-state image is shown.
    QDir(dir_.path()).mkpath("glyphs");
    const std::pair<const char*, QColor> glyphs[] = {
        {"readonly", Qt::red}, {"modified", Qt::green}, {"locked", Qt::blue}};
    for (const auto& [name, color] : glyphs) {
      QImage image(8, 8, QImage::Format_RGB32);
      image.fill(color);
      image.setPixel(0, 7, qRgb(255, 0, 255));  // the key colour, shown transparent
      ASSERT_TRUE(image.save(dir_.filePath(QString("glyphs/%1.bmp").arg(name))));
    }
    Restart();
  }
  void TearDown() override {
    busy.clear();
    MainWindowTest::TearDown();
  }

  // A new window over a fresh program folder (the glyphs stay).
  void Restart() {
    busy.clear();
    form.reset();
    QFile::remove(dir_.filePath("doc.ozt"));
    QFile::remove(QString::fromStdString(ConfigFile()));
    FreshProcess();
    StartWindow();
  }

  // A saved document with the outline's root folder, maybe locked, maybe
  // with the root folder in the recycle bin.
  std::string MakeDoc(const std::string& name, bool locked, bool rootRemoved = false) {
    const std::string path = MakeDocument(name);
    TDVK_DllWrapper* dvk = GetDvkLibrary();
    TStructStorageDocument* doc = dvk->dvk_open(path.c_str(), false, nullptr);
    EXPECT_NE(doc, nullptr);
    TFolderEntry* root = dvk->dvk_get_folder(doc, ConfigOptions.Yoq4DvkStart.RootFolder.c_str(), true);
    EXPECT_NE(root, nullptr);
    if (rootRemoved) {
      auto* entry = reinterpret_cast<_TEntryBase*>(root);
      EXPECT_TRUE(dvk->dvk_entry_setattr(entry, dvk->dvk_entry_getattr(entry) | 4));
    }
    if (locked) {
      EXPECT_TRUE(dvk->dvk_lock(doc, "pw"));
    }
    EXPECT_TRUE(dvk->dvk_save(doc));
    EXPECT_TRUE(dvk->dvk_close(doc));
    return path;
  }

  // Gives the window an outline item, a selected attachment row and an
  // editor selection, so only the document's state decides.
  void Select() {
    auto* item = new QTreeWidgetItem(QStringList{"item"});
    form->MyTreeView1->addTopLevelItem(item);
    form->MyTreeView1->setCurrentItem(item);
    auto* row = new QTreeWidgetItem(QStringList{"a.txt"});
    form->ListView1->addTopLevelItem(row);
    row->setSelected(true);
    form->MyRichEdit1->setPlainText("some text");
    form->MyRichEdit1->selectAll();
  }

  void Attach(const std::string& path, bool readOnly) {
    form->Session().Adopt(form->Dvk()->dvk_open(path.c_str(), readOnly, nullptr), path);
    ASSERT_NE(form->Document(), nullptr);
  }

  void Enter(Doc state, bool rootRemoved = false) {
    if (state == Doc::None) return;
    const bool locked = state == Doc::Locked || state == Doc::LockedReadOnly;
    const bool readOnly = state == Doc::ReadOnly || state == Doc::LockedReadOnly;
    Attach(MakeDoc("doc.ozt", locked, rootRemoved), readOnly);
    if (state == Doc::EditorModified) {
      form->MyRichEdit1->setReadOnly(false);
      form->MyRichEdit1->SetModified(true);
    }
    if (state == Doc::Busy || state == Doc::NestedBusy)
      busy.push_back(std::make_unique<TAutoHintLine>("Working", false, true));
    if (state == Doc::NestedBusy) {
      busy.push_back(std::make_unique<TAutoHintLine>("Inner", false, true));
      busy.pop_back();  // the inner guard ends; the outer still holds
    }
  }

  bool On(const char* name) {
    QObject* control = form->findChild<QObject*>(name);
    EXPECT_NE(control, nullptr) << name;
    if (auto* a = qobject_cast<QAction*>(control)) return a->isEnabled();
    return control && qobject_cast<QWidget*>(control)->isEnabled();
  }

  // What the control's rule asks for in the window's state now, whether or
  // not its command is built yet.
  bool Rule(const char* name) {
    const auto rules = TCommandTable::Instance().RulesOf(name);
    EXPECT_FALSE(rules.empty()) << name;
    for (const TCompiledCommandRule* rule : rules)
      if (rule->row->property == TCommandProperty::Enabled)
        return TCommandTable::Evaluate(*rule, form->CommandSnapshot(rule->row->pass));
    return false;
  }

  // The identifier of CheckReadOnly's refusal; empty when it lets through.
  std::string Refusal() {
    try {
      form->CheckReadOnly();
    } catch (const EMyLocaleException& e) {
      return e.Identifier.c_str();
    }
    return {};
  }

  // The colour of the document-state image; black when none is shown.
  QColor ImageColor() {
    if (form->Image_DocState->isHidden()) return Qt::black;
    return form->Image_DocState->pixmap().toImage().pixelColor(0, 0);
  }

  void AllPasses() {
    form->UpdateUIState();
    form->PopMenu_FilePopup(nullptr);
    form->PopMenu_OutlinePopup(nullptr);
    form->PopMenu_AttachmentsPopup(nullptr);
    form->PopMenu_EditorPopup(nullptr);
    form->PopMenu_ToolsPopup(nullptr);
  }

  std::vector<std::unique_ptr<TAutoHintLine>> busy;
};

TEST_F(CommandStateTest, DocumentStatesSetThePanelTheBellwethersAndTheRefusal) {
  struct Case {
    Doc state;
    const char* caption;
    const char* hint;
    QColor image;
    const char* refusal;
    // Btn_SaveDoc, Btn_EditorCopy, Menu_UnlockFile, Menu_ReloadChildren,
    // Menu_SaveMirror, Btn_ExportAttachments
    bool save, copy, unlock, reload, mirror, exportFiles;
  } cases[] = {
      {Doc::None, "", "", Qt::red, "", false, false, false, false, false, false},
      {Doc::Clean, "Clean  ", "Clean|The file was saved or unmodified", Qt::black, "", true, true, false, true, true,
       true},
      {Doc::EditorModified, "Modified  ", "Dirty|The file was modified", Qt::green, "", true, true, false, true, true,
       true},
      {Doc::ReadOnly, "ReadOnly  ", "ReadOnly|The file is in READONLY mode", Qt::red, "TMainForm.CheckReadOnly", false,
       true, false, true, true, true},
      {Doc::Locked, "Locked  ", "Locked|The file was locked", Qt::blue, "TMainForm.CheckLocked", false, false, true,
       true, false, false},
      {Doc::LockedReadOnly, "Locked  ", "Locked|The file was locked", Qt::blue, "TMainForm.CheckReadOnly", false, false,
       false, true, false, false},
      {Doc::Busy, "Working!  ",
       "Working|The program is working on the document; it can be changed when the work has finished", Qt::red,
       "TMainForm.CheckViewOnly", false, true, false, false, true, true},
      {Doc::NestedBusy, "Working!  ",
       "Working|The program is working on the document; it can be changed when the work has finished", Qt::red,
       "TMainForm.CheckViewOnly", false, true, false, false, true, true},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i++);
    Restart();
    Select();
    Enter(c.state);
    AllPasses();
    EXPECT_EQ(form->Panel_ModifyFlag->Caption(), c.caption);
    EXPECT_EQ(ControlHint(form->Panel_ModifyFlag), c.hint);
    EXPECT_EQ(ImageColor(), c.image);
    EXPECT_EQ(Refusal(), c.refusal);
    EXPECT_EQ(On("Btn_SaveDoc"), c.save);
    EXPECT_EQ(Rule("Btn_EditorCopy"), c.copy);
    EXPECT_EQ(Rule("Menu_UnlockFile"), c.unlock);
    EXPECT_EQ(On("Menu_ReloadChildren"), c.reload);
    EXPECT_EQ(Rule("Menu_SaveMirror"), c.mirror);
    EXPECT_EQ(Rule("Btn_ExportAttachments"), c.exportFiles);
    // A command not built yet stays off whatever its rule says.
    for (const char* name : {"Btn_EditorCopy", "Menu_UnlockFile", "Menu_SaveMirror", "Btn_ExportAttachments"})
      EXPECT_EQ(On(name), Rule(name) && TCommandTable::Instance().IsBuilt(name)) << name;
    // Without a selection nothing that needs one is offered.
    form->MyTreeView1->setCurrentItem(nullptr);
    form->PopMenu_OutlinePopup(nullptr);
    EXPECT_FALSE(On("Menu_ReloadChildren"));
    EXPECT_FALSE(On("Menu_RenameNode"));
  }
}

TEST_F(CommandStateTest, RefusalTextIsLookedUpWhenRaised) {
  Attach(MakeDoc("doc.ozt", false), true);
  QFile lcf(dir_.filePath("XYZ.lcf"));
  ASSERT_TRUE(lcf.open(QIODevice::WriteOnly));
  lcf.write(".Prompt.WriteReadOnlyFile\t\t=Nur lesen\r\n");
  lcf.close();
  ASSERT_TRUE(ConfigOptions.LoadLanguageFile(dir_.filePath("XYZ.lcf").toUtf8().constData()));
  try {
    form->CheckReadOnly();
    FAIL() << "a read-only document lets an edit through";
  } catch (const EMyLocaleException& e) {
    EXPECT_STREQ(e.Message.c_str(), "Nur lesen");
    EXPECT_STREQ(e.Where.c_str(), "TMainForm::CheckReadOnly()");
  }
}

TEST_F(CommandStateTest, RemovedItemSwapsDeleteForUndelete) {
  for (bool removed : {false, true}) {
    SCOPED_TRACE(removed);
    Restart();
    Select();
    Enter(Doc::Clean, removed);
    form->PopMenu_OutlinePopup(nullptr);
    EXPECT_EQ(On("Menu_DeleteNode"), !removed);
    EXPECT_EQ(On("Menu_UndeleteNode"), removed);
  }
}

TEST_F(CommandStateTest, BusyGuardDisablesAtOnceAndNestsAndRestores) {
  Select();
  Enter(Doc::Clean);
  form->UpdateUIState();
  ASSERT_TRUE(On("Btn_SaveDoc"));
  {
    TAutoHintLine outer("Searching", false, true);
    EXPECT_FALSE(On("Btn_SaveDoc")) << "before any idle pass";
    {
      TAutoHintLine inner("Step", true, true);
      EXPECT_TRUE(form->Session().IsBusy());
    }
    EXPECT_TRUE(form->Session().IsBusy()) << "the outer guard still runs";
    EXPECT_THROW(form->CheckReadOnly(), EMyLocaleException);
  }
  EXPECT_FALSE(form->Session().IsBusy());
  form->UpdateUIState();
  EXPECT_TRUE(On("Btn_SaveDoc"));
  EXPECT_EQ(form->Panel_ModifyFlag->Caption(), "Clean  ");
}

TEST_F(CommandStateTest, EditsOfAReadOnlyDocumentDoNotStayPending) {
  Select();
  Enter(Doc::ReadOnly);
  form->MyRichEdit1->SetModified(true);
  form->UpdateUIState();
  EXPECT_FALSE(form->MyRichEdit1->Modified());
  EXPECT_EQ(form->Panel_ModifyFlag->Caption(), "ReadOnly  ");
}

TEST_F(CommandStateTest, TriggerEvaluatesTheItemsRuleFirst) {
  Select();
  // The File menu opened while the document was busy...
  Enter(Doc::Busy);
  form->PopMenu_FilePopup(nullptr);
  ASSERT_FALSE(form->Menu_SaveDoc->isEnabled());
  busy.clear();
  // ...must not keep its item off once the work is done.
  int runs = 0;
  QObject::connect(form->Menu_SaveDoc, &QAction::triggered, [&] { ++runs; });
  EXPECT_TRUE(form->TriggerCommand(form->Menu_SaveDoc));
  EXPECT_EQ(runs, 1);
  // And an item whose state went stale the other way does not run.
  form->PopMenu_FilePopup(nullptr);
  ASSERT_TRUE(form->Menu_SaveDoc->isEnabled());
  {
    TAutoHintLine working("Working", false, true);
    EXPECT_FALSE(form->TriggerCommand(form->Menu_SaveDoc));
  }
  EXPECT_EQ(runs, 1);
  // A command not built never runs, though its rule holds.
  for (std::string_view name : UnbuiltControlNames()) {
    auto* item = form->findChild<QAction*>(QString::fromLatin1(name.data(), qsizetype(name.size())));
    if (!item || TCommandTable::Instance().RulesOf(name).empty() || !Rule(std::string(name).c_str())) continue;
    EXPECT_FALSE(form->TriggerCommand(item)) << name;
  }
}

TEST_F(CommandStateTest, EveryRuleNamesAControlOfTheWindow) {
  for (const TCommandRule& row : TCommandTable::Rows())
    EXPECT_NE(form->findChild<QObject*>(row.control), nullptr) << row.control;
  // Items no rule names keep their state across a popup.
  form->Menu_NewDoc->setEnabled(false);
  form->PopMenu_FilePopup(nullptr);
  EXPECT_FALSE(form->Menu_NewDoc->isEnabled());
  form->Menu_NewDoc->setEnabled(true);
}

TEST_F(CommandStateTest, AnIdlePassOverAnUnchangedStateChangesNothing) {
  Select();
  Enter(Doc::Clean);
  QCoreApplication::processEvents();  // the window settles (focus, layout)
  AllPasses();
  // Every change of a control's state or text is an event; none may come
  // from a pass that finds everything right, or the loop never rests.
  struct Counter : QObject {
    int changes = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      switch (e->type()) {
        case QEvent::EnabledChange:
        case QEvent::ActionChanged:
        case QEvent::ToolTipChange:
        case QEvent::StyleChange:
        case QEvent::FontChange: ++changes; break;
        default: break;
      }
      return false;
    }
  } counter;
  qApp->installEventFilter(&counter);
  QCoreApplication::processEvents();
  counter.changes = 0;
  AllPasses();
  QCoreApplication::processEvents();
  qApp->removeEventFilter(&counter);
  EXPECT_EQ(counter.changes, 0);
}

TEST_F(CommandStateTest, RefusesToReplaceTheDocumentWhileBusy) {
  Enter(Doc::Busy);
  TStructStorageDocument* open = form->Document();
  EXPECT_ANY_THROW(form->Menu_ExitClick(nullptr));
  EXPECT_TRUE(form->isVisible());
  // A reopen entry clicked while a long operation runs is refused and shown.
  const std::string other = MakeDocument("other.ozt");
  ConfigOptions.AddReopenFile(other.c_str(), "", false, true);
  form->PopMenu_ReopenPopup(nullptr);
  ASSERT_FALSE(form->PopMenu_Reopen->actions().isEmpty());
  prompts_.AnswerMessageBox(IDOK);
  form->PopMenu_Reopen->actions().front()->trigger();
  EXPECT_EQ(form->Document(), open);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].flags & MB_ICONMASK, MB_ICONERROR);
}

}  // namespace
