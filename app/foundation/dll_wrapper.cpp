/*
 * Loads the storage library, looks up its exports by name and keeps one binding for the process.
 * GetDvkLibrary builds it on demand through DvkLibraryPath, the loader, BindDvkExports and
 * CountDvkChanges; FreeDvkLibrary destroys it, after which pointers handed out earlier must not be
 * used. UnpackDocFile uses a binding to unpack text files, and CollectEntryNames fills a
 * TFindEntries during an enumeration.
 */
#include "foundation/dll_wrapper.h"

#include <cstdio>
#include <dlfcn.h>
#include <iterator>
#include <memory>

#include "common/my_tools.h"
#include "common/temp_file.h"
#include "foundation/config_options.h"
#include "foundation/dvk_change_count.h"
#include "platform/exception.h"

namespace {

constexpr const char* kExportNames[] = {
#define DVK_BINDING_NAME(name) #name,
    DVK_EXPORT_LIST(DVK_BINDING_NAME)
#undef DVK_BINDING_NAME
};
static_assert(std::size(kExportNames) == DVK_EXPORT_COUNT, "the binding knows every export");

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Building the value from single bytes makes the test independent of the host's byte order. It
// also moves the file position past the four magic bytes, which UnpackDocFile relies on when it
// copies the rest.
bool StartsWithMagic(std::FILE* f) {
  unsigned char head[4];
  if (std::fread(head, 1, 4, f) != 4) return false;
  const uint32_t value = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
  return value == kPackedDocMagic;
}

std::unique_ptr<TDVK_DllWrapper>& Holder() {
  static std::unique_ptr<TDVK_DllWrapper> library;
  return library;
}

}  // namespace

_TDllLoader::_TDllLoader(const std::string& path) : path_(path) {
  module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* reason = ::dlerror();
    throw Exception("Fails to load '" + path + "'" + (reason ? std::string("\n") + reason : std::string()));
  }
}

_TDllLoader::~_TDllLoader() {
  if (module) ::dlclose(module);
}

void* _TDllLoader::GetProc(const char* name) const { return module && name ? ::dlsym(module, name) : nullptr; }

const char* const* DvkExportNames() { return kExportNames; }

void BindDvkExports(TDvkExports& exports, const std::function<void*(const char* name)>& lookup,
                    const std::string& libraryName) {
  // Pointers are gathered in a local table and assigned at the end, so a missing export leaves the
  // caller's table untouched.
  TDvkExports bound;
  int i = 0;
  // Walks the names and the members in the same (binding) order.
#define DVK_BINDING_BIND(name)                                                                         \
  {                                                                                                    \
    void* address = lookup(kExportNames[i++]);                                                         \
    if (!address)                                                                                      \
      throw Exception("'" + libraryName +                                                              \
                      "' lacks the export '" #name                                                     \
                      "'. The library does not belong to this version of the program; reinstall it."); \
    bound.name = reinterpret_cast<decltype(bound.name)>(address);                                      \
  }
  DVK_EXPORT_LIST(DVK_BINDING_BIND)
#undef DVK_BINDING_BIND
  exports = bound;
}

TDVK_DllWrapper::TDVK_DllWrapper(const std::string& path) : _TDllLoader(path) {
  const size_t slash = path.rfind('/');
  // The loader base is complete here, so a throw from the binding runs its destructor and closes
  // the library.
  BindDvkExports(
      *this, [this](const char* name) { return GetProc(name); },
      slash == std::string::npos ? path : path.substr(slash + 1));
  // Must follow the binding, since it swaps bound pointers for counting ones.
  countsChanges_ = CountDvkChanges(*this);
}

TDVK_DllWrapper::~TDVK_DllWrapper() {
  // Runs before the base closes the library; a binding that was refused counting holds no place to
  // give back.
  if (countsChanges_) StopCountingDvkChanges();
}

std::string DvkLibraryPath() {
  const std::string folder =
      ConfigOptions.programFolder.empty() ? MyTools::GetProgramFolder() : ConfigOptions.programFolder;
  return MyTools::CombinePath(folder, "libdvk.so");
}

TDVK_DllWrapper* GetDvkLibrary() {
  std::unique_ptr<TDVK_DllWrapper>& holder = Holder();
  if (!holder) {
    const std::string path = DvkLibraryPath();
    try {
      holder = std::make_unique<TDVK_DllWrapper>(path);
    } catch (const Exception& e) {
      // Keep the loader's reason (the system's text, or the missing export)
      // without repeating the first line.
      std::string reason = e.Message();
      // From "Fails to load '/p/libdvk.so'", a line break and "no such file", just "no such file"
      // is kept; a missing-export message begins differently and stays whole.
      if (reason.rfind("Fails to load '", 0) == 0) {
        const size_t eol = reason.find('\n');
        reason = eol == std::string::npos ? std::string() : reason.substr(eol + 1);
      }
      throw Exception("Fails to load '" + path +
                      "': the storage engine this program depends on cannot be loaded. "
                      "Reinstall the program to repair the missing component." +
                      (reason.empty() ? std::string() : "\n" + reason));
    }
  }
  return holder.get();
}

void FreeDvkLibrary() { Holder().reset(); }

bool IsPackedDocFile(const char* path) {
  File f(std::fopen(path ? path : "", "rb"));
  return f && StartsWithMagic(f.get());
}

bool UnpackDocFile(const TDVK_DllWrapper* library, const char* source, const char* dest) {
  if (!library || !source || !dest || !MyTools::PathExists(source)) return false;
  TMyString temp;
  try {
    TTempFile("", "~zv", false).MakeName(temp);
  } catch (...) {
    return false;
  }
  // Declared outside the block below so that both files are closed before the removal.
  TAutoRemoveFile removeTemp(temp.c_str(), true);
  {
    File in(std::fopen(source, "rb"));
    if (!in || !StartsWithMagic(in.get())) return false;
    File out(std::fopen(temp.c_str(), "wb"));
    if (!out) return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0)
      if (std::fwrite(buffer, 1, n, out.get()) != n) return false;
    // fread returns 0 at the end and on an error alike, so ferror tells them apart. Buffered data
    // may fail to reach the file as late as fclose, so its result counts; release keeps the
    // deleter from closing the file twice.
    if (std::ferror(in.get()) || std::fclose(out.release()) != 0) return false;
  }
  return library->_unpack_file(temp.c_str(), dest, 0);
}

void TFindEntries::Clear() {
  fileNames.Clear();
  folderNames.Clear();
  fileHints.Clear();
  folderHints.Clear();
}

int32_t CollectEntryNames(int32_t isFolder, const char* name, const char* hint, int32_t attr, intptr_t userValue) {
  auto* collector = reinterpret_cast<TFindEntries*>(userValue);
  if (!collector) return 0;
  // An entry without attribute bits passes whatever the mask. With mask 2, attr 4 is skipped and
  // attr 6 taken; a skipped entry still returns 1 so that the enumeration goes on.
  if (attr != 0 && (attr & collector->attrMask) == 0) return 1;
  if (isFolder) {
    if (collector->kinds & 2) {
      // Name and hint are added together, a null hint as empty text, to keep both lists at the
      // same index.
      collector->folderNames.Add(name ? name : "", attr);
      collector->folderHints.Add(hint ? hint : "");
    }
  } else if (collector->kinds & 1) {
    collector->fileNames.Add(name ? name : "", attr);
    collector->fileHints.Add(hint ? hint : "");
  }
  return 1;
}
