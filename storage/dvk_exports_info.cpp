// Information and error getters, and the two exports that need no document:
// the time comparison and the package probe.
#include <cerrno>
#include <cstring>
#include <string>

#include "common/my_exception.h"
#include "common/user_file_reader.h"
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
  TUserFileReader reader;
  if (!reader.Open(path) || reader.Size() < 128) return 0;
  std::string magic;
  if (!reader.ReadHead(4, &magic)) {
    // A read the system fails says nothing of what the file is: it is told
    // as the read failure it was, never as a file of another kind.
    const int err = reader.Error().err ? reader.Error().err : EIO;
    LastError::Set("TMyFileStream.ReadErr", "Fails to read data from stream!", "_dvk_checkfile()",
                   MyFormatText("DvkFile = %s\nErrorCode = %d\nReason = %s", path, err, std::strerror(err)).c_str(),
                   "The file could not be read; nothing was written into it.");
    return 0;
  }
  if (magic.size() < 4) return 0;
  const auto byte = [&magic](size_t i) { return uint32_t(static_cast<unsigned char>(magic[i])); };
  const int32_t value = int32_t(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
  return value == 20010101 ? 1 : 0;
}

}  // extern "C"
