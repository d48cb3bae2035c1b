#pragma once
// The exceptions the program's window-level code raises and catches: a text
// for the user, nothing else. Library and base-library errors keep their own
// five-text records (common/); these are for the GUI side only.

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// A window resource (image, icon, font) could not be made.
class EOutOfResources : public Exception {
 public:
  using Exception::Exception;
};

// A text is not a number of the kind asked for.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A file could not be opened, read or written.
class EFileError : public Exception {
 public:
  using Exception::Exception;
};
