// Reading many notes at once.
#include "tools/parallel_notes_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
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
  QByteArray bytes;
  if (ReadBackStoredFile(dvk_, note.notes, names, bytes) != TReadBack::kRead || bytes.contains("\\object")) return;
  if (!bytes.isEmpty()) note.text = NotesSearchText(bytes);
  note.read = true;
}

TReadBack ReadBackStoredFile(TDVK_DllWrapper& dvk, TFileEntry* file, TFreshTempNames& names, QByteArray& bytes) {
  bytes.clear();
  const std::string disk = names.Next();
  if (disk.empty()) return TReadBack::kNoFile;
  const int32_t size = dvk.dvk_file_exportto(file, disk.c_str());
  TAutoRemoveFile remove(disk.c_str(), true);
  if (size < 0) return TReadBack::kExportFailed;
  if (size == 0) return TReadBack::kRead;
  // The export's size is known: one open and one read, without QFile's look
  // at the file first (a search reads back thousands of small files).
  const int fd = ::open(disk.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return TReadBack::kNoFile;
  bytes.resize(size);
  qsizetype got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, bytes.data() + got, size_t(size - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += n;
  }
  ::close(fd);
  if (got == size) return TReadBack::kRead;
  bytes.clear();  // a file cut meanwhile, or a read that failed, is not the stored one
  return TReadBack::kNoFile;
}
