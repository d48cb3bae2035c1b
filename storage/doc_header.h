#pragma once
// TDvkDocHeader: the 128-byte header at offset 0 of every package.
//
//   offset size field
//    0      4   magic, int32 20010101 (bytes 75 54 31 01)
//    4      1   version, 1
//    5      4   data start, 128
//    9      4   FAT offset
//   13      4   FAT end (exclusive)
//   17      4   default pack method (0, 255, -1)
//   21      4   default pack level (0..9)
//   25      4   document password hash, 0 = none
//   29      1   lock flag, nonzero = locked
//   30      4   lock hash
//   34     28   statistics, for information only: block count, total size,
//               fragment size, folders (root not counted), files, removed
//               folders, removed files
//   62     66   zero
// All integers little-endian.

#include <cstdint>

#include "storage/dvk_api.h"

class TMyStream;

class TDvkDocHeader {
 public:
  static constexpr int32_t kMagic = 20010101;
  static constexpr int kSize = 128;
  static constexpr int kFieldsSize = 62;

  // Writes the fields and zeros up to 128 bytes.
  void _SaveToStream(TMyStream& to) const;
  // Reads 128 bytes: "TDvkDocHeader.WrongDocHeader" for another magic,
  // ".MeetLaterVerStream" for another version. fileName goes into the error.
  void _LoadFromStream(TMyStream& from, const char* fileName);
  // Asks getpwd (fileName, "", 1) for the document password and checks it:
  // ".Process.Cancelled" for a null answer, "TDvkDocHeader.IncorrectDocPasswd"
  // for a wrong one. Without getpwd the answer is null, which is wrong.
  void CheckPasswd(GetPasswdCallback getpwd, const char* fileName) const;

  int32_t magic = 0;
  int32_t dataStart = kSize;
  int32_t fatOffset = -1;
  int32_t fatEnd = -1;
  int32_t packMethod = 0;
  int32_t packLevel = 6;
  int32_t pwdHash = 0;
  uint8_t lockFlag = 0;
  int32_t lockHash = 0;
  int32_t blockCount = -1;
  int32_t totalSize = -1;
  int32_t fragmentSize = -1;
  int32_t folderCount = -1;
  int32_t fileCount = -1;
  int32_t removedFolderCount = -1;
  int32_t removedFileCount = -1;
};
