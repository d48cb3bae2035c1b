/*
 * Maps the type bits of MB_* flags to buttons and answers, and sends message boxes to the prompt
 * service. The Esc answer is worked out from the same button list, and both UTF-8 overloads end in
 * the QString one, which adds the caption.
 */
#include "platform/message_box.h"

#include "platform/app_title.h"
#include "platform/prompt_service.h"

// Icon and default-button bits are masked off first: MB_YESNO | MB_ICONQUESTION is 0x24, which
// leaves 0x04. An unknown type gets a lone OK.
int MessageBoxButtons(int flags, int out[3]) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
      out[0] = IDOK;
      out[1] = IDCANCEL;
      return 2;
    case MB_ABORTRETRYIGNORE:
      out[0] = IDABORT;
      out[1] = IDRETRY;
      out[2] = IDIGNORE;
      return 3;
    case MB_YESNOCANCEL:
      out[0] = IDYES;
      out[1] = IDNO;
      out[2] = IDCANCEL;
      return 3;
    case MB_YESNO:
      out[0] = IDYES;
      out[1] = IDNO;
      return 2;
    case MB_RETRYCANCEL:
      out[0] = IDRETRY;
      out[1] = IDCANCEL;
      return 2;
    default: out[0] = IDOK; return 1;
  }
}

int MessageBoxEscapeAnswer(int flags) {
  int buttons[3];
  const int n = MessageBoxButtons(flags, buttons);
  // Entries from n on are never set, so the loop must stop there.
  for (int i = 0; i < n; ++i)
    if (buttons[i] == IDCANCEL) return IDCANCEL;
  switch (flags & MB_TYPEMASK) {
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDIGNORE;
    default: return IDOK;
  }
}

int ShowAppMessageBox(const QString& text, int flags) { return Prompts().MessageBox(text, ApplicationTitle(), flags); }

int ShowAppMessageBox(const std::string& utf8Text, int flags) {
  return ShowAppMessageBox(QString::fromStdString(utf8Text), flags);
}

int ShowAppMessageBox(const char* utf8Text, int flags) {
  return ShowAppMessageBox(QString::fromUtf8(utf8Text ? utf8Text : ""), flags);
}
