#pragma once
// The parameters an error about a folder names it by: its path and caption.

#include "common/my_string.h"
#include "storage/folder_entry.h"

inline TMyString FolderParams(const TFolderEntry* f, const char* captionSep) {
  TMyString p = "FolderPath = ";
  p += f->GetPath();
  p += captionSep;
  p += f->GetHint();
  return p;
}
