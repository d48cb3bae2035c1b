// Arbitrary bytes into the zlib pump's inflate: it may refuse them with
// "TMyZlib.DataErr", but it must never crash, hang or leak.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/my_exception.h"
#include "common/my_memory_stream.h"
#include "storage/my_zlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  TMyMemoryStream source, output;
  if (size > 0) source.write(data, static_cast<int>(size));
  source.SetPosition(0);
  try {
    TMyZlib().Decompress(source, output);
  } catch (const EMyLocaleException& e) {
    if (std::strcmp(e.Identifier.c_str(), "TMyZlib.DataErr") != 0) std::abort();
  }
  return 0;
}
