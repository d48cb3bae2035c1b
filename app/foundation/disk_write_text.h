#pragma once
// The message for a file that could not be written: which file, and why in
// words a user can act on. A full disk says so, whatever the system's text.

#include <string>

struct TUserFileError;

// True for the errors that mean there is no room left (a full disk, a used-up
// quota).
bool IsDiskFullError(int err);

// "The disk is full: ' path ' was not written. ..." for a full disk, else the
// file and the system's reason. The file is named as given. hadFile: a file
// of that name was there before, and is as it was; else none is left.
std::string DiskWriteFailureText(const std::string& path, int err, bool hadFile);

// The format text of key with its one "%s" replaced by path.
std::string LangTextWithPath(const char* key, const char* defaultFormat, const std::string& path);

// The message for a user's file that the one writer did not write: a
// refusal names the file and why it is no file to write over (an open
// document, a kernel file system's file, a write-protected file, ...); a
// failed call says what DiskWriteFailureText says for its errno, with
// whether a file was there as the error tells.
std::string UserFileFailureText(const std::string& path, const TUserFileError& error);
// The same for a file whose name the program gives (the backup beside the
// document): there is no other name to choose, so the advice is only what
// frees the file.
std::string OwnFileFailureText(const std::string& path, const TUserFileError& error);

// The file a name the user chose means: a link leads to its file.
std::string ChosenFileTarget(const std::string& path);
