// The outline's and the attachment list's options reach the controls, from
// the configuration file at start-up and from the options dialog: what the
// user sees and what the controls do with each one on and off.
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QHoverEvent>
#include <QImage>
#include <QToolTip>
#include <functional>

#include "controls/my_tree_view.h"
#include "forms/list_view.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/widget_shots.h"
#include "tools/options_dialog.h"

namespace {

const QString kLongTitle = QStringLiteral("A title much longer than the outline pane is wide, to be cut off");

class ViewOptionsTest : public DocumentsTest {
 protected:
  // The window on a document of two items, the first with a sub-item and
  // three attachments, the options of the configuration file as given.
  TMainForm& Open(const QByteArray& config) {
    QFile ini(QString::fromStdString(folder_ + "ventrel.ini"));
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(config);
    ini.close();
    const std::string path = folder_ + "looks.ozt";
    {
      TDocBuilder doc(Dvk(), path);
      doc.Item("a").Title("Alpha").Attach("one.txt", "1").Attach("two.txt", "22").Attach("three.txt", "333");
      doc.Item("a\\b").Title("Beta");
      doc.Item("c").Title(kLongTitle.toStdString());
      doc.Save();
    }
    TMainForm& form = Start();
    form.resize(900, 600);
    form.show();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    QApplication::processEvents();
    return form;
  }
  TTreeNode* Find(const QString& text) {
    auto found = form_->MyTreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }
  // The options dialog, run from the menu, with one box set and OK.
  void SetInDialog(const char* box, bool on) {
    prompts_.AnswerDialog(QDialog::Accepted, [box, on](QDialog& d) {
      auto* check = d.findChild<QCheckBox*>(box);
      ASSERT_NE(check, nullptr) << box;
      check->setChecked(on);
      static_cast<TDlgBox_Options&>(d).OKBtnClick();
    });
    form_->Menu_OptionsClick(nullptr);
  }

