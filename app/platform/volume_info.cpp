/*
 * Builds a one-line caption for the file system a path lies on, from a source that can be
 * replaced. The system source takes the serial from statvfs and the label and type from
 * QStorageInfo, and fails if either cannot answer.
 */
#include "platform/volume_info.h"

#include <sys/statvfs.h>

#include <QStorageInfo>
#include <cstring>
#include <utility>

namespace {

class TSystemVolumeSource : public TVolumeSource {
 public:
  bool Describe(const std::string& path, TVolumeInfo* out) override {
    struct statvfs fs;
    if (::statvfs(path.c_str(), &fs) != 0) return false;
    const QStorageInfo storage(QString::fromStdString(path));
    if (!storage.isValid()) return false;
    out->label = storage.name().toStdString();
    out->serial = uint32_t(fs.f_fsid);
    out->fileSystem = storage.fileSystemType().toStdString();
    return true;
  }
};

TVolumeSource* installed = nullptr;

// At most 63 bytes, cut on a character boundary.
std::string Cut63(std::string text) {
  if (text.size() <= 63) return text;
  // Byte 63 is the first to go. If it continues a character, the cut moves back to that
  // character's first byte: a two-byte character at 62 and 63 leaves 62 bytes.
  size_t cut = 63;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

}  // namespace

TVolumeSource& VolumeSource() {
  static TSystemVolumeSource system;
  return installed ? *installed : system;
}

TVolumeSource* SetVolumeSource(TVolumeSource* source) { return std::exchange(installed, source); }

std::string GetVolumeCaption(const std::string& path) {
  TVolumeInfo info;
  if (path.empty() || path[0] != '/' || !VolumeSource().Describe(path, &info)) return "****";
  const std::string label = info.label.empty() ? std::string("No Volume") : Cut63(info.label);
  return label + " [s/n:" + std::to_string(info.serial) + "] [" + Cut63(info.fileSystem) + "]";
}
