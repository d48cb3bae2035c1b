#pragma once
// TMyZlib: the zlib stream pump behind pack method 0. Content passes through
// two fixed 8192-byte buffers, so no file is held in memory as a whole.
//
// Damaged or incomplete compressed data is an error ("TMyZlib.DataErr"),
// never a silently shorter output; a failure of zlib itself (no memory, a
// stream that cannot be set up) is "TMyZlib.ZlibErr".

#include <memory>

class TMyStream;
struct z_stream_s;

class TMyZlib {
 public:
  TMyZlib();
  TMyZlib(const TMyZlib&) = delete;
  TMyZlib& operator=(const TMyZlib&) = delete;
  virtual ~TMyZlib();

  // Deflates everything from the source's position to its end into the
  // destination as one zlib stream (RFC 1950, default window and memory
  // settings). level is 0..9 (a value outside is clamped; -1 is zlib's
  // default). Returns 0.
  int Compress(TMyStream& source, TMyStream& destination, int level);
  // Inflates one zlib stream from the source's position into the
  // destination; bytes after the stream's end are left unread by zlib and
  // ignored. Returns 0.
  int Decompress(TMyStream& source, TMyStream& destination);

  // The last status zlib reported.
  int LastStatus() const { return status_; }

 private:
  static constexpr int kBufferSize = 8192;

  std::unique_ptr<z_stream_s> stream_;
  int status_ = 0;
  std::unique_ptr<unsigned char[]> input_;
  std::unique_ptr<unsigned char[]> output_;
};
