#pragma once
// The floor of reading one note back as the program does: the library
// exports it to a fresh name in a scratch folder, and the file is read
// whole and removed.

#include <QFile>
#include <string>

#include "common/my_tools.h"
#include "storage/dvk_api.h"

// Reads back the notes of the item at `itemPath`; returns the bytes read.
inline qint64 ReadNoteThroughFreshFile(TStructStorageDocument* doc, const std::string& itemPath,
                                       const std::string& scratchFolder, unsigned long* exported) {
  TFolderEntry* folder = dvk_get_folder(doc, itemPath.c_str(), false);
  TFileEntry* note = dvk_folder_getfile(folder, "_~_~_notes.rtf", false);
  const std::string disk = MyTools::CombinePath(scratchFolder, "note" + std::to_string((*exported)++));
  dvk_file_exportto(note, disk.c_str());
  QFile in(QString::fromStdString(disk));
  in.open(QIODevice::ReadOnly);
  const qint64 size = in.readAll().size();
  in.close();
  in.remove();
  return size;
}
