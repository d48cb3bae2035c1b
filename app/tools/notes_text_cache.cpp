// The plain text of notes already read.
#include "tools/notes_text_cache.h"

#include <algorithm>

namespace {
bool AllLatin1(const QString& text) {
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
}
}  // namespace

bool TNotesTextCache::Find(TFolderEntry* item, TFileEntry* notes, QString& text) const {
  const auto it = texts_.find(item);
  if (it == texts_.end() || it->second.notes != notes) return false;
  text = it->second.isNarrow ? QString::fromLatin1(it->second.narrow) : it->second.wide;
  return true;
}

void TNotesTextCache::Store(TFolderEntry* item, TFileEntry* notes, const QString& text) {
  TText& slot = texts_[item];
  bytes_ -= slot.Bytes();
  slot = TText{};
  slot.notes = notes;
  slot.isNarrow = AllLatin1(text);
  if (slot.isNarrow) {
    slot.narrow = text.toLatin1();
    slot.narrow.squeeze();
  } else {
    slot.wide = text;
    slot.wide.squeeze();
  }
  bytes_ += slot.Bytes();
}

void TNotesTextCache::DropWhere(const std::function<bool(const void* handle)>& alive) {
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (alive(it->first) && alive(it->second.notes)) {
      ++it;
      continue;
    }
    bytes_ -= it->second.Bytes();
    it = texts_.erase(it);
  }
}

void TNotesTextCache::Clear() {
  // A swap gives the table's memory back, not only its elements.
  std::unordered_map<TFolderEntry*, TText>().swap(texts_);
  bytes_ = 0;
}
