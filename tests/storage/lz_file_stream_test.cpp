// Both codecs between real files, as the library runs them between
// temporary files: round trips, and a failure at any write of the output is
// reported, never taken for success.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "common/my_exception.h"
#include "common/my_file_stream.h"
#include "common/temp_file.h"
#include "storage/lz_compress.h"
#include "storage/lz_decompress.h"
#include "storage/my_zlib.h"
#include "tests/storage/lz_test_util.h"

namespace {

using TCodec = std::function<void(TMyStream& source, TMyStream& destination)>;

// One codec pair under the name shown in failure messages, so that both tests run the same steps
// on either method.
struct TMethod {
  const char* name;
  TCodec pack;
  TCodec unpack;
};

const TMethod kMethods[] = {
    {"own method", [](TMyStream& s, TMyStream& d) { LZ_CompressFile(s, d, 6); },
     [](TMyStream& s, TMyStream& d) { LZ_DecompressStream(s, d); }},
    {"zlib", [](TMyStream& s, TMyStream& d) { TMyZlib().Compress(s, d, 6); },
     [](TMyStream& s, TMyStream& d) { TMyZlib().Decompress(s, d); }},
};

class LzFileStreams : public ::testing::Test {
 protected:
  LzFileStreams() : temp_("", "lzt", false) {
    for (auto* name : {&plain_, &packed_, &unpacked_}) *name = temp_.GetFileName();
  }
  ~LzFileStreams() override {
    // The result of remove is ignored, since a test that stopped early may not have created all
    // three files.
    for (auto* name : {&plain_, &packed_, &unpacked_}) std::remove(name->c_str());
  }
  void WritePlain(const std::string& bytes) {
    TMyCreateFile f(plain_.c_str());
    if (!bytes.empty()) f.write(bytes.data(), static_cast<int>(bytes.size()));
  }
  // Both files are closed when this returns, so the next step can open what this one wrote. If the
  // codec throws, they are closed as well.
  static void Run(const TCodec& codec, const std::string& from, const std::string& to) {
    TMyOpenReadFile source(from.c_str());
    TMyCreateFile destination(to.c_str());
    codec(source, destination);
  }
  static std::string Read(const std::string& name) {
    TMyOpenReadFile f(name.c_str());
    std::string bytes(f.GetSize(), '\0');
    if (!bytes.empty()) f.read(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
  }

  TTempFile temp_;
  std::string plain_, packed_, unpacked_;
};

TEST_F(LzFileStreams, RoundTripBetweenFiles) {
  const std::string inputs[] = {"", lztest::StructuredText(100000, 61), lztest::RandomBytes(300000, 62)};
  for (const auto& method : kMethods) {
    for (const auto& input : inputs) {
      WritePlain(input);
      Run(method.pack, plain_, packed_);
      Run(method.unpack, packed_, unpacked_);
      // Compared inside EXPECT_TRUE so that a mismatch does not print several hundred thousand
      // bytes.
      EXPECT_TRUE(Read(unpacked_) == input) << method.name << ", " << input.size() << " bytes";
    }
  }
}

TEST_F(LzFileStreams, AFailedWriteAtAnyPointIsAnError) {
  WritePlain(lztest::StructuredText(200000, 63));
  for (const auto& method : kMethods) {
    // Packed once with no fault set, to give the unpacking step a whole input. Both steps write to
    // unpacked_, so the failing runs leave packed_ as it is.
    Run(method.pack, plain_, packed_);
    struct Step {
      const char* what;
      const TCodec* codec;
      const std::string* from;
      const std::string* to;
    };
    const Step steps[] = {{"packing", &method.pack, &plain_, &unpacked_},
                          {"unpacking", &method.unpack, &packed_, &unpacked_}};
    for (const auto& step : steps) {
      int writes = 0;
      {
        // With 0 as the number no write fails and the scope only counts those to the destination.
        // The count must be read before the inner block ends the scope and the failing ones begin.
        FileFaults::TScope count(0, FileFaults::kWrite, false, step.to->c_str());
        Run(*step.codec, *step.from, *step.to);
        writes = FileFaults::Seen();
      }
      // With a single write the loop could not tell a failure in the middle of the output from one
      // at its end.
      ASSERT_GT(writes, 1) << method.name << " " << step.what;
      for (int nth = 1; nth <= writes; ++nth) {
        FileFaults::TScope fail(nth, FileFaults::kWrite, false, step.to->c_str());
        bool failed = false;
        try {
          Run(*step.codec, *step.from, *step.to);
        } catch (int) {
          failed = true;
        } catch (const EMyLocaleException& e) {
          // An int or this one identifier counts as a reported failure. A normal return or another
          // identifier leaves failed false.
          failed = std::string(e.Identifier.c_str()) == "TMyStream.WriteErr";
        }
        EXPECT_TRUE(failed) << method.name << " " << step.what << ": write " << nth << " of " << writes;
      }
    }
  }
}

}  // namespace
