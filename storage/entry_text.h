#pragma once
// TEntryText: the name or hint of an entry. Texts of up to 21 bytes, which
// covers most names and titles, live inside the entry itself, so loading a
// large tree does not allocate once per name. Like a C string, the text ends at its
// first zero byte.
//
// The text also keeps the scramble key it was last read or written with, so
// a save writes an unchanged text as the same bytes as before (the file
// region of the block table then only changes where the tree did). Any
// change of the text clears the key, and the next write draws a fresh one.

#include <cstdint>
#include <cstring>
#include <string>

class TEntryText {
 public:
  TEntryText() = default;
  TEntryText(const char* text) { Assign(text); }  // NOLINT: converting on purpose, like a C string
  TEntryText(const TEntryText& other) { Assign(other.c_str()); }
  TEntryText& operator=(const TEntryText& other) {
    if (this != &other) Assign(other.c_str());
    return *this;
  }
  TEntryText& operator=(const char* text) {
    Assign(text);
    return *this;
  }
  ~TEntryText() { _Free(); }

  const char* c_str() const { return tag_ == kHeap ? _HeapText() : bytes_; }
  int Length() const { return tag_ == kHeap ? _HeapLength() : tag_; }
  // 0 when the text has no key yet (new or changed since it was written).
  unsigned char Key() const { return key_; }
  void SetKey(unsigned char key) const { key_ = key; }

  void Assign(const char* text) {
    if (!text) text = "";
    const char* own = c_str();
    if (text >= own && text <= own + Length()) {  // a part of itself
      const std::string copy(text);
      Assign(copy.c_str());
      return;
    }
    const size_t n = std::strlen(text);
    std::memcpy(Reserve(int(n)), text, n);
    Finish(int(n));
  }
  // Room for n bytes (plus the ending zero); the caller fills it and calls
  // Finish with the count written.
  char* Reserve(int n) {
    _Free();
    if (n <= kInline) return bytes_;
    char* heap = new char[size_t(n) + 1];
    heap[0] = 0;
    std::memcpy(bytes_, &heap, sizeof heap);
    _SetHeapLength(0);
    tag_ = kHeap;
    return heap;
  }
  void Finish(int n) {
    char* text = tag_ == kHeap ? _HeapText() : bytes_;
    text[n] = 0;
    const int length = int(std::strlen(text));
    if (tag_ == kHeap)
      _SetHeapLength(length);
    else
      tag_ = static_cast<unsigned char>(length);
  }

 private:
  // Texts up to kInline bytes live in bytes_ (tag_ is their length);
  // longer ones on the heap, bytes_ then holding the pointer and the length.
  static constexpr int kInline = 21;
  static constexpr unsigned char kHeap = 0xFF;

  char* _HeapText() const {
    char* p;
    std::memcpy(&p, bytes_, sizeof p);
    return p;
  }
  int _HeapLength() const {
    int32_t n;
    std::memcpy(&n, bytes_ + sizeof(char*), sizeof n);
    return n;
  }
  void _SetHeapLength(int32_t n) { std::memcpy(bytes_ + sizeof(char*), &n, sizeof n); }
  void _Free() {
    if (tag_ == kHeap) delete[] _HeapText();
    tag_ = 0;
    bytes_[0] = 0;
    key_ = 0;
  }

  char bytes_[kInline + 1] = {};
  mutable unsigned char key_ = 0;
  unsigned char tag_ = 0;
};

// A tree of a million entries holds two million texts: most names and
// titles fit inside, and the whole text takes 24 bytes.
static_assert(sizeof(TEntryText) == 24, "TEntryText grew");
