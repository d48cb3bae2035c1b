#include "foundation/my_settings.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/ascii_case.h"
#include "common/my_file_stream.h"
#include "common/my_memory_stream.h"
#include "common/user_file_writer.h"
#include "common/text_helpers.h"

namespace {

constexpr const char* kLineBreak = "\r\n";
// Blanks and every control character: what a full key never holds.
constexpr int kKeyJunk = CharBlank | CharControl;

bool IsBlankOrControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

// The name of an entry line, or false when the line is no entry.
bool SplitName(const char* line, std::string_view& name, const char** valueStart) {
  if (!line) return false;
  while (IsBlankOrControl(*line)) ++line;
  if (!*line || *line == ';' || *line == '#' || *line == '=') return false;
  const char* eq = std::strchr(line, '=');
  if (!eq) return false;
  const char* end = eq;
  while (end > line && IsBlankOrControl(end[-1])) --end;
  name = std::string_view(line, end - line);
  if (valueStart) *valueStart = eq + 1;
  return true;
}

// Index of the first entry line named key (ASCII case ignored), -1.
int FindEntryLine(TMyStrList& lines, std::string_view key) {
  std::string_view name;
  for (int i = 0; i < lines.Count(); ++i) {
    if (SplitName(lines.Text(i), name, nullptr) && ascii::EqualNoCase(name, key)) return i;
  }
  return -1;
}

std::string CleanKey(const char* key) {
  std::string out = key ? key : "";
  StrRemoveChars(out.data(), kKeyJunk);
  out.resize(std::strlen(out.c_str()));
  return out;
}

bool FullKey(const char* section, const char* key, TMyString& out) { return MakeSettingsKey(section, key, out); }

}  // namespace

// ---- Free functions -------------------------------------------------------

