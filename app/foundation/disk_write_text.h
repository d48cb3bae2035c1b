#pragma once
// The message for a file that could not be written: which file, and why in
// words a user can act on. A full disk says so, whatever the system's text.

#include <string>

// True for the errors that mean there is no room left (a full disk, a used-up
// quota).
bool IsDiskFullError(int err);

// "The disk is full: ' path ' was not written. ..." for a full disk, else the
// file and the system's reason. The file is named as given.
std::string DiskWriteFailureText(const std::string& path, int err);

// The format text of key with its one "%s" replaced by path.
std::string LangTextWithPath(const char* key, const char* defaultFormat, const std::string& path);
