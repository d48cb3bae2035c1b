#pragma once
// Code pages of rich text: which code page a font's character set stands
// for, decoding the bytes of a run, and encoding a character back to the
// bytes of a code page when it survives the trip.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <memory>
#include <unordered_map>

namespace rtf {

// The pseudo code page of symbol fonts: byte b is the character U+F000 + b.
constexpr int kSymbolCodePage = 42;

// The code page of a font character set; 0 and 1 (ANSI, default) answer
// documentCodePage.
int CodePageOfCharset(int charset, int documentCodePage);
// A character set that stands for the code page (for new font entries).
int CharsetOfCodePage(int codePage);

// Decoders and encoders by code page, made on first use and kept.
class CodePages {
 public:
  CodePages();
  ~CodePages();
  CodePages(const CodePages&) = delete;
  CodePages& operator=(const CodePages&) = delete;

  // Appends the characters of bytes in codePage to out.
  void Decode(int codePage, const QByteArray& bytes, QString& out);
  // The bytes of one character (one UTF-16 unit or a surrogate pair) in
  // codePage, or an empty array when the code page cannot hold it exactly.
  QByteArray Encode(int codePage, char32_t ch);

 private:
  struct Codec;
  Codec& CodecOf(int codePage);
  // Code pages without a converter share the one of windows-1252.
  std::unordered_map<int, std::shared_ptr<Codec>> codecs_;
};

// The tables of this thread, kept for the life of the thread: building a
// code page's tables costs far more than reading a note.
CodePages& SharedCodePages();

}  // namespace rtf
