// The outline's icons from "treeicons.txt": the list's rules, a missing
// bitmap shifting the names after it, no list, a packed list, and the
// outline showing its icons.
#include "tools/tree_icons.h"

#include <QImage>
#include <fstream>

#include "controls/my_tree_view.h"
#include "foundation/auto_strings.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/widget_shots.h"

namespace {

// Each test fills a glyph folder of its own with bitmaps and a list. It then either calls Load to
// read them into emptied lists or, in the last test, lets the window read them as it starts.
class TreeIconsTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    glyphs_ = folder_ + "glyphs/";
    QDir().mkpath(QString::fromStdString(glyphs_));
    // The path keeps its closing slash and is set before a test calls Start, so a list already in
    // the folder is found while the window starts.
    ConfigOptions.BtnGlyph.path = glyphs_.c_str();
  }
  void TearDown() override {
    // The hooks are set on the class, not on an object, so those of the packed list test would
    // otherwise stay in force for the tests after it.
    TAutoStrings::SetPackedTextHooks({});
    DocumentsTest::TearDown();
  }
  // A 16x16 bitmap of one colour, its bottom-left pixel white (transparent).
  void Bitmap(const std::string& name, QColor color) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(color);
    // QImage counts rows from the top, so row 15 of 16 is the bottom one.
    image.setPixelColor(0, 15, Qt::white);
    ASSERT_TRUE(image.save(QString::fromStdString(glyphs_ + name + ".bmp"), "BMP"));
  }
  // Binary mode keeps the mix of line ends as given. The stream is a temporary, so the file is
  // closed and complete when the call returns.
  void List(const std::string& text) { std::ofstream(glyphs_ + "treeicons.txt", std::ios::binary) << text; }
  std::string Keys(TMainForm& form) {
    std::string out;
    for (int i = 0; i < form.TreeImageKeys().Count(); ++i)
      out += std::string(i ? "," : "") + *form.TreeImageKeys().GetAt(i);
    return out;
  }
  // Loads into a fresh image list and key list; the number of images.
  int Load(TMainForm& form, bool* result = nullptr) {
    // Start may have loaded icons already, and a test may load twice; without clearing both lists
    // the counts would add up.
    form.TreeImageKeys().Clear();
    images_.Clear();
    const bool loaded = LoadTreeIcons(&form, &images_);
    if (result) *result = loaded;
    EXPECT_EQ(images_.Count(), form.TreeImageKeys().Count()) << "positions match";
    return images_.Count();
  }
  std::string glyphs_;
  TImageList images_;
};

TEST_F(TreeIconsTest, TheListsRules) {
  for (const char* name : {"root0", "root1", "folder0", "folder1", "leaf0", "leaf1", "extra"}) Bitmap(name, Qt::blue);
  TMainForm& form = Start();
  // Six keys come from three lines: the first two and the last pair, whose trailing comma does no
  // harm. The lines starting with a semicolon or two slashes add nothing, nor does the one with
  // three names, although a bitmap exists for each of them.
  List("root0,root1\r\n  folder0 , folder1  \n; leaf0,leaf1\n// leaf0,leaf1\nroot0,root1,extra\nleaf0,leaf1,\n\n");
  EXPECT_EQ(Load(form), 6);
  // Keys keep their blanks; the bitmap's name is trimmed.
  EXPECT_EQ(Keys(form), "root0,root1,folder0 , folder1,leaf0,leaf1");
  // The bottom-left colour is see-through.
  const QImage first = images_.Pixmap(0).toImage();
  EXPECT_EQ(first.pixelColor(0, 15).alpha(), 0);
  EXPECT_EQ(first.pixelColor(5, 5), QColor(Qt::blue));
}

TEST_F(TreeIconsTest, AMissingBitmapMovesTheNamesAfterItUp) {
  for (const char* name : {"root0", "root1", "folder0", "leaf0", "leaf1"}) Bitmap(name, Qt::red);
  TMainForm& form = Start();
  // Six names are listed, but folder1 has no bitmap, so five images and five keys remain.
  List("root0,root1\nfolder0,folder1\nleaf0,leaf1\n");
  EXPECT_EQ(Load(form), 5);
  EXPECT_EQ(Keys(form), "root0,root1,folder0,leaf0,leaf1");
  // The folder's selected image is the next pair's first.
  EXPECT_EQ(form.TreeImageKeys().IndexOfText("folder0") + 1, form.TreeImageKeys().IndexOfText("leaf0"));
}

