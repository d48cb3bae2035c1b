// The plain text of notes already read.
#include "tools/notes_text_cache.h"

#include <algorithm>
#include <utility>

namespace {
bool AllLatin1(const QString& text) {
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
}
}  // namespace

const TNotesTextCache::TText* TNotesTextCache::Find(TFolderEntry* item, TFileEntry* notes) const {
  const auto it = texts_.find(item);
  return it == texts_.end() || it->second.notes_ != notes ? nullptr : &it->second;
}

const TNotesTextCache::TText& TNotesTextCache::Store(TFolderEntry* item, TFileEntry* notes, const QString& text) {
  TText& slot = texts_[item];
  bytes_ -= slot.Bytes();
  slot = TText{};
  slot.notes_ = notes;
  slot.isNarrow_ = AllLatin1(text);
  if (slot.isNarrow_) {
    slot.narrow_ = text.toLatin1();
    slot.narrow_.squeeze();
  } else {
    slot.wide_ = text;
    slot.wide_.squeeze();
  }
  bytes_ += slot.Bytes();
  return slot;
}

TNotesTextCache& TNotesTextCache::operator=(TNotesTextCache&& other) noexcept {
  texts_ = std::move(other.texts_);
  bytes_ = std::exchange(other.bytes_, 0);
  return *this;
}

uint64_t TNotesTextCache::NewEpoch() {
  static uint64_t last = 0;
  return ++last;
}

void TNotesTextCache::DropWhere(const std::function<bool(const void* handle)>& alive) {
  epoch_ = NewEpoch();
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (alive(it->first) && alive(it->second.notes_)) {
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
  epoch_ = NewEpoch();
}
