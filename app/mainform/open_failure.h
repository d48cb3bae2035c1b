#pragma once
// Why a document did not open, in words a user can act on. The library's
// error says what failed inside it; this says what it means for the file.

#include <string>

enum class TOpenFailure {
  kCancelled,      // a password prompt was cancelled: nothing to say
  kInUse,          // another program (or another copy of this one) holds the file
  kNotADocument,   // the file is no document of this program
  kDamaged,        // the file is a document, but damaged
  kLaterVersion,   // written by a later version of the program
  kWrongPassword,  // the document password was wrong
  kCannotOpen,     // the system refused the file (permissions, ...)
  kOther,          // anything else: the library's own message
};

// Sorts the library's error identifier, looking at the file itself where the
// identifier alone does not tell (a refused open: held by another program,
// or refused by the system).
TOpenFailure ClassifyOpenFailure(const std::string& identifier, const std::string& path, bool readOnly);

// The message naming the file and the cause; for kCannotOpen the system's
// reason is added. Empty for kCancelled and kOther.
std::string OpenFailureText(TOpenFailure failure, const std::string& path, bool readOnly);

// The message for a path that names no file: a folder, or nothing at all.
std::string NotAFileText(const std::string& path);
