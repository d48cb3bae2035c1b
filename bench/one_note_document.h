#pragma once
// What the note benchmarks share: a document of one item holding a given
// note as the program stores it (its rich-text writer's output), that note
// shown in the benchmarks' window, and a text view painted and its events
// handled, as a user would see it.

#include <QApplication>
#include <QFile>
#include <QTextDocument>
#include <QTextEdit>
#include <string>

#include "bench_support.h"
#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "controls/rtf/rtf_writer.h"
#include "mainform/main_form.h"
#include "quiet_main_form.h"
#include "storage/dvk_api.h"

// Writes the document `name` into the run's folder with one item at
// `itemPath` (its title `title`) whose note is `note`; returns its path.
inline std::string OneNoteDocument(const std::string& name, const std::string& itemPath, const char* title,
                                   const QTextDocument& note) {
  const std::string path = InBenchFolder(name);
  QFile(QString::fromStdString(path)).open(QIODevice::WriteOnly);
  TStructStorageDocument* doc = dvk_open(path.c_str(), false, nullptr);
  dvk_entry_sethint(reinterpret_cast<_TEntryBase*>(dvk_get_folder(doc, itemPath.c_str(), true)), title);
  const std::string disk = InBenchFolder("note.rtf");
  QFile file(QString::fromStdString(disk));
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(rtf::WriteDocument(note));
  file.close();
  dvk_import_file(doc, (itemPath + "_~_~_notes.rtf").c_str(), disk.c_str());
  dvk_save(doc);
  dvk_close(doc);
  return path;
}

inline void PaintNow(QTextEdit* edit) {
  edit->viewport()->repaint();
  QApplication::processEvents();
}

// The window open on `document` (made by OneNoteDocument), shown at the
// benchmarks' size with its item selected, the note painted and focused.
inline TMyRichEdit* ShowOnlyNote(TMainForm& form, const std::string& document) {
  form.OpenDocument(document, false, false, false);
  ShowAtBenchSize(form);
  form.SelectNode(form.MyTreeView1->topLevelItem(0));
  form.MyRichEdit1->setFocus();
  PaintNow(form.MyRichEdit1);
  return form.MyRichEdit1;
}
