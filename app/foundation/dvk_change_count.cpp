// The count of library calls that may have changed a document.
#include "foundation/dvk_change_count.h"

#include <atomic>
#include <tuple>

#include "foundation/dll_wrapper.h"

namespace {

std::atomic<uint64_t> changes{0};

// The stand-ins are plain functions, so the export each one calls is kept
// in a static of its own; Member tells apart exports of the same type.
template <auto Member, class F>
struct TCounted;
template <auto Member, class R, class... A>
struct TCounted<Member, R (*)(A...)> {
  static inline R (*real)(A...) = nullptr;
  static R Always(A... a) {
    changes.fetch_add(1, std::memory_order_relaxed);
    return real(a...);
  }
  // For the getters whose last argument says whether to create the entry.
  static R WhenCreating(A... a) {
    if (std::get<sizeof...(A) - 1>(std::forward_as_tuple(a...))) changes.fetch_add(1, std::memory_order_relaxed);
    return real(a...);
  }
};

// Bindings whose exports go through the stand-ins now.
int holders = 0;

// Whether the stand-in of member can serve this export.
template <auto Member, class F>
bool Free(F export_) {
  using C = TCounted<Member, F>;
  return holders == 0 || !C::real || C::real == export_;
}

template <auto Member, bool OnlyWhenCreating, class F>
void Count(F& export_) {
  using C = TCounted<Member, F>;
  C::real = export_;
  if constexpr (OnlyWhenCreating)
    export_ = &C::WhenCreating;
  else
    export_ = &C::Always;
}

// Exports that never change a document.
#define DVK_READING_LIST(X)                                                                                      \
  X(_get_version) X(_get_copyright) X(_get_contactmsg) X(_get_packname) X(_dvk_comparetime) X(_error_getid)     \
  X(_error_getmsg) X(_error_getwhere) X(_error_getparameters) X(_error_getcomments) X(_dvk_checkfile)           \
  X(_pack_file) X(_unpack_file) X(dvk_export_file) X(dvk_get_filecount) X(dvk_get_foldercount) X(dvk_get_hint) \
  X(dvk_get_attr) X(dvk_enum_entries) X(dvk_path_exists) X(dvk_ismodified) X(dvk_isreadonly) X(dvk_isbuffered) \
  X(dvk_get_defpackmethod) X(dvk_get_defpacklevel) X(dvk_get_pwdhash) X(dvk_doc_passwdok)                       \
  X(dvk_lock_passwdok) X(dvk_islocked) X(dvk_get_blockcount) X(dvk_get_totalsize) X(dvk_get_fragmentsize)      \
  X(dvk_get_streamsize) X(dvk_entry_gettime) X(dvk_entry_getname) X(dvk_entry_gethint) X(dvk_entry_getattr)     \
  X(dvk_entry_getappattr) X(dvk_entry_getowner) X(dvk_entry_getindex) X(dvk_entry_getextra)                     \
  X(dvk_folder_getpwdhash) X(dvk_folder_entryexist) X(dvk_folder_subfoldercount) X(dvk_folder_filescount)      \
  X(dvk_folder_passwdok) X(dvk_file_exportto) X(dvk_file_getsize) X(dvk_file_getpackmethod)                    \
  X(dvk_file_getpacklevel)
// Exports that change a document only when their last argument asks them to
// create the entry.
#define DVK_CREATING_LIST(X) X(dvk_get_folder) X(dvk_get_file) X(dvk_folder_getfile)

#define DVK_NAME_OF(name) #name,
constexpr const char* kAll[] = {DVK_EXPORT_LIST(DVK_NAME_OF)};
constexpr const char* kReading[] = {DVK_READING_LIST(DVK_NAME_OF)};
constexpr const char* kCreating[] = {DVK_CREATING_LIST(DVK_NAME_OF)};
#undef DVK_NAME_OF

constexpr bool Same(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}
template <size_t N>
constexpr bool IsIn(const char* name, const char* const (&list)[N]) {
  for (const char* entry : list)
    if (Same(name, entry)) return true;
  return false;
}
template <size_t N>
constexpr bool AllExports(const char* const (&list)[N]) {
  for (const char* entry : list)
    if (!IsIn(entry, kAll)) return false;
  return true;
}
static_assert(AllExports(kReading) && AllExports(kCreating), "the lists name exports");

}  // namespace

bool MayChangeDocuments(const char* exportName) {
  return exportName && IsIn(exportName, kAll) && !IsIn(exportName, kReading);
}

uint64_t DvkChangeCount() { return changes.load(std::memory_order_relaxed); }

bool CountDvkChanges(TDvkExports& exports) {
  bool free = true;
#define DVK_CHECK_FREE(name) free = free && Free<&TDvkExports::name>(exports.name);
  DVK_EXPORT_LIST(DVK_CHECK_FREE)
#undef DVK_CHECK_FREE
  if (!free) return false;
#define DVK_COUNT(name) \
  if constexpr (!IsIn(#name, kReading)) Count<&TDvkExports::name, IsIn(#name, kCreating)>(exports.name);
  DVK_EXPORT_LIST(DVK_COUNT)
#undef DVK_COUNT
  ++holders;
  return true;
}

void StopCountingDvkChanges() {
  if (holders > 0) --holders;
}
