#pragma once
// The bytes of a package file (".ozt"), every record in one place. The code
// that reads or writes a record points here; tests/storage keeps the
// constants below in step with the ones the code uses.
//
// All integers are little-endian; int32 is signed, uint32 unsigned, byte an
// unsigned 8-bit value. There is no padding: every record is read and
// written field by field in the order of its table. Every record that
// carries a version byte (header, block index, block record, entry base,
// file, folder) holds 1; another value fails with ".MeetLaterVerStream".
//
// A package: [0, 128) the document header, [128, FAT offset) the data area
// (the blocks, each a byte range [start, end) of the file; a stored file's
// content is its chain's ranges in chain order), [FAT offset, FAT end) the
// FAT region. A save puts the FAT region at the end of the last block (at
// 128 when there is none), cuts the file there and rewrites the header
// last, so a freshly saved package ends at FAT end.
//
// ---- Document header, at offset 0, 128 bytes (doc_header.cpp) ----
//
//   offset size field
//    0      4   magic, int32 20010101 (bytes 75 54 31 01)
//    4      1   version, 1
//    5      4   data start, int32 128
//    9      4   FAT offset, int32
//   13      4   FAT end, int32, just behind the region
//   17      4   default pack method for new files, int32 (0, 255 or -1)
//   21      4   default pack level, int32 0..9
//   25      4   document password hash, int32, 0 = none
//   29      1   lock flag, nonzero = locked
//   30      4   lock hash, int32, 0 when not locked
//   34      4   block count        statistics at save time, int32 each,
//   38      4   total size         written for information and ignored by
//   42      4   fragment size      a reader. The root is not counted; a
//   46      4   folder count       file counts as removed when its own
//   50      4   file count         removed bit or its folder's own removed
//   54      4   removed folders    bit is set.
//   58      4   removed files
//   62     66   zero
//
// A file of 128 bytes or less has no header (a new package). The FAT is read
// only when FAT offset >= 128 and the whole region lies inside the file.
//
// ---- FAT region, at [FAT offset, FAT end) (fat_region.cpp) ----
//
//   int32  marker 20010208
//          block index
//   int32  marker 20010208
//          folder record of the root (holds the whole tree)
//   int32  marker 20010208
//
// Markers are written with their value and read without being compared.
//
// ---- Block index (linear_storage.cpp) ----
//
//   byte   version 1
//   int32  next identifier: what the next new chain receives
//   int32  n, number of block records
//   n block records, in the order of their position in the file
//
// On reading, with M = 1 + the largest identifier read: a stored next
// identifier below M fails ("TLinearStorage.StreamLogicErr"), one above M is
// lowered to M; with no records it becomes 100.
//
// ---- Block record, 26 bytes (linear_storage.cpp) ----
//
//   offset size field
//    0      1   version, 1
//    1      1   idle flag: 1 free space, 0 used
//    2      4   start, int32 file offset of the first byte
//    6      4   end, int32 file offset just behind the last byte
//   10      4   previous block of the chain, int32 identifier, -1 for the first
//   14      4   own identifier, int32
//   18      4   next block of the chain, int32 identifier, -1 for the last
//   22      4   reserved, int32: 0 from this writer; a value read is kept
//
// Stored chains have identifiers from 100 up; 0 is the FAT region's own
// chain while the package is open and never appears in a written index.
//
// ---- String field, names and hints (entry_base.cpp) ----
//
//   byte   key
//   int32  length L in bytes, no terminator
//   L bytes, each byte of the text XOR key
//
// Key 0 stores the text as it is; the writer draws a fresh key, 1..126 or
// 255 (never 0), for every new or changed string and keeps it while the
// text stays the same (a text read keeps its key when it is one of these),
// so a save writes an unchanged tree as the same bytes; a reader accepts any
// key. An empty text is its key and length 0.
//
// ---- Entry base record, shared by folders and files (entry_base.cpp) ----
//
//   byte   version 1
//          name, string field ("_root" for the root folder)
//          hint, string field
//   int32  attributes (EntryAttr: 2 read-only, 4 removed; others the caller's)
//   int32  application attribute
//   8      create time: file time (100 ns since 1601-01-01 UTC), low int32 first
//   8      modify time, the same form
//   int32  n, number of extras
//   n int32 extras
//
// ---- File record (file_entry.cpp) ----
//
//   byte   version 1
//          entry base record
//   int32  stream identifier: first block of the content chain, -1 = none
//   int32  original size, before compression
//   int32  pack method: 0 zlib, 255 own LZ, -1 stored (DVK_PACK_*, dvk_api.h)
//   int32  pack level, 0..9
//   uint32 checksum (Adler-32 arithmetic from 0) over the stored bytes of the
//          chain in chain order, 0 = no content
//
// ---- Folder record (folder_entry.cpp) ----
//
//   byte   version 1
//          entry base record
//   int32  folder password hash, 0 = none
//   int32  n, number of sub-folders
//   n folder records, recursively, in list order
//   int32  m, number of files
//   m file records, in list order
//
// A folder without sub-folders and files ends with two int32 zeros.
//
// ---- Stored content ----
//
// A chain holds a file's bytes as its pack method left them: -1 the
// original bytes, 0 a zlib stream (RFC 1950) at the entry's level, 255 the
// own LZ stream below.
//
// ---- Own LZ stream, pack method 255 (lz_compress.cpp, lz_decompress.cpp) ----
//
//   offset size field
//    0      3   signature "KPZ"
//    3      1   version, 1
//    4      -   token stream
//
// The token stream is one bit string packed into bytes from the least
// significant bit up; a field of n bits is stored low bit first and runs on
// into the next byte. Every token starts with a 2-bit kind:
//
//   kind  token        fields after the kind
//    1    literal run  length-1 in 15 bits, then length bytes of 8 bits
//                      (length 1..32768, copied as they are)
//    2    match        length-4 in 8 bits, then distance-1 in 15 bits: copy
//                      length bytes (4..259) from distance bytes (1..32768)
//                      back in the output; the source may overlap the bytes
//                      being produced
//    0    end          Adler-32 (start value 1) of all uncompressed bytes,
//                      32 bits
//    3    -            invalid
//
// The last byte is completed with zero bits after the end token; nothing
// follows. An empty input gives the header and 04 00 00 00 00.

#include <cstdint>

namespace package_format {

// Document header.
inline constexpr int32_t kDocMagic = 20010101;
inline constexpr unsigned char kRecordVersion = 1;  // every versioned record
inline constexpr int kDocHeaderSize = 128;
inline constexpr int kDocHeaderFieldsSize = 62;
inline constexpr int32_t kDataStart = 128;

// FAT region and block index.
inline constexpr int32_t kFatMarker = 20010208;
inline constexpr int kBlockIndexHeadSize = 9;  // version, next identifier, count
inline constexpr int kBlockRecordSize = 26;
inline constexpr int32_t kFirstChainId = 100;
inline constexpr int32_t kFatChainId = 0;
inline constexpr int32_t kNoBlock = -1;  // previous of a chain's first block, next of its last

// Entries.
inline constexpr int kStringFieldHeadSize = 5;  // key, length
inline constexpr char kRootName[] = "_root";
inline constexpr int32_t kNoStream = -1;

// Own LZ stream.
inline constexpr char kLzSignature[3] = {'K', 'P', 'Z'};
inline constexpr unsigned char kLzVersion = 1;
inline constexpr int kLzHeaderSize = 4;

}  // namespace package_format
