// The tray icon through a fake tray: added, retitled and removed as the
// option and the title say; a left click shows or hides the window; the tray
// menu's Exit closes through the save question; and with no tray the window
// is never hidden.
#include <QTest>

#include "content/restore_pwd_frame.h"
#include "foundation/window_password.h"
#include "platform/tray_icon.h"
#include "support/documents_fixture.h"

namespace {

// Stands in for the desktop's tray. Calls are recorded before their outcome is decided, so a test
// can also count requests that were refused.
class TFakeTray : public TTrayBackend {
 public:
  bool available = true;
  bool shown = false;
  std::vector<std::string> calls;  // "add <tip>", "tip <tip>", "delete"
  QString tip;

  bool Available() const override { return available; }
  bool Visible() const override { return shown; }
  bool Add(const __TTrayIcon& tray, const QIcon& icon, const QString& text) override {
    calls.push_back("add " + text.toStdString());
    // Adding fails when there is no tray, and also when the icon is already there, so a second add
    // without a removal in between gets false.
    if (!available || shown) return false;
    EXPECT_NE(tray.window, nullptr);
    EXPECT_EQ(tray.message, WM_TRAYICON);
    EXPECT_FALSE(icon.isNull()) << "the program's own icon";
    shown = true;
    tip = text;
    return true;
  }
  bool SetTip(const __TTrayIcon&, const QString& text) override {
    // The tip is recorded and kept even while no icon is shown; the result tells whether there was
    // one.
    calls.push_back("tip " + text.toStdString());
    tip = text;
    return shown;
  }
  bool Delete(const __TTrayIcon&) override {
    calls.push_back("delete");
    // Marks the icon as gone and returns whether it had been there, so removing an absent icon is
    // harmless and gives false.
    return std::exchange(shown, false);
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    // rfind with position 0 can match at the very start only, which makes it a prefix test: "add"
    // counts "add Title" but not "tip add". The bool adds 0 or 1.
    for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
};

class TrayTest : public DocumentsTest {
 protected:
  // The option is set once the window is up, so it is ApplyOptions that adds the icon or leaves it
  // out.
  TMainForm& StartWithTray(bool enabled) {
    TMainForm& form = Start();
    form.show();
    ConfigOptions.trayicon.enabled = enabled;
    form.ApplyOptions();
    return form;
  }
  // Imitates the tray's notification: the mouse message travels as the last parameter of
  // WM_TRAYICON.
  static void Click(TMainForm& form, int mouseMessage) {
    SendMessage(&form, WM_TRAYICON, 0, mouseMessage);
    QApplication::processEvents();
  }
  TFakeTray tray_;
  // Declared after tray_, so it is constructed when the fake is ready and destroyed before the
  // fake is.
  TScopedTrayBackend scopedTray_{tray_};
};

TEST_F(TrayTest, TipIsCutTo63UnitsWithoutSplittingASurrogatePair) {
  EXPECT_EQ(TrayTipText(QString()), "");
  EXPECT_EQ(TrayTipText(QString(70, 'a')).size(), 63);
  const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");  // two UTF-16 units
  // 62 units plus a pair make 64. A cut at 63 would keep half of the pair, so the whole pair is
  // dropped and 62 remain. With 61 in front, the pair ends exactly at 63 and stays.
  const QString split = QString(62, 'b') + clef + "tail";      // the pair would straddle unit 63
  EXPECT_EQ(TrayTipText(split), QString(62, 'b'));
  EXPECT_EQ(TrayTipText(QString(61, 'b') + clef + "tail"), QString(61, 'b') + clef);
}

TEST_F(TrayTest, OptionAddsTheIconWithTheTitleTipFollowsAndOffRemoves) {
  TMainForm& form = StartWithTray(true);
  ASSERT_EQ(tray_.Count("add"), 1);
  EXPECT_TRUE(tray_.shown);
  const std::string name(70, 'n');
  form.SetWindowTitle("/docs/" + name);
  // The tip takes the file name without its folder, then the cut to 63 units applies.
  EXPECT_EQ(tray_.tip, QString::fromStdString(name.substr(0, 63)));
  ConfigOptions.trayicon.enabled = false;
  form.ApplyOptions();
  EXPECT_FALSE(tray_.shown) << "removed at once";
  const size_t calls = tray_.calls.size();
  form.SetWindowTitle("/docs/other.ozt");
  EXPECT_EQ(tray_.calls.size(), calls) << "no tip without the option";
  // Every exit sends one harmless removal.
  const int deletes = tray_.Count("delete");
  form_.reset();
  EXPECT_EQ(tray_.Count("delete"), deletes + 1);
}

TEST_F(TrayTest, LeftClickTogglesTheWindowAndHidingLocksIt) {
  const std::string path = MakeDocument("tray.ozt", {{"0\\", "Item", "note"}});
  TMainForm& form = StartWithTray(true);
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  // Set before the click, because the window is expected to lock as it goes into the tray.
  SetWindowPassword(ConfigOptions, "pw");
  Click(form, WM_LBUTTONDOWN);
  EXPECT_TRUE(form.isMinimized());
  EXPECT_FALSE(form.isVisible()) << "lives in the tray only";
  EXPECT_TRUE(form.IsWindowLocked());
  Click(form, WM_LBUTTONDOWN);
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.isMinimized());
  EXPECT_TRUE(form.IsWindowLocked()) << "comes back locked";
  EXPECT_TRUE(form.RestorePwdFrame() && form.RestorePwdFrame()->isVisible());
  // Other mouse messages do nothing.
  Click(form, 0x0200);
  EXPECT_TRUE(form.isVisible());
}

TEST_F(TrayTest, WithoutATrayMinimisingNeverHidesTheWindow) {
  // Set before the start, so that the enabled option meets a desktop without a tray.
  tray_.available = false;
  TMainForm& form = StartWithTray(true);
  EXPECT_FALSE(tray_.shown);
  form.showMinimized();
  QApplication::processEvents();
  EXPECT_TRUE(form.isMinimized());
  EXPECT_TRUE(form.isVisible()) << "still on the taskbar";
}

TEST_F(TrayTest, TrayMenuExitRunsTheSaveQuestion) {
  const std::string path = MakeDocument("exit.ozt", {{"0\\", "Item", ""}});
  TMainForm& form = StartWithTray(true);
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  QString title = "Changed";
  // Renaming modifies the document; without a change there would be nothing to ask about on exit.
  ASSERT_TRUE(form.RenameItem(form.GetFirstNode(), title, true));
  // Both answers are prepared before the click, since the prompts come up while it is being
  // handled: first the menu, then the save question.
  prompts_.AnswerMenu("Exit").AnswerMessageBox(IDCANCEL);
  Click(form, WM_RBUTTONUP);
  ASSERT_EQ(prompts_.asked.size(), 2u);
  EXPECT_EQ(prompts_.asked[0].kind, TPromptKind::PopupMenu);
  EXPECT_TRUE(prompts_.asked[1].text.contains("save the modifications")) << prompts_.asked[1].text.toStdString();
  EXPECT_TRUE(form.isVisible()) << "cancelled: the program goes on";
  EXPECT_NE(form.Document(), nullptr);
  EXPECT_TRUE(prompts_.failures.empty());
}

}  // namespace
