// An item title of 16 MB (a pasted page) in every place the window draws
// titles: the outline and its tip, the found list, the link pane, the link
// mode's prompt and its question. Each is cut for drawing before it is
// measured, so the window shows at once; the item keeps its whole title.
#include <QHelpEvent>
#include <QToolTip>

#include "controls/row_text_delegate.h"
#include "forms/list_view.h"
#include "forms/panel.h"
#include "search_fixture.h"
#include "support/hang_watchdog.h"
#include "tools/item_links.h"

namespace {

using namespace std::chrono_literals;

class LongTitleTest : public SearchTest {};

TEST_F(LongTitleTest, ASixteenMegabyteTitleIsCutWhereverItIsDrawn) {
  std::string title;
  while (title.size() < (size_t(16) << 20)) title += "A pasted page title, word after word. ";
  THangWatchdog watchdog(60s, "showing a 16 MB title");
  TMainForm& form = OpenBuilt([&](TDocBuilder& doc) {
    doc.Item("0").Title(title).Notes("the budget");
    doc.Item("1").Title("Other");
  });
  form.resize(900, 640);
  form.FolderLinks().AddLink(kDocRoot + "0\\", kDocRoot + "1\\");
  // The link pane of the other item lists it.
  ASSERT_TRUE(form.SelectNode(Item("1")));
  ASSERT_EQ(form.ListView3->RowCount(), 1);
  form.grab();
  // The found list names it.
  ASSERT_TRUE(form.SelectNode(nullptr));
  __TFindOptions& request = ConfigOptions.FindOptions;
  request.FindText = "budget";
  request.Scope = F::kInEditor;
  request.Options = F::kFoundList;
  form.Menu_FindNextClick(nullptr);
  ASSERT_EQ(form.ListView2->RowCount(), 1);
  form.grab();
  // The tip of the outline row it does not fit.
  QWidget* viewport = form.MyTreeView1->viewport();
  const QPoint at = form.MyTreeView1->visualItemRect(Item("0")).center();
  QHelpEvent tip(QEvent::ToolTip, at, viewport->mapToGlobal(at));
  QApplication::sendEvent(viewport, &tip);
  EXPECT_EQ(QToolTip::text().size(), TRowTextDelegate::kMaxRowChars + 1);
  QToolTip::hideText();
  // Link mode's prompt, and the question it asks.
  ASSERT_TRUE(form.SelectNode(Item("1")));
  ASSERT_TRUE(form.TriggerCommand(form.Menu_MakeLink));
  form.MyTreeView1->setFocus();
  QTest::keyClick(form.MyTreeView1, Qt::Key_Up);
  form.grab();
  prompts_.AnswerMessageBox(IDNO);
  QTest::keyClick(form.MyTreeView1, Qt::Key_Return);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_LT(prompts_.asked[0].text.size(), 3 * TRowTextDelegate::kMaxRowChars);

  EXPECT_EQ(Item("0")->text(0).size(), qsizetype(title.size())) << "the item keeps its whole title";
}

}  // namespace
