/*
 * Streams one disk file through a codec into another. The two public functions only supply a
 * lambda that picks the codec by method; Transform makes the checks, opens the source, begins the
 * writer, runs the lambda and commits, in that order. An exception from the lambda skips Commit
 * and passes on to the caller.
 */
#include "storage/single_file_pack.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "common/my_exception.h"
#include "common/my_file_stream.h"
#include "common/my_tools.h"
#include "common/user_file_stream.h"
#include "storage/lz_compress.h"
#include "storage/lz_decompress.h"
#include "storage/my_zlib.h"
#include "storage/struct_storage.h"

namespace {

// Compares device and inode, not path text, so another spelling, a symbolic link or a hard link to
// one file counts as the same. A destination that does not exist yet makes stat fail, which gives
// false.
bool SameFile(const char* a, const char* b) {
  struct stat sa {
  }, sb{};
  return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

template <class Work>
bool Transform(const char* src, const char* dest, const char* where, Work&& work) {
  if (!src || !MyTools::PathExists(src)) return false;
  if (dest && *dest && SameFile(src, dest)) {
    throw EMyLocaleException("MyPackFile.SameFileErr", "The source and the destination are the same file!", where,
                             MyFormatText("SrcFile = %s\nDestFile = %s", src, dest).c_str(),
                             "Choose another destination file name.");
  }
  TStructStorageDocument::CheckNotOpenDocumentFile(dest, where);
  // The source first: a source that cannot be opened leaves the destination
  // untouched.
  TMyOpenReadFile in(src);
  // A partly written destination is worse than none: an earlier file of
  // that name is replaced only by a whole one.
  TUserFileWriter writer;
  if (!writer.Begin(dest, TUserFileWriter::kMayCreate | TUserFileWriter::kReplaceLink))
    TStructStorageDocument::ThrowUserFileNotMade(dest ? dest : "", writer.Error(), where);
  TUserFileStream out(writer, dest);
  work(in, out);
  if (!writer.Commit()) TStructStorageDocument::ThrowUserFileNotCommitted(dest, writer.Error(), where);
  return true;
}

}  // namespace

bool PackSingleFile(const char* src, const char* dest, int32_t method, int32_t level) {
  return Transform(src, dest, "_pack_file()", [&](TMyStream& in, TMyStream& out) {
    if (method == 0) {
      TMyZlib().Compress(in, out, level);
    } else if (method == 255) {
      LZ_CompressFile(in, out, level);
    } else {
      // Every method but 0 and 255 lands here, -1 included, and level then has no effect.
      out.CopyFrom(in, -1);
    }
  });
}

bool UnpackSingleFile(const char* src, const char* dest, int32_t method) {
  return Transform(src, dest, "_unpack_file()", [&](TMyStream& in, TMyStream& out) {
    if (method == 0) {
      TMyZlib().Decompress(in, out);
    } else if (method == 255) {
      LZ_DecompressStream(in, out);
    } else {
      // Must catch the same methods as the copy branch in PackSingleFile, or such files would not
      // come back unchanged.
      out.CopyFrom(in, -1);
    }
  });
}
