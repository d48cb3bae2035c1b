#pragma once
// __TFindOptions: the find request. The text to look for, where to look
// (scope bits), how to match and walk (option bits), which way to go, and
// the texts searched before, most recent first. The configuration holds the
// global request and stores it in the section "FindOptions"; the find
// dialog edits a working copy.

#include <cstdint>

#include "common/my_str_list.h"
#include "common/my_string.h"

class __TFindOptions {
 public:
  // Bits of Scope.
  enum : int32_t {
    kInOutline = 1 << 0,     // item titles
    kInEditor = 1 << 1,      // notes text
    kInFileName = 1 << 2,    // attachment names and comments
    kInFileBody = 1 << 3,    // bytes of attachment files
    kInLinkedFile = 1 << 4,  // also the targets of file-link shortcuts
    kInSubNodes = 1 << 5,    // only below the selected item
  };
  // Bits of Options.
  enum : int32_t {
    kCaseSens = 1 << 0,
    kRewind = 1 << 1,     // offer to wrap around
    kFoundList = 1 << 2,  // collect every hit in the found list
  };
  // Values of Direction.
  enum : int32_t { kUp = 1, kDown = 2 };
  // Every scope bit but bit 5; Rewind only; downward.
  static constexpr int32_t kDefaultScope = int32_t(0xFFFFFFDF);
  static constexpr int32_t kDefaultOptions = kRewind;
  static constexpr int kDefaultMaxHistory = 16;

  __TFindOptions(const char* text = "", int32_t scope = kDefaultScope, int32_t options = kDefaultOptions,
                 int32_t direction = kDown);
  __TFindOptions(const __TFindOptions& other);
  __TFindOptions& operator=(const __TFindOptions& other);
  virtual ~__TFindOptions() = default;

  // Puts text into the history: an equal entry (case-sensitive) is removed
  // first, the last entry is dropped when the history is full, then the
  // text goes to the top or the end. False, and no change, for an empty text.
  bool AddHistory(const char* text, bool atTop);

  bool InOutline() const { return Scope & kInOutline; }
  bool InEditor() const { return Scope & kInEditor; }
  bool InFileName() const { return Scope & kInFileName; }
  bool InFileBody() const { return Scope & kInFileBody; }
  bool InLinkedFile() const { return Scope & kInLinkedFile; }
  bool InSubNodes() const { return Scope & kInSubNodes; }
  bool CaseSens() const { return Options & kCaseSens; }
  bool Rewind() const { return Options & kRewind; }
  bool FoundList() const { return Options & kFoundList; }
  bool SearchUp() const { return Direction & 1; }

  void SetScopeBit(int32_t bit, bool on) { Scope = on ? (Scope | bit) : (Scope & ~bit); }
  void SetOptionBit(int32_t bit, bool on) { Options = on ? (Options | bit) : (Options & ~bit); }

  TMyString FindText;
  int32_t Scope;
  int32_t Options;
  int32_t Direction;
  TMyStrList History;  // case-sensitive, most recent first
  int32_t MaxHistory = kDefaultMaxHistory;
};
