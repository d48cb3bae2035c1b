#pragma once
// Reads the plain text of many stored notes at once, on as many threads as
// the machine runs: each note is exported to a new name of its worker's own
// private folder, read back, removed and turned into text, while the caller
// waits. Meanwhile only the workers use the document, and only through the
// file export, which the library allows on several threads at once.

#include <QByteArray>
#include <QString>
#include <QThreadPool>
#include <memory>
#include <vector>

#include "tools/fresh_temp_names.h"

class TDVK_DllWrapper;
class TFolderEntry;
class TFileEntry;

// How reading back a stored file went.
enum class TReadBack {
  kRead,          // the bytes are the file's (none for an empty file)
  kExportFailed,  // the library's error record says why
  kNoFile,        // no name could be made, or the export could not be read
};
// Exports file to a new name of names, reads its bytes back and removes it.
TReadBack ReadBackStoredFile(TDVK_DllWrapper& dvk, TFileEntry* file, TFreshTempNames& names, QByteArray& bytes);

class TParallelNotesReader {
 public:
  struct TNote {
    TFolderEntry* folder = nullptr;  // the item's, for the caller to keep the text by
    TFileEntry* notes = nullptr;
    QString text;
    // False when the note was left to the caller: it could not be read
    // (the caller reads it again and reports why), or it holds embedded
    // objects, whose text is laid out on the window's thread only.
    bool read = false;
  };

  explicit TParallelNotesReader(TDVK_DllWrapper& dvk);
  TParallelNotesReader(const TParallelNotesReader&) = delete;
  TParallelNotesReader& operator=(const TParallelNotesReader&) = delete;
  ~TParallelNotesReader();

  // Whether the machine runs more than one thread, so that reading ahead pays.
  static bool Worthwhile();
  // Reads every note of notes; returns when all are done.
  void ReadAll(std::vector<TNote>& notes);

 private:
  void ReadOne(TFreshTempNames& names, TNote& note) const;

  TDVK_DllWrapper& dvk_;
  QThreadPool pool_;
  std::vector<std::unique_ptr<TFreshTempNames>> names_;  // one per worker
};
