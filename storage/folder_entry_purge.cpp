// Deleting a folder's content, and purging the entries marked removed.
#include "storage/folder_entry.h"

void TFolderEntry::_DeleteAllContent() {
  for (auto& f : files_) f->FreeContent();
  for (auto& f : folders_) f->_DeleteAllContent();
  files_.clear();
  folders_.clear();
  names_.Clear();
}

namespace {

// Drops the entries that drop() accepts (after it has released them) from
// list in one pass, keeping the order of the others: a purge of many
// entries costs one walk, not one shift of the list per entry. When drop()
// fails, the entries handled so far are gone and the rest stay.
template <class List, class Drop>
void DropWhere(List& list, Drop drop) {
  size_t kept = 0;
  size_t i = 0;
  auto close = [&] {
    for (; i < list.size(); ++i, ++kept)
      if (kept != i) list[kept] = std::move(list[i]);
    list.resize(kept);
  };
  try {
    for (; i < list.size(); ++i) {
      if (drop(*list[i])) continue;
      if (kept != i) list[kept] = std::move(list[i]);
      ++kept;
    }
  } catch (...) {
    close();
    throw;
  }
  list.resize(kept);
}

}  // namespace

void TFolderEntry::Purge(bool recursive) {
  DropWhere(files_, [&](TFileEntry& f) {
    if (!f.IsRemoved()) return false;
    f.FreeContent();
    _IndexRemove(&f);
    return true;
  });
  DropWhere(folders_, [&](TFolderEntry& f) {
    if (!f.IsRemoved()) return false;
    f._DeleteAllContent();
    _IndexRemove(&f);
    return true;
  });
  if (recursive)
    for (auto& f : folders_) f->Purge(true);
}
