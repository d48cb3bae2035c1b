// Saving a package without ever destroying the last saved state.
//
// The header on disk points at one FAT region; until a new FAT is durable
// and the header points at it, the bytes of that region are left alone:
//  1. The old FAT block (id 0) is released in memory only: the file is not
//     cut, so the old region keeps its bytes.
//  2. The new FAT is serialised (into a buffer sized after the table on
//     disk, with the header's statistics counted on the same walk); its
//     place is D, the data end. While it is serialised,
//     each finished stretch already goes to the file on a worker thread, to
//     where step 3 will write it first: D when D lies behind the old FAT's
//     end, else a page-aligned T behind the old end with room for the new
//     FAT to grow (D + old length + a sixteenth + 64 KB). Those bytes are
//     outside everything the header on disk describes, so writing them early
//     changes nothing a crash could see.
//  3. When no byte of [D, D+L) is held by the table on disk (D lies behind
//     the old FAT's end, or everything there was free in the saved table),
//     the FAT is written once: write it at D, fsync, write the header,
//     fsync. Otherwise (usually the old FAT was the last block, so D lies on
//     it) first write a copy at T (the streamed one; written anew at
//     max(old end, D+L) when the FAT outgrew its room), fsync, point the
//     header at T, fsync; only then write the FAT at D (only the pages that
//     differ from what is there), fsync, header, fsync.
//  4. Cut the file at D+L and register [D, D+L) as block 0. The file now has
//     exactly the prescribed layout: the FAT behind the data, the file ending
//     at the FAT's end.
// Every "fsync" here is the stream's flush, an fdatasync: it makes the bytes
// and the size and allocation needed to read them durable, which is all the
// protocol relies on (a modification time lost in a crash is no loss).
// Each fsync is one the protocol needs, so a save makes 2 when the FAT is
// written once and 4 when it is written twice, never more:
//  - a FAT is durable before a header that points at it is written (else a
//    crash could leave the header pointing at bytes never written);
//  - a header is durable before the bytes it stops describing may be
//    written over: the old FAT region by the second write of step 3, and the
//    old table's freed blocks by later stores (MarkSaved) or by the cut of
//    step 4, which must not reach the disk while an older header still
//    points behind it.
// When a step fails, memory is brought back in line with whatever header is
// on disk (read back to know), so that later appends never overwrite the
// FAT it points at.
// Between saves, space freed since the last one is idle in memory but still
// held by the table on disk: the linear storage keeps stores off it until
// MarkSaved, which runs only once the header points at the new table. Until
// then a crash, or a save that fails, leaves the last saved state whole.
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "common/my_exception.h"
#include "common/my_memory_stream.h"
#include "common/my_stream.h"
#include "storage/doc_header.h"
#include "storage/fat_region.h"
#include "storage/folder_entry.h"
#include "storage/record_writer.h"
#include "storage/stretch_writer.h"
#include "storage/struct_storage.h"

namespace {

[[noreturn]] void ThrowNoRoomForFat(int64_t required, int size, const char* name, const char* cause = "") {
  throw EMyLocaleException(
      "TStructStorage.FATOutOfStorageCapacity",
      "Out of storage capacity while saving FAT.\nAlso maybe network connection errors, or other file I/O errors !",
      "TStructStorage::update()",
      MyFormatText("RequiredSpace = %lld\nCurStreamSize = %d\nDvkFile = %s%s", static_cast<long long>(required), size,
                   name, cause)
          .c_str(),
      "To ensure your information stored stably & safely, a reliable hard disk and enough free space are both very "
      "necessary.");
}

}  // namespace

constexpr int64_t TStructStorage::kFatPage;
constexpr int64_t TStructStorage::kFatGrowthRoom;
constexpr size_t TStructStorage::kFatDrainStretch;

bool TStructStorage::_Reserve(int32_t size) {
  const int current = stream_->GetSize();
  return current >= size || stream_->TryExtend(size - current);
}

