#pragma once
// A package's state as one comparable text: the tree with a digest of every
// content and whether each checksum holds; and noise contents that never
// compress or repeat, so an overwrite always shows.

#include <functional>
#include <string>

#include "common/my_memory_stream.h"
#include "storage/file_entry.h"
#include "storage/folder_entry.h"
#include "storage/struct_storage.h"
#include "support/error_id.h"
#include "support/scratch_dir.h"

inline std::string Noise(int n, unsigned seed) {
  std::string s(size_t(n), '\0');
  for (char& c : s) {
    seed = seed * 1103515245u + 12345u;
    c = char(seed >> 16);
  }
  return s;
}

inline void StoreContent(TFileEntry* f, const std::string& content) {
  TMyMemoryStream src;
  src.write(content.data(), int(content.size()));
  src.SetPosition(0);
  f->StoreStream(src);
}

inline std::string DescribeTree(TFolderEntry* folder) {
  std::string out = std::string("D ") + folder->GetName() + " " + std::to_string(folder->GetAttr()) + "\n";
  for (int i = 0; i < folder->FileListCount(); ++i) {
    TFileEntry* f = folder->FileAt(i);
    const bool intact = f->CheckIntegrity();
    std::string bytes;
    if (intact) {
      TMyMemoryStream content;
      f->DecompressTo(content);
      bytes.assign(content.GetMemory() ? content.GetMemory() : "", size_t(content.GetSize()));
    }
    out += std::string("F ") + f->GetName() + " " + std::to_string(f->GetAttr()) + (intact ? " ok " : " BAD ") +
           std::to_string(bytes.size()) + " " + std::to_string(std::hash<std::string>{}(bytes)) + "\n";
  }
  for (int i = 0; i < folder->FolderListCount(); ++i) out += DescribeTree(folder->FolderAt(i));
  return out + "end\n";
}

// The state of the package file at path, opened read-only; "error <id>"
// when it does not open.
inline std::string DescribePackage(const std::string& path) {
  std::string out;
  const std::string id = ErrorId([&] {
    TStructStorageDocument doc(path.c_str(), true, nullptr);
    out = DescribeTree(doc.GetRoot());
  });
  return id.empty() ? out : "error " + id;
}

// The state of a package made of these bytes, as a crash would leave them.
inline std::string DescribeBytes(const TScratchDir& dir, const std::string& bytes) {
  return DescribePackage(dir.Write("crashed.ozt", bytes));
}
