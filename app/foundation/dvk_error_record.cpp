#include "foundation/dvk_error_record.h"

#include "foundation/dll_wrapper.h"

namespace {

std::string Copy(const char* text) { return text ? text : ""; }

}  // namespace

TDvkErrorRecord TDvkErrorRecord::Capture(TDVK_DllWrapper& dvk) {
  return {Copy(dvk._error_getid()), Copy(dvk._error_getmsg()), Copy(dvk._error_getwhere()),
          Copy(dvk._error_getparameters()), Copy(dvk._error_getcomments())};
}
