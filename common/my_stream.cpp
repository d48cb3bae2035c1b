/*
 * Wraps the virtual stream operations in checked calls that turn a short transfer or a refusal
 * into an EMyLocaleException, and builds copying, sizing, in-place moving and 32-bit integer
 * transfer on top of them. The checked calls clear lastError_ before they enter the derived class,
 * so ErrorParams() afterwards describes that call and not an earlier one. Size queries move the
 * one stream position and put it back, so they need a stream that can seek.
 */
#include "common/my_stream.h"

#include <memory>

#include "common/auto_buffer.h"
#include "common/my_exception.h"
#include "common/user_file_writer.h"

namespace {

constexpr int kCopyPiece = 0x8000;

const char kTransferComment[] =
    "This error should not occur in general, unless the file system,or removeable disk,or network "
    "connections meet troubles, also maybe other error occurs.";

}  // namespace

TMyString TMyStream::ErrorParams() const {
  if (!lastError_) return TMyString();
  TUserFileError error;
  error.err = lastError_;
  // The text opens with a newline so that callers can put it straight behind the stream name, and
  // an empty result adds no blank line there.
  TMyString params("\n");
  params += SystemErrorParams(lastError_, UserFileReason(error).c_str());
  return params;
}

namespace {

// cause: the ErrorParams() of a read the system failed; empty for a read
// that found the end, or a length the stream's own bytes give.
[[noreturn]] void ThrowReadErrOf(TMyStream& stream, int requiredSize, const TMyString& cause) {
  const TMyString params = MyFormatText("AvailableSize = %d\nRequiredSize = %d\nStreamName = %s%s", stream.GetSize(),
                                        requiredSize, stream.GetName(), cause.c_str());
  throw EMyLocaleException("TMyStream.ReadErr", "Fails to read data from stream!", "TMyStream::read()", params.c_str(),
                           kTransferComment);
}

}  // namespace

void TMyStream::ThrowReadErr(int requiredSize) { ThrowReadErrOf(*this, requiredSize, TMyString()); }

int TMyStream::read(void* buffer, int count) {
  lastError_ = 0;
  // A read the system refused says why; one that found the end does not.
  if (_read(buffer, count) < count) ThrowReadErrOf(*this, count, ErrorParams());
  return count;
}

int TMyStream::write(const void* buffer, int count) {
  lastError_ = 0;
  if (_write(buffer, count) < count) {
    const TMyString params = MyFormatText("CurStreamSize = %d\nWritingSize = %d\nStreamName = %s%s", GetSize(), count,
                                          GetName(), ErrorParams().c_str());
    throw EMyLocaleException("TMyStream.WriteErr", "Fails to write data to stream!", "TMyStream::write()",
                             params.c_str(), kTransferComment);
  }
  return count;
}

int TMyStream::SetSize(int size) {
  lastError_ = 0;
  const int r = _SetSize(size);
  if (r < 0) {
    const TMyString params = MyFormatText("CurStreamSize = %d\nNewSize = %d\nStreamName = %s%s", GetSize(), size,
                                          GetName(), ErrorParams().c_str());
    throw EMyLocaleException("TMyStream.SetSizeErr", "Fails to change stream size!", "TMyStream::SetSize()",
                             params.c_str(), "It's very possible the stream size expand out of disk/storage space.");
  }
  return r;
}

void TMyStream::flush() {
  lastError_ = 0;
  if (!_flush()) {
    const TMyString params = MyFormatText("StreamName = %s%s", GetName(), ErrorParams().c_str());
    throw EMyLocaleException("TMyStream.FlushErr", "Fails to flush stream !", "TMyStream::flush()", params.c_str(), "");
  }
}

int TMyStream::GetSize() {
  // The size is found by moving: note the position, jump to the end, whose offset is the size, and
  // jump back. With position 10 in a 100-byte stream the first two seeks give 10 and 100, and the
  // third restores 10.
  const int pos = seek(0, 1);
  const int end = seek(0, 2);
  seek(pos, 0);
  return end;
}

int TMyStream::CopyFrom(TMyStream& src, int count) {
  const int available = src.GetSize() - src.GetPosition();
  // A source with nothing left answers 0 here, before the size check, even for a positive count.
  if (count == 0 || available < 1) return 0;
  int n;
  if (count > 0) {
    if (available < count) {
      const TMyString params =
          MyFormatText("AvailableSize = %d\nRequiredSize = %d\nSrcStreamName = %s\nDestStreamName = %s", available,
                       count, src.GetName(), GetName());
      throw EMyLocaleException("TMyStream.CopyStreamSizeErr", "Fails to copy stream due to stream size!",
                               "TMyStream::CopyFrom(TMyStream&src,int len)", params.c_str(), "");
    }
    n = count;
  } else {
    n = available;
  }
  // Room for one piece, no larger than the copy and not cleared: every byte
  // is read into before it is written out.
  std::unique_ptr<char[]> piece(new char[size_t(n < kCopyPiece ? n : kCopyPiece)]);
  char* buf = piece.get();
  for (int done = 0; done < n;) {
    // Reads and writes alternate piece by piece: n = 70000 goes as 32768, 32768 and 4464 bytes. An
    // exception on the way leaves the pieces already written in place.
    const int k = (n - done) < kCopyPiece ? (n - done) : kCopyPiece;
    src.read(buf, k);
    write(buf, k);
    done += k;
  }
  return n;
}

bool TMyStream::TryExtend(int n) {
  lastError_ = 0;
  bool ok = false;
  int pos = 0;
  try {
    pos = GetPosition();
    const int size = GetSize();
    // Subtracting n from the largest int keeps the test itself from overflowing; size + n is
    // computed only once it is known to fit. _SetSize is called directly so that a refusal becomes
    // false instead of an exception.
    if (n >= 0 && size <= 0x7FFFFFFF - n) ok = _SetSize(size + n) >= 0;
  } catch (...) {
    ok = false;
  }
  try {
    seek(pos, 0);
  } catch (...) {
  }
  return ok;
}

int MoveStreamData(TMyStream& stream, int pos, int len, int distance) {
  if (pos < 0 || len < 1 || distance < 1 || distance > pos) return 0;  // never before the start
  TAutoBytes piece(kCopyPiece, 32);
  char* buf = piece.GetBuffer();
  // Front piece first: data moves toward the start, so an overlap never
  // overwrites bytes that are still to be read.
  for (int done = 0; done < len;) {
    const int k = (len - done) < kCopyPiece ? (len - done) : kCopyPiece;
    // Both seeks are needed for each piece because reading and writing share one position. With
    // pos 100 and distance 40 the first piece is read at 100 and written at 60.
    stream.seek(pos + done, 0);
    stream.read(buf, k);
    stream.seek(pos + done - distance, 0);
    stream.write(buf, k);
    done += k;
  }
  return len;
}

void WriteInt32(TMyStream& stream, int value) {
  // Shifting the unsigned form is well defined for negative values too: -1 gives four bytes of
  // 255, and 258 gives 2, 1, 0, 0.
  const unsigned v = unsigned(value);
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  stream.write(b, 4);
}

int ReadInt32(TMyStream& stream) {
  unsigned char b[4];
  stream.read(b, 4);
  return int(unsigned(b[0]) | (unsigned(b[1]) << 8) | (unsigned(b[2]) << 16) | (unsigned(b[3]) << 24));
}
