#pragma once
// The binding of the storage library. The program does not link against
// libdvk.so: it loads it by its absolute path in the program folder and binds
// each of the 90 exports by name. A library that lacks an export is refused
// when it is bound, naming the export, so no call can go through a null
// pointer. Also here: packed text files, which need the library to unpack,
// and the collector of entry names that callers hand to dvk_enum_entries.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/string_list.h"
#include "storage/dvk_api.h"

class _TDllLoader {
 public:
  // Loads the library (RTLD_NOW | RTLD_LOCAL); raises Exception with
  // "Fails to load '<path>'" and the loader's reason when it cannot.
  explicit _TDllLoader(const std::string& path);
  _TDllLoader(const _TDllLoader&) = delete;
  _TDllLoader& operator=(const _TDllLoader&) = delete;
  virtual ~_TDllLoader();

  // The export's address; null when the library has none of that name.
  void* GetProc(const char* name) const;
  const std::string& Path() const { return path_; }

 protected:
  void* module = nullptr;

 private:
  std::string path_;
};

// One pointer per export, named and typed after it, in binding order.
struct TDvkExports {
#define DVK_BINDING_MEMBER(name) decltype(&::name) name = nullptr;
  DVK_EXPORT_LIST(DVK_BINDING_MEMBER)
#undef DVK_BINDING_MEMBER
};

// Fills every pointer through lookup (export name -> address). Raises
// Exception naming libraryName and the first export that lookup cannot find.
void BindDvkExports(TDvkExports& exports, const std::function<void*(const char* name)>& lookup,
                    const std::string& libraryName);
// The export names in binding order.
const char* const* DvkExportNames();

class TDVK_DllWrapper : public _TDllLoader, public TDvkExports {
 public:
  // Loads and binds; raises Exception when the library cannot be loaded or
  // lacks an export (the library is released again).
  explicit TDVK_DllWrapper(const std::string& path);
  ~TDVK_DllWrapper() override;
  // Whether calls through this binding are counted (DvkChangeCount), so that
  // what was looked up at one count still holds while the count stays.
  bool CountsChanges() const { return countsChanges_; }

 private:
  bool countsChanges_ = false;
};

// The process-wide binding of <program folder>/libdvk.so, made on first use.
// A failure raises Exception naming the full path and suggesting a
// reinstall; nothing is kept, so the next call tries again.
TDVK_DllWrapper* GetDvkLibrary();
// The path GetDvkLibrary loads.
std::string DvkLibraryPath();
// Releases the process-wide binding (at exit, and for tests).
void FreeDvkLibrary();

// A packed text file starts with the 32-bit little-endian value 20010823
// (bytes 47 57 31 01), followed by the text packed with the library's
// single-file packing, method 0.
constexpr uint32_t kPackedDocMagic = 20010823;
// True when the file is at least 4 bytes long and starts with the magic.
bool IsPackedDocFile(const char* path);
// Unpacks a packed text file into dest through the library. False when the
// binding is null, the source is missing or not packed, or unpacking fails.
// The intermediate file in the private temporary folder is always removed.
bool UnpackDocFile(const TDVK_DllWrapper* library, const char* source, const char* dest);

// What one enumeration of a folder collects.
class TFindEntries {
 public:
  TFindEntries() = default;
  virtual ~TFindEntries() = default;
  void Clear();

  TStringList fileNames;    // objects: the entries' attribute bits
  TStringList folderNames;  // objects: the entries' attribute bits
  TStringList fileHints;    // parallel to fileNames
  TStringList folderHints;  // parallel to folderNames
  // Entries with attribute bits are taken only when they share one with the
  // mask; the default leaves out what is only in the recycle bin. -1 takes all.
  int32_t attrMask = ~DVK_ATTR_REMOVED;
  // Bit 0: files, bit 1: folders.
  int32_t kinds = 3;
};

// The EnumEntryCallback for dvk_enum_entries; userValue is a TFindEntries*.
// 0 (stop) for a null collector, else 1.
int32_t CollectEntryNames(int32_t isFolder, const char* name, const char* hint, int32_t attr, intptr_t userValue);
