// Arbitrary bytes into the own method's decoder: it may refuse them, but it
// must never crash, hang or leak. Inputs that decode are re-encoded and must
// decode to the same bytes again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/my_exception.h"
#include "common/my_memory_stream.h"
#include "storage/lz_compress.h"
#include "storage/lz_decompress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  TMyMemoryStream source, output;
  if (size > 0) source.write(data, static_cast<int>(size));
  source.SetPosition(0);
  try {
    LZ_DecompressStream(source, output);
  } catch (int) {
    return 0;  // a damaged stream
  } catch (const EMyLocaleException&) {
    return 0;  // shorter than the header
  }
  // The stream was whole: its output survives a round trip at the level
  // chosen by the first byte.
  output.SetPosition(0);
  TMyMemoryStream packed, again;
  LZ_CompressFile(output, packed, size > 4 ? data[4] % 10 : 6);
  packed.SetPosition(0);
  LZ_DecompressStream(packed, again);
  const int n = output.GetSize();
  if (again.GetSize() != n || (n > 0 && std::string(output.GetMemory(), n) != std::string(again.GetMemory(), n)))
    std::abort();
  return 0;
}