void TStructStorage::_BuildFatStreaming(TFatStats& stats, int64_t streamAt, size_t* written) {
  TRecordWriter& fat = fatBuffer_;
  fat.Clear();
  // A save starts without room: the table on disk tells about how much it
  // needs, so the buffer is not grown (and copied) step by step.
  if (diskFatEnd_ > diskFatOffset_ && diskFatOffset_ >= 0)
    fat.Reserve(size_t(diskFatEnd_ - diskFatOffset_) + size_t(diskFatEnd_ - diskFatOffset_) / 8 + 4096);
  // Each finished stretch goes to the file, and on towards the disk, on a
  // worker thread while the rest is serialised, so the flush that follows
  // has little left to wait for. The stream is the worker's alone until
  // Finish; the room is reserved before each stretch is written.
  std::unique_ptr<TStretchWriter> writer;
  struct TDrainOff {
    TRecordWriter& w;
    ~TDrainOff() { w.SetDrain(nullptr, 0); }
  } drainOff{fat};
  fat.SetDrain(
      [&](const char* data, size_t from, size_t to) {
        if (!writer) {
          writer = std::make_unique<TStretchWriter>([this](const char* bytes, size_t length, int64_t at) {
            const int64_t end = at + int64_t(length);
            if (end > INT32_MAX || !_Reserve(int32_t(end)))
              ThrowNoRoomForFat(int64_t(length), stream_->GetSize(), storageName_.c_str());
            stream_->SetPosition(int32_t(at));
            stream_->write(bytes, int32_t(length));
            _StartWriteBack(int32_t(at), int32_t(length));
          });
        }
        writer->Push(data + from, to - from, streamAt + int64_t(from));
      },
      kFatDrainStretch);
  BuildFatRegion(fat, linear_, *root_, stats);
  *written = fat.Drained();
  if (writer) writer->Finish();
}

void TStructStorage::_WriteFatAt(const char* fat, int32_t length, int32_t offset) {
  if (length > 0) {
    stream_->SetPosition(offset);
    stream_->write(fat, length);
  }
  stream_->flush();
}

// A text keeps its scramble key from save to save, so where the tree did not
// change the new FAT has the bytes of the old one at the same distance from
// its start: when it lands on the old one's place, most pages already hold
// their bytes. Pages read back equal are skipped; the flush that follows
// makes the file durable as a whole, so a skipped page is as durable as a
// written one. A page that cannot be read back is written.
void TStructStorage::_WriteFatOver(const char* fat, int32_t length, int32_t offset) {
  constexpr int32_t kPage = 4096;
  constexpr int32_t kPiece = 256 * kPage;
  std::unique_ptr<char[]> disk(new char[kPiece]);
  int32_t runStart = -1;  // start (from fat) of the pages waiting to be written
  auto writeRun = [&](int32_t end) {
    if (runStart < 0) return;
    stream_->SetPosition(offset + runStart);
    stream_->write(fat + runStart, end - runStart);
    runStart = -1;
  };
  for (int32_t at = 0; at < length;) {
    // A piece ends on a page boundary of the file.
    const int64_t pieceEnd = std::min<int64_t>(length, (int64_t(offset + at) / kPage) * kPage + kPiece - offset);
    const int32_t want = int32_t(pieceEnd) - at;
    stream_->SetPosition(offset + at);
    const int32_t got = stream_->_read(disk.get(), want);
    for (int32_t page = at; page < int32_t(pieceEnd);) {
      const int32_t pageEnd =
          int32_t(std::min<int64_t>(pieceEnd, (int64_t(offset + page) / kPage + 1) * kPage - offset));
      const bool same =
          pageEnd - at <= got && std::memcmp(disk.get() + (page - at), fat + page, size_t(pageEnd - page)) == 0;
      if (same) {
        writeRun(page);
      } else if (runStart < 0) {
        runStart = page;
      }
      page = pageEnd;
    }
    at = int32_t(pieceEnd);
  }
  writeRun(length);
  stream_->flush();
}

