/*
 * Packs the header's fields into one fixed block and back, and checks a typed password against the
 * stored hash. Saving and loading use the same hand-written offsets, so a change to one must be
 * made in the other. CheckPasswd compares with pwdHash, so the header must be filled first.
 */
#include "storage/doc_header.h"

#include <cstring>

#include "common/my_exception.h"
#include "common/my_stream.h"
#include "storage/calc_pwd_hash.h"
#include "storage/entry_base.h"

namespace {

// Low byte first on any machine: kMagic, 0x01315475, is stored as 75 54 31 01, and -1 as four FF
// bytes.
void PutInt32(unsigned char* p, int32_t v) {
  for (int k = 0; k < 4; ++k) p[k] = uint8_t(uint32_t(v) >> (8 * k));
}

// Widening to unsigned first keeps a top byte of 0x80 or more from overflowing a signed shift.
int32_t GetInt32(const unsigned char* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

}  // namespace

// Bytes: "Document header" in storage/package_format.h.
void TDvkDocHeader::_SaveToStream(TMyStream& to) const {
  unsigned char b[kSize];
  // Bytes 62 to 127 are not set below; without this, stack contents would reach the package.
  std::memset(b, 0, sizeof b);
  PutInt32(b + 0, kMagic);
  b[4] = 1;
  PutInt32(b + 5, dataStart);
  PutInt32(b + 9, fatOffset);
  PutInt32(b + 13, fatEnd);
  PutInt32(b + 17, packMethod);
  PutInt32(b + 21, packLevel);
  PutInt32(b + 25, pwdHash);
  b[29] = lockFlag;
  PutInt32(b + 30, lockHash);
  // Seven values from offset 34 to 61, in the order _LoadFromStream reads them back.
  const int32_t stats[7] = {blockCount, totalSize,          fragmentSize,    folderCount,
                            fileCount,  removedFolderCount, removedFileCount};
  for (int i = 0; i < 7; ++i) PutInt32(b + 34 + 4 * i, stats[i]);
  static_assert(34 + 4 * 7 == kFieldsSize);
  to.write(b, kSize);
}

// Bytes: "Document header" in storage/package_format.h.
void TDvkDocHeader::_LoadFromStream(TMyStream& from, const char* fileName) {
  unsigned char b[kSize];
  from.read(b, kSize);
  const int32_t id = GetInt32(b);
  if (id != kMagic)
    throw EMyLocaleException(
        "TDvkDocHeader.WrongDocHeader", "Invalid identifier found in document header !",
        "TDvkDocHeader::_LoadFromStream()",
        MyFormatText("DocHeaderID = %d\nWantedDocID = %d\nDvkFile = %s", id, kMagic, fileName ? fileName : "").c_str(),
        "The file has probably been corrupted, or you attempt to open an non DVK-Formatted file.");
  // Magic and version are both checked before the first field is assigned, so a refused header
  // leaves the object as it was.
  CheckStructRecordVersion(b[4]);
  magic = id;
  dataStart = GetInt32(b + 5);
  fatOffset = GetInt32(b + 9);
  fatEnd = GetInt32(b + 13);
  packMethod = GetInt32(b + 17);
  packLevel = GetInt32(b + 21);
  pwdHash = GetInt32(b + 25);
  lockFlag = b[29];
  lockHash = GetInt32(b + 30);
  int32_t* stats[7] = {&blockCount, &totalSize,          &fragmentSize,    &folderCount,
                       &fileCount,  &removedFolderCount, &removedFileCount};
  for (int i = 0; i < 7; ++i) *stats[i] = GetInt32(b + 34 + 4 * i);
}

void TDvkDocHeader::CheckPasswd(GetPasswdCallback getpwd, const char* fileName) const {
  const char* answer = nullptr;
  if (getpwd) {
    try {
      answer = getpwd(fileName ? fileName : "", "", 1);
    } catch (...) {
      answer = "";  // a failing prompt counts as the empty answer
    }
    // Tested only after a prompt, so a missing getpwd is not taken for a cancel.
    if (!answer)
      throw EMyLocaleException(".Process.Cancelled", "Password entering canceled!", "TDvkDocHeader::CheckPasswd()", "",
                               "");
  }
  // A null or empty answer hashes to 0 without the pause, so it matches only a pwdHash of 0.
  if (CalcPwdHash(answer) != pwdHash)
    throw EMyLocaleException(
        "TDvkDocHeader.IncorrectDocPasswd", "Incorrect document password !", "TDvkDocHeader::CheckPasswd()",
        MyFormatText("DvkFile = %s", fileName ? fileName : "").c_str(),
        "Keep in mind that the password is case sensitive, please check the password you entered or the 'CapsLock' "
        "key status.");
}
