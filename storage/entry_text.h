#pragma once
// TEntryText: the name or hint of an entry. Texts of up to 23 bytes, which
// covers most names, live inside the entry itself, so loading a large tree
// does not allocate once per name. Like a C string, the text ends at its
// first zero byte.
//
// The text also keeps the scramble key it was last read or written with, so
// a save writes an unchanged text as the same bytes as before (the file
// region of the block table then only changes where the tree did). Any
// change of the text clears the key, and the next write draws a fresh one.

#include <cstring>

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

  const char* c_str() const { return ptr_; }
  int Length() const { return len_; }
  // 0 when the text has no key yet (new or changed since it was written).
  unsigned char Key() const { return key_; }
  void SetKey(unsigned char key) const { key_ = key; }

  void Assign(const char* text) {
    if (!text) text = "";
    const size_t n = std::strlen(text);
    if (text >= ptr_ && text <= ptr_ + len_) {  // a part of itself
      TEntryText copy(text);
      _Swap(copy);
      return;
    }
    std::memcpy(Reserve(int(n)), text, n);
    Finish(int(n));
  }
  // Room for n bytes (plus the ending zero); the caller fills it and calls
  // Finish with the count written.
  char* Reserve(int n) {
    _Free();
    if (n > kInline) {
      heap_ = true;
      ptr_ = new char[size_t(n) + 1];
    }
    return ptr_;
  }
  void Finish(int n) {
    ptr_[n] = 0;
    len_ = int(std::strlen(ptr_));
  }

 private:
  static constexpr int kInline = 23;

  void _Free() {
    if (heap_) delete[] ptr_;
    heap_ = false;
    ptr_ = inline_;
    inline_[0] = 0;
    len_ = 0;
    key_ = 0;
  }
  void _Swap(TEntryText& other) {
    // Only used with a fresh copy: move its text over.
    _Free();
    if (other.heap_) {
      ptr_ = other.ptr_;
      heap_ = true;
      other.heap_ = false;
      other.ptr_ = other.inline_;
    } else {
      std::memcpy(inline_, other.inline_, sizeof inline_);
    }
    len_ = other.len_;
    other.len_ = 0;
  }

  char* ptr_ = inline_;
  int len_ = 0;
  bool heap_ = false;
  mutable unsigned char key_ = 0;  // in the padding: no room taken
  char inline_[kInline + 1] = {};
};

// The key lives in padding: a tree of a million entries holds two million
// texts.
static_assert(sizeof(void*) != 8 || sizeof(TEntryText) == 40, "TEntryText grew");
