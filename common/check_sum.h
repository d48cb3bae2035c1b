#pragma once
// The library's checksum: Adler-32 arithmetic, but every value starts from
// 0 (so the checksum of nothing is 0). Low 16 bits s1, high 16 bits s2.

class TMyStream;

void UpdateCheckSum(unsigned char byte, unsigned* value);
unsigned CalcCheckSum(const char* buffer, int count);
// Continues *value over count bytes and returns it.
unsigned CalcCheckSum(const char* buffer, int count, unsigned* value);
// Over a C string without its terminator.
unsigned CalcCheckSum(const char* text);
// Continues *value over the next count bytes of stream (checked reads in
// pieces of 131072 bytes) and returns it.
unsigned CalcStreamCheckSum(TMyStream& stream, int count, unsigned* value);
