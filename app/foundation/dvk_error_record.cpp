/*
 * Copies the library's error texts into strings of the record's own, null as empty. NamingAs
 * returns a record with one name swapped for another, leaving id and where alone.
 */
#include "foundation/dvk_error_record.h"

#include "foundation/dll_wrapper.h"

namespace {

std::string Copy(const char* text) { return text ? text : ""; }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so replacing "a" with "aa" ends.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

TDvkErrorRecord TDvkErrorRecord::Capture(TDVK_DllWrapper& dvk) {
  return {Copy(dvk._error_getid()), Copy(dvk._error_getmsg()), Copy(dvk._error_getwhere()),
          Copy(dvk._error_getparameters()), Copy(dvk._error_getcomments())};
}

TDvkErrorRecord TDvkErrorRecord::NamingAs(const std::string& written, const std::string& shown) const {
  // An empty text would match at every position.
  if (written.empty() || written == shown) return *this;
  return {id, Replaced(message, written, shown), where, Replaced(parameters, written, shown),
          Replaced(comments, written, shown)};
}
