#pragma once
// What a folder import could not bring in as it is on the disk, told once
// when the import ends: what could not be read and why, what is no regular
// file, the links it did not follow, and the files stored under another
// name. The walk goes on past all of them.

#include <string>
#include <vector>

class TFolderImportReport {
 public:
  enum TKind {
    kFolderNotRead,  // detail: the system's reason; nothing below it came in
    kFileNotRead,    // detail: the system's reason
    kNotRegular,     // a named pipe, device or socket, never opened
    kLinkToFolder,   // never entered, so a link loop ends
    kLinkOutside,    // its target lies outside the chosen folder
    kBrokenLink,     // it leads nowhere
    kRenamed,        // detail: the entry name it is stored under
    kNameTaken,      // detail: the numbered name it got, as another file had its name
  };

  void Add(TKind kind, const std::string& path, const std::string& detail = std::string());
  bool Empty() const { return notes_.empty(); }

  // The message: a heading naming the chosen folder, then one line per
  // entry, grouped by kind in the order above; at most kListed lines, the
  // rest counted. Empty when there is nothing to tell.
  std::string Text(const std::string& folder) const;
  // Shows Text, with the warning icon when something was left out.
  void Show(const std::string& folder) const;

  static constexpr size_t kListed = 20;

 private:
  struct TNote {
    TKind kind;
    std::string path, detail;
  };
  std::string Line(const TNote& note) const;

  std::vector<TNote> notes_;
};
