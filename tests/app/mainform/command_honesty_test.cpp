// The command list over the real window: in every state a user can reach,
// a menu item, button or box is enabled only when it runs a built handler,
// and every control of a command not built is disabled and says so.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <algorithm>
#include <functional>
#include <memory>

#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "forms/panel.h"
#include "forms/main_form_buttons.h"
#include "forms/main_form_menus.h"
#include "mainform/main_form_commands.h"
#include "mainform/main_form_state.h"
#include "support/main_form_fixture.h"
#include "support/widget_shots.h"

namespace {

// Items that only close their menu, which is all they are for.
constexpr const char* kClosingItems[] = {"Menu_CancelURL", "Menu_CancelDrag1", "Menu_CancelDrag2"};

class CommandHonestyTest : public MainWindowTest {
 protected:
  bool Unbuilt(const char* control) const {
    return std::find(unbuilt_.begin(), unbuilt_.end(), control) != unbuilt_.end();
  }

  // Every rule pass, as idle and the opening of each menu run them.
  void AllPasses() {
    form->UpdateUIState();
    for (QMenu* menu : {form->PopMenu_File, form->PopMenu_Outline, form->PopMenu_Editor, form->PopMenu_Attachments,
                        form->PopMenu_Tools, form->PopMenu_Help})
      Q_EMIT menu->aboutToShow();
  }

  // The window as the user has it now; what is enabled must run something
  // real, what is not built must be off with its hint.
  void CheckControls(const char* state) {
    SCOPED_TRACE(state);
    AllPasses();
    int enabledCommands = 0;
    for (const TMenuItemRow& row : MainFormMenuRows()) {
      QAction* item = form->findChild<QAction*>(row.name);
      ASSERT_NE(item, nullptr) << row.name;
      if (item->isSeparator()) continue;
      if (Unbuilt(row.name)) {
        EXPECT_FALSE(item->isEnabled()) << row.name;
        EXPECT_EQ(item->statusTip(), kNotAvailableHint) << row.name;
        EXPECT_FALSE(form->TriggerCommand(item)) << row.name;
        continue;
      }
      if (!item->isEnabled()) continue;
      if (row.handler) {
        EXPECT_TRUE(IsCommandBuilt(row.handler)) << row.name;
        EXPECT_NE(TMainForm::HandlerOf(row.handler), nullptr) << row.name;
        ++enabledCommands;
      } else {
        const bool closes = std::any_of(std::begin(kClosingItems), std::end(kClosingItems),
                                        [&](const char* name) { return item->objectName() == name; });
        EXPECT_TRUE(item->menu() || closes) << row.name << " is enabled and runs nothing";
      }
    }
    for (const TButtonRow& row : MainFormButtonRows()) {
      QWidget* control = form->findChild<QWidget*>(row.name);
      ASSERT_NE(control, nullptr) << row.name;
      if (Unbuilt(row.name)) {
        EXPECT_FALSE(control->isEnabled()) << row.name;
        EXPECT_EQ(control->toolTip(), kNotAvailableHint) << row.name;
        EXPECT_EQ(control->statusTip(), kNotAvailableHint) << row.name;
      } else if (control->isEnabled()) {
        EXPECT_NE(TMainForm::HandlerOf(row.handler), nullptr) << row.name;
        ++enabledCommands;
      }
    }
    EXPECT_GT(enabledCommands, 0);
  }

