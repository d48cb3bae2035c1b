// Screenshots of the search and the links for a person to look at: the
// window after a found-list search, the find dialog with its history open,
// and the link pane listing links.
#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidgetItemIterator>

#include "controls/my_rich_edit.h"
#include "forms/list_view.h"
#include "search_fixture.h"
#include "support/widget_shots.h"
#include "tools/find_dialog.h"
#include "tools/found_list.h"

namespace {

// Each test saves its picture through ScreenshotPath, but first checks the state shown, so a
// picture of the wrong screen fails the test.
class SearchScreenshotTest : public SearchTest {
 protected:
  // The fixed window size keeps the pictures alike from run to run, and the events are handled so
  // that the new size is laid out before a grab.
  TMainForm& OpenSample() {
    TMainForm& form = OpenBuilt([](TDocBuilder& doc) {
      doc.Item("0").Title("Projects").Notes(FormattedNote("the budget of the year"));
      doc.Item("0\\0").Title("Budget review").Notes("Nothing here.");
      doc.Item("1").Title("Meetings").Notes("Talk about the budget, then the plan.");
      doc.Item("2").Title("Archive");
    });
    form.resize(900, 640);
    QApplication::processEvents();
    return form;
  }
};

TEST_F(SearchScreenshotTest, WindowAfterAFoundListSearch) {
  TMainForm& form = OpenSample();
  ASSERT_TRUE(form.SelectNode(nullptr));
  // A reference, not a copy: Menu_FindNextClick is handed no request, so the fields must be set in
  // ConfigOptions itself.
  __TFindOptions& request = ConfigOptions.FindOptions;
  request.FindText = "budget";
  request.Scope = F::kInOutline | F::kInEditor;
  request.Options = F::kFoundList;
  form.Menu_FindNextClick(nullptr);
  // Without kCaseSens the word is found in the formatted notes of "0", the title "Budget review"
  // of "0\0" and the notes of "1", one row each.
  ASSERT_EQ(form.ListView2->RowCount(), 3);
  // Three steps over three rows end on the last one, item "1".
  form.Menu_SeekNextFoundClick(nullptr);
  form.Menu_SeekNextFoundClick(nullptr);
  form.Menu_SeekNextFoundClick(nullptr);
  form.UpdateUIState();
  QApplication::processEvents();
  EXPECT_EQ(form.SelectedNode(), Item("1"));
  EXPECT_EQ(form.MyRichEdit1->textCursor().selectedText(), "budget");
  EXPECT_TRUE(form.IsFoundListVisible());
  EXPECT_TRUE(form.grab().save(ScreenshotPath("search_found_list.png")));
}

TEST_F(SearchScreenshotTest, FindDialogWithItsHistoryOpen) {
  __TFindOptions request;
  for (const char* text : {"agenda", "plan", "budget"}) request.AddHistory(text, true);
  TDlgBox_FindText dialog(nullptr, &request);
  dialog.show();
  dialog.CBL_FindStr->showPopup();
  QApplication::processEvents();
  // The open list is a window of its own, which dialog.grab() leaves out, so it is grabbed
  // separately.
  QWidget* popup = dialog.CBL_FindStr->view()->window();
  ASSERT_TRUE(popup->isVisible());
  // The dialog and its open list, side by side in one picture.
  const QPixmap form = dialog.grab(), list = popup->grab();
  QPixmap both(form.width() + list.width() + 8, std::max(form.height(), list.height()));
  both.fill(Qt::white);
  {
    // The block ends the painter before the picture is saved.
    QPainter p(&both);
    p.drawPixmap(0, 0, form);
    p.drawPixmap(form.width() + 8, dialog.CBL_FindStr->geometry().bottom(), list);
  }
  EXPECT_EQ(dialog.CBL_FindStr->count(), 3);
  EXPECT_TRUE(both.save(ScreenshotPath("search_find_dialog.png")));
  dialog.CBL_FindStr->hidePopup();
}

TEST_F(SearchScreenshotTest, LinkPaneListingLinks) {
  TMainForm& form = OpenSample();
  // Item "1" is the first end of one link and the second end of the other, so selecting it must
  // list both.
  form.FolderLinks().AddLink(kDocRoot + "1\\", kDocRoot + "0\\0\\");
  form.FolderLinks().AddLink(kDocRoot + "2\\", kDocRoot + "1\\");
  ASSERT_TRUE(form.SelectNode(Item("1")));
  QApplication::processEvents();
  EXPECT_EQ(form.ListView3->RowCount(), 2);
  EXPECT_TRUE(form.grab().save(ScreenshotPath("search_link_pane.png")));
}

}  // namespace
