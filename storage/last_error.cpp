#include "storage/last_error.h"

namespace dvk {

namespace {
// Recording never raises: assigning a text may allocate, so an allocation
// failure leaves that text empty instead of escaping the boundary.
void AssignNoThrow(std::string& to, const char* text) noexcept {
  try {
    to.assign(text ? text : "");
  } catch (...) {
    to.clear();
  }
}
}  // namespace

LastErrorRecord& LastError::Get() {
  static thread_local LastErrorRecord record;
  return record;
}

void LastError::Clear() {
  LastErrorRecord& r = Get();
  r.identifier.clear();
  r.message.clear();
  r.where.clear();
  r.parameters.clear();
  r.comments.clear();
}

void LastError::Set(const char* identifier, const char* message, const char* where, const char* parameters,
                    const char* comments) {
  LastErrorRecord& r = Get();
  AssignNoThrow(r.identifier, identifier);
  AssignNoThrow(r.message, message);
  AssignNoThrow(r.where, where);
  AssignNoThrow(r.parameters, parameters);
  AssignNoThrow(r.comments, comments);
}

void LastError::SetUnknown() { Set(kUnknownExceptionId, kUnknownExceptionMsg, "", "", ""); }

}  // namespace dvk
