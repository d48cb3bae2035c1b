// Placeholder until the exported interface lands: lets the program frame load
// the library and ask its version.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t _get_version() { return 0x20004; }
