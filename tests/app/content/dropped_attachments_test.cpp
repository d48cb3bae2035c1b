// Attachments dropped on an outline item: the overwrite question, Esc,
// attributes, shortcut marks and comments restored, small files and
// shortcuts stored plain, names made valid, the list on display touched only
// for the selected item, and a library failure that keeps what came before.
#include <QDir>
#include <QFile>

#include "forms/list_view.h"
#include "support/documents_fixture.h"
#include "support/escape_poller_double.h"

namespace {

// Imports real disk files into a document with two top-level items, then asks the library what
// arrived in the document. OpenWindow comes first in each test, because Target, Other, Entry and
// Rows all work on the window it starts. Where a question or error dialog is expected, its answer
// is queued in prompts_ before the import, and prompts_.asked holds what was shown for checking
// afterwards. The import's return value counts the files that got in, while aborted tells a stop
// by the user from any other early end.
const std::string kTarget = "\\Ventrel\\data\\0\\";

class DroppedAttachmentsTest : public DocumentsTest {
 protected:
  // Selects the first item, so the attachment list on display belongs to Target() until a test
  // selects another. The checks here are EXPECT and not ASSERT because ASSERT can't be used in a
  // function that returns a value.
  TMainForm& OpenWindow(TMainFormStartup startup = {}) {
    const std::string path = MakeDocument("drop.ozt", {{"0\\", "Target", ""}, {"1\\", "Other", ""}});
    TMainForm& form = Start(std::move(startup));
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    EXPECT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(0)));
    return form;
  }
  TTreeNode* Target() { return form_->MyTreeView1->topLevelItem(0); }
  TTreeNode* Other() { return form_->MyTreeView1->topLevelItem(1); }

  // A disk file of size bytes in the test's folder "in/".
  QString DiskFile(const std::string& name, int size = 10) {
    // mkpath also succeeds when the folder exists, so this can be called once per file.
    QDir().mkpath(QString::fromStdString(folder_ + "in"));
    const QString path = QString::fromStdString(folder_ + "in/" + name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The size matters to the packing test, so exactly size bytes are written. The QFile closes as
    // it goes out of scope, which puts them on disk before the caller imports the file.
    f.write(QByteArray(size, 'x'));
    return path;
  }
  // Looks below the first item only and gives null when nothing has that name. A test that imports
  // into Other() has to build the path from GetNodePath instead.
  TFileEntry* Entry(const std::string& name) {
    return Dvk().dvk_get_file(form_->Document(), (kTarget + name).c_str(), false);
  }
  static _TEntryBase* AsEntry(TFileEntry* f) { return reinterpret_cast<_TEntryBase*>(f); }
  QStringList Rows() {
    QStringList rows;
    for (int i = 0; i < form_->ListView1->topLevelItemCount(); ++i) rows << form_->ListView1->topLevelItem(i)->text(0);
    return rows;
  }
};

TEST_F(DroppedAttachmentsTest, SecondOfThreePresentNoSkipsItCancelStops) {
  TMainForm& form = OpenWindow();
  const QStringList files = {DiskFile("a.txt"), DiskFile("b.txt"), DiskFile("c.txt")};
  struct Case {
    TTreeNode* item;
    int answer;
    int imported;
    bool aborted;
    bool thirdArrives;
  };
  // Each round uses its own item, so the a.txt imported in the first round raises no question in
  // the second. With No, a.txt and c.txt get in, which makes 2. With Cancel, a.txt is kept and
  // c.txt is not reached, which makes 1.
  for (const Case c : {Case{Target(), IDNO, 2, false, true}, Case{Other(), IDCANCEL, 1, true, false}}) {
    SCOPED_TRACE(c.answer);
    const std::string folder = form.GetNodePath(c.item);
    bool aborted = false;
    // Puts b.txt in place beforehand, so that the import of all three meets a name that exists at
    // its second file.
    ASSERT_EQ(form.ImportDroppedAttachments(c.item, {files[1]}, {}, aborted), 1);
    // Drops whatever was recorded so far, so the count of one below covers just the import under
    // test.
    prompts_.asked.clear();
    prompts_.AnswerMessageBox(c.answer);
    EXPECT_EQ(form.ImportDroppedAttachments(c.item, files, {}, aborted), c.imported);
    EXPECT_EQ(aborted, c.aborted);
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_EQ(prompts_.asked[0].text.toStdString(), "File exists: ' b.txt '\nDo you want to overwrite it?");
    EXPECT_EQ(prompts_.asked[0].flags, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3) << "Cancel is the default";
    EXPECT_NE(Dvk().dvk_get_file(form.Document(), (folder + "a.txt").c_str(), false), nullptr);
    EXPECT_EQ(Dvk().dvk_get_file(form.Document(), (folder + "c.txt").c_str(), false) != nullptr, c.thirdArrives);
  }
}

