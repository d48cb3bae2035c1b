#pragma once
// What the user is told when a file of the private temporary folder (a page
// to view, an unpacked archive) could not be written: which file, and why;
// a full folder says so. What it was for is not shown cut short.

#include <string>

std::string PrivateWriteFailureText(const std::string& path, int err);
void ShowPrivateWriteFailure(const std::string& path, int err);
