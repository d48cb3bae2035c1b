#pragma once
// 8-bit text by Windows code-page number. The program's "ANSI" text is UTF-8
// on Linux (code page 0 resolves to the ANSI page, 65001 unless changed);
// names written by older programs may be in a legacy code page, a setting
// that defaults to windows-1252. Conversions run on QStringDecoder and
// QStringEncoder; a character the target page cannot hold becomes '?'.

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace ansi_cp {

constexpr int CP_ACP = 0;    // the ANSI page (see AnsiCodePage)
constexpr int CP_OEMCP = 1;  // the console page: 437
constexpr int CP_UTF8 = 65001;

// The encoding name Qt knows for a code page; nullptr when the number is
// unknown or this Qt cannot convert it. Code page 0 and 1 are resolved first.
const char* CodePageName(int codePage);
// Every code page number CodePageName knows, in ascending order.
std::vector<int> KnownCodePages();

// What code page 0 means; 65001 by default.
int AnsiCodePage();
void SetAnsiCodePage(int codePage);
// The code page of names that are not valid UTF-8; 1252 by default.
int LegacyCodePage();
void SetLegacyCodePage(int codePage);

// Bytes to text. An unknown code page decodes through the legacy page;
// bytes that are invalid in the page become U+FFFD.
QString Widen(std::string_view bytes, int codePage = CP_ACP);
// Text to bytes. An unknown code page encodes through the legacy page;
// each character the page cannot hold becomes '?'.
std::string Narrow(const QString& text, int codePage = CP_ACP);

bool IsValidUtf8(std::string_view bytes);
// A name from a document: UTF-8 when it is valid UTF-8, else the legacy page.
QString DecodeName(std::string_view bytes);
// New names and hints are written as UTF-8.
std::string EncodeName(const QString& name);
// The byte forms to try a typed password in, in order: UTF-8, then the
// legacy page when that differs and holds every character. The caller wipes
// the strings after use.
std::vector<std::string> PasswordEncodings(const QString& password);

}  // namespace ansi_cp
