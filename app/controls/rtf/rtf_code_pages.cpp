/*
 * Maps font charsets to code pages and back, and converts text between bytes and UTF-16 for each
 * page. Decode and Encode both get their page's Codec from CodecOf, which builds it on first use
 * and keeps it in codecs_. Single-byte pages then work from a 256-entry table, while the others go
 * through the Qt converters. Encode calls Decode to check multi-byte results, and remembers each
 * answer in the Codec.
 */
#include "controls/rtf/rtf_code_pages.h"

#include <array>

namespace rtf {

int CodePageOfCharset(int charset, int documentCodePage) {
  switch (charset) {
    case 2: return kSymbolCodePage;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 437;
    default: return documentCodePage;
  }
}

// Not an exact inverse: charsets 254 and 255 both give 437, which comes back as 255. A page
// without a case, such as 1252, gives 0, which CodePageOfCharset turns into the document's page.
int CharsetOfCodePage(int codePage) {
  switch (codePage) {
    case kSymbolCodePage: return 2;
    case 10000: return 77;
    case 932: return 128;
    case 949: return 129;
    case 936: return 134;
    case 950: return 136;
    case 1253: return 161;
    case 1254: return 162;
    case 1258: return 163;
    case 1255: return 177;
    case 1256: return 178;
    case 1257: return 186;
    case 1251: return 204;
    case 874: return 222;
    case 1250: return 238;
    case 437: return 255;
    default: return 0;
  }
}

namespace {

// The default only composes a name, so it may be one Qt has no converter for; CodecOf probes for
// that.
QByteArray NameOfCodePage(int codePage) {
  switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 10000: return "macintosh";
    case 65001: return "UTF-8";
    case 1361: return "windows-1361";
    default: return "windows-" + QByteArray::number(codePage);
  }
}

bool IsSingleByte(int codePage) {
  switch (codePage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1361:
    case 65001: return false;
    default: return true;
  }
}

}  // namespace

// A single-byte code page is a table both ways; a multi-byte one goes
// through the converter and a cache of the characters already asked for.
struct CodePages::Codec {
  bool singleByte = true;
  std::array<char16_t, 256> table{};
  QHash<char32_t, QByteArray> encoded;
  QStringDecoder decoder;
  QStringEncoder encoder;
};

CodePages::CodePages() = default;
CodePages::~CodePages() = default;

CodePages::Codec& CodePages::CodecOf(int codePage) {
  auto it = codecs_.find(codePage);
  if (it != codecs_.end()) return *it->second;
  auto codec = std::make_shared<Codec>();
  if (codePage == kSymbolCodePage) {
    // Control bytes stay themselves; 0x41 becomes U+F041.
    for (int b = 0; b < 256; ++b) codec->table[b] = char16_t(b < 0x20 ? b : 0xF000 + b);
  } else {
    const QByteArray name = NameOfCodePage(codePage);
    QStringDecoder probe(name.constData());
    // 1252 is exempt because it is the fallback itself: sending it down this branch would recurse
    // without end.
    if (!probe.isValid() && codePage != 1252) {
      std::shared_ptr<Codec> fallback = codecs_.count(1252) ? codecs_[1252] : nullptr;
      if (!fallback) {
        CodecOf(1252);
        fallback = codecs_[1252];
      }
      // Both keys now own the same Codec, so they also share its cache of encoded characters.
      return *codecs_.emplace(codePage, fallback).first->second;
    }
    codec->singleByte = IsSingleByte(codePage);
    codec->decoder = QStringDecoder(name.constData(), QStringConverter::Flag::Stateless);
    codec->encoder = QStringEncoder(name.constData(), QStringConverter::Flag::Stateless);
    if (codec->singleByte) {
      char all[256];
      for (int b = 0; b < 256; ++b) all[b] = char(b);
      const QString s = codec->decoder.decode(QByteArrayView(all, 256));
      for (int b = 0; b < 256; ++b) {
        // Only a result of exactly 256 units lines up byte for character. Otherwise the positions
        // have shifted, so each byte is decoded alone, and one that doesn't give a single unit
        // becomes U+FFFD.
        if (s.size() == 256) {
          codec->table[b] = s[b].unicode();
          continue;
        }
        QStringDecoder one(name.constData(), QStringConverter::Flag::Stateless);
        const QString c = one.decode(QByteArrayView(all + b, 1));
        codec->table[b] = c.size() == 1 ? c[0].unicode() : char16_t(0xFFFD);
      }
    }
  }
  return *codecs_.emplace(codePage, std::move(codec)).first->second;
}

void CodePages::Decode(int codePage, const QByteArray& bytes, QString& out) {
  if (bytes.isEmpty()) return;
  Codec& codec = CodecOf(codePage);
  if (codec.singleByte) {
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    QChar* dst = out.data() + start;
    // Where char is signed, byte 0xE9 would index the table at -23 without the cast.
    for (qsizetype i = 0; i < bytes.size(); ++i) dst[i] = QChar(codec.table[uchar(bytes[i])]);
    return;
  }
  // Each run is decoded on its own: a lead byte without its trail byte at
  // the end of a run must not swallow the next run's first character.
  codec.decoder.resetState();
  out += codec.decoder.decode(bytes);
}

QByteArray CodePages::Encode(int codePage, char32_t ch) {
  Codec& codec = CodecOf(codePage);
  auto cached = codec.encoded.constFind(ch);
  if (cached != codec.encoded.constEnd()) return *cached;
  QByteArray bytes;
  if (codec.singleByte) {
    // The lowest matching byte wins. Characters found only below 0x20, or above U+FFFF, get an
    // empty result.
    for (int b = 0x20; b < 256; ++b)
      if (codec.table[b] == ch) {
        bytes = QByteArray(1, char(b));
        break;
      }
  } else {
    const QString s = QString::fromUcs4(&ch, 1);
    codec.encoder.resetState();
    QByteArray candidate = codec.encoder.encode(s);
    if (!codec.encoder.hasError() && !candidate.isEmpty()) {
      QString back;
      Decode(codePage, candidate, back);
      // A converter may substitute a similar character, so the bytes count only if they decode to
      // the same one.
      if (back == s) bytes = candidate;
    }
  }
  // Empty results are cached too, sparing another search for a character the page lacks.
  codec.encoded.insert(ch, bytes);
  return bytes;
}

CodePages& SharedCodePages() {
  // One instance per thread, since even Decode changes the codec map and converter state, and
  // nothing here locks.
  static thread_local CodePages pages;
  return pages;
}

}  // namespace rtf
