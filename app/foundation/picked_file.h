#pragma once
// Files the user picked in a dialog or that a note names are read through
// the one reader of user files (common/user_file_reader.h): opened once
// without waiting, checked on the open file (a regular file, on no kernel
// file system, within the command's size limit) and read from it to its
// end. These are its messages and the commands' way to call it.

#include <cstddef>
#include <string>
#include <vector>

#include "common/user_file_reader.h"

// The message that says the file at path was not read and why, naming it;
// empty when error holds no failure.
std::string UserFileReadFailureText(const std::string& path, const TUserFileReadError& error);

// The message that refuses the path, as a read of it would; empty when it
// is a file that can be read. Opens nothing that is not a regular file.
std::string NotReadableFileText(const std::string& path);

// The whole file into *bytes; otherwise shows why it was not read and
// returns false with *bytes empty.
bool ReadPickedFile(const std::string& path, size_t limit, std::string* bytes);

// Says, once for all of them, which of the files chosen for a command were
// left out because they cannot be read. Nothing for an empty list.
void ReportSkippedFiles(const std::vector<std::string>& paths);
