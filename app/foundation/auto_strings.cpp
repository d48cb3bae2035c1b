/*
 * Holds text lines in a list that is made only when needed, and fills it from files or by
 * splitting a text. Readers test list_ first, while Put() and the loaders go through GetStrings(),
 * which makes it. LoadTextFile() asks process-wide hooks whether a file is packed and, if so,
 * unpacks it under a temporary name before loading.
 */
#include "foundation/auto_strings.h"

#include <utility>

#include "common/my_string.h"
#include "common/my_tools.h"
#include "common/temp_file.h"
#include "foundation/dll_wrapper.h"

namespace {

// By default packed files go through the process-wide library binding.
bool UnpackThroughLibrary(const char* source, const char* dest) {
  return UnpackDocFile(GetDvkLibrary(), source, dest);  // GetDvkLibrary raises when it cannot load
}

TAutoStrings::TPackedTextHooks& Hooks() {
  static TAutoStrings::TPackedTextHooks hooks{IsPackedDocFile, UnpackThroughLibrary};
  return hooks;
}

}  // namespace

void TAutoStrings::SetPackedTextHooks(TPackedTextHooks hooks) {
  // Both hooks are replaced together, so an empty one returns to its default instead of keeping
  // the earlier value; passing {} restores both.
  if (!hooks.isPacked) hooks.isPacked = IsPackedDocFile;
  if (!hooks.unpack) hooks.unpack = UnpackThroughLibrary;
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
    // Also reached for a holder without a list, for which no file is written.
    return true;
  } catch (...) {
    return false;
  }
}

bool TAutoStrings::LoadTextFile(const std::string& path) {
  if (!MyTools::PathExists(path.c_str())) return false;
  // Turns anything raised below, such as by a library that cannot load or a file that cannot be
  // read, into false.
  try {
    const TPackedTextHooks& hooks = Hooks();
    if (!hooks.isPacked(path.c_str())) {
      LoadFromFile(path);
      return true;
    }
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
  // Reads caseSensitive, which the initializer list has already set.
  SplitText(text, separator);
}

void TStrFields::SplitText(const std::string& text, const std::string& separator) {
  Clear();
  if (text.empty()) return;
  TStringList* list = GetStrings();
  std::string rest = text;
  // "a;;b;" split at ";" adds "a", an empty field and "b"; cutting off the last separator leaves
  // rest empty, which ends the loop before a fourth field.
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
