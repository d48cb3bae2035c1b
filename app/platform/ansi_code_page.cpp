#include "platform/ansi_code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <atomic>
#include <iterator>

namespace ansi_cp {
namespace {

struct CodePage {
  int number;
  const char* name;
};

// Windows code page numbers and the names ICU (behind QStringConverter) uses.
constexpr CodePage kCodePages[] = {
    {437, "IBM437"},        {737, "IBM737"},        {775, "IBM775"},        {850, "IBM850"},
    {852, "IBM852"},        {855, "IBM855"},        {857, "IBM857"},        {860, "IBM860"},
    {861, "IBM861"},        {862, "IBM862"},        {863, "IBM863"},        {864, "IBM864"},
    {865, "IBM865"},        {866, "IBM866"},        {869, "IBM869"},        {874, "windows-874"},
    {932, "Shift_JIS"},     {936, "GBK"},           {949, "windows-949"},   {950, "Big5"},
    {1200, "UTF-16LE"},     {1201, "UTF-16BE"},     {1250, "windows-1250"}, {1251, "windows-1251"},
    {1252, "windows-1252"}, {1253, "windows-1253"}, {1254, "windows-1254"}, {1255, "windows-1255"},
    {1256, "windows-1256"}, {1257, "windows-1257"}, {1258, "windows-1258"}, {10000, "macintosh"},
    {20127, "US-ASCII"},    {20866, "KOI8-R"},      {21866, "KOI8-U"},      {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"},
    {28605, "ISO-8859-15"}, {50220, "ISO-2022-JP"}, {51932, "EUC-JP"},      {51949, "EUC-KR"},
    {54936, "GB18030"},     {65001, "UTF-8"},
};

std::atomic<int> gAnsiCodePage{CP_UTF8};
std::atomic<int> gLegacyCodePage{1252};

int Resolve(int codePage) {
  if (codePage == CP_ACP) return gAnsiCodePage.load();
  if (codePage == CP_OEMCP) return 437;
  return codePage;
}

const char* NameOf(int number) {
  for (const CodePage& cp : kCodePages)
    if (cp.number == number) return cp.name;
  return nullptr;
}

// The name to convert with: the page's own, else the legacy page's, else
// windows-1252, which every Qt build with ICU knows.
const char* UsableName(int codePage) {
  if (const char* n = CodePageName(codePage)) return n;
  if (const char* n = CodePageName(gLegacyCodePage.load())) return n;
  return "windows-1252";
}

bool IsUtf8Name(const char* name) { return std::string_view(name) == "UTF-8"; }

}  // namespace

const char* CodePageName(int codePage) {
  const char* name = NameOf(Resolve(codePage));
  if (!name) return nullptr;
  // A page this build cannot convert is as good as unknown.
  return QStringDecoder(name).isValid() ? name : nullptr;
}

std::vector<int> KnownCodePages() {
  std::vector<int> out;
  for (const CodePage& cp : kCodePages)
    if (CodePageName(cp.number)) out.push_back(cp.number);
  return out;
}

int AnsiCodePage() { return gAnsiCodePage.load(); }
void SetAnsiCodePage(int codePage) {
  if (codePage != CP_ACP && codePage != CP_OEMCP && NameOf(codePage)) gAnsiCodePage = codePage;
}
int LegacyCodePage() { return gLegacyCodePage.load(); }
void SetLegacyCodePage(int codePage) {
  if (codePage != CP_ACP && codePage != CP_OEMCP && NameOf(codePage)) gLegacyCodePage = codePage;
}

QString Widen(std::string_view bytes, int codePage) {
  const char* name = UsableName(codePage);
  if (IsUtf8Name(name)) return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  QStringDecoder decoder(name, QStringConverter::Flag::Stateless);
  return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

std::string Narrow(const QString& text, int codePage) {
  const char* name = UsableName(codePage);
  if (IsUtf8Name(name)) return text.toStdString();
  QStringEncoder encoder(name, QStringConverter::Flag::Stateless);
  QByteArray whole = encoder.encode(text);
  // The converter substitutes an unmappable character with its own byte
  // (SUB, 0x1A); Windows writes '?'. Only when a SUB shows up that the text
  // did not hold is the text converted again one character at a time.
  if (!whole.contains('\x1A') || whole.count('\x1A') == text.count(QChar(0x1A)))
    return std::string(whole.constData(), size_t(whole.size()));
  std::string out;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
    const QString one = text.mid(i, len);
    QStringEncoder single(name, QStringConverter::Flag::Stateless);
    const QByteArray b = single.encode(one);
    if (single.hasError() || b.isEmpty() || (b == "\x1A" && one != QString(QChar(0x1A))))
      out += '?';
    else
      out.append(b.constData(), size_t(b.size()));
    i += len;
  }
  return out;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (int k = 1; k < len; ++k) {
      const unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values above U+10FFFF are not UTF-8.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

QString DecodeName(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  return Widen(bytes, gLegacyCodePage.load());
}

std::string EncodeName(const QString& name) { return name.toStdString(); }

std::vector<std::string> PasswordEncodings(const QString& password) {
  std::vector<std::string> out{password.toStdString()};
  const int legacy = gLegacyCodePage.load();
  std::string narrow = Narrow(password, legacy);
  // Only an exact form is worth trying: a '?' standing for a character the
  // page lacks would be a different password.
  if (narrow != out.front() && Widen(narrow, legacy) == password) out.push_back(std::move(narrow));
  return out;
}

}  // namespace ansi_cp
