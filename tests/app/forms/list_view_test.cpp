// The icon styles of a list show every name whole: long names are not cut
// short by the width of the first row nor by the large icons' grid.
#include "forms/list_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTreeWidgetItem>

#include "support/widget_shots.h"

namespace {

const char* const kNames[] = {"a.txt", "Quarterly sales report 2026.xlsx", "notes.txt",
                              "budget_overview_final_version.ods", "photo.jpg"};

TEST(ListView, IconStylesShowLongNamesWhole) {
  TListView list(nullptr, "ListView1");
  list.AddColumn("Name", 150);
  list.AddColumn("Size", 60);
  QPixmap icon(32, 32);
  icon.fill(Qt::darkCyan);
  for (const char* name : kNames) {
    auto* row = new QTreeWidgetItem(&list);
    row->setText(0, QString::fromUtf8(name));
    row->setIcon(0, QIcon(icon));
  }
  list.resize(560, 260);
  list.show();
  const struct {
    int style;
    const char* shot;
  } styles[] = {{0, "list_view_large_icons.png"}, {1, "list_view_small_icons.png"}, {2, "list_view_list.png"}};
  for (const auto& s : styles) {
    list.SetViewStyle(s.style);
    QApplication::processEvents();
    auto* view = qobject_cast<QListView*>(list.ShownView());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(list.grab().save(ScreenshotPath(s.shot)));
    const QFontMetrics metrics(view->font());
    for (int i = 0; i < list.RowCount(); ++i) {
      const QModelIndex index = list.model()->index(i, 0);
      const QString name = index.data().toString();
      const QRect cell = view->visualRect(index);
      if (s.style == 0) {
        // The name wrapped to the grid's width, anywhere it must, fits
        // below the icon in the cell painted for it.
        const QRect text = metrics.boundingRect(QRect(0, 0, view->gridSize().width() - 8, 1000),
                                                Qt::AlignHCenter | Qt::TextWrapAnywhere, name);
        EXPECT_LE(view->iconSize().height() + text.height(), cell.height()) << name.toStdString();
      } else {
        // One line: the icon, the name and the margins.
        EXPECT_GE(cell.width(), view->iconSize().width() + metrics.horizontalAdvance(name) + 6)
            << s.style << " " << name.toStdString();
      }
    }
  }
}

}  // namespace
