#pragma once
// Message-box flags and answers with their classic values, so that callers
// keep writing MB_YESNO | MB_ICONQUESTION and comparing with IDYES. The box
// itself is shown by the prompt service (tests script the answers).

#include <QString>
#include <string>

constexpr int MB_OK = 0x00;
constexpr int MB_OKCANCEL = 0x01;
constexpr int MB_ABORTRETRYIGNORE = 0x02;
constexpr int MB_YESNOCANCEL = 0x03;
constexpr int MB_YESNO = 0x04;
constexpr int MB_RETRYCANCEL = 0x05;
constexpr int MB_TYPEMASK = 0x0F;

constexpr int MB_ICONHAND = 0x10;
constexpr int MB_ICONERROR = MB_ICONHAND;
constexpr int MB_ICONSTOP = MB_ICONHAND;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONEXCLAMATION = 0x30;
constexpr int MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr int MB_ICONASTERISK = 0x40;
constexpr int MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr int MB_ICONMASK = 0xF0;

constexpr int MB_DEFBUTTON1 = 0x000;
constexpr int MB_DEFBUTTON2 = 0x100;
constexpr int MB_DEFBUTTON3 = 0x200;
constexpr int MB_DEFMASK = 0xF00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The answers a box of these flags can give, in button order.
int MessageBoxButtons(int flags, int out[3]);
// The answer Esc or closing the window gives: IDCANCEL when the box has a
// Cancel button, IDOK for a lone OK, IDNO for Yes/No, IDIGNORE for
// Abort/Retry/Ignore.
int MessageBoxEscapeAnswer(int flags);

// A message box captioned with the application title; the answer (ID*).
int ShowAppMessageBox(const QString& text, int flags);
int ShowAppMessageBox(const std::string& utf8Text, int flags);
int ShowAppMessageBox(const char* utf8Text, int flags);
