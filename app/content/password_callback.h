#pragma once
// The password prompt the storage library calls while it opens a protected
// document (kind 1) or enters a protected folder (kind 0).

#include <cstdint>

// The typed password, valid until the next call; null when cancelled or
// while another prompt of it is open.
const char* AskPasswordCallback(const char* name, const char* caption, int32_t kind);
// After a library call failed with a typed password: true when the password
// has another byte form (the legacy code page); the library's next request
// then gets it without a prompt.
bool RetryAskedPasswordInNextForm();
// Wipes the kept password (after the library call that asked for it).
void ForgetAskedPassword();
// Whether a prompt of the callback is open: a library call is waiting for
// a password, and nothing else may touch the document meanwhile.
bool IsAskingPassword();
// The next prompt says that the password typed last was wrong (once).
void NoteWrongPasswordTyped();

// While one lives, the library's password requests get no prompt and fail
// as cancelled: a search reading ahead must not ask for items it has not
// reached yet.
class TNoPasswordPrompts {
 public:
  TNoPasswordPrompts();
  ~TNoPasswordPrompts();
  TNoPasswordPrompts(const TNoPasswordPrompts&) = delete;
  TNoPasswordPrompts& operator=(const TNoPasswordPrompts&) = delete;
};