void TStructStorage::_WriteHeader(int32_t fatOffset, int32_t fatEnd, const TFatStats& stats) {
  TDvkDocHeader h;
  h.magic = TDvkDocHeader::kMagic;
  h.dataStart = kDataStart;
  h.fatOffset = fatOffset;
  h.fatEnd = fatEnd;
  h.packMethod = defPackMethod_;
  h.packLevel = defPackLevel_;
  h.pwdHash = pwdHash_;
  h.lockFlag = locked_ ? 1 : 0;
  h.lockHash = lockHash_;
  // Statistics as the table is now, without the FAT's own block, counted
  // while the FAT was serialised.
  h.blockCount = stats.blockCount;
  h.totalSize = stats.totalSize;
  h.fragmentSize = stats.fragmentSize;
  h.folderCount = stats.folderCount;
  h.fileCount = stats.fileCount;
  h.removedFolderCount = stats.removedFolderCount;
  h.removedFileCount = stats.removedFileCount;
  TMyMemoryStream bytes(TDvkDocHeader::kSize);
  h._SaveToStream(bytes);
  stream_->SetPosition(0);
  stream_->write(bytes.GetMemory(), bytes.GetSize());
  stream_->flush();
}

bool TStructStorage::_ReadDiskFatPointer(int32_t* fatOffset, int32_t* fatEnd) {
  try {
    TDvkDocHeader h;
    stream_->SetPosition(0);
    h._LoadFromStream(*stream_, storageName_.c_str());
    *fatOffset = h.fatOffset;
    *fatEnd = h.fatEnd;
    return true;
  } catch (...) {
    return false;
  }
}

bool TStructStorage::_RecoverAfterFailedSave(int32_t dataEnd, int32_t oldOffset, int32_t oldEnd, bool oldFatTouched) {
  int32_t offset = -1, end = -1;
  const bool known = _ReadDiskFatPointer(&offset, &end);
  if (known && !(offset == oldOffset && end == oldEnd) && offset >= dataEnd && end > offset) {
    // The header already points at a new FAT behind the data: keep the
    // released table and cover everything from the data end to that FAT's
    // end with block 0, so later appends never overwrite it.
    linear_.AddZeroID(dataEnd, end);
    diskFatOffset_ = offset;
    diskFatEnd_ = end;
    return true;
  }
  if (!known && oldFatTouched) {
    // The header cannot be read back, and the old FAT may already be
    // overwritten: the header points at the copy behind the data or at the
    // new FAT at the data end. Cover both.
    linear_.AddZeroID(dataEnd, std::max(diskFatEnd_, dataEnd + 1));
    return true;
  }
  // The header still points at the old FAT: the table from before the save
  // describes the file again.
  diskFatOffset_ = oldOffset;
  diskFatEnd_ = oldEnd;
  return false;
}

void TStructStorage::_DiscardUnsavedTail() noexcept {
  if (readOnly_) return;
  try {
    int32_t offset = -1, end = -1;
    int32_t keep = -1;
    if (_ReadDiskFatPointer(&offset, &end)) {
      // Unchanged since the last save or the open: whatever follows the
      // FAT region was there before, and is left as found.
      if (!modified_) return;
      keep = end;
    } else {
      // A package never saved keeps its all-zero header until the first
      // save: with the data behind it cut, it opens as new again.
      char header[kDataStart] = {};
      stream_->SetPosition(0);
      if (stream_->GetSize() < kDataStart || stream_->read(header, kDataStart) != kDataStart) return;
      for (char c : header)
        if (c != 0) return;
      keep = kDataStart;
    }
    if (keep >= kDataStart && stream_->GetSize() > keep) stream_->SetSize(keep);
  } catch (...) {
  }
}

