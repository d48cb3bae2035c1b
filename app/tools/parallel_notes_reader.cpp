// Reading many notes at once.
#include "tools/parallel_notes_reader.h"

#include <QFile>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <latch>

#include "common/temp_file.h"
#include "foundation/dll_wrapper.h"
#include "tools/text_matching.h"

namespace {
// Fewer notes than this a worker are not worth waking it for.
constexpr size_t kNotesPerWorker = 8;
}  // namespace

TParallelNotesReader::TParallelNotesReader(TDVK_DllWrapper& dvk) : dvk_(dvk) {
  pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
  for (int i = 0; i < pool_.maxThreadCount(); ++i) names_.push_back(std::make_unique<TFreshTempNames>());
}

TParallelNotesReader::~TParallelNotesReader() { pool_.waitForDone(); }

bool TParallelNotesReader::Worthwhile() { return QThread::idealThreadCount() > 1; }

void TParallelNotesReader::ReadAll(std::vector<TNote>& notes) {
  const size_t workers = std::min(names_.size(), std::max<size_t>(1, notes.size() / kNotesPerWorker));
  std::atomic<size_t> next{0};
  std::latch done{std::ptrdiff_t(workers)};
  for (size_t w = 0; w < workers; ++w)
    pool_.start([&, w] {
      for (size_t i; (i = next.fetch_add(1)) < notes.size();) {
        // Whatever fails here (memory, say) is met again, and reported, where
        // the caller reads the note itself.
        try {
          ReadOne(*names_[w], notes[i]);
        } catch (...) {
          notes[i].read = false;
        }
      }
      done.count_down();
    });
  done.wait();
}

void TParallelNotesReader::ReadOne(TFreshTempNames& names, TNote& note) const {
  const std::string disk = names.Next();
  if (disk.empty()) return;
  const int32_t size = dvk_.dvk_file_exportto(note.notes, disk.c_str());
  TAutoRemoveFile remove(disk.c_str(), true);
  if (size < 0) return;
  if (size > 0) {
    QFile file(QString::fromLocal8Bit(disk.c_str()));
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.readAll();
    if (bytes.contains("\\object")) return;
    note.text = NotesSearchText(bytes);
  }
  note.read = true;
}
