#pragma once
// The frame every guarded export runs in: the caller clears the last-error
// record, tests its null handle, then runs the operation here. A library
// exception fills the record from its five texts; anything else (a plain
// integer failure, std::bad_alloc, whatever a callback throws) becomes
// ".UnknownException". No exception ever leaves the library.

#include <cstring>

#include "common/my_exception.h"
#include "storage/dvk_api.h"
#include "storage/last_error.h"

class TStructStorageDocument;
class _TEntryBase;
class TFolderEntry;
class TFileEntry;

namespace dvk {

// Whether a cancelled password prompt stays out of the record.
enum class Cancel { Record, Unrecorded };

template <class R, class F>
R Guarded(R failure, Cancel cancel, F&& op) noexcept {
  try {
    return op();
  } catch (const EMyLocaleException& e) {
    if (!(cancel == Cancel::Unrecorded && std::strcmp(e.Identifier.c_str(), kCancelledId) == 0))
      LastError::Set(e.Identifier.c_str(), e.Message.c_str(), e.Where.c_str(), e.Parameters.c_str(),
                     e.Comments.c_str());
    return failure;
  } catch (...) {
    LastError::SetUnknown();
    return failure;
  }
}

template <class R, class F>
R Guarded(R failure, F&& op) noexcept {
  return Guarded(failure, Cancel::Record, static_cast<F&&>(op));
}

// Handle checks: a handle that is not a live object of the expected kind
// fails with ".InvalidHandle" instead of being dereferenced.
TStructStorageDocument& CheckDoc(TStructStorageDocument* doc);
_TEntryBase& CheckEntry(_TEntryBase* entry);
TFolderEntry& CheckFolder(TFolderEntry* folder);
TFileEntry& CheckFile(TFileEntry* file);

}  // namespace dvk
