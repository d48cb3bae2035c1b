// Window texts from a language file, options from the configuration file
// applied to the window, and the layout stored back.
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <climits>
#include <cmath>
#include <limits>

#include "content/wait_app_dialog.h"
#include "mainform/window_bounds.h"
#include "tools/options_dialog.h"
#include "support/main_form_fixture.h"
#include "forms/list_view.h"
#include "forms/panel.h"
#include "mainform/main_form_state.h"
#include "platform/message_box.h"

namespace {

// A test writes its configuration and language files first and calls StartWindow afterwards,
// because the window takes its texts, options and bounds from them as it starts.
class TextsOptionsTest : public MainWindowTest {
 protected:
  // Writes lines into a file of the program folder.
  void Write(const QString& name, const QByteArray& lines) {
    // Opening with WriteOnly empties an existing file, so a second Write replaces the first one's
    // lines. The file is closed when f goes out of scope, so its contents are on disk once Write
    // returns. A failed open ends Write alone; the calling test still runs on.
    QFile f(dir_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lines);
  }
};

// Covers the kinds of entry a language file may hold: captions, two-part hints, a hint without a
// bar, column titles and a pane title.
TEST_F(TextsOptionsTest, LanguageFileChangesTheWindowsTexts) {
  // The abbreviation set here is also the base name of the language file written next.
  Write("ventrel.ini", "Language.abbr3\t\t=XYZ\r\n");
  // Non-ASCII letters are given as UTF-8 bytes. The literals break off after \x96 and \x9f because
  // the next letters, f and e, are hex digits and would otherwise be read as part of the escape.
  Write("XYZ.lcf",
        ".MainTool.Btn_NewDoc.Caption\t\t=Neu\r\n"
        ".MainTool.Btn_NewDoc.Hint\t\t=Neues Dokument|Ein neues Dokument anlegen\r\n"
        ".AreaTool.Btn_NewChild.Hint\t\t=Unterpunkt|Neuer Unterpunkt\r\n"
        ".MenuBar.ToolBtn_File.Caption\t\t=&Datei\r\n"
        ".FileMenu.Menu_OpenDoc.Caption\t\t=\xc3\x96"
        "ffnen ...\r\n"
        ".OutlineMenu.Menu_NewSub.Hint\t\t=Neuer Unterpunkt\r\n"
        ".MainForm.Panel_OutlineTitle.Caption\t\t=Gliederung\r\n"
        ".MainForm.Panel_TreeNodeStat.Hint\t\t=Unterpunkte|Anzahl\r\n"
        ".MainForm.AttachmentList.ColTitles\t\t=,Gr\xc3\xb6\xc3\x9f"
        "e,,Typ\r\n"
        ".MainForm.Panel_AttachmentTitle.Caption2\t\t=Anlagen\r\n");
  StartWindow();
  EXPECT_EQ(form->Btn_NewDoc->text(), "Neu");
  // A hint is split at its bar: the part before it becomes the tool tip, the part after it the
  // status tip.
  EXPECT_EQ(form->Btn_NewDoc->toolTip(), "Neues Dokument");
  EXPECT_EQ(form->Btn_NewDoc->statusTip(), "Ein neues Dokument anlegen");
  EXPECT_EQ(form->Btn_NewChild->toolTip(), "Unterpunkt");
  EXPECT_EQ(form->ToolBtn_File->text(), "&Datei");
  // The translation holds no tab and no key label. The window puts its own "\tCtrl+O" behind the
  // new text, so translators need not repeat the keys.
  EXPECT_EQ(form->Menu_OpenDoc->text(), QString::fromUtf8("\xc3\x96"
                                                          "ffnen ...\tCtrl+O"))
      << "the key label stays";
  // Without a bar, the whole hint serves as the status tip.
  EXPECT_EQ(form->Menu_NewSub->statusTip(), "Neuer Unterpunkt");
  EXPECT_EQ(form->Panel_OutlineTitle->Caption(), "Gliederung");
  EXPECT_EQ(form->Panel_TreeNodeStat->toolTip(), "Unterpunkte");
  // Texts without a translation keep the English ones.
  EXPECT_EQ(form->Btn_OpenDoc->text(), "Open");
  EXPECT_EQ(form->Btn_OpenDoc->statusTip(), "Open an existing document");
  EXPECT_EQ(form->Menu_SaveDoc->text(), "&Save\tCtrl+S");
  // Empty pieces keep their column's title.
  EXPECT_EQ(form->ListView1->ColumnTitle(0), "Name");
  // The entry ",Größe,,Typ" splits into four pieces. Pieces 1 and 3 replace their titles, while
  // the empty pieces 0 and 2 leave "Name" and "Packed" standing.
  EXPECT_EQ(form->ListView1->ColumnTitle(1), QString::fromUtf8("Gr\xc3\xb6\xc3\x9f"
                                                               "e"));
  EXPECT_EQ(form->ListView1->ColumnTitle(2), "Packed");
  EXPECT_EQ(form->ListView1->ColumnTitle(3), "Typ");
  // The two leading spaces are not in the language file; the window adds them to this caption.
  EXPECT_EQ(form->Panel_AttachmentTitle->Caption(), "  Anlagen");
}

// Every text a widget of the tree shows or hints at.
QStringList ShownTexts(const QObject& root) {
  // findChildren searches the whole tree below root but leaves out root itself. Empty texts and
  // repeats are kept, so the list's size counts places where a text can appear, not different
  // texts.
  QStringList texts;
  for (const QAction* a : root.findChildren<QAction*>()) texts << a->text() << a->toolTip() << a->statusTip();
  for (const QMenu* m : root.findChildren<QMenu*>()) texts << m->title();
  for (const QWidget* w : root.findChildren<QWidget*>()) texts << w->toolTip() << w->statusTip();
  for (const QAbstractButton* b : root.findChildren<QAbstractButton*>()) texts << b->text();
  for (const QLabel* l : root.findChildren<QLabel*>()) texts << l->text();
  for (const TPanel* p : root.findChildren<TPanel*>()) texts << p->Caption();
  return texts;
}

// The English texts say what this program does on Linux: no Internet
// Explorer, Windows folders, Explorer, UNC paths or OLE, and no misspelling.
TEST_F(TextsOptionsTest, EnglishTextsNameNoWindowsParts) {
  // The match is case-sensitive and on whole words: "Windows" is caught, "Window" is not. The last
  // phrase stands outside the group and so needs no word boundaries.
  const QRegularExpression windows(
      R"(\b(Internet Explorer|IE\d*\+?|Windows|Explorer|OLE|UNC|Microsoft|integratd|intertnal|repoen|infomation|passowrd|inplace)\b|you'll loss)");
  StartWindow();
  TMainForm& form = *this->form;
  QStringList texts = ShownTexts(form);
  // The form's texts are gathered again after a click on a file address and on a web address, so
  // that texts set up for the link's menu are checked as well.
  for (const char* url : {"file:///home/me/a.txt", "http://example.org/"}) {
    prompts_.AnswerMenu("");
    form.MyRichEdit1URLClick(nullptr, url);
    texts << ShownTexts(form);
  }
  // Both dialogs are created after the form's texts were gathered, so they are searched on their
  // own. They need not be shown: their texts can be read from the widgets once they are
  // constructed.
  TDlgBox_Options options(&form, &ConfigOptions);
  texts << ShownTexts(options);
  bool stop = false;
  TDlgBox_WaitApp wait(&form, &stop);
  texts << ShownTexts(wait);
  // Without this the loop below would pass on an empty list, for example if the search found no
  // widgets. The form's texts count three times here.
  ASSERT_GT(texts.size(), 300);
  for (const QString& text : texts) EXPECT_FALSE(windows.match(text).hasMatch()) << text.toStdString();
}

// The texts changed for Linux keep their keys: a language file still
// translates them.
TEST_F(TextsOptionsTest, TextsForLinuxKeepTheirKeys) {
  // Each row pairs a language key, without its leading dot, with the object name of its control
  // and the English text expected there. The flag hint chooses whether the control's hint or its
  // caption is compared.
  const struct {
    const char* key;
    const char* control;
    const char* english;
    bool hint;
  } rows[] = {
      {"ToolsMenu.Menu_ShowWebBrowser.Caption", "Menu_ShowWebBrowser", "Show Web Browser", false},
      {"OutlineMenu.Menu_ImportBookmarksIE.Caption", "Menu_ImportBookmarksIE", "Browser bookmarks ...", false},
      {"OutlineMenu.Menu_ImportFromWinFolder.Caption", "Menu_ImportFromWinFolder", "Folder with files ...", false},
      {"TextMenu.Menu_EditorInsObject.Caption", "Menu_EditorInsObject", "Picture ...", false},
      {"MainTool.Btn_ShowWebBrowser.Hint", "Btn_ShowWebBrowser",
       "Show Web Browser (F10)|Web view to show HTML and image attachments", true},
  };
  // Finds the control by object name, as a tool button first and then as an action. An action that
  // opens a submenu is read by the menu's title. The caption is cut before its key label; with no
  // tab, indexOf gives -1 and left(-1) returns the whole text. A missing control yields a text
  // that matches no row, so the comparison fails instead of crashing.
  auto shown = [](TMainForm& form, const char* name, bool hint) {
    if (QToolButton* b = form.findChild<QToolButton*>(name)) return hint ? ControlHint(b) : b->text();
    QAction* a = form.findChild<QAction*>(name);
    if (!a) return QString("no control");
    const QString text = a->menu() ? a->menu()->title() : a->text();
    return hint ? ControlHint(a) : text.left(text.indexOf('\t'));
  };
  StartWindow();
  for (const auto& r : rows) EXPECT_EQ(shown(*form, r.control, r.hint), r.english) << r.key;
  // The first window has to go before the files are written, since it stores the configuration on
  // its way out and would change the new ventrel.ini.
  form.reset();
  QByteArray lines;
  // Every translation contains its control's own name, so a text that lands on the wrong control
  // is noticed.
  for (const auto& r : rows) lines += QByteArray(".") + r.key + "\t\t=Deutsch " + r.control + "\r\n";
  Write("ventrel.ini", "Language.abbr3\t\t=XYZ\r\n");
  Write("XYZ.lcf", lines);
  FreshProcess();
  StartWindow();
  for (const auto& r : rows) EXPECT_EQ(shown(*form, r.control, r.hint), QString("Deutsch ") + r.control) << r.key;
}

// Both lists get more titles than they have columns. The surplus must be dropped without an
// exception and without a message to the user.
TEST_F(TextsOptionsTest, SurplusColumnTitlesDoNotStopTheStart) {
  Write("ventrel.ini", "Language.abbr3\t\t=XYZ\r\n");
  Write("XYZ.lcf",
        ".MainForm.AttachmentList.ColTitles\t\t=a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p\r\n"
        ".MainForm.FoundList.ColTitles\t\t=x,y,z,u,v,w,q,r,s,t\r\n");
  ASSERT_NO_THROW(StartWindow());
  EXPECT_TRUE(prompts_.asked.empty());
  const int last = form->ListView1->ColumnCount() - 1;
  EXPECT_EQ(form->ListView1->ColumnTitle(0), "a");
  // The titles are consecutive letters, so the last column's letter follows from its index: with
  // four columns, last is 3 and the title "d". This holds for up to 16 columns, the number of
  // titles supplied.
  EXPECT_EQ(form->ListView1->ColumnTitle(last), QString(QChar('a' + last)));
}

// The styles run from 0 to 3, so a stored 7 becomes 3 and -2 becomes 0, while 1 stays as it is.
TEST_F(TextsOptionsTest, ViewStyleIsClampedAndStoredClamped) {
  for (const auto& [stored, applied] : {std::pair{7, 3}, std::pair{-2, 0}, std::pair{1, 1}}) {
    SCOPED_TRACE(stored);
    form.reset();
    FreshProcess();
    // This replaces the file stored by the previous pass, so each pass starts from its own value.
    Write("ventrel.ini",
          QByteArray("ListView.ViewStyle\t\t=") + QByteArray::number(stored) + "\r\nCustom.kept\t\t=yes\r\n");
    StartWindow();
    EXPECT_EQ(ConfigOptions.ListView.ViewStyle, applied);
    EXPECT_EQ(form->AttachmentViewStyle(), applied);
    // The check marks are tested after the menu's popup handler has run, called here directly
    // instead of by opening the menu.
    form->PopMenu_AttachmentsPopup(nullptr);
    QAction* items[] = {form->Menu_ByLargeIcons, form->Menu_BySmallIcons, form->Menu_ByList, form->Menu_ByDetails};
    // The array follows the style numbers: large icons 0, small icons 1, list 2, details 3.
    // Exactly one item may be checked.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(items[i]->isChecked(), i == applied);
    // Choosing a style from the menu sets the list and the option.
    form->Menu_ByList->trigger();
    EXPECT_EQ(form->AttachmentViewStyle(), 2);
    EXPECT_EQ(ConfigOptions.ListView.ViewStyle, 2);
    form->Menu_ViewStyleClick(form->Menu_ByLargeIcons);
    EXPECT_EQ(ConfigOptions.ListView.ViewStyle, 0);
    // Puts the clamped style back after the menu trials; otherwise the window would store 0 from
    // the click above.
    form->Menu_ViewStyleClick(items[applied]);
    form.reset();  // stores the configuration
    FreshProcess();
    ASSERT_TRUE(ConfigOptions.LoadConfigFile(ConfigFile().c_str()));
    EXPECT_EQ(ConfigOptions.ListView.ViewStyle, applied);
    QFile file(QString::fromStdString(ConfigFile()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Custom.kept\t\t=yes")) << "lines the program does not know survive";
  }
}

TEST_F(TextsOptionsTest, AutoSaveIntervalIsClamped) {
  // Minutes times 60000, limited to what an int timer interval can hold: 0.5 gives 30000, while
  // 1e30 and infinity give INT_MAX. Zero, negative values and NaN give 0, which means off. 1e-9
  // minutes is 0.00006 ms and is raised to 1, so that a tiny positive interval does not turn
  // auto-save off.
  const struct {
    double minutes;
    int ms;
  } cases[] = {{0.5, 30000},
               {15, 900000},
               {0, 0},
               {-3, 0},
               {std::nan(""), 0},
               {1e30, INT_MAX},
               {std::numeric_limits<double>::infinity(), INT_MAX},
               {1e-9, 1}};
  for (const auto& c : cases) EXPECT_EQ(AutoSaveIntervalMs(c.minutes), c.ms) << c.minutes;

  Write("ventrel.ini", "DataSafe.AutoSave\t\t=1\r\nDataSafe.IntervalAutoSave\t\t=0.5\r\n");
  StartWindow();
  EXPECT_TRUE(form->Timer_AutoSave->isActive());
  EXPECT_EQ(form->Timer_AutoSave->interval(), 30000);
  // Changing the option alone does not touch the timer; ApplyOptions carries it over.
  ConfigOptions.DataSafe.IntervalAutoSave = 0;
  form->ApplyOptions();
  EXPECT_FALSE(form->Timer_AutoSave->isActive()) << "0 minutes: off even with auto-save on";
  // The interval is valid again, so it must be the switch that keeps the timer stopped.
  ConfigOptions.DataSafe.IntervalAutoSave = 2;
  ConfigOptions.DataSafe.AutoSave = false;
  form->ApplyOptions();
  EXPECT_FALSE(form->Timer_AutoSave->isActive());
}

// State 2 stands for maximised and 0 for normal. The size stored is the one the window returns to,
// not the one it has while maximised or minimised.
TEST_F(TextsOptionsTest, MaximisedOrMinimisedWindowStoresItsNormalBounds) {
  Write("ventrel.ini",
        "MainForm.left\t\t=10\r\nMainForm.top\t\t=20\r\nMainForm.width\t\t=640\r\nMainForm.height\t\t=480\r\n"
        "MainForm.state\t\t=2\r\n");
  StartWindow();
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
  form->GatherLayoutOptions();
  EXPECT_EQ(ConfigOptions.MainForm.state, 2);
  EXPECT_EQ(ConfigOptions.MainForm.width, 640);
  EXPECT_EQ(ConfigOptions.MainForm.height, 480);

  // Restored first, so that the window is minimised from its normal state and not from the
  // maximised one.
  form->showNormal();
  form->showMinimized();
  QCoreApplication::processEvents();
  form->GatherLayoutOptions();
  // Being minimised is not kept as a state of its own, so the next start shows a normal window.
  EXPECT_EQ(ConfigOptions.MainForm.state, 0);
  EXPECT_EQ(ConfigOptions.MainForm.width, 640);
  EXPECT_EQ(ConfigOptions.MainForm.height, 480);
}

TEST_F(TextsOptionsTest, NormalBoundsRoundTrip) {
  Write("ventrel.ini",
        "MainForm.left\t\t=30\r\nMainForm.top\t\t=40\r\nMainForm.width\t\t=700\r\nMainForm.height\t\t=500\r\n"
        "MainForm.state\t\t=0\r\n");
  StartWindow();
  QCoreApplication::processEvents();
  EXPECT_EQ(form->geometry(), QRect(30, 40, 700, 500));
  // Wipes the values loaded from the file. Without this the checks below would pass even if
  // GatherLayoutOptions did nothing.
  ConfigOptions.MainForm = {0, 0, 0, 0, 1};
  form->GatherLayoutOptions();
  EXPECT_EQ(ConfigOptions.MainForm.left, 30);
  EXPECT_EQ(ConfigOptions.MainForm.top, 40);
  EXPECT_EQ(ConfigOptions.MainForm.width, 700);
  EXPECT_EQ(ConfigOptions.MainForm.height, 500);
  EXPECT_EQ(ConfigOptions.MainForm.state, 0);
}

// No configuration file is written here, so the state and the bounds are the program's defaults.
TEST_F(TextsOptionsTest, NoConfigurationStartsMaximisedOverTwoThirdsOfTheScreen) {
  StartWindow();
  EXPECT_EQ(ConfigOptions.MainForm.state, 2);
  EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
  const QRect available = form->screen()->availableGeometry();
  // Four times -1 means that nothing is stored. The expected rectangle comes from the same
  // function the window is held to; WindowBoundsTest checks that function against fixed numbers.
  EXPECT_EQ(form->normalGeometry(), NormalWindowBounds(available, -1, -1, -1, -1));
  // Un-maximised, the window keeps a size to work in.
  form->showNormal();
  QCoreApplication::processEvents();
  // The screen may be smaller than the minimum, in which case its available size is the limit.
  EXPECT_GE(form->width(), std::min(available.width(), kWindowMinWidth));
  EXPECT_GE(form->height(), std::min(available.height(), kWindowMinHeight));
}

TEST_F(TextsOptionsTest, AStoredSizeTooSmallToWorkInIsRaised) {
  Write("ventrel.ini",
        "MainForm.left\t\t=5\r\nMainForm.top\t\t=6\r\nMainForm.width\t\t=400\r\nMainForm.height\t\t=300\r\n"
        "MainForm.state\t\t=0\r\n");
  StartWindow();
  QCoreApplication::processEvents();
  const QRect available = form->screen()->availableGeometry();
  EXPECT_EQ(form->size(),
            QSize(std::min(available.width(), kWindowMinWidth), std::min(available.height(), kWindowMinHeight)));
}

// Pure arithmetic on rectangles, with no window or real screen involved.
TEST(WindowBoundsTest, FirstStartsSuitTheScreenAndStoredSizesStayUsable) {
  // With nothing stored, the size is two thirds of the available area, rounded down and centred.
  // For the third row that is 1280 * 2 / 3 = 853 wide, at x = 1920 + (1280 - 853) / 2 = 2133. A
  // stored position is moved only as far as needed: 800 wide at 900 on a 1024 screen goes to 1024
  // - 800 = 224.
  struct Case {
    QRect available;
    QRect stored;  // width -1: none stored
    QRect expected;
  } cases[] = {
      {{0, 0, 1920, 1080}, {-1, -1, -1, -1}, {320, 180, 1280, 720}},
      {{0, 30, 1920, 1050}, {-1, -1, -1, -1}, {320, 205, 1280, 700}},
      {{1920, 0, 1280, 1024}, {-1, -1, -1, -1}, {2133, 171, 853, 682}},
      {{0, 0, 800, 600}, {-1, -1, -1, -1}, {80, 60, 640, 480}},      // two thirds is too small: the minimum
      {{0, 0, 1920, 1080}, {10, 20, 400, 300}, {10, 20, 640, 480}},  // raised
      {{0, 0, 1920, 1080}, {10, 20, 1000, 700}, {10, 20, 1000, 700}},
      {{0, 0, 1024, 768}, {900, 700, 800, 600}, {224, 168, 800, 600}},  // kept on the screen
      {{0, 0, 600, 400}, {0, 0, 400, 300}, {0, 0, 600, 400}},           // a small screen caps the minimum
  };
  for (const Case& c : cases)
    EXPECT_EQ(NormalWindowBounds(c.available, c.stored.x(), c.stored.y(), c.stored.width(), c.stored.height()),
              c.expected)
        << c.available.width() << "x" << c.available.height() << " stored " << c.stored.width();
}

TEST_F(TextsOptionsTest, PanesComeBackWithTheirSizeOrTheDefaults) {
  Write("ventrel.ini",
        "MainForm.state\t\t=0\r\nMainForm.width\t\t=900\r\nMainForm.height\t\t=700\r\nListView.height\t\t=150\r\n");
  StartWindow();
  QCoreApplication::processEvents();
  // A pane's extent along its splitter: its width or its height, depending on the splitter's
  // direction. A pane that is not in the splitter has index -1, for which value gives 0.
  const auto extent = [](QSplitter* s, QWidget* pane) { return s->sizes().value(s->indexOf(pane)); };
  // No height of its own: the link pane takes the attachment pane's.
  EXPECT_EQ(extent(form->Splitter4, form->Panel_LinkArea), extent(form->Splitter2, form->Panel_AttachmentArea));
  // Nothing stored: 200, 90 and 120.
  form->ShowOutlinePane(false);
  // Set between hiding and showing on purpose: hiding stores the pane's current size in the
  // option, so a -1 set earlier would be overwritten. The other two panes are tested in the same
  // order.
  ConfigOptions.TreeView.width = -1;
  form->ShowOutlinePane(true);
  EXPECT_EQ(extent(form->Splitter1, form->Panel_LeftArea), 200);
  form->ShowAttachmentPane(false);
  ConfigOptions.ListView.height = -1;
  form->ShowAttachmentPane(true);
  EXPECT_EQ(extent(form->Splitter2, form->Panel_AttachmentArea), 90);
  form->ShowItemLinkPane(false);
  ConfigOptions.FolderLink.height = -1;
  form->ShowItemLinkPane(true);
  EXPECT_EQ(extent(form->Splitter4, form->Panel_LinkArea), 120);
  // A pane hidden and shown again keeps its size.
  form->Splitter1->setSizes({260, 640});
  // The splitter may adjust the requested sizes, for instance to make room for its handle, so the
  // width it really gave is read back.
  const int width = extent(form->Splitter1, form->Panel_LeftArea);
  // At exactly the default width, the checks below could not tell a remembered size from the
  // default.
  ASSERT_NE(width, 200);
  form->ShowOutlinePane(false);
  EXPECT_FALSE(form->IsOutlinePaneVisible());
  EXPECT_EQ(ConfigOptions.TreeView.width, width);
  EXPECT_FALSE(ConfigOptions.TreeView.visible);
  // The menu command toggles the pane, and as it is hidden now, this shows it.
  form->Menu_ShowOutlineClick(nullptr);
  EXPECT_EQ(extent(form->Splitter1, form->Panel_LeftArea), width);
  EXPECT_TRUE(ConfigOptions.TreeView.visible);
}

// Filters are label and pattern pairs joined by bars. The document filter starts with the
// program's own type, the general one with any file.
TEST_F(TextsOptionsTest, DocumentFilterNamesTheApplication) {
  StartWindow();
  EXPECT_EQ(GetDocumentFileFilter(), "Orlune document(*.ozt)|*.ozt|Any file(*.*)|*.*");
  // Compares the first 46 characters, which end inside the second pattern; the rest of the list is
  // left open.
  EXPECT_EQ(GetGeneralFileFilter().substr(0, 46), "Any file(*.*)|*.*|Text files(*.txt;*.rtf)|*.tx");
}

}  // namespace