  // Pixels of a rectangle of the picture that are not the colour of ground.
  static int Ink(const QImage& image, const QRect& area, QRgb ground) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (image.rect().contains(x, y) && image.pixel(x, y) != ground) ++n;
    return n;
  }
  static QImage Shot(QAbstractItemView* view) {
    view->viewport()->update();
    return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // The view's empty ground: its bottom right corner, below every row.
  static QRgb Ground(const QImage& image) { return image.pixel(image.width() - 2, image.height() - 2); }
  static void Hover(QAbstractItemView* view, const QPoint& at) {
    QHoverEvent move(QEvent::HoverMove, QPointF(at), QPointF(at), QPointF(-1, -1));
    QApplication::sendEvent(view->viewport(), &move);
  }

  // What each option does, seen in the window.
 public:
  bool TreeLinesDrawn() {
    // The branch area left of a sub-item without sub-items of its own
    // holds nothing but the lines.
    TMyTreeView* tree = form_->MyTreeView1;
    tree->expandAll();
    TTreeNode* beta = Find("Beta");
    const QImage image = Shot(tree);
    const QRect row = tree->visualItemRect(beta);
    return Ink(image, QRect(0, row.top(), row.left() - 1, row.height()), Ground(image)) > 0;
  }
  bool TitleTipShown() {
    TMyTreeView* tree = form_->MyTreeView1;
    tree->setFixedWidth(120);
    // A tip of the check before fades out first.
    QToolTip::hideText();
    for (int i = 0; i < 100 && QToolTip::isVisible(); ++i) QTest::qWait(10);
    QApplication::processEvents();
    const QPoint at = tree->visualItemRect(Find(kLongTitle)).center();
    QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &help);
    const bool shown = QToolTip::isVisible() && QToolTip::text() == kLongTitle;
    tree->setMinimumWidth(0);
    tree->setMaximumWidth(QWIDGETSIZE_MAX);
    return shown;
  }
  bool TreeRowHighlighted() {
    TMyTreeView* tree = form_->MyTreeView1;
    EXPECT_TRUE(form_->SelectNode(Find("Alpha")));
    const QImage image = Shot(tree);
    const QRect row = tree->visualItemRect(Find("Alpha"));
    // The far right of the row lies beyond the title.
    return Ink(image, QRect(image.width() - 12, row.top() + 2, 8, row.height() - 4), Ground(image)) > 0;
  }
  static bool HotRowMarked(QAbstractItemView* view, const QPoint& at) {
    Hover(view, QPoint(-50, -50));
    const QImage cold = Shot(view);
    Hover(view, at);
    const QImage hot = Shot(view);
    Hover(view, QPoint(-50, -50));
    return cold != hot;
  }
  bool TreeHotTracked() {
    TMyTreeView* tree = form_->MyTreeView1;
    return HotRowMarked(tree, tree->visualItemRect(Find("Alpha")).center());
  }
  bool ExpandsOnSelect() {
    TTreeNode* alpha = Find("Alpha");
    alpha->setExpanded(false);
    EXPECT_TRUE(form_->SelectNode(Find(kLongTitle)));
    // Selected by a click, as a user does.
    TMyTreeView* tree = form_->MyTreeView1;
    const QPoint at = tree->visualItemRect(alpha).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(tree->viewport()->mapToGlobal(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(tree->viewport()->mapToGlobal(at)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &release);
    EXPECT_EQ(form_->GetSelectedNode(), alpha);
    return alpha->isExpanded();
  }
  // The attachment list of the first item, in report style, with its first
  // row selected.
  TListView* Attachments() {
    EXPECT_TRUE(form_->SelectNode(Find("Alpha")));
    TListView* list = form_->ListView1;
    list->SetViewStyle(3);
    EXPECT_EQ(list->RowCount(), 3);
    list->clearSelection();
    list->topLevelItem(0)->setSelected(true);
    QApplication::processEvents();
    return list;
  }
  bool GridDrawn() {
    TListView* list = Attachments();
    const QImage image = Shot(list);
    // The bottom line of the last row, across its columns.
    const QRect row = list->visualItemRect(list->topLevelItem(2));
    const int width = list->viewport()->width();
    return Ink(image, QRect(0, row.bottom(), width, 1), Ground(image)) > width / 2;
  }
  bool ListRowHighlighted() {
    TListView* list = Attachments();
    const QImage image = Shot(list);
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    // The left of the size column holds no text: its numbers stand right.
    const QRect cell = list->visualRect(list->model()->index(0, 1));
    return Ink(image, QRect(cell.left() + 2, row.top() + 2, 4, row.height() - 4), Ground(image)) > 0;
  }
  bool ListHotTracked() {
    TListView* list = Attachments();
    return HotRowMarked(list, list->visualItemRect(list->topLevelItem(1)).center());
  }
};

TEST_F(ViewOptionsTest, EachOptionChangesItsControlAtStartAndFromTheDialog) {
  const struct {
    const char* key;  // configuration key
    const char* box;  // its check box in the options dialog; null: none
    std::function<bool(ViewOptionsTest&)> seen;
  } cases[] = {
      {"TreeView.ShowLines", "CheckBox_OutlineLines", [](ViewOptionsTest& t) { return t.TreeLinesDrawn(); }},
      {"TreeView.ToolTips", "CheckBox_OutlineToolTips", [](ViewOptionsTest& t) { return t.TitleTipShown(); }},
      {"TreeView.RowSelect", "CheckBox_OutlineRowSelect", [](ViewOptionsTest& t) { return t.TreeRowHighlighted(); }},
      {"TreeView.HotTrack", "CheckBox_OutlineHotTrack", [](ViewOptionsTest& t) { return t.TreeHotTracked(); }},
      {"TreeView.AutoExpand", nullptr, [](ViewOptionsTest& t) { return t.ExpandsOnSelect(); }},
      {"ListView.GridLines", "CheckBox_AttachmentShowGrid", [](ViewOptionsTest& t) { return t.GridDrawn(); }},
      {"ListView.RowSelect", "CheckBox_AttachmentRowSel", [](ViewOptionsTest& t) { return t.ListRowHighlighted(); }},
      {"ListView.HotTrack", "CheckBox_AttachmentHotTrack", [](ViewOptionsTest& t) { return t.ListHotTracked(); }},
  };
  for (const auto& c : cases) {
    for (const bool on : {true, false}) {
      SCOPED_TRACE(std::string(c.key) + (on ? " on" : " off"));
      Open(QByteArray(c.key) + "\t\t=" + (on ? "true" : "false") + "\r\n");
      EXPECT_EQ(c.seen(*this), on) << "at start-up";
      if (c.box) {
        SetInDialog(c.box, !on);
        EXPECT_EQ(c.seen(*this), !on) << "from the options dialog";
      }
      LeaveDrag(form_.get());
      form_.reset();
      ConfigOptions.SetDefaultOptions();
      ConfigOptions.programFolder = folder_;
    }
  }
}

// A person looks at the outline with lines and without, and at the list
// with its grid and the label-only highlight.
TEST_F(ViewOptionsTest, Screenshots) {
  for (const bool on : {true, false}) {
    const QByteArray v = on ? "true" : "false";
    TMainForm& form = Open("TreeView.ShowLines\t\t=" + v + "\r\nTreeView.RowSelect\t\t=" + v +
                           "\r\nListView.GridLines\t\t=" + v + "\r\nListView.RowSelect\t\t=" + v + "\r\n");
    form.MyTreeView1->expandAll();
    Attachments();
    QApplication::processEvents();
    EXPECT_TRUE(form.grab().save(ScreenshotPath(on ? "view_options_on.png" : "view_options_off.png")));
    LeaveDrag(form_.get());
    form_.reset();
    ConfigOptions.SetDefaultOptions();
    ConfigOptions.programFolder = folder_;
  }
}

}  // namespace