void SplitSettingsText(const char* text, TMyStrList& lines) {
  // Lines end in CR LF, as the program writes them, or in LF alone, as every
  // Linux editor writes them; a CR anywhere else stays in its line. A line
  // end after the last line adds no empty line. The text ends at its first
  // zero byte, as a C string does.
  lines.Clear();
  std::string_view rest = text ? text : "";
  while (!rest.empty()) {
    const auto lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    if (lf == std::string_view::npos) {
      rest = {};
    } else {
      rest.remove_prefix(lf + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    lines.AddText(std::string(line).c_str());
  }
}

bool MakeSettingsKey(const char* section, const char* key, TMyString& out) {
  std::string full = section ? section : "";
  full += '.';
  full += key ? key : "";
  full = CleanKey(full.c_str());
  if (full == ".") {
    out.Clear();
    return false;
  }
  out.Assign(full.c_str());
  return true;
}

void BuildSettingsLine(const char* fullKey, const char* value, TMyString& out) {
  const std::string key = CleanKey(fullKey);
  if (key.empty()) throw std::invalid_argument("BuildSettingsLine: empty settings key");
  // Loading cuts lines at every LF, so a value must hold none: a line break
  // inside it (an LF with the CRs before it) becomes one blank.
  std::string text = value ? value : "";
  std::string safe;
  safe.reserve(text.size());
  for (char c : text) {
    if (c == '\n') {
      while (!safe.empty() && safe.back() == '\r') safe.pop_back();
      c = ' ';
    }
    safe.push_back(c);
  }
  std::string line = key;
  line += "\t\t=";
  line += safe;
  out.Assign(line.c_str());
}

bool SplitSettingsLine(const char* line, TMyString& name, TMyString& value) {
  std::string_view n;
  const char* v = nullptr;
  if (!SplitName(line, n, &v)) return false;
  name.Assign(std::string(n).c_str());
  value.Assign(v);
  return true;
}

int SettingsKeyHash(const char* text, int bits) {
  if (!text) return 0;
  const int mask = bits >= 31 ? INT_MAX : (1 << (bits > 0 ? bits : 0)) - 1;
  int h = 0;
  for (const char* c = text; *c; ++c) {
    h += static_cast<signed char>(ascii::ToLower(*c));
    h &= mask;
  }
  return h;
}

bool SettingsTextToBool(const char* value) {
  static const char* const kFalseWords[] = {"none", "false", "no", "n", ".f.", "f", "0"};
  const char* v = value ? value : "";
  for (const char* w : kFalseWords)
    if (ascii::EqualNoCase(v, w)) return false;
  return true;
}

int SettingsTextToInt(const char* value) {
  const char* v = value ? value : "";
  while (IsBlankOrControl(*v)) ++v;
  const std::size_t n = std::strlen(v);
  if (n > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
    // What the C library's "%x" reads: strtoul in base 16.
    char* end = nullptr;
    const unsigned long x = std::strtoul(v + 2, &end, 16);
    if (end != v + 2) return static_cast<int>(static_cast<uint32_t>(x));  // 0xffffffff reads -1
  }
  // atoi: optional sign and decimal digits; no digits read 0. strtol keeps
  // a huge value from being undefined; it is then cut to the int range.
  const long l = std::strtol(v, nullptr, 10);
  if (l > INT_MAX) return INT_MAX;
  if (l < INT_MIN) return INT_MIN;
  return static_cast<int>(l);
}

double SettingsTextToFloat(const char* value) {
  // from_chars never looks at the locale: "15.5" reads 15.5 under a German
  // locale too. Like strtod it skips leading blanks and reads a prefix.
  const char* v = value ? value : "";
  while (*v == ' ' || (*v >= '\t' && *v <= '\r')) ++v;
  if (*v == '+') ++v;
  double d = 0;
  const auto r = std::from_chars(v, v + std::strlen(v), d, std::chars_format::general);
  return r.ec == std::errc() ? d : 0.0;
}

// ---- TMySettings ----------------------------------------------------------

TMySettings::TMySettings() : lines(true) {}

TMySettings::~TMySettings() = default;

bool TMySettings::FindValue(const char* fullKey, TMyString& value) {
  if (IsEmptyStr(fullKey)) return false;
  const int i = FindEntryLine(lines, fullKey);
  if (i < 0) return false;
  TMyString name;
  return SplitSettingsLine(lines.Text(i), name, value);
}

bool TMySettings::SetValue(const char* fullKey, const char* value) {
  if (IsEmptyStr(fullKey) || CleanKey(fullKey).empty()) return false;
  TMyString line;
  BuildSettingsLine(fullKey, value, line);
  const int i = FindEntryLine(lines, CleanKey(fullKey).c_str());
  if (i >= 0)
    lines.SetText(i, line.c_str());
  else
    lines.AddText(line.c_str());
  return true;
}

void TMySettings::Clear() { lines.Clear(); }

bool TMySettings::SaveToStream(TMyStream& stream) {
  try {
    WriteStrListToStream(lines, &stream, kLineBreak);
    return true;
  } catch (...) {
    return false;
  }
}

bool TMySettings::LoadFromStream(TMyStream& stream) {
  Clear();
  try {
    const int n = stream.GetRemaining();
    std::string text(n > 0 ? n : 0, '\0');
    if (n > 0) stream.read(text.data(), n);
    SplitSettingsText(text.c_str(), lines);
    return true;
  } catch (...) {
    Clear();
    return false;
  }
}

bool TMySettings::LoadFromFile(const char* path) {
  if (IsEmptyStr(path)) return false;
  try {
    TMyOpenReadFile file(path);
    return LoadFromStream(file);
  } catch (...) {
    return false;  // could not be opened: the lines stay as they were
  }
}

bool TMySettings::SaveToFile(const char* path, TUserFileError* error) {
  TUserFileError failure;
  failure.err = ENOENT;
  if (IsEmptyStr(path)) {
    if (error) *error = failure;
    return false;
  }
  TMyMemoryStream text;
  failure.err = EIO;
  if (!SaveToStream(text)) {
    if (error) *error = failure;
    return false;
  }
  // Write through a symbolic link to the file it names, as an in-place
  // write would, instead of replacing the link.
  std::string target = path;
  if (char* real = ::realpath(path, nullptr)) {
    target = real;
    std::free(real);
  }
  failure = WriteUserFile(target.c_str(), text.GetMemory(), size_t(text.GetSize()), TUserFileWriter::kMayCreate);
  if (error) *error = failure;
  return !failure.Failed();
}

bool TMySettings::ReadString(const char* section, const char* key, TMyString& value) {
  TMyString full;
  return FullKey(section, key, full) && FindValue(full.c_str(), value);
}

bool TMySettings::ReadBool(const char* section, const char* key, bool& value) {
  TMyString text;
  if (!ReadString(section, key, text)) return false;
  value = SettingsTextToBool(text.c_str());
  return true;
}

bool TMySettings::ReadInt(const char* section, const char* key, int& value) {
  TMyString text;
  if (!ReadString(section, key, text)) return false;
  value = SettingsTextToInt(text.c_str());
  return true;
}

bool TMySettings::ReadFloat(const char* section, const char* key, double& value) {
  TMyString text;
  if (!ReadString(section, key, text)) return false;
  value = SettingsTextToFloat(text.c_str());
  return true;
}

bool TMySettings::WriteString(const char* section, const char* key, const char* value) {
  TMyString full;
  return FullKey(section, key, full) && SetValue(full.c_str(), value);
}

bool TMySettings::WriteBool(const char* section, const char* key, bool value) {
  return WriteString(section, key, value ? "true" : "false");
}

bool TMySettings::WriteInt(const char* section, const char* key, int value) {
  return WriteString(section, key, std::to_string(value).c_str());
}

bool TMySettings::WriteColor(const char* section, const char* key, int value) {
  char buf[16] = "0x";
  const auto r = std::to_chars(buf + 2, buf + sizeof buf - 1, static_cast<uint32_t>(value), 16);
  *r.ptr = '\0';
  return WriteString(section, key, buf);
}

bool TMySettings::WriteFloat(const char* section, const char* key, double value) {
  return WriteString(section, key, TMyString(value, 6, false).c_str());
}

// ---- _TMySettingsWithHash -------------------------------------------------

_TSameHashValLink1::_TSameHashValLink1() : TDynaDataArrayBase<int>(nullptr, 4) {}

_TMySettingsWithHash::_TMySettingsWithHash() : table_(nullptr, true, 32) {}

_TMySettingsWithHash::~_TMySettingsWithHash() = default;

void _TMySettingsWithHash::_DropHash() {
  table_.Clear();
  bits_ = -1;
}

void _TMySettingsWithHash::BuildHash(int bits) {
  _DropHash();
  if (bits < 2 || bits > 20) return;
  const int buckets = 1 << bits;
  _TSameHashValLink1* none = nullptr;
  table_.Reserve(buckets, false);
  for (int i = 0; i < buckets; ++i) table_.Add(&none);
  bits_ = bits;
  std::string_view name;
  for (int i = 0; i < lines.Count(); ++i) {
    if (!SplitName(lines.Text(i), name, nullptr)) continue;
    _TSameHashValLink1** slot = table_.GetAt(SettingsKeyHash(std::string(name).c_str(), bits));
    if (!*slot) *slot = new _TSameHashValLink1();
    (*slot)->Add(&i);
  }
}

bool _TMySettingsWithHash::FindValue(const char* fullKey, TMyString& value) {
  if (bits_ < 0) return TMySettings::FindValue(fullKey, value);
  if (IsEmptyStr(fullKey)) return false;
  _TSameHashValLink1* bucket = table_.Item(SettingsKeyHash(fullKey, bits_));
  if (!bucket) return false;
  TMyString name, text;
  for (int k = 0; k < bucket->Count(); ++k) {
    if (SplitSettingsLine(lines.Text(*bucket->GetAt(k)), name, text) && ascii::EqualNoCase(name.c_str(), fullKey)) {
      value = text;
      return true;
    }
  }
  return false;
}

bool _TMySettingsWithHash::SetValue(const char* fullKey, const char* value) {
  const bool ok = TMySettings::SetValue(fullKey, value);
  if (ok && bits_ >= 0) BuildHash(bits_);  // writes are rare: rebuild keeps the table exact
  return ok;
}

void _TMySettingsWithHash::Clear() {
  _DropHash();
  TMySettings::Clear();
}

bool _TMySettingsWithHash::LoadFromStream(TMyStream& stream) {
  _DropHash();
  if (!TMySettings::LoadFromStream(stream)) return false;
  BuildHash(9);
  return true;
}
