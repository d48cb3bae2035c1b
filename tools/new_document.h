// What the document-writing tools share: a new empty document at a path, and
// bytes stored as one of its files through a scratch file beside it.
#pragma once

#include <cstdio>
#include <string>

#include "storage/dvk_api.h"

// Replaces whatever is at out with an empty document and opens it; null when
// that fails (the library's last error says why).
inline TStructStorageDocument* CreateDocument(const char* out) {
  std::remove(out);
  FILE* f = std::fopen(out, "wb");
  if (!f) return nullptr;
  std::fclose(f);
  return dvk_open(out, false, nullptr);
}

// The scratch file next to out that ImportBytes writes through.
inline std::string ScratchFileFor(const char* out) { return std::string(out) + ".part"; }

inline bool ImportBytes(TStructStorageDocument* doc, const std::string& entryPath, const std::string& bytes,
                        const std::string& scratch) {
  FILE* f = std::fopen(scratch.c_str(), "wb");
  if (!f) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  const bool ok = dvk_import_file(doc, entryPath.c_str(), scratch.c_str()) >= 0;
  std::remove(scratch.c_str());
  return ok;
}
