#pragma once
// The window password, which keeps a minimised main window locked until it
// is typed. It is kept only as a salted PBKDF2-SHA256 hash in the setting
// DataSafe.RestorePasswdHash; DataSafe.RestorePasswd then only says whether
// a password is set (0: none, 1: the hash holds it). Any other value is the
// plain checksum a configuration of the old program holds: it is accepted
// once, at the next right answer, and replaced by the hash.

#include <string>

class TConfigOptions;

bool HasWindowPassword(const TConfigOptions& options);
// Sets a new password; an empty one removes the password.
void SetWindowPassword(TConfigOptions& options, const std::string& password);
// Whether password is right. Without a password only the empty text is
// right. A right answer to an old checksum upgrades it to the hash.
bool CheckWindowPassword(TConfigOptions& options, const std::string& password);
