#pragma once
// The rules of an item's note file "_~_~_notes.rtf": when a text counts as
// blank, and the guard that stores small files uncompressed.

#include <QString>
#include <cstdint>

class TDVK_DllWrapper;
class TStructStorageDocument;

constexpr const char* kNotesFileName = "_~_~_notes.rtf";

// No characters, or fewer than 256 that are all blanks, tabs, line ends or
// other control characters. A text of 256 characters or more is never blank.
bool IsBlankNoteText(const QString& text);

// Changes the document's default pack method for new file entries while it
// lives, and sets the saved one back at its end.
class _TTempChangePackOptions {
 public:
  _TTempChangePackOptions(TDVK_DllWrapper* dvk, TStructStorageDocument* const* document, int32_t method);
  _TTempChangePackOptions(const _TTempChangePackOptions&) = delete;
  _TTempChangePackOptions& operator=(const _TTempChangePackOptions&) = delete;
  virtual ~_TTempChangePackOptions();

 private:
  TDVK_DllWrapper* dvk_;
  TStructStorageDocument* const* document_;
  int32_t saved_;
};
