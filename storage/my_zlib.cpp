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

// One deflate state per thread, reset between uses: setting a state up
// allocates and frees some 256 KB, which for a small file costs more than
// compressing it (the heap grows and shrinks around every import). A reset
// state compresses exactly as a fresh one of the same level.
class TDeflateState {
 public:
  ~TDeflateState() {
    if (level_ != kNone) deflateEnd(&zs_);
  }
  // A state ready for a new stream at level; null with *status set when
  // zlib refuses.
  z_stream* Ready(int level, int* status) {
    // A reset leaves the input where the last run stopped: after a run that
    // failed half-way, that points into a buffer that is gone.
    zs_.next_in = Z_NULL;
    zs_.avail_in = 0;
    if (level_ == level && (*status = deflateReset(&zs_)) == Z_OK) return &zs_;
    if (level_ != kNone) deflateEnd(&zs_);
    level_ = kNone;
    zs_ = z_stream{};
    *status = deflateInit(&zs_, level);
    if (*status != Z_OK) return nullptr;
    level_ = level;
    return &zs_;
  }

 private:
  static constexpr int kNone = -100;
  z_stream zs_{};
  int level_ = kNone;
};

thread_local TDeflateState tDeflate;

}  // namespace

TMyZlib::TMyZlib()
    : stream_(new z_stream_s()), input_(new unsigned char[kBufferSize]), output_(new unsigned char[kBufferSize]) {}

TMyZlib::~TMyZlib() = default;

int TMyZlib::Compress(TMyStream& source, TMyStream& destination, int level) {
  if (level != Z_DEFAULT_COMPRESSION) level = std::clamp(level, 0, 9);
  z_stream* state = tDeflate.Ready(level, &status_);
  if (!state) ThrowZlibErr(status_, "TMyZlib::Compress()");
  z_stream& zs = *state;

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
