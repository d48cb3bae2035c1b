#pragma once
// Files the user picked in a dialog or named are read only when they are
// regular files: opening a named pipe waits for a writer for good, a device
// may never end, and a folder or a socket holds nothing to read. Every
// command that reads such a file asks here first, so nothing else is opened.

#include <string>
#include <vector>

// The message that refuses the path, naming it and what it is; empty when
// it leads to a regular file.
std::string NotReadableFileText(const std::string& path);

// True for a regular file; otherwise shows the refusal and returns false.
bool CheckReadableFile(const std::string& path);

// Says, once for all of them, which of the files chosen for a command were
// left out because they are not regular files. Nothing for an empty list.
void ReportSkippedFiles(const std::vector<std::string>& paths);
