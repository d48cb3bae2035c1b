#include "storage/fat_region.h"

#include "common/my_stream.h"
#include "storage/entry_base.h"
#include "storage/folder_entry.h"
#include "storage/linear_storage.h"

void WriteFatRegion(TMyStream& to, const TLinearStorage& linear, const TFolderEntry& root) {
  WriteInt32(to, kFatMarker);
  linear._SaveToStream(to);
  WriteInt32(to, kFatMarker);
  root.SaveToStream(to);
  WriteInt32(to, kFatMarker);
}

void ReadFatRegion(TMyStream& from, TLinearStorage& linear, TFolderEntry& root, int32_t fatOffset) {
  ReadInt32(from);  // marker
  linear._LoadFromStream(from);
  linear.CheckLayout(fatOffset);
  ReadInt32(from);  // marker
  TEntryLoadContext context;
  context.linear = &linear;
  root.LoadFromStream(from, context);
  ReadInt32(from);  // marker
}