void TStructStorage::update() {
  if (readOnly_) {
    modified_ = false;
    return;
  }
  // The first save of a package holding no data yet: header and table in
  // one write, never a table behind the zero header alone.
  if (onDisk_ && diskFatOffset_ < 0 && linear_.GetBlockCount() == 0) {
    _WriteNewPackage(linear_, *root_);
    modified_ = false;
    return;
  }
  // The FAT's room and the snapshot are as large as the tree: an open
  // document does not keep them between saves.
  struct TReleaseSaveRoom {
    TStructStorage& storage;
    ~TReleaseSaveRoom() {
      storage.fatBuffer_.Release();
      TLinearStorage::Snapshot().blocks.swap(storage.saveSnapshot_.blocks);
    }
  } releaseRoom{*this};
  linear_.TakeSnapshot(saveSnapshot_);
  const TLinearStorage::Snapshot& before = saveSnapshot_;
  const int32_t oldOffset = diskFatOffset_, oldEnd = diskFatEnd_;
  const int sizeBefore = stream_->GetSize();
  bool headerWritten = false;  // a header write was attempted
  bool oldFatTouched = false;
  int32_t dataEnd = linear_.GetDataEnd();
  linear_.SetKeepStreamSize(true);
  try {
    linear_.ReleaseZeroID();
    dataEnd = linear_.GetDataEnd();
    // Where the FAT goes while it is serialised: at the data end when that
    // lies behind the old FAT; otherwise the new FAT will usually land on
    // the old one, so it goes first as the copy, behind the old FAT's end
    // with room for the new one to grow a little at the data end without
    // reaching it.
    const bool mayOverlap = oldOffset >= 0 && dataEnd < oldEnd;
    int64_t streamAt = dataEnd;
    if (mayOverlap) {
      const int64_t oldLength = oldEnd - oldOffset;
      const int64_t room = std::max<int64_t>(oldEnd, dataEnd + oldLength + oldLength / 16 + kFatGrowthRoom);
      streamAt = (room + kFatPage - 1) / kFatPage * kFatPage;
    }
    TFatStats stats;
    size_t written = 0;
    _BuildFatStreaming(stats, streamAt, &written);
    const TRecordWriter& fat = fatBuffer_;
    const int32_t length = fat.Size();
    const int64_t newEnd = int64_t(dataEnd) + length;
    // Below the old FAT's end lie blocks the header on disk still describes,
    // freed or not: writing there first would break the saved state, unless
    // none of the bytes the new FAT takes is one of them.
    const bool overlaps = mayOverlap && !(newEnd <= oldOffset && linear_.IsRangeWritable(dataEnd, int32_t(newEnd)));
    // The streamed bytes serve as they are unless the new FAT belongs
    // elsewhere (it fits before the old one) or grew into them.
    const bool streamedFits = overlaps ? streamAt >= newEnd : !mayOverlap;
    if (!streamedFits) written = 0;
    const int64_t copyAt = !overlaps ? dataEnd : streamedFits ? streamAt : std::max<int64_t>(oldEnd, newEnd);
    const int64_t reach = copyAt + length;
    if (reach > INT32_MAX) ThrowNoRoomForFat(length, stream_->GetSize(), storageName_.c_str());
    // Reserve the room first, so a full disk fails before anything moves.
    if (!_Reserve(int32_t(reach)))
      ThrowNoRoomForFat(length, stream_->GetSize(), storageName_.c_str(), stream_->ErrorParams().c_str());
    _WriteFatAt(fat.Data() + written, length - int32_t(written), int32_t(copyAt + int64_t(written)));
    if (overlaps) {
      headerWritten = true;
      _WriteHeader(int32_t(copyAt), int32_t(reach), stats);
      diskFatOffset_ = int32_t(copyAt);
      diskFatEnd_ = int32_t(reach);
      oldFatTouched = true;
      _WriteFatOver(fat.Data(), length, dataEnd);
    }
    headerWritten = true;
    _WriteHeader(dataEnd, int32_t(newEnd), stats);
    diskFatOffset_ = dataEnd;
    diskFatEnd_ = int32_t(newEnd);
    stream_->SetSize(int32_t(newEnd));
    linear_.AddZeroID(dataEnd, int32_t(newEnd));
    linear_.MarkSaved();
  } catch (...) {
    linear_.SetKeepStreamSize(false);
    const bool backToOld = !headerWritten || !_RecoverAfterFailedSave(dataEnd, oldOffset, oldEnd, oldFatTouched);
    if (!backToOld) linear_.MarkSaved();
    if (backToOld) {
      linear_.RestoreSnapshot(before);
      // Best effort: give the file back its old size, so it keeps exactly
      // its last saved layout.
      try {
        stream_->SetSize(sizeBefore);
      } catch (...) {
      }
    }
    throw;
  }
  linear_.SetKeepStreamSize(false);
  modified_ = false;
}
