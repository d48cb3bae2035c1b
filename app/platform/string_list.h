#pragma once
// An ordered list of 8-bit texts, each with an integer "object" beside it
// (a number or a pointer the caller owns). Texts are bytes, normally UTF-8.
//  - IndexOf ignores ASCII case unless CaseSensitive is set;
//  - loading splits at CR, LF or CR LF, and a final line break adds no line;
//  - saving ends every line, the last one too, with CR LF.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TStringList {
 public:
  int Count() const { return int(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }

  // Index of the new line.
  int Add(std::string_view text, intptr_t object = 0);
  int AddObject(std::string_view text, intptr_t object) { return Add(text, object); }
  void Insert(int index, std::string_view text, intptr_t object = 0);
  void Delete(int index);
  void Clear() { items_.clear(); }
  void Exchange(int a, int b);
  void Move(int from, int to);

  // Out-of-range reads give an empty text / 0; out-of-range writes do nothing.
  const std::string& Strings(int index) const;
  const std::string& operator[](int index) const { return Strings(index); }
  void Put(int index, std::string_view text);
  intptr_t Objects(int index) const;
  void PutObject(int index, intptr_t object);

  int IndexOf(std::string_view text) const;
  int IndexOfObject(intptr_t object) const;
  bool CaseSensitive = false;

  // Stable sort by text, folding ASCII case unless CaseSensitive is set.
  void Sort();

  // The lines joined, each ended by CR LF.
  std::string Text() const;
  void SetText(std::string_view text);

  // Both raise EFileError naming the file when it cannot be read or written.
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;

 private:
  struct Item {
    std::string text;
    intptr_t object = 0;
  };
  bool InRange(int index) const { return index >= 0 && index < Count(); }
  std::vector<Item> items_;
};

using TStrings = TStringList;
