#pragma once
// The password hash of documents, folders and locks. It is the package
// format's own value, so it stays as it is: a checksum, not a secret. A
// deliberate pause before every non-empty hash slows down guessing.

#include <cstdint>

// 0 for a null or empty text, at once. Otherwise, after a pause of at least
// 600 ms: the checksum (seeded 0) of the text followed by "0x%08x" of the
// text's own checksum, taken as int32.
int32_t CalcPwdHash(const char* text);

namespace pwd_hash_testing {
// Shortens the pause for unit tests; a negative value restores the normal
// 600 ms. Not exported from the library.
void SetDelayMs(int ms);
}  // namespace pwd_hash_testing
