// The attachment list of an item with a dozen attachments of mixed types, a
// shortcut and a removed file, in the report view and the icon view,
// rendered for a person to look at.
#include <QTreeWidgetItem>

#include "content/attachment_rows.h"
#include "forms/list_view.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/widget_shots.h"

namespace {

// Builds a document with one item in the fixture's folder, opens it in the main window and saves
// two pictures of that window, first with the attachment list as a report, then as icons. The
// checks in between cover the row count, the view style and which widget shows the list; the looks
// are left to a person. The document is saved before the window opens it, and the options are set
// before Start().
class AttachmentScreenshotTest : public DocumentsTest {};

TEST_F(AttachmentScreenshotTest, ReportAndIconViews) {
  const std::string target = folder_ + "budget.xlsx";
  {
    // The shortcut gets a real target of 4096 bytes. Leaving the block closes the file, which
    // flushes it to disk before the window can look at it.
    QFile f(QString::fromStdString(target));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
  }
  const std::string path = folder_ + "shots.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0")
        .Title("Project files")
        .Notes(FormattedNote("The files of the project."))
        .Attach("report.htm", "<html><body>" + std::string(3000, 'r') + "</body></html>", DVK_PACK_ZLIB,
                "Quarterly report")
        .Attach("chart.png", std::string(2500, 'p'), DVK_PACK_STORED)
        .Attach("photo.jpg", std::string(5200, 'j'), DVK_PACK_STORED, "Team photo")
        .Attach("notes.txt", std::string(1400, 'n'))
        .Attach("letter.rtf", "{\\rtf1 " + std::string(900, 'l') + "}")
        .Attach("data.csv", std::string(800, 'c'))
        .Attach("archive.zip", std::string(3300, 'z'), DVK_PACK_STORED)
        .Attach("manual.pdf", std::string(9000, 'm'))
        .Attach("setup.sh", std::string(120, 's'), DVK_PACK_STORED)
        .Attach("style.css", std::string(600, 'y'))
        .Attach("song.mp3", std::string(7000, 'a'), DVK_PACK_STORED)
        .Shortcut("budget.xlsx", target)
        .RemovedFile("draft.doc", std::string(2000, 'd'));
    doc.Save();
  }
  ConfigOptions.DataSafe.DisplayRemoved = true;
  ConfigOptions.ListView.height = 330;
  ConfigOptions.TreeView.width = 160;
  TMainForm& form = Start();
  form.resize(1000, 560);
  form.show();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  // Layout and painting wait in the event queue, so the queue is run before the window is grabbed.
  QApplication::processEvents();
  // 11 attachments, 1 shortcut and 1 removed file make 13 rows, so the removed one has to be
  // listed too.
  EXPECT_EQ(form.ListView1->RowCount(), 13);
  EXPECT_TRUE(form.ListView1->property("StateImages").toBool());
  EXPECT_TRUE(form.grab().save(ScreenshotPath("attachments_report_view.png")));

  form.Menu_ByLargeIcons->trigger();
  QApplication::processEvents();
  EXPECT_EQ(form.AttachmentViewStyle(), 0);
  EXPECT_TRUE(form.ListView1->ShownView()->isVisible());
  // As icons the list is drawn by another widget, while in the report view ShownView() is the list
  // itself.
  EXPECT_NE(form.ListView1->ShownView(), form.ListView1);
  EXPECT_TRUE(form.grab().save(ScreenshotPath("attachments_icon_view.png")));
  form.Menu_ByDetails->trigger();
  EXPECT_EQ(form.ListView1->ShownView(), form.ListView1);
}

}  // namespace
