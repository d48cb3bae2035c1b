#pragma once
// TAutoStrings: a string list made on first use, which can also load text
// files stored packed by the storage library. TStrFields: a TAutoStrings
// filled with the fields of one text between separators.
//
// Texts are 8-bit (UTF-8 normally). Every operation on a holder whose list
// was never made behaves as on an empty list, unless it makes the list.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/string_list.h"

class TAutoStrings {
 public:
  // How packed text files are recognised and unpacked: by default through
  // the process-wide storage library binding; tests put their own in. An
  // empty hook means the default.
  struct TPackedTextHooks {
    std::function<bool(const char* path)> isPacked;
    // Unpacks source into the existing file dest; false on failure.
    std::function<bool(const char* source, const char* dest)> unpack;
  };
  static void SetPackedTextHooks(TPackedTextHooks hooks);

  TAutoStrings() = default;
  TAutoStrings(const TAutoStrings&) = delete;
  TAutoStrings& operator=(const TAutoStrings&) = delete;
  virtual ~TAutoStrings() = default;

  // The held list, made on first use.
  TStringList* GetStrings();
  int GetCount() const { return list_ ? list_->Count() : 0; }
  int Count() const { return GetCount(); }
  // The line; empty outside the list.
  std::string Get(int index) const;
  // Replaces a line; false outside 0..count-1.
  bool Put(int index, const std::string& text);
  void Add(const std::string& text) { GetStrings()->Add(text); }
  void AddObject(const std::string& text, intptr_t object) { GetStrings()->AddObject(text, object); }
  // Replaces all lines by the lines of text.
  void SetText(const std::string& text) { GetStrings()->SetText(text); }
  bool Delete(int index);
  int IndexOf(const std::string& text) const { return list_ ? list_->IndexOf(text) : -1; }
  // Loads the file's lines; raises EFileError when it cannot be read.
  void LoadFromFile(const std::string& path) { GetStrings()->LoadFromFile(path); }
  // Saves the lines (CR LF after each); nothing without a list.
  void SaveToFile(const std::string& path) const;
  // Drops the list; the holder is empty again.
  void Clear() { list_.reset(); }
  void Reset() { Clear(); }

  // Loads a text file that may be stored packed; false when it is missing,
  // cannot be unpacked or cannot be read (the lines are then unchanged).
  virtual bool LoadTextFile(const std::string& path);

 private:
  std::unique_ptr<TStringList> list_;
};

// Saves strings to path; false when writing fails.
bool SaveStringsToFile(const TAutoStrings& strings, const std::string& path);

class TStrFields : public TAutoStrings {
 public:
  TStrFields(const std::string& text, const std::string& separator, bool caseSensitive);

  // Clears the lines and fills them with the fields of text: a leading
  // separator gives an empty first field, two in a row an empty field, a
  // trailing one no empty last field; an empty separator gives the whole
  // text as one line.
  void SplitText(const std::string& text, const std::string& separator);

  bool caseSensitive;
};
