#pragma once
// Splits rich text into tokens. The input comes from documents and is not
// trusted: every read is bounded by the end of the input, keywords and
// numbers are cut to sane lengths, and binary data never reaches past the
// end.

#include <QByteArray>

#include <cstdint>
#include <string_view>

namespace rtf {

enum class TokenKind { End, GroupOpen, GroupClose, Word, Symbol, Hex, Text };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string_view word;  // keyword of Word; text bytes of Text
  int param = 0;          // number of Word, byte of Hex, character of Symbol
  bool hasParam = false;
  qsizetype offset = 0;  // where the token starts in the input
};

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view input)
      : begin_(input.data()), p_(input.data()), end_(input.data() + input.size()) {}

  Token Next();
  // Takes the n bytes that follow \binN, or fewer at the end of the input.
  std::string_view TakeBinary(std::int64_t n);
  qsizetype Offset() const { return p_ - begin_; }
  std::string_view Slice(qsizetype from, qsizetype to) const {
    return std::string_view(begin_ + from, size_t(to - from));
  }

 private:
  const char* begin_;
  const char* p_;
  const char* end_;
};

inline bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

inline Token Tokenizer::Next() {
  Token t;
  for (;;) {
    if (p_ >= end_) return t;
    const char c = *p_;
    if (c == '\r' || c == '\n') {
      ++p_;
      continue;
    }
    t.offset = p_ - begin_;
    if (c == '{') {
      ++p_;
      t.kind = TokenKind::GroupOpen;
      return t;
    }
    if (c == '}') {
      ++p_;
      t.kind = TokenKind::GroupClose;
      return t;
    }
    if (c != '\\') {
      const char* start = p_;
      while (p_ < end_ && *p_ != '\\' && *p_ != '{' && *p_ != '}' && *p_ != '\r' && *p_ != '\n') ++p_;
      t.kind = TokenKind::Text;
      t.word = std::string_view(start, size_t(p_ - start));
      return t;
    }
    ++p_;
    if (p_ >= end_) return t;  // a lone backslash at the end
    const char d = *p_;
    if (IsAsciiLetter(d)) {
      const char* start = p_;
      while (p_ < end_ && IsAsciiLetter(*p_)) ++p_;
      // Keywords are at most 32 letters; a longer one is read whole and
      // matches nothing.
      t.kind = TokenKind::Word;
      t.word = std::string_view(start, size_t(p_ - start));
      bool negative = false;
      if (p_ < end_ && *p_ == '-' && p_ + 1 < end_ && IsAsciiDigit(p_[1])) {
        negative = true;
        ++p_;
      }
      if (p_ < end_ && IsAsciiDigit(*p_)) {
        std::int64_t value = 0;
        while (p_ < end_ && IsAsciiDigit(*p_)) {
          if (value < 10000000000LL) value = value * 10 + (*p_ - '0');
          ++p_;
        }
        if (negative) value = -value;
        if (value > INT32_MAX) value = INT32_MAX;
        if (value < -INT32_MAX) value = -INT32_MAX;
        t.param = int(value);
        t.hasParam = true;
      }
      if (p_ < end_ && *p_ == ' ') ++p_;
      return t;
    }
    if (d == '\'') {
      ++p_;
      int hi = p_ < end_ ? HexValue(*p_) : -1;
      int lo = p_ + 1 < end_ ? HexValue(p_[1]) : -1;
      if (hi < 0 || lo < 0) continue;  // a broken escape is dropped
      p_ += 2;
      t.kind = TokenKind::Hex;
      t.param = hi * 16 + lo;
      return t;
    }
    if (d == '\r' || d == '\n') {  // a backslash before a line end is a paragraph
      ++p_;
      t.kind = TokenKind::Word;
      t.word = "par";
      return t;
    }
    ++p_;
    t.kind = TokenKind::Symbol;
    t.param = uchar(d);
    return t;
  }
}

inline std::string_view Tokenizer::TakeBinary(std::int64_t n) {
  if (n < 0) n = 0;
  const std::int64_t left = end_ - p_;
  if (n > left) n = left;
  std::string_view data(p_, size_t(n));
  p_ += n;
  return data;
}

}  // namespace rtf
