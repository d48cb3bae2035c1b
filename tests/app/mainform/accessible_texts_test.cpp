// What a screen reader finds in the main window: every control it can reach
// has a name and a description, from the language texts; Tab goes through
// the panes in reading order.
#include <QAccessible>
#include <QComboBox>
#include <QToolButton>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "forms/list_view.h"
#include "forms/panel.h"
#include "support/documents_fixture.h"

namespace {

class AccessibleTextsTest : public DocumentsTest {
 protected:
  struct TControl {
    QString object, role, name, description;
  };
  // Every visible widget of the window that a user works with, as the
  // accessibility layer reports it.
  static std::vector<TControl> Controls(QWidget& window) {
    static const QSet<QAccessible::Role> kControls = {
        QAccessible::PushButton,  QAccessible::ButtonMenu,  QAccessible::ButtonDropDown, QAccessible::CheckBox,
        QAccessible::RadioButton, QAccessible::ComboBox,    QAccessible::EditableText,   QAccessible::List,
        QAccessible::Tree,        QAccessible::Table,       QAccessible::SpinBox,        QAccessible::Slider,
        QAccessible::PageTab,     QAccessible::ProgressBar, QAccessible::StatusBar,      QAccessible::ToolBar,
        QAccessible::MenuBar};
    std::vector<TControl> out;
    for (QWidget* w : window.findChildren<QWidget*>()) {
      if (!w->isVisible()) continue;
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
      if (!a || !kControls.contains(a->role())) continue;
      out.push_back({w->objectName().isEmpty()
                         ? QString(w->metaObject()->className()) + " in " + w->parentWidget()->objectName()
                         : w->objectName(),
                     QString::number(int(a->role())), a->text(QAccessible::Name), a->text(QAccessible::Description)});
    }
    return out;
  }
};

TEST_F(AccessibleTextsTest, NoControlOfTheWindowIsUnnamed) {
  const std::string path = MakeDocument("a11y.ozt", {{"0\\", "Item", "note"}});
  ConfigOptions.ListView.AutoHide = false;
  ConfigOptions.DvkPathBar.visible = true;
  TMainForm& form = Start();
  form.resize(1000, 700);
  form.show();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  form.Menu_ShowFoundListClick(nullptr);
  QApplication::processEvents();
  // The report view of the attachments, then their large icons.
  for (int style : {3, 0}) {
    form.ListView1->SetViewStyle(style);
    QApplication::processEvents();
    const std::vector<TControl> controls = Controls(form);
    EXPECT_GT(controls.size(), 50u);
    for (const TControl& c : controls) {
      EXPECT_FALSE(c.name.trimmed().isEmpty()) << c.object.toStdString() << " role " << c.role.toStdString();
      EXPECT_FALSE(c.description.trimmed().isEmpty()) << c.object.toStdString() << " role " << c.role.toStdString();
    }
  }
  auto name = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
  // The status bar's fields show no control's text; each is named.
  for (QWidget* field : form.Panel_StatusBar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    EXPECT_FALSE(field->accessibleName().trimmed().isEmpty()) << field->objectName().toStdString();
  }
  EXPECT_EQ(name(form.Panel_EditorStat), "Cursor position");
  EXPECT_EQ(name(form.ListView1->ShownView()), "Attachments");
  EXPECT_EQ(name(form.MyTreeView1), "Outline");
  EXPECT_EQ(name(form.Btn_FontBold), "Bold") << "the key label is no part of the name";
  EXPECT_EQ(name(form.Btn_NewDoc), "New") << "a button with a caption is called by it";
  EXPECT_EQ(name(form.CBox_FontName->lineEdit()), "Font name");
  // Hints that change on the way (at the end of a drag) leave the names.
  form.MyTreeView1EndDrag();
  EXPECT_EQ(name(form.MyTreeView1), "Outline");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(form.MyTreeView1)->text(QAccessible::Description),
            "The items of the document");
}

// A language file names the controls too.
TEST_F(AccessibleTextsTest, TranslationsReachTheAccessibleTexts) {
  QFile ini(QString::fromStdString(folder_ + "ventrel.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("Language.abbr3\t\t=DEU\n");
  ini.close();
  QFile lcf(QString::fromStdString(folder_ + "DEU.lcf"));
  ASSERT_TRUE(lcf.open(QIODevice::WriteOnly));
  lcf.write(
      ".MainForm.MyTreeView1.Caption\t\t=Gliederung\n"
      ".MainForm.MyTreeView1.Hint\t\t=Die Punkte des Dokuments\n"
      ".AreaTool.Btn_FontBold.Hint\t\t=Fett (Strg+B)|Fetter Text\n"
      ".AreaTool.CBox_FontSize.Hint\t\t=Schriftgr\xc3\xb6\xc3\x9f"
      "e|Gr\xc3\xb6\xc3\x9f"
      "e des Textes\n");
  lcf.close();
  TMainForm& form = Start();
  const struct {
    QWidget* control;
    const char* name;
    const char* description;
  } rows[] = {
      {form.MyTreeView1, "Gliederung", "Die Punkte des Dokuments"},
      {form.Btn_FontBold, "Fett", "Fetter Text"},
      {form.CBox_FontSize,
       "Schriftgr\xc3\xb6\xc3\x9f"
       "e",
       "Gr\xc3\xb6\xc3\x9f"
       "e des Textes"},
      {form.CBox_FontSize->lineEdit(),
       "Schriftgr\xc3\xb6\xc3\x9f"
       "e",
       "Gr\xc3\xb6\xc3\x9f"
       "e des Textes"},
  };
  for (const auto& r : rows) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(r.control);
    // On Linux a box reads out its value; its edit field carries the name.
    if (a->role() != QAccessible::ComboBox) {
      EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(r.name));
    }
    EXPECT_EQ(r.control->accessibleName(), QString::fromUtf8(r.name));
    EXPECT_EQ(a->text(QAccessible::Description), QString::fromUtf8(r.description));
  }
}

// Tab reads the panes in order: path bar, outline, editor, attachments,
// links; Shift+Tab goes back.
TEST_F(AccessibleTextsTest, TabFollowsThePanesAsTheyRead) {
  const std::string path = MakeDocument("tabs.ozt", {{"0\\", "Item", "note"}});
  ConfigOptions.ListView.AutoHide = false;
  ConfigOptions.DvkPathBar.visible = true;
  ConfigOptions.TreeView.AutoEditing = false;
  TMainForm& form = Start();
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  QApplication::processEvents();
  ASSERT_TRUE(form.ListView3->isVisible());
  ASSERT_TRUE(form.ListView1->isVisible());
  form.Edit_NodePath->setFocus();
  QApplication::processEvents();
  QWidget* const order[] = {form.Edit_NodePath, form.MyTreeView1, form.MyRichEdit1, form.ListView1, form.ListView3};
  auto objectName = [](QWidget* w) { return w ? w->objectName().toStdString() : std::string("nothing"); };
  for (size_t i = 1; i < std::size(order); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(objectName(QApplication::focusWidget()), objectName(order[i]));
  }
  for (size_t i = std::size(order) - 1; i > 0; --i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(objectName(QApplication::focusWidget()), objectName(order[i - 1]));
  }
  // In the large icons the attachments are one stop too: the icon view.
  form.ListView1->SetViewStyle(0);
  form.MyRichEdit1->setFocus();
  QTest::keyClick(form.MyRichEdit1, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form.ListView1->ShownView());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(objectName(QApplication::focusWidget()), "ListView3");
}

}  // namespace