TEST_F(DroppedAttachmentsTest, EscStopsBeforeTheNextFile) {
  TMainForm& form = OpenWindow();
  // With this count the stop falls between the two files: a.txt is in, b.txt is not, and aborted
  // is set.
  TEscapeAfterPolls esc(2);
  TScopedEscapePoller scoped(esc);
  bool aborted = false;
  EXPECT_EQ(form.ImportDroppedAttachments(Target(), {DiskFile("a.txt"), DiskFile("b.txt")}, {}, aborted), 1);
  EXPECT_TRUE(aborted);
  EXPECT_EQ(Entry("b.txt"), nullptr);
}

TEST_F(DroppedAttachmentsTest, AttributesShortcutMarksAndCommentsArriveWithTheirFiles) {
  TMainForm& form = OpenWindow();
  // DiskFile("one.txt") creates the folder "in" that the second entry names; a braced list is
  // evaluated from left to right, so it exists by then.
  const QStringList files = {DiskFile("one.txt"), QString::fromStdString(folder_ + "in"), DiskFile("two.lnk"),
                             DiskFile("three.txt")};
  // The folder among the files is skipped and its attributes with it.
  const std::vector<TAttachmentAttrs> attrs = {{0x1, 0, "one, two, three"},
                                               {0x20, 1, "a folder"},
                                               {0x20, 1, "shortcut,\nwith a line break"},
                                               {0x1 | 0x4, 0, ""}};
  bool aborted = false;
  // Attributes are matched to files by position, and the skipped folder uses up its own. If it did
  // not, two.lnk would arrive with the comment "a folder". Four paths go in and three are counted.
  EXPECT_EQ(form.ImportDroppedAttachments(Target(), files, attrs, aborted), 3);
  struct Expect {
    const char* name;
    int attr, appAttr;
    const char* hint;
  };
  // Nothing arrives in the recycle bin (attribute 4), whatever the drag said.
  for (const Expect& e :
       {Expect{"one.txt", 0x1, 0, "one, two, three"}, Expect{"two.lnk", 0x20, 1, "shortcut,\nwith a line break"},
        Expect{"three.txt", 0x1, 0, ""}}) {
    // For three.txt the drag gave 0x1 | 0x4, which is 5, and 0x1 is what must be stored.
    TFileEntry* entry = Entry(e.name);
    ASSERT_NE(entry, nullptr) << e.name;
    EXPECT_EQ(Dvk().dvk_entry_getattr(AsEntry(entry)), e.attr) << e.name;
    EXPECT_EQ(Dvk().dvk_entry_getappattr(AsEntry(entry)), e.appAttr) << e.name;
    EXPECT_EQ(std::string(Dvk().dvk_entry_gethint(AsEntry(entry))), e.hint) << e.name;
  }
  // Files from a file manager carry nothing.
  EXPECT_EQ(form.ImportDroppedAttachments(Target(), {DiskFile("plain.txt")}, {}, aborted), 1);
  EXPECT_EQ(Dvk().dvk_entry_getattr(AsEntry(Entry("plain.txt"))), 0);
  EXPECT_EQ(Dvk().dvk_entry_getappattr(AsEntry(Entry("plain.txt"))), 0);
  EXPECT_EQ(std::string(Dvk().dvk_entry_gethint(AsEntry(Entry("plain.txt")))), "");
}

TEST_F(DroppedAttachmentsTest, SmallFilesAndShortcutsAreStoredPlain) {
  TMainForm& form = OpenWindow();
  const int defaultMethod = Dvk().dvk_get_defpackmethod(form.Document());
  // Files stored plain report -1, so a default of -1 would make the comparisons below unable to
  // tell the two apart.
  ASSERT_NE(defaultMethod, -1);
  // 128 bytes is the largest size stored plain and 129 the first that is packed. The shortcut has
  // 4000 bytes, so its plain storage can't come from its size.
  const QStringList files = {DiskFile("small.txt", 128), DiskFile("larger.txt", 129), DiskFile("link.lnk", 4000)};
  const std::vector<TAttachmentAttrs> attrs = {{0, 0, ""}, {0, 0, ""}, {0, 1, ""}};
  bool aborted = false;
  ASSERT_EQ(form.ImportDroppedAttachments(Target(), files, attrs, aborted), 3);
  EXPECT_EQ(Dvk().dvk_file_getpackmethod(Entry("small.txt")), -1);
  EXPECT_EQ(Dvk().dvk_file_getpackmethod(Entry("larger.txt")), defaultMethod);
  EXPECT_EQ(Dvk().dvk_file_getpackmethod(Entry("link.lnk")), -1);
  // Storing some files plain must not leave the document's own default changed for later imports.
  EXPECT_EQ(Dvk().dvk_get_defpackmethod(form.Document()), defaultMethod);
}

