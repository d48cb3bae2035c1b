// File links to what is not a readable document: a named pipe, a device and
// a regular file too large to read are never read by the web view, whether an
// item shows it on selection, the browse command shows it or a link or a
// picture of a shown page names it. The view says which file and why.
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QUrl>

#include "forms/list_view.h"
#include "platform/scripted_launcher.h"
#include "platform/web_view.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/hang_watchdog.h"

namespace {

using namespace std::chrono_literals;

class LinkedPipesAndDevicesTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    fifo_ = folder_ + "pipe";
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder_ + "pipe.png").c_str(), 0600), 0);
    // Sparse: larger than the view reads, without writing it.
    huge_ = folder_ + "huge.txt";
    QFile huge(QString::fromStdString(huge_));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(TWebView::kShownFileLimit + 1));
    ConfigOptions.BrowseInplace.AutoSelect = true;
    ConfigOptions.BrowseInplace.DefWebFileMatches.Split("*.htm", ";");
  }
  TMainForm& Open() {
    const std::string path = folder_ + "links.ozt";
    {
      TDocBuilder doc(Dvk(), path);
      doc.Item("0").Title("Pipe").Shortcut("pipe.htm", fifo_);
      doc.Item("1").Title("Zero").Shortcut("zero.htm", "/dev/zero");
      doc.Item("2").Title("Huge").Shortcut("huge.htm", huge_);
      doc.Item("3").Title("Page").Attach(
          "index.htm",
          "<p>See <a href=\"" + QUrl::fromLocalFile(QString::fromStdString(fifo_)).toString().toStdString() +
              "\">the pipe</a></p><img src=\"" +
              QUrl::fromLocalFile(QString::fromStdString(folder_ + "pipe.png")).toString().toStdString() + "\">");
      doc.Save();
    }
    TMainForm& form = Start();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    return form;
  }
  static QString Page(TMainForm& form) { return form.WebBrowser() ? form.WebBrowser()->toPlainText() : QString(); }

  std::string fifo_, huge_;
  TScriptedLauncher launcher_;
  TScopedLauncher scopedLauncher_{launcher_};
};

TEST_F(LinkedPipesAndDevicesTest, SelectingAnItemThatLinksToOneShowsWhyItIsNotShown) {
  TMainForm& form = Open();
  struct Case {
    int item;
    std::string target;
    const char* cause;
  };
  const Case cases[] = {
      {0, fifo_, "is not a regular file"},
      {1, "/dev/zero", "is not a regular file"},
      {2, huge_, "is larger than 32 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    THangWatchdog watchdog(20s, "showing a link to " + c.target);
    ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(c.item)));
    ASSERT_TRUE(form.IsWebBrowserShown());
    EXPECT_EQ(Page(form).toStdString(),
              "'" + c.target + "' " + c.cause +
                  (c.item == 2 ? ": it is not shown here. Open it in another program to read it."
                               : " (a named pipe, a device or a socket): it is not read."));
    EXPECT_TRUE(form.WebBrowser()->ShownPath().isEmpty());
  }
  EXPECT_TRUE(launcher_.requests.empty()) << "nothing is handed on unasked";
}

TEST_F(LinkedPipesAndDevicesTest, TheBrowseCommandAndALinkOfAPageToAPipeNeverWait) {
  TMainForm& form = Open();
  THangWatchdog watchdog(20s, "following links to a named pipe");
  // The page's picture is a pipe too: it shows as broken.
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(3)));
  ASSERT_TRUE(form.IsWebBrowserShown());
  EXPECT_TRUE(Page(form).startsWith("See the pipe")) << Page(form).toStdString();
  Q_EMIT form.WebBrowser()->anchorClicked(QUrl::fromLocalFile(QString::fromStdString(fifo_)));
  EXPECT_TRUE(Page(form).startsWith(QString::fromStdString("'" + fifo_ + "' is not a regular file")))
      << Page(form).toStdString();

  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(1)));
  if (!form.IsAttachmentPaneVisible()) form.ShowAttachmentPane(true);
  ASSERT_EQ(form.ListView1->RowCount(), 1);
  QTreeWidgetItem* row = form.ListView1->topLevelItem(0);
  row->setSelected(true);
  form.ListView1->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
  // The browse command refuses it with a message that names it.
  form.Menu_ShowRTFEditorClick(nullptr);
  prompts_.asked.clear();
  prompts_.AnswerMessageBox(IDOK);
  form.Menu_BrowseWebPageInplaceClick(nullptr);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text.toStdString(),
            "'/dev/zero' is a device, not a regular file: it is not read.");
  EXPECT_FALSE(form.IsWebBrowserShown());
}

}  // namespace
