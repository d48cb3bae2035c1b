// Ordinary ways to open, write, change or read a file, each built alone into
// an object of its own (tests/CMakeLists.txt makes one source per case from
// the "#elif defined(DOOR_PROBE_<case>)" lines below). The objects are linked
// into nothing; the door audit reads them and must name each one's file
// function however its call is spelled.

#include <fcntl.h>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPixmap>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#if 0
// Writes.
#elif defined(DOOR_PROBE_file_write_only)
bool DoorProbe(const QString& path) {
  QFile f(path);
  return f.open(QFile::WriteOnly);
}
#elif defined(DOOR_PROBE_io_device_base_write_only)
bool DoorProbe(const QString& path) {
  QFile f(path);
  return f.open(QIODeviceBase::WriteOnly);
}
#elif defined(DOOR_PROBE_new_only)
bool DoorProbe(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::NewOnly);
}
#elif defined(DOOR_PROBE_image_save)
bool DoorProbe(const QImage& image, const QString& path) { return image.save(path); }
#elif defined(DOOR_PROBE_file_resize)
bool DoorProbe(const QString& path) { return QFile::resize(path, 0); }
#elif defined(DOOR_PROBE_settings_path)
void DoorProbe(const QString& path) { QSettings(path, QSettings::IniFormat).setValue("k", 1); }
#elif defined(DOOR_PROBE_std_filebuf)
bool DoorProbe(const char* path) {
  std::filebuf buffer;
  return buffer.open(path, std::ios::out) != nullptr;
}
#elif defined(DOOR_PROBE_set_permissions)
bool DoorProbe(const QString& path) {
  QFile f(path);
  return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
#elif defined(DOOR_PROBE_flags_in_a_variable)
int DoorProbe(const char* path, bool append) {
  const int flags = append ? O_WRONLY | O_APPEND : O_WRONLY | O_CREAT | O_TRUNC;
  return ::open(path, flags, 0666);
}
#elif defined(DOOR_PROBE_ofstream_of_a_string)
void DoorProbe(const std::string& path) { std::ofstream(path) << "text"; }
#elif defined(DOOR_PROBE_rename)
int DoorProbe(const char* from, const char* to) { return std::rename(from, to); }
#elif defined(DOOR_PROBE_save_file)
bool DoorProbe(const QString& path) {
  QSaveFile f(path);
  return f.open(QIODevice::WriteOnly) && f.commit();
}
#elif defined(DOOR_PROBE_remove_recursively)
bool DoorProbe(const QString& path) { return QDir(path).removeRecursively(); }
#elif defined(DOOR_PROBE_process_output_file)
void DoorProbe(QProcess& process, const QString& path) { process.setStandardOutputFile(path); }
#elif defined(DOOR_PROBE_fopen_for_appending)
std::FILE* DoorProbe(const char* path) { return std::fopen(path, "a"); }
#elif defined(DOOR_PROBE_file_object_remove)
bool DoorProbe(const QString& path) {
  QFile f(path);
  return f.remove();
}
#elif defined(DOOR_PROBE_filesystem_remove)
bool DoorProbe(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::remove(path, error);
}
// Reads.
#elif defined(DOOR_PROBE_posix_open_read_only)
int DoorProbe(const char* path) { return ::open(path, O_RDONLY); }
#elif defined(DOOR_PROBE_image_of_a_path)
int DoorProbe(const QString& path) { return QImage(path).width(); }
#elif defined(DOOR_PROBE_image_reader_of_a_path)
QImage DoorProbe(const QString& path) {
  QImageReader reader(path);
  return reader.read();
}
#elif defined(DOOR_PROBE_icon_of_a_name)
bool DoorProbe(const QString& name) { return QIcon(name).isNull(); }
#elif defined(DOOR_PROBE_pixmap_load)
bool DoorProbe(QPixmap& pixmap, const QString& path) { return pixmap.load(path); }
#elif defined(DOOR_PROBE_mime_type_for_file)
QString DoorProbe(const QString& path) { return QMimeDatabase().mimeTypeForFile(path).name(); }
#elif defined(DOOR_PROBE_io_device_base_read_only)
bool DoorProbe(const QString& path) {
  QFile f(path);
  return f.open(QIODeviceBase::ReadOnly);
}
#elif defined(DOOR_PROBE_mode_on_the_next_line)
// clang-format off
bool DoorProbe(const QString& path) {
  QFile f(path);
  return f.open(
      QIODevice::ReadOnly);
}
// clang-format on
#elif defined(DOOR_PROBE_open_through_a_device)
// A device's open through a reference is a virtual call and imports no
// symbol; the file it opens was named where it was made.
bool OpenForReading(QIODevice& device) { return device.open(QIODevice::ReadOnly); }
bool DoorProbe(const QString& path) {
  QFile f(path);
  return OpenForReading(f);
}
#elif defined(DOOR_PROBE_ifstream_of_a_path)
bool DoorProbe(const std::filesystem::path& path) { return std::ifstream(path, std::ios::binary).good(); }
#else
#error "built without a DOOR_PROBE_<case>"
#endif
