#include "foundation/auto_strings.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "common/my_string.h"
#include "common/my_tools.h"
#include "common/temp_file.h"

namespace {

// The first four bytes of a packed text file: 20010823, little-endian.
bool HasPackedMagic(const char* path) {
  unsigned char head[4] = {};
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  const size_t n = std::fread(head, 1, 4, f);
  std::fclose(f);
  return n == 4 && head[0] == 0x47 && head[1] == 0x57 && head[2] == 0x31 && head[3] == 0x01;
}

TAutoStrings::TPackedTextHooks& Hooks() {
  static TAutoStrings::TPackedTextHooks hooks{HasPackedMagic, nullptr};
  return hooks;
}

}  // namespace

void TAutoStrings::SetPackedTextHooks(TPackedTextHooks hooks) {
  if (!hooks.isPacked) hooks.isPacked = HasPackedMagic;
  Hooks() = std::move(hooks);
}

TStringList* TAutoStrings::GetStrings() {
  if (!list_) list_ = std::make_unique<TStringList>();
  return list_.get();
}

std::string TAutoStrings::Get(int index) const {
  if (!list_ || index < 0 || index >= list_->Count()) return std::string();
  return list_->Strings(index);
}

bool TAutoStrings::Put(int index, const std::string& text) {
  TStringList* list = GetStrings();
  if (index < 0 || index >= list->Count()) return false;
  list->Put(index, text);
  return true;
}

bool TAutoStrings::Delete(int index) {
  if (!list_ || index < 0 || index >= list_->Count()) return false;
  list_->Delete(index);
  return true;
}

void TAutoStrings::SaveToFile(const std::string& path) const {
  if (list_) list_->SaveToFile(path);
}

bool SaveStringsToFile(const TAutoStrings& strings, const std::string& path) {
  try {
    strings.SaveToFile(path);
    return true;
  } catch (...) {
    return false;
  }
}

bool TAutoStrings::LoadTextFile(const std::string& path) {
  if (!MyTools::PathExists(path.c_str())) return false;
  try {
    const TPackedTextHooks& hooks = Hooks();
    if (!hooks.isPacked(path.c_str())) {
      LoadFromFile(path);
      return true;
    }
    if (!hooks.unpack) return false;
    TTempFile temp("", "~zv", false);
    TMyString name;
    temp.MakeName(name);
    TAutoRemoveFile remove(name.c_str(), true);
    // Unpacking reports its real result: a failure loads nothing.
    if (!hooks.unpack(path.c_str(), name.c_str())) return false;
    LoadFromFile(name.c_str());
    return true;
  } catch (...) {
    return false;
  }
}

TStrFields::TStrFields(const std::string& text, const std::string& separator, bool caseSensitive)
    : caseSensitive(caseSensitive) {
  SplitText(text, separator);
}

void TStrFields::SplitText(const std::string& text, const std::string& separator) {
  Clear();
  if (text.empty()) return;
  TStringList* list = GetStrings();
  std::string rest = text;
  while (!rest.empty()) {
    const int p = separator.empty() ? -1 : StrFind(rest.c_str(), separator.c_str(), caseSensitive, 0);
    if (p < 0) {
      list->Add(rest);
      return;
    }
    list->Add(rest.substr(0, p));
    rest.erase(0, p + separator.size());
  }
}