TEST_F(TreeIconsTest, NoListNoIconsAndAPackedListIsRead) {
  Bitmap("leaf0", Qt::green);
  Bitmap("leaf1", Qt::green);
  TMainForm& form = Start();
  // Starts as true so that the check below proves Load set it to false.
  bool loaded = true;
  EXPECT_EQ(Load(form, &loaded), 0);
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(LoadTreeIcons(&form, nullptr));

  // This text holds no pair of names. The first hook calls the file packed and the second writes
  // the real list to the destination it is given, so two icons can only come from that unpacked
  // text.
  List("packed bytes");
  TAutoStrings::SetPackedTextHooks({[](const char*) { return true; },
                                    [](const char*, const char* dest) {
                                      std::ofstream(dest, std::ios::binary) << "leaf0,leaf1\r\n";
                                      return true;
                                    }});
  EXPECT_EQ(Load(form, &loaded), 2);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(Keys(form), "leaf0,leaf1");
}

TEST_F(TreeIconsTest, TheOutlineShowsItsIcons) {
  // Six different colours, in the order of the names, tell which bitmap an icon came from: index 2
  // is folder0 and index 3 its selected image.
  const QColor colors[] = {QColor(200, 40, 40),   QColor(255, 160, 160), QColor(40, 120, 200),
                           QColor(150, 200, 255), QColor(40, 160, 60),   QColor(150, 230, 160)};
  const char* names[] = {"root0", "root1", "folder0", "folder1", "leaf0", "leaf1"};
  for (int i = 0; i < 6; ++i) Bitmap(names[i], colors[i]);
  List("root0,root1\nfolder0,folder1\nleaf0,leaf1\n");
  const std::string path = folder_ + "icons.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("a").Title("Home");
    doc.Item("a\\1").Title("Rooms");
    doc.Item("a\\1\\1").Title("Kitchen");
    doc.Item("a\\1\\2").Title("Garden");
    doc.Item("b").Title("Work");
    doc.Save();
  }
  TMainForm& form = Start();
  // No Load here: the window read the three pairs itself while starting.
  EXPECT_EQ(form.ImgLst_tv1.Count(), 6);
  form.resize(700, 420);
  form.show();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  form.MyTreeView1->expandAll();
  TTreeNode* rooms = form.MyTreeView1->topLevelItem(0)->child(0);
  ASSERT_TRUE(form.SelectNode(rooms->child(1)));
  QApplication::processEvents();
  // Each item's icon by its key; the selected one shows its selected image.
  auto iconColor = [&](TTreeNode* item, QIcon::Mode mode) {
    // The middle pixel is used because the bottom-left corner is transparent.
    return item->icon(0).pixmap(16, 16, mode).toImage().pixelColor(8, 8);
  };
  EXPECT_EQ(iconColor(form.MyTreeView1->topLevelItem(0), QIcon::Normal), colors[0]);
  EXPECT_EQ(iconColor(rooms, QIcon::Normal), colors[2]);
  EXPECT_EQ(iconColor(rooms->child(0), QIcon::Normal), colors[4]);
  EXPECT_EQ(iconColor(rooms->child(1), QIcon::Selected), colors[5]);
  ASSERT_TRUE(form.grab().save(ScreenshotPath("outline_tree_icons.png")));
  // Sub-items loaded again below an item take the icons of their level.
  TTreeNode* home = form.MyTreeView1->topLevelItem(0);
  // Reloading may replace the items below, so the checks after it reach them through home again
  // and no longer use rooms.
  ASSERT_TRUE(form.ReloadChildren(home));
  ASSERT_EQ(home->childCount(), 1);
  EXPECT_EQ(iconColor(home, QIcon::Normal), colors[0]);
  EXPECT_EQ(iconColor(home->child(0), QIcon::Normal), colors[2]);
  EXPECT_EQ(iconColor(home->child(0)->child(1), QIcon::Normal), colors[4]);
}

}  // namespace
