// Entry point of orlune. Until the main window exists it loads libdvk.so from
// the program folder, as the program will, and prints the library's version.
#include <QCoreApplication>
#include <cstdio>
#include <dlfcn.h>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QByteArray path = (QCoreApplication::applicationDirPath() + "/libdvk.so").toLocal8Bit();
  void* lib = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "Fails to load '%s'\n", path.constData());
    return 1;
  }
  using GetVersion = int32_t (*)();
  auto get_version = reinterpret_cast<GetVersion>(dlsym(lib, "_get_version"));
  if (!get_version) {
    std::fprintf(stderr, "libdvk.so lacks the export _get_version\n");
    return 1;
  }
  const int32_t v = get_version();
  std::printf("Orlune: libdvk.so version %d.%d.%d\n", (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  dlclose(lib);
  return 0;
}
