/*
 * Implements a list of byte texts with an integer beside each, plus its conversion to and from
 * line-based files. Text and object live in one item, so sorting, moving and exchanging keep them
 * together. Loading and saving go through SetText and Text, which carry the texts only: objects
 * are not written, and loaded lines get object 0.
 */
#include "platform/string_list.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "common/ascii_case.h"
#include "common/user_file_writer.h"
#include "platform/exception.h"

namespace {
// Strings returns a reference, so an out-of-range read needs an empty string that outlives the
// call.
const std::string kEmpty;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
}  // namespace

int TStringList::Add(std::string_view text, intptr_t object) {
  items_.push_back({std::string(text), object});
  return Count() - 1;
}

void TStringList::Insert(int index, std::string_view text, intptr_t object) {
  // Out-of-range positions are clamped, not ignored: -3 inserts at the front and 99 in a list of
  // four appends.
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, Item{std::string(text), object});
}

void TStringList::Delete(int index) {
  if (InRange(index)) items_.erase(items_.begin() + index);
}

void TStringList::Exchange(int a, int b) {
  if (InRange(a) && InRange(b)) std::swap(items_[a], items_[b]);
}

void TStringList::Move(int from, int to) {
  if (!InRange(from) || !InRange(to) || from == to) return;
  Item item = std::move(items_[from]);
  items_.erase(items_.begin() + from);
  // The index "to" is the final position, counted after the removal: in A B C D, Move(0, 2) leaves
  // B C D, then inserts at 2 and gives B C A D.
  items_.insert(items_.begin() + to, std::move(item));
}

const std::string& TStringList::Strings(int index) const { return InRange(index) ? items_[index].text : kEmpty; }

void TStringList::Put(int index, std::string_view text) {
  if (InRange(index)) items_[index].text = text;
}

intptr_t TStringList::Objects(int index) const { return InRange(index) ? items_[index].object : 0; }

void TStringList::PutObject(int index, intptr_t object) {
  if (InRange(index)) items_[index].object = object;
}

int TStringList::IndexOf(std::string_view text) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = items_[i].text;
    if (CaseSensitive ? s == text : ascii::EqualNoCase(s, text)) return i;
  }
  return -1;
}

int TStringList::IndexOfObject(intptr_t object) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[i].object == object) return i;
  return -1;
}

void TStringList::Sort() {
  // Items that compare equal keep their order: "b", "a", "B" sorts to "a", "b", "B" when case is
  // ignored and to "B", "a", "b" when it counts.
  std::stable_sort(items_.begin(), items_.end(), [this](const Item& a, const Item& b) {
    return CaseSensitive ? a.text < b.text : ascii::CompareNoCase(a.text, b.text) < 0;
  });
}

std::string TStringList::Text() const {
  std::string out;
  for (const Item& item : items_) {
    out += item.text;
    out += "\r\n";
  }
  return out;
}

void TStringList::SetText(std::string_view text) {
  items_.clear();
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      items_.push_back({std::string(text.substr(start, i - start)), 0});
      // CR LF is skipped as one break, so it adds no empty line. "a\r\nb\n\nc" gives "a", "b", an
      // empty line and "c".
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  // Keeps a last line without a break. After a final break, start equals the size and nothing is
  // added.
  if (start < text.size()) items_.push_back({std::string(text.substr(start)), 0});
}

void TStringList::LoadFromFile(const std::string& path) {
  // Binary mode leaves the line breaks for SetText to split. When opening fails the pointer is
  // null, and unique_ptr then does not call the closer.
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) throw EFileError("Cannot open file \"" + path + "\"");
  std::string data;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) data.append(buf, n);
  // fread returns 0 both at the end and on an error, so ferror tells them apart. The list is
  // replaced only after a complete read, so a failure keeps the old lines.
  if (std::ferror(f.get())) throw EFileError("Cannot read file \"" + path + "\"");
  SetText(data);
}

void TStringList::SaveToFile(const std::string& path) const {
  const std::string data = Text();
  const TUserFileError error = WriteUserFile(path.c_str(), data.data(), data.size(), TUserFileWriter::kMayCreate);
  if (error.Failed()) throw EFileError("Cannot write file \"" + path + "\": " + UserFileReason(error));
}
