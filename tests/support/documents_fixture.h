#pragma once
// A program folder of its own for each test (a temporary folder with a link
// to the built libdvk.so), settings as a fresh start has them, a scripted
// prompt service, and helpers that look at a document with the library alone.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "mainform/node_data.h"
#include "platform/message_box.h"
#include "platform/scripted_prompts.h"
#include "support/drop_events.h"

// The outline as text: one line per item, two blanks of indent per level.
inline std::string OutlineLines(QTreeWidget* tree) {
  std::string out;
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
    out += std::string(size_t(depth) * 2, ' ') + item->text(0).toStdString() + "\n";
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
  return out;
}

class DocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString() + "/";
    ASSERT_TRUE(QFile::link(QStringLiteral(ORLUNE_PROGRAM_DIR "/libdvk.so"), dir_.filePath("libdvk.so")));
    savedFolder_ = ConfigOptions.programFolder;
    ConfigOptions.SetDefaultOptions();
    ConfigOptions.programFolder = folder_;
  }
  void TearDown() override {
    // A drag a test left over the window ends before the window goes.
    if (form_) LeaveDrag(form_.get());
    form_.reset();
    FreeDvkLibrary();
    ConfigOptions.programFolder = savedFolder_;
    ConfigOptions.SetDefaultOptions();
  }

  // The window, started without a document (the first-use offer declined).
  TMainForm& Start(TMainFormStartup startup = {}) {
    prompts_.AnswerMessageBox(IDNO);
    startup.arguments = QStringList();
    // The exchange folder is kept for the whole process from its first use;
    // tests give each window a private $XDG_RUNTIME_DIR, so the window takes
    // the folder of this test's environment, not that of an earlier test.
    TMainForm::SetExchangeFolderPath("");
    form_ = std::make_unique<TMainForm>(nullptr, std::move(startup));
    prompts_.asked.clear();
    return *form_;
  }

  // The window shown at a fixed size, the document open and its first item
  // selected, so that its note is shown in the editor.
  TMainForm& StartOnFirstItem(const std::string& path) {
    TMainForm& form = Start();
    form.show();
    form.resize(900, 600);
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    EXPECT_TRUE(form.SelectNode(form.GetFirstNode()));
    QApplication::processEvents();
    return form;
  }

  TDVK_DllWrapper& Dvk() { return *GetDvkLibrary(); }

  // A saved document built by the test through the library: each path gets a
  // folder below the outline's root with the title, and a plain note.
  struct Folder {
    std::string path;  // below the root, e.g. "0\\1\\"
    std::string title;
    std::string note;  // empty: none
  };
  std::string MakeDocument(const std::string& name, const std::vector<Folder>& folders,
                           const char* password = nullptr) {
    const std::string path = folder_ + name;
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TStructStorageDocument* doc = Dvk().dvk_open(path.c_str(), false, nullptr);
    EXPECT_NE(doc, nullptr);
    for (const Folder& folder : folders) {
      const std::string p = std::string("\\Ventrel\\data\\") + folder.path;
      TFolderEntry* entry = Dvk().dvk_get_folder(doc, p.c_str(), true);
      EXPECT_NE(entry, nullptr) << p;
      Dvk().dvk_entry_sethint(reinterpret_cast<_TEntryBase*>(entry), folder.title.c_str());
      if (!folder.note.empty()) {
        const std::string disk = folder_ + "note.tmp";
        QFile n(QString::fromStdString(disk));
        EXPECT_TRUE(n.open(QIODevice::WriteOnly));
        n.write(folder.note.data(), qint64(folder.note.size()));
        n.close();
        EXPECT_GE(Dvk().dvk_import_file(doc, (p + "_~_~_notes.rtf").c_str(), disk.c_str()), 0);
        QFile::remove(QString::fromStdString(disk));
      }
    }
    if (password) {
      EXPECT_TRUE(Dvk().dvk_set_passwd(doc, password));
    }
    EXPECT_TRUE(Dvk().dvk_save(doc));
    EXPECT_TRUE(Dvk().dvk_close(doc));
    return path;
  }

  // The content of one file entry of a document, read with the library alone.
  std::string ReadEntry(const std::string& document, const std::string& entryPath) {
    TStructStorageDocument* doc = Dvk().dvk_open(document.c_str(), true, nullptr);
    if (!doc) return "<no document>";
    const std::string disk = folder_ + "entry.out";
    std::string content = "<no entry>";
    if (Dvk().dvk_export_file(doc, entryPath.c_str(), disk.c_str()) >= 0) {
      QFile f(QString::fromStdString(disk));
      if (f.open(QIODevice::ReadOnly)) content = f.readAll().toStdString();
      QFile::remove(QString::fromStdString(disk));
    }
    Dvk().dvk_close(doc);
    return content;
  }

  // The note of an outline item as the open document holds it now.
  std::string StoredNoteOf(QTreeWidgetItem* item) {
    TFolderEntry* folder = Dvk().dvk_get_folder(form_->Document(), form_->GetNodePath(item).c_str(), false);
    TFileEntry* notes = folder ? Dvk().dvk_folder_getfile(folder, "_~_~_notes.rtf", false) : nullptr;
    if (!notes) return "<no note>";
    const std::string disk = folder_ + "stored_note.out";
    std::string content = "<not exported>";
    if (Dvk().dvk_file_exportto(notes, disk.c_str()) >= 0) {
      QFile f(QString::fromStdString(disk));
      content = f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<unreadable>";
    }
    QFile::remove(QString::fromStdString(disk));
    return content;
  }

  // Selects another item and the item again, which stores the item's note
  // when it was changed and loads it from the document.
  void LeaveAndReturn(QTreeWidgetItem* item, QTreeWidgetItem* other) {
    ASSERT_TRUE(form_->SelectNode(other));
    QApplication::processEvents();
    ASSERT_TRUE(form_->SelectNode(item));
    QApplication::processEvents();
  }

  static std::string Outline(QTreeWidget* tree) { return OutlineLines(tree); }

  // Types a title into the open in-place editor and confirms it.
  void TypeTitle(const QString& title) {
    QApplication::processEvents();
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : form_->MyTreeView1->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    ASSERT_NE(editor, nullptr) << "no title editor is open";
    editor->selectAll();
    QTest::keyClicks(editor, title);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
  }

  QTemporaryDir dir_;
  std::string folder_;
  std::string savedFolder_;
  TScriptedPrompts prompts_;
  TScopedPromptService scoped_{prompts_};
  std::unique_ptr<TMainForm> form_;
};
