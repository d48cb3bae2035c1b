#pragma once
// The real libdvk.so, loaded with dlopen from the program folder as the
// program loads it, every export bound by name.

#include <dlfcn.h>

#include <string>

#include "storage/dvk_api.h"

struct TDvkLibrary {
#define DVK_MEMBER(name) decltype(&::name) name = nullptr;
  DVK_EXPORT_LIST(DVK_MEMBER)
#undef DVK_MEMBER
  void* handle = nullptr;
  int missing = 0;

  TDvkLibrary() {
    const std::string path = std::string(ORLUNE_PROGRAM_DIR) + "/libdvk.so";
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
#define DVK_BIND(n)                                        \
  n = reinterpret_cast<decltype(&::n)>(dlsym(handle, #n)); \
  missing += n == nullptr;
    DVK_EXPORT_LIST(DVK_BIND)
#undef DVK_BIND
  }
  ~TDvkLibrary() {
    if (handle) dlclose(handle);
  }
  TDvkLibrary(const TDvkLibrary&) = delete;
  TDvkLibrary& operator=(const TDvkLibrary&) = delete;
  std::string Id() const { return _error_getid(); }
};

inline TDvkLibrary& DvkLibrary() {
  static TDvkLibrary lib;
  return lib;
}