TEST_F(DroppedAttachmentsTest, ForbiddenCharactersBecomeUnderscores) {
  TMainForm& form = OpenWindow();
  bool aborted = false;
  // The colon and the question mark each become one underscore, and the five characters after c
  // become five, giving a_b_c_____.txt. The file has to exist on disk under its original name
  // first, so this needs a file system that allows these characters.
  EXPECT_EQ(form.ImportDroppedAttachments(Target(), {DiskFile("a:b?c*\"<>|.txt")}, {}, aborted), 1);
  EXPECT_NE(Entry("a_b_c_____.txt"), nullptr);
  EXPECT_TRUE(prompts_.asked.empty());
}

TEST_F(DroppedAttachmentsTest, OnlyTheSelectedItemsListChanges) {
  TMainForm& form = OpenWindow();
  bool aborted = false;
  ASSERT_EQ(form.ImportDroppedAttachments(Target(), {DiskFile("shown.txt")}, {}, aborted), 1);
  EXPECT_EQ(Rows(), QStringList{"shown.txt"});
  ASSERT_TRUE(form.SelectNode(Other()));
  // The rows are taken as they stand after the selection moved, and the import into the unselected
  // item must leave them alike.
  const QStringList before = Rows();
  EXPECT_EQ(form.ImportDroppedAttachments(Target(), {DiskFile("hidden.txt")}, {}, aborted), 1);
  EXPECT_EQ(Rows(), before);
  EXPECT_NE(Entry("hidden.txt"), nullptr);
  // The selected item's list gets the new row, selected.
  EXPECT_EQ(form.ImportDroppedAttachments(Other(), {DiskFile("mine.txt")}, {}, aborted), 1);
  ASSERT_EQ(Rows(), before + QStringList{"mine.txt"});
  // The new row is the last one, so it is found by the row count.
  EXPECT_TRUE(form.ListView1->topLevelItem(form.ListView1->topLevelItemCount() - 1)->isSelected());
}

TEST_F(DroppedAttachmentsTest, LibraryFailureKeepsWhatWasImported) {
  // The replacement below must convert to a plain function pointer, so its lambda can't capture
  // anything and reaches the real function and the counter through statics. The counter is set to
  // 0 again because statics outlive a single run of the test.
  static decltype(&::dvk_import_file) import = nullptr;
  static int calls = 0;
  calls = 0;
  TMainFormStartup startup;
  startup.libraryBound = [](TDVK_DllWrapper& dvk) {
    import = dvk.dvk_import_file;
    dvk.dvk_import_file = [](TStructStorageDocument* doc, const char* path, const char* source) -> int32_t {
      // The second call gets a source path that does not exist, so the real library function
      // produces the failure itself. The first and third calls would pass through untouched.
      return import(doc, path, ++calls == 2 ? "/nonexistent/orlune-test-source" : source);
    };
  };
  TMainForm& form = OpenWindow(std::move(startup));
  prompts_.AnswerDialog(QDialog::Accepted);  // the library's error
  bool aborted = false;
  EXPECT_EQ(
      form.ImportDroppedAttachments(Target(), {DiskFile("a.txt"), DiskFile("b.txt"), DiskFile("c.txt")}, {}, aborted),
      1);
  // A library error ends the import before c.txt, but it is not the user's doing, so aborted stays
  // false and a.txt is still counted.
  EXPECT_FALSE(aborted);
  EXPECT_NE(Entry("a.txt"), nullptr);
  EXPECT_EQ(Entry("c.txt"), nullptr);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].caption, "error");
}

TEST_F(DroppedAttachmentsTest, MissingItemOrNoFiles) {
  TMainForm& form = OpenWindow();
  bool aborted = false;
  // A missing item gives -1, which sets it apart from an empty list of files, where the answer is
  // 0.
  EXPECT_EQ(form.ImportDroppedAttachments(nullptr, {DiskFile("a.txt")}, {}, aborted), -1);
  EXPECT_EQ(form.ImportDroppedAttachments(Target(), {}, {}, aborted), 0);
}

}  // namespace
