// Why a user's file was not written or read, in the language file's words,
// also inside the sentences that carry the reason.
#include "foundation/user_file_reasons.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "common/user_file_reader.h"
#include "common/user_file_writer.h"
#include "foundation/config_options.h"
#include "foundation/picked_file.h"

namespace {

// Writes a small German language file and loads it into the shared ConfigOptions. It leaves some
// reasons out on purpose, so that the tests can also see the fallback texts.
class UserFileReasons : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string lcf = dir_.filePath("XYZ.lcf").toStdString();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the load below reads it.
    std::ofstream(lcf, std::ios::binary) << ".Reason.WriteProtected\t\t=schreibgesch\xc3\xbctzt\r\n"
                                            ".Reason.KernelFileSystem\t\t=im Kern-Dateisystem '%s'\r\n"
                                            ".Reason.DiskFull\t\t=die Platte ist voll\r\n"
                                            ".Reason.NamedPipe\t\t=eine benannte Pipe\r\n"
                                            ".Reason.TooLarge\t\t=%s Bytes, mehr als %s\r\n"
                                            ".Prompt.FileNotRead\t\t='%s' ist nicht lesbar: %s.\r\n";
    ASSERT_TRUE(ConfigOptions.LoadLanguageFile(lcf.c_str()));
  }
  // ConfigOptions outlives the fixture, so the German texts must not stay for later tests. The
  // file named here is never written.
  void TearDown() override { ConfigOptions.LoadLanguageFile(dir_.filePath("none.lcf").toUtf8().constData()); }

  QTemporaryDir dir_;
};

// A refusal decides the text before the error number does; with kNone the number decides, so
// ENOSPC gives the disk full text. The file system name fills the %s of its sentence.
TEST_F(UserFileReasons, WriteRefusalsFollowTheLanguageFile) {
  const struct {
    TUserFileRefusal refusal;
    int err;
    const char* fileSystem;
    std::string said;
  } cases[] = {
      {TUserFileRefusal::kWriteProtected, EACCES, "", "schreibgesch\xc3\xbctzt"},
      {TUserFileRefusal::kKernelFileSystem, EPERM, "sysfs", "im Kern-Dateisystem 'sysfs'"},
      {TUserFileRefusal::kNone, ENOSPC, "", "die Platte ist voll"},
      {TUserFileRefusal::kInUse, EBUSY, "", "it is in use by another program"},  // not translated: the default
      {TUserFileRefusal::kNone, EIO, "", std::strerror(EIO)},                    // the system's own text
  };
  for (const auto& c : cases) {
    TUserFileError error;
    error.refusal = c.refusal;
    error.err = c.err;
    error.fileSystem = c.fileSystem;
    EXPECT_EQ(UserFileReasonText(error), c.said);
  }
}

TEST_F(UserFileReasons, ReadRefusalsFollowTheLanguageFileInsideTheSentence) {
  TUserFileReadError pipe;
  pipe.kind = TUserFileReadError::kNotRegular;
  // For a file that is not regular, the type bits of the mode choose the words.
  pipe.mode = S_IFIFO;
  EXPECT_EQ(UserFileReadReasonText(pipe), "eine benannte Pipe");
  TUserFileReadError large;
  large.kind = TUserFileReadError::kTooLarge;
  large.size = 10;
  large.limit = 5;
  EXPECT_EQ(UserFileReadReasonText(large), "10 Bytes, mehr als 5");
  // The path fills the first %s of the sentence and the finished reason the second, so the
  // reason's own placeholders are already filled.
  EXPECT_EQ(UserFileReadFailureText("/home/u/big.txt", large),
            "'/home/u/big.txt' ist nicht lesbar: 10 Bytes, mehr als 5.");
}

}  // namespace
