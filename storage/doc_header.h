#pragma once
// TDvkDocHeader: the 128-byte header at offset 0 of every package; its bytes
// are "Document header" in storage/package_format.h.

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
