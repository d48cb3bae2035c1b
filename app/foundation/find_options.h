#pragma once
// __TFindOptions: the find request. The text to look for, where to look
// (scope bits), how to match and walk (option bits), which way to go, and
// the texts searched before, most recent first. The configuration holds the
// global request and stores it in the section "FindOptions"; the find
// dialog edits a working copy.
// __TFoundNode: what one search step found in one outline item. The request
// holds the record of the current step; each found-list row owns a copy.

#include <cstdint>

#include "common/dyna_data_array.h"
#include "common/my_str_list.h"
#include "common/my_string.h"
#include "common/point.h"

class QTreeWidgetItem;

class __TFoundNode {
 public:
  __TFoundNode();
  __TFoundNode(const __TFoundNode& other);
  // A deep copy: the lists are copied entry by entry, nothing is shared.
  __TFoundNode& operator=(const __TFoundNode& other);
  virtual ~__TFoundNode();

  // Empties every field: texts "", no item, no title match, no matches.
  void Clear();
  // Adds a storage path to MatchedFiles unless it is there, ignoring case.
  // True when it was added.
  bool AddMatchedFile(const char* path);

  // (-1, -1): no match.
  static inline const __POINT kNoMatch{-1, -1};

  TMyString LookFor;  // the find text, set when the record enters the found list
  // The item that matched. Borrowed and possibly gone after the outline
  // changed: holders of copies find the item again by NodePath.
  QTreeWidgetItem* Node = nullptr;
  TMyString NodePath;  // the item's storage path at the time of the match
  bool TitleMatch = false;
  __POINT CurMatch = kNoMatch;                         // the last match in the notes text: start, end (exclusive)
  TDynaDataArrayBase<__POINT> Matches{&kNoMatch, 32};  // every match in the notes, in the order found
  TMyStrList MatchedFiles{false};                      // storage paths of the matching attachments, case-insensitive
};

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
  __TFoundNode Found;  // the hits of the current search step

  // Clears Found: run at the start of every search step and every item searched.
  void ResetFoundNode() { Found.Clear(); }
};