  const std::vector<std::string_view> unbuilt_ = UnbuiltControlNames();
};

TEST_F(CommandHonestyTest, NothingEnabledRunsAnEmptyFunctionInAnyState) {
  StartWindow();
  CheckControls("no document");

  const std::string path = MakeDocument("doc.ozt");
  form.reset();
  form = Start({QString::fromStdString(path)});
  form->UpdateUIState();
  ASSERT_EQ(form->Panel_ModifyFlag->Caption(), "Clean  ") << "the document is open";
  form->Btn_NewChild->click();
  form->Btn_NewChild->click();
  ASSERT_GT(form->MyTreeView1->topLevelItemCount(), 0);
  QTreeWidgetItem* first = form->MyTreeView1->topLevelItem(0);
  form->MyTreeView1->setCurrentItem(first);
  form->Btn_NewChild->click();  // a subitem, so the item has children
  form->MyTreeView1->setCurrentItem(first);
  form->MyRichEdit1->setPlainText("some text");
  form->MyRichEdit1->selectAll();
  CheckControls("a document with a selected item and selected text");
  // For a person to look at: what a user can and cannot use.
  form->resize(900, 640);
  EXPECT_TRUE(form->grab().save(ScreenshotPath("mainwindow-document-commands.png")));

  {
    TAutoHintLine working("Working", false, true);
    CheckControls("a long operation");
  }
  CheckControls("after the long operation");
}

TEST_F(CommandHonestyTest, EnabledControlsAreWiredToTheirHandlers) {
  StartWindow();
  AllPasses();
  // Taking a binding off reports whether there was one to the window.
  auto bound = [&](QObject* control, const char* signal) {
    return QObject::disconnect(control, signal, form.get(), nullptr);
  };
  for (const TMenuItemRow& row : MainFormMenuRows()) {
    if (!row.handler) continue;
    QAction* item = form->findChild<QAction*>(row.name);
    EXPECT_EQ(bound(item, SIGNAL(triggered(bool))), IsCommandBuilt(row.handler)) << row.name;
  }
  for (const TButtonRow& row : MainFormButtonRows()) {
    QWidget* control = form->findChild<QWidget*>(row.name);
    const char* signal = qobject_cast<QComboBox*>(control) ? SIGNAL(textActivated(QString)) : SIGNAL(clicked(bool));
    EXPECT_EQ(bound(control, signal), IsCommandBuilt(row.handler)) << row.name;
    EXPECT_EQ(control->property("handler").toString(), row.handler) << row.name;
  }
  // Every named button of the window is a command's or opens a menu.
  for (QToolButton* button : form->findChildren<QToolButton*>()) {
    const QString name = button->objectName();
    if (!name.startsWith("Btn_")) continue;
    const bool listed = std::any_of(MainFormButtonRows().begin(), MainFormButtonRows().end(),
                                    [&](const TButtonRow& row) { return name == row.name; });
    EXPECT_TRUE(listed) << name.toStdString() << " runs no command";
  }
}

TEST_F(CommandHonestyTest, LanguageTextsDoNotHideThatACommandIsMissing) {
  // A button of a command not built, whichever is left.
  const auto rows = MainFormButtonRows();
  const auto row = std::find_if(rows.begin(), rows.end(), [](const TButtonRow& r) {
    return !IsCommandBuilt(r.handler) && std::string_view(r.name).starts_with("Btn_");
  });
  if (row == rows.end()) GTEST_SKIP() << "every button's command is built";
  const std::string name(row->name);
  // A language file that translates its hint.
  QFile lcf(dir_.filePath("XYZ.lcf"));
  ASSERT_TRUE(lcf.open(QIODevice::WriteOnly));
  lcf.write(QString(".MainTool.%1.Hint\t\t=Drucken\r\n.AreaTool.%1.Hint\t\t=Drucken\r\n"
                    ".MainForm.NotAvailable.Hint\t\t=Noch nicht da\r\n")
                .arg(QString::fromStdString(name))
                .toUtf8());
  lcf.close();
  StartWindow();
  ASSERT_TRUE(ConfigOptions.LoadLanguageFile(dir_.filePath("XYZ.lcf").toUtf8().constData()));
  form->ApplyLanguageTexts();
  auto* button = form->findChild<QWidget*>(QString::fromStdString(name));
  ASSERT_NE(button, nullptr) << name;
  EXPECT_EQ(button->toolTip(), "Noch nicht da") << name;
  EXPECT_FALSE(button->isEnabled()) << name;
  // A built command keeps its own hint.
  EXPECT_NE(form->Btn_NewDoc->toolTip(), "Noch nicht da");
  EXPECT_TRUE(form->Btn_NewDoc->isEnabled());
}

}  // namespace
