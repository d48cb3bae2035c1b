// Information and error getters, and the two exports that need no document:
// the time comparison and the package probe.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "storage/dvk_api.h"
#include "storage/last_error.h"

using dvk::LastError;

extern "C" {

int32_t _get_version(void) { return 0x20004; }

const char* _get_copyright(void) { return "Copyright (C) 2001-2026 Tolvane Software. All rights reserved."; }

const char* _get_contactmsg(void) { return "https://orlune.example.org\nsupport@orlune.example.org"; }

const char* _get_packname(int32_t method) {
  switch (method) {
    case 0: return "ZLIB";
    case 255: return "LZ_TOLVANE 0.1";
    case -1: return "NOT COMPRESSED";
    case -2: return "-ERROR-";
    default: return "UNKNOWN/ERROR";
  }
}

const char* _error_getid(void) { return LastError::Get().identifier.c_str(); }
const char* _error_getmsg(void) { return LastError::Get().message.c_str(); }
const char* _error_getwhere(void) { return LastError::Get().where.c_str(); }
const char* _error_getparameters(void) { return LastError::Get().parameters.c_str(); }
const char* _error_getcomments(void) { return LastError::Get().comments.c_str(); }

int32_t _dvk_comparetime(const TEntryTime* a, const TEntryTime* b) {
  LastError::Clear();
  if (!a || !b) return 0;
  // The day of week is derived from the date and is deliberately not compared.
  const int16_t TEntryTime::*fields[] = {&TEntryTime::year,        &TEntryTime::month,  &TEntryTime::day,
                                         &TEntryTime::hour,        &TEntryTime::minute, &TEntryTime::second,
                                         &TEntryTime::milliseconds};
  for (auto f : fields) {
    if (a->*f != b->*f) return a->*f > b->*f ? 1 : -1;
  }
  return 0;
}

int32_t _dvk_checkfile(const char* path) {
  LastError::Clear();
  if (!path || !*path) return 0;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  struct stat st {};
  unsigned char magic[4] = {};
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 128 && ::pread(fd, magic, 4, 0) == 4;
  ::close(fd);
  if (!ok) return 0;
  const int32_t value =
      int32_t(uint32_t(magic[0]) | uint32_t(magic[1]) << 8 | uint32_t(magic[2]) << 16 | uint32_t(magic[3]) << 24);
  return value == 20010101 ? 1 : 0;
}

}  // extern "C"
