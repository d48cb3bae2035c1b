#pragma once
// Packing and unpacking of one disk file: a zlib stream (method 0), the own
// LZ stream (255) or a plain copy (any other method). The packed file has no
// header of its own; the caller names the method both ways.
//
// Both refuse a destination that is the source itself or the file of an
// open document, and delete a partly written destination when they fail.

#include <cstdint>

// False (nothing raised) when nothing exists at src; true when done; raises
// the stream, codec or refusal error otherwise.
bool PackSingleFile(const char* src, const char* dest, int32_t method, int32_t level);
bool UnpackSingleFile(const char* src, const char* dest, int32_t method);
