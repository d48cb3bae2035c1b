#pragma once
// The library's last-error record as the program keeps it: copied out at
// once, because the next library call clears the library's own.

#include <string>

class TDVK_DllWrapper;

struct TDvkErrorRecord {
  std::string id, message, where, parameters, comments;
  static TDvkErrorRecord Capture(TDVK_DllWrapper& dvk);
  // An empty message: a cancelled password prompt, nothing to show.
  bool Empty() const { return message.empty(); }
};
