#pragma once
// TMyStream: the abstract byte stream. The virtual operations (_read,
// _write, _SetSize, _flush) report what they managed; the plain operations
// (read, write, SetSize, flush) fail loudly with an EMyLocaleException on a
// short transfer. Positions and sizes are 32-bit, as in the package format.

#include "common/my_string.h"

class TMyStream {
 public:
  virtual ~TMyStream() = default;

  // True when buffered data reached the medium.
  virtual bool _flush() { return true; }
  // A name for messages.
  virtual const char* GetName() const = 0;
  // Bytes transferred, 0..count; 0 for a null buffer or a count below 1.
  virtual int _read(void* buffer, int count) = 0;
  virtual int _write(const void* buffer, int count) = 0;
  // Not negative on success, -1 on failure.
  virtual int _SetSize(int size) = 0;
  // origin 0 from the start, 1 from the position, 2 from the end; any other
  // origin throws the plain integer failure 1.
  virtual int seek(int offset, int origin) = 0;

  // "TMyStream.ReadErr" when fewer than count bytes came; returns count.
  int read(void* buffer, int count);
  // "TMyStream.WriteErr" on a short write; returns count.
  int write(const void* buffer, int count);
  // "TMyStream.SetSizeErr" on failure; returns the result of _SetSize.
  int SetSize(int size);
  // "TMyStream.FlushErr" when _flush answers false.
  void flush();

  int GetPosition() { return seek(0, 1); }
  int SetPosition(int pos) { return seek(pos, 0); }
  int GetSize();
  int GetRemaining() { return GetSize() - GetPosition(); }

  // Copies count bytes (all the rest of src for a negative count) from src's
  // position to this stream's position in pieces of 32768 bytes. Returns the
  // number copied; "TMyStream.CopyStreamSizeErr" when src holds fewer than
  // count bytes (nothing is copied then).
  int CopyFrom(TMyStream& src, int count);
  // Whether the stream can be made n bytes longer; on success it stays longer.
  bool TryExtend(int n);

  // Raises "TMyStream.ReadErr" for a read of requiredSize bytes. Readers that
  // check a length taken from the stream itself use it before allocating.
  [[noreturn]] void ThrowReadErr(int requiredSize);

  // The errno of the last system call of the stream that failed (ENOSPC for
  // a full disk), 0 when none failed or the stream makes no calls. The
  // failures of write, SetSize and flush carry it in their parameters as
  // "ErrorCode = " with its "Reason = ", so a caller words the cause from
  // what happened, not from how the disk looks afterwards.
  int LastError() const { return lastError_; }
  // "\nErrorCode = ...\nReason = ..." for the last error; empty for none:
  // for the failures of callers that name the stream themselves.
  TMyString ErrorParams() const;

 protected:
  // Keeps err as the stream's last error; returns the failure value given.
  int Failed(int err, int result) {
    lastError_ = err;
    return result;
  }

 private:
  int lastError_ = 0;
};

// Moves len bytes found at pos to pos - distance in the same stream, front
// piece first, so overlapping ranges move safely. Returns len, or 0 for a
// negative pos, a len or distance below 1, or a target before the start.
int MoveStreamData(TMyStream& stream, int pos, int len, int distance);

// Little-endian 32-bit integers on a stream (the package's byte order).
void WriteInt32(TMyStream& stream, int value);
int ReadInt32(TMyStream& stream);
