/*
 * Checks the window password in both stored forms: a salted hash, marked by RestorePasswd being 1,
 * and an older checksum kept in RestorePasswd itself. A correct answer against the checksum stores
 * the hash in its place. With neither set, only the empty password passes.
 */
#include "foundation/window_password.h"

#include <gtest/gtest.h>

#include "common/check_sum.h"
#include "foundation/config_options.h"

namespace {

TEST(WindowPassword, SaltedHashReplacesTheChecksum) {
  TConfigOptions options;
  EXPECT_FALSE(HasWindowPassword(options));
  EXPECT_TRUE(CheckWindowPassword(options, ""));
  EXPECT_FALSE(CheckWindowPassword(options, "x"));

  SetWindowPassword(options, "s\xC3\xA9same");
  EXPECT_TRUE(HasWindowPassword(options));
  EXPECT_EQ(options.DataSafe.RestorePasswd, 1);
  const std::string stored = options.DataSafe.RestorePasswdHash.c_str();
  // The stored text begins with the name of the scheme and must not contain the password.
  EXPECT_EQ(stored.rfind("pbkdf2-sha256$", 0), 0u);
  EXPECT_EQ(stored.find("s\xC3\xA9same"), std::string::npos);
  EXPECT_TRUE(CheckWindowPassword(options, "s\xC3\xA9same"));
  EXPECT_FALSE(CheckWindowPassword(options, "S\xC3\xA9same"));
  EXPECT_FALSE(CheckWindowPassword(options, ""));

  SetWindowPassword(options, "s\xC3\xA9same");  // a new salt each time
  EXPECT_NE(stored, options.DataSafe.RestorePasswdHash.c_str());

  // An empty password removes the protection and clears the hash.
  SetWindowPassword(options, "");
  EXPECT_FALSE(HasWindowPassword(options));
  EXPECT_TRUE(options.DataSafe.RestorePasswdHash.IsEmpty());
}

TEST(WindowPassword, OldChecksumIsAcceptedOnceAndReplaced) {
  TConfigOptions options;
  options.DataSafe.RestorePasswd = int(CalcCheckSum("secret"));
  EXPECT_TRUE(HasWindowPassword(options));
  EXPECT_FALSE(CheckWindowPassword(options, "wrong"));
  EXPECT_NE(options.DataSafe.RestorePasswd, 1);  // a wrong answer changes nothing
  EXPECT_TRUE(CheckWindowPassword(options, "secret"));
  EXPECT_EQ(options.DataSafe.RestorePasswd, 1);
  EXPECT_FALSE(options.DataSafe.RestorePasswdHash.IsEmpty());
  EXPECT_TRUE(CheckWindowPassword(options, "secret"));

  // The old program's checksum over a text in its code page (windows-1252).
  options.DataSafe.RestorePasswd = int(CalcCheckSum("s\xE9same"));
  // The checksum was taken over the single byte E9, while the answer arrives in UTF-8 as C3 A9, so
  // it must be converted before comparing. The hash left from "secret" is still stored, but
  // RestorePasswd is no longer 1, so the checksum decides.
  EXPECT_TRUE(CheckWindowPassword(options, "s\xC3\xA9same"));
  EXPECT_EQ(options.DataSafe.RestorePasswd, 1);

  // Both keys travel through the configuration file.
  TMySettings doc;
  options.WriteOptions(doc);
  TConfigOptions other;
  other.ReadOptions(doc);
  EXPECT_TRUE(CheckWindowPassword(other, "s\xC3\xA9same"));
}

}  // namespace
