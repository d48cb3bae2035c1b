#pragma once
// What names a mounted file system: its label, a serial number and its
// type. Any absolute path names the file system it lies on. The program
// asks the system; tests install a fake source.

#include <cstdint>
#include <string>

struct TVolumeInfo {
  std::string label;       // empty when the volume has none
  uint32_t serial = 0;     // the file-system id
  std::string fileSystem;  // "ext4", "iso9660", ...
};

class TVolumeSource {
 public:
  virtual ~TVolumeSource() = default;
  // False when path names no mounted file system that can be read.
  virtual bool Describe(const std::string& path, TVolumeInfo* out) = 0;
};

// The source in use: the one installed last, else the system's.
TVolumeSource& VolumeSource();
// Installs a source (not owned); null goes back to the system's. Returns
// the one installed before.
TVolumeSource* SetVolumeSource(TVolumeSource* source);

// The caption of the volume a folder lies on: label (or "No Volume") +
// " [s/n:" + serial + "] [" + file system + "]"; "****" for a path that is
// not absolute or a volume that cannot be read.
std::string GetVolumeCaption(const std::string& path);
