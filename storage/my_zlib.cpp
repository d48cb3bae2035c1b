#include "storage/my_zlib.h"

#include <zlib.h>

#include <algorithm>

#include "common/my_exception.h"
#include "common/my_stream.h"

namespace {

const char kDamagedComment[] =
    "The compressed data are corrupted. You're highly recommended to backup the whole package, and then "
    "try to export those available data to a new file.";

[[noreturn]] void ThrowDataErr(int status, TMyStream& source) {
  const TMyString params = MyFormatText("ZlibStatus = %d\nStreamName = %s", status, source.GetName());
  throw EMyLocaleException("TMyZlib.DataErr", "Compressed data are damaged or incomplete!", "TMyZlib::Decompress()",
                           params.c_str(), kDamagedComment);
}

[[noreturn]] void ThrowZlibErr(int status, const char* where) {
  const TMyString params = MyFormatText("ZlibStatus = %d", status);
  throw EMyLocaleException("TMyZlib.ZlibErr", "The compression library reports an error!", where, params.c_str(),
                           status == Z_MEM_ERROR ? "Not enough memory." : "");
}

// Ends a deflate or inflate run on every exit, also when an error passes.
template <int (*End)(z_stream*)>
struct TZlibEnd {
  z_stream* stream;
  ~TZlibEnd() { End(stream); }
};

}  // namespace

TMyZlib::TMyZlib()
    : stream_(new z_stream_s()), input_(new unsigned char[kBufferSize]), output_(new unsigned char[kBufferSize]) {}

TMyZlib::~TMyZlib() = default;

int TMyZlib::Compress(TMyStream& source, TMyStream& destination, int level) {
  if (level != Z_DEFAULT_COMPRESSION) level = std::clamp(level, 0, 9);
  z_stream& zs = *stream_;
  zs = z_stream{};
  status_ = deflateInit(&zs, level);
  if (status_ != Z_OK) ThrowZlibErr(status_, "TMyZlib::Compress()");
  TZlibEnd<deflateEnd> end{&zs};

  unsigned char* const out = output_.get();
  auto writeProduced = [&]() {
    const int produced = kBufferSize - static_cast<int>(zs.avail_out);
    if (produced > 0) destination.write(out, produced);
    zs.next_out = out;
    zs.avail_out = kBufferSize;
    return produced;
  };
  zs.next_out = out;
  zs.avail_out = kBufferSize;

  for (;;) {
    if (zs.avail_in == 0) {
      const int n = source._read(input_.get(), kBufferSize);
      if (n <= 0) break;
      zs.next_in = input_.get();
      zs.avail_in = static_cast<uInt>(n);
    }
    status_ = deflate(&zs, Z_NO_FLUSH);
    writeProduced();
    if (status_ != Z_OK) ThrowZlibErr(status_, "TMyZlib::Compress()");
  }
  for (;;) {
    status_ = deflate(&zs, Z_FINISH);
    const int produced = writeProduced();
    if (status_ == Z_STREAM_END) break;
    if (status_ != Z_OK || produced == 0) ThrowZlibErr(status_, "TMyZlib::Compress()");
  }
  return 0;
}

int TMyZlib::Decompress(TMyStream& source, TMyStream& destination) {
  z_stream& zs = *stream_;
  zs = z_stream{};
  status_ = inflateInit(&zs);
  if (status_ != Z_OK) ThrowZlibErr(status_, "TMyZlib::Decompress()");
  TZlibEnd<inflateEnd> end{&zs};

  unsigned char* const out = output_.get();
  bool sourceEnded = false;
  for (;;) {
    if (zs.avail_in == 0 && !sourceEnded) {
      const int n = source._read(input_.get(), kBufferSize);
      if (n <= 0) {
        sourceEnded = true;
      } else {
        zs.next_in = input_.get();
        zs.avail_in = static_cast<uInt>(n);
      }
    }
    zs.next_out = out;
    zs.avail_out = kBufferSize;
    status_ = inflate(&zs, Z_NO_FLUSH);
    const int produced = kBufferSize - static_cast<int>(zs.avail_out);
    if (produced > 0) destination.write(out, produced);
    switch (status_) {
      case Z_STREAM_END: return 0;
      case Z_OK: break;
      case Z_BUF_ERROR:  // no progress: only an input that has ended is a fault
        if (sourceEnded) ThrowDataErr(status_, source);
        break;
      case Z_MEM_ERROR: ThrowZlibErr(status_, "TMyZlib::Decompress()");
      default:  // Z_DATA_ERROR, Z_NEED_DICT, Z_STREAM_ERROR
        ThrowDataErr(status_, source);
    }
  }
}
