// The plain text of notes already read.
#include "tools/notes_text_cache.h"

#include <algorithm>
#include <utility>

namespace {
// Code units below 0x100 convert to Latin-1 and back without loss.
bool AllLatin1(const QString& text) {
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
}
}  // namespace

TNotesTextCache& TNotesTextCache::operator=(TNotesTextCache&& other) noexcept {
  texts_ = std::move(other.texts_);
  // Moving an integer only copies it, so the source's count is zeroed explicitly to match its
  // surrendered table.
  bytes_ = std::exchange(other.bytes_, 0);
  return *this;
}

uint64_t TNotesTextCache::NewEpoch() {
  // The counter is shared by all caches, so two of them never draw the same epoch.
  static uint64_t last = 0;
  return ++last;
}

TNotesTextCache::TTextRef TNotesTextCache::Find(TFolderEntry* item, TFileEntry* notes) const {
  const auto it = texts_.find(item);
  // A text kept for another notes entry of the same item counts as not found.
  return it == texts_.end() || it->second->notes_ != notes ? nullptr : it->second;
}

TNotesTextCache::TTextRef TNotesTextCache::Store(TFolderEntry* item, TFileEntry* notes, const QString& text) {
  auto kept = std::make_shared<TNotesText>();
  kept->notes_ = notes;
  kept->isNarrow_ = AllLatin1(text);
  // Narrow storage halves the size: 1000 characters take 1000 bytes instead of 2000.
  if (kept->isNarrow_) {
    kept->narrow_ = text.toLatin1();
    kept->narrow_.squeeze();
  } else {
    kept->wide_ = text;
    kept->wide_.squeeze();
  }
  std::shared_ptr<const TNotesText>& slot = texts_[item];
  // A replaced text leaves the total first, but a caller still holding its reference can go on
  // reading it.
  if (slot) bytes_ -= slot->Bytes();
  bytes_ += kept->Bytes();
  slot = std::move(kept);
  return slot;
}

void TNotesTextCache::DropWhere(const std::function<bool(const void* handle)>& alive) {
  // The epoch changes even when nothing is dropped.
  epoch_ = NewEpoch();
  for (auto it = texts_.begin(); it != texts_.end();) {
    // Both handles must be alive, the item's and its notes entry's.
    if (alive(it->first) && alive(it->second->notes_)) {
      ++it;
      continue;
    }
    bytes_ -= it->second->Bytes();
    it = texts_.erase(it);
  }
}

void TNotesTextCache::Clear() {
  // A swap gives the table's memory back, not only its elements.
  std::unordered_map<TFolderEntry*, std::shared_ptr<const TNotesText>>().swap(texts_);
  bytes_ = 0;
  epoch_ = NewEpoch();
}
