// Handlers by name: what the menu rows and the button rows resolve. The
// table is the command list's built rows.
#include "mainform/main_form.h"

#include <cstring>

TMainFormHandler TMainForm::HandlerOf(const char* handlerName) {
  struct Entry {
    const char* name;
    TMainFormHandler handler;
  };
#define MAIN_FORM_BIND_HANDLER_Built(handler) {#handler, &TMainForm::handler},
#define MAIN_FORM_BIND_HANDLER_NotBuilt(handler)
#define MAIN_FORM_BIND_HANDLER(handler, built, group, title) MAIN_FORM_BIND_HANDLER_##built(handler)
  static const Entry kHandlers[] = {MAIN_FORM_COMMAND_LIST(MAIN_FORM_BIND_HANDLER)};
#undef MAIN_FORM_BIND_HANDLER
#undef MAIN_FORM_BIND_HANDLER_NotBuilt
#undef MAIN_FORM_BIND_HANDLER_Built
  if (!handlerName) return nullptr;
  for (const Entry& e : kHandlers)
    if (std::strcmp(e.name, handlerName) == 0) return e.handler;
  return nullptr;
}
