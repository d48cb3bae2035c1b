#include "foundation/window_password.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include "common/check_sum.h"
#include "foundation/config_options.h"
#include "platform/ansi_code_page.h"

namespace {

// Stored form: "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>".
constexpr const char* kScheme = "pbkdf2-sha256";
constexpr int kIterations = 100000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// RestorePasswd when the hash holds the password. No checksum of a text is
// 1 (a text of one byte b gives b + (b << 16)), so the old program's value
// is never mistaken for it.
constexpr int kHashedFlag = 1;

QByteArray Derive(const std::string& password, const QByteArray& salt, int iterations) {
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, QByteArray::fromStdString(password), salt,
                                            iterations, kHashBytes);
}

// Compares without stopping at the first difference.
bool SameBytes(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

bool CheckHash(const QByteArray& stored, const std::string& password) {
  const QList<QByteArray> parts = stored.split('$');
  if (parts.size() != 4 || parts[0] != kScheme) return false;
  bool ok = false;
  const int iterations = parts[1].toInt(&ok);
  if (!ok || iterations < 1 || iterations > 10000000) return false;
  const QByteArray salt = QByteArray::fromBase64(parts[2]);
  const QByteArray hash = QByteArray::fromBase64(parts[3]);
  if (salt.isEmpty() || hash.size() != kHashBytes) return false;
  return SameBytes(Derive(password, salt, iterations), hash);
}

// The old program's checksum was taken over the password's ANSI bytes:
// try the UTF-8 bytes, then the legacy code page.
bool CheckOldChecksum(int stored, const std::string& password) {
  const auto sum = [](const std::string& bytes) {
    return static_cast<int>(CalcCheckSum(bytes.data(), static_cast<int>(bytes.size())));
  };
  if (sum(password) == stored) return true;
  const std::string legacy = ansi_cp::Narrow(QString::fromUtf8(password.c_str()), ansi_cp::LegacyCodePage());
  return legacy != password && sum(legacy) == stored;
}

}  // namespace

bool HasWindowPassword(const TConfigOptions& options) { return options.DataSafe.RestorePasswd != 0; }

void SetWindowPassword(TConfigOptions& options, const std::string& password) {
  if (password.empty()) {
    options.DataSafe.RestorePasswd = 0;
    options.DataSafe.RestorePasswdHash.Clear();
    return;
  }
  quint32 words[kSaltBytes / 4];
  QRandomGenerator::system()->fillRange(words);
  const QByteArray salt(reinterpret_cast<const char*>(words), kSaltBytes);
  const QByteArray stored = QByteArray(kScheme) + '$' + QByteArray::number(kIterations) + '$' + salt.toBase64() + '$' +
                            Derive(password, salt, kIterations).toBase64();
  options.DataSafe.RestorePasswdHash = stored.constData();
  options.DataSafe.RestorePasswd = kHashedFlag;
}

bool CheckWindowPassword(TConfigOptions& options, const std::string& password) {
  const int flag = options.DataSafe.RestorePasswd;
  if (flag == 0) return password.empty();
  if (flag == kHashedFlag && !options.DataSafe.RestorePasswdHash.IsEmpty())
    return CheckHash(QByteArray(options.DataSafe.RestorePasswdHash.c_str()), password);
  // Any other value is a checksum written by the old program (also over a
  // hash of ours that it left behind): right once, then replaced.
  if (!CheckOldChecksum(flag, password)) return false;
  SetWindowPassword(options, password);
  return true;
}
