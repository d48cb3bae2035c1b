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
  // The record with every mention of the file written (a working file beside
  // the file chosen) told as the file shown: the user knows only that one.
  TDvkErrorRecord NamingAs(const std::string& written, const std::string& shown) const;
};
