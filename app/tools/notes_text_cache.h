#pragma once
// The plain text of notes a search has already read, so that searching the
// same document again neither exports nor converts a note it has seen.
//
// A stored file never changes its bytes: a new version of a note (typing and
// saving, an undo, an import) is a new file entry, and the old one goes to
// the recycle bin. So an item's text stays right for as long as the notes
// entry it was read from lives and is still the item's notes: each item
// keeps the text of that one entry, and a lookup with any other entry is a
// miss that replaces it. Entries end only in a purge or with the document,
// which drop their texts (a freed handle may come back as another entry).

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "storage/dvk_api.h"

// One note's text. Text of Latin-1 characters only is kept one byte a
// character.
class TNotesText {
 public:
  bool IsNarrow() const { return isNarrow_; }
  QLatin1String Narrow() const { return QLatin1String(narrow_.constData(), narrow_.size()); }
  const QString& Wide() const { return wide_; }
  qsizetype Length() const { return isNarrow_ ? narrow_.size() : wide_.size(); }

 private:
  friend class TNotesTextCache;
  size_t Bytes() const { return isNarrow_ ? size_t(narrow_.capacity()) : size_t(wide_.capacity()) * 2; }
  TFileEntry* notes_ = nullptr;
  QByteArray narrow_;
  QString wide_;
  bool isNarrow_ = true;
};

class TNotesTextCache {
 public:
  // Shared, so that an outline item can hold on to the text it was given
  // (see TKnownEntries) without a lookup here.
  using TTextRef = std::shared_ptr<const TNotesText>;

  TNotesTextCache() = default;
  TNotesTextCache(TNotesTextCache&&) = default;
  // Takes the texts; the epoch stays this cache's own.
  TNotesTextCache& operator=(TNotesTextCache&& other) noexcept;

  // The text read from the item's notes entry; null when none is kept.
  TTextRef Find(TFolderEntry* item, TFileEntry* notes) const;
  TTextRef Store(TFolderEntry* item, TFileEntry* notes, const QString& text);
  // Drops every text whose item or notes entry alive() no longer accepts.
  void DropWhere(const std::function<bool(const void* handle)>& alive);
  void Clear();

  size_t Count() const { return texts_.size(); }
  // Changes whenever texts are dropped, so that what was remembered along
  // with them is known to be gone too.
  uint64_t Epoch() const { return epoch_; }
  // The bytes held for the texts themselves.
  size_t TextBytes() const { return bytes_; }

 private:
  static uint64_t NewEpoch();
  std::unordered_map<TFolderEntry*, std::shared_ptr<const TNotesText>> texts_;
  size_t bytes_ = 0;
  uint64_t epoch_ = NewEpoch();
};
