// The icon and type of a file a note links to are read from the file itself
// only through the one reader of user files, within a limit: a target whose
// read fails after a good open, one far larger than an icon, or a kernel
// file gives the icon and type its name gives, at once.
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/my_file_stream.h"
#include "foundation/file_icon_cache.h"
#include "foundation/win_tools.h"

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// A 16 by 16 icon of one colour.
QByteArray IconBytes(QRgb colour) {
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(picture.save(&buffer, "ICO"));
  return bytes;
}

QImage Shown(const QIcon& icon) { return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32); }

}  // namespace

TEST(FileLinkIconTest, AnIconFileShowsItselfOnlyWhenItReadsWithinTheLimit) {
  QTemporaryDir dir;
  const QString own = dir.filePath("own.ico");
  WriteFile(own, IconBytes(qRgb(200, 0, 0)));
  const QString pointer = dir.filePath("pointer.cur");
  WriteFile(pointer, IconBytes(qRgb(0, 0, 200)));
  // Far more than an icon file holds: never read.
  const QString huge = dir.filePath("huge.ico");
  WriteFile(huge, IconBytes(qRgb(200, 0, 0)));
  ASSERT_TRUE(QFile::resize(huge, qint64(64) << 20));
  const QString kernel = dir.filePath("memory.ico");
  ASSERT_EQ(::symlink("/proc/self/mem", QFile::encodeName(kernel).constData()), 0);

  struct Case {
    const char* what;
    QString path;
    int failingRead;  // 0: every read works
    QRgb ownColour;  // 0: the icon of the name's type
    bool read;       // read through the reader
  } cases[] = {
      {"an icon file", own, 0, qRgb(200, 0, 0), true},
      {"a cursor file", pointer, 0, qRgb(0, 0, 200), true},
      {"an icon file whose first read fails", own, 1, 0, true},
      {"an icon file far too large", huge, 0, 0, false},
      {"a kernel file named as an icon", kernel, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = QFile::encodeName(c.path).toStdString();
    const std::string name = c.path.mid(c.path.lastIndexOf('/') + 1).toStdString();
    QIcon icon;
    std::string typeName;
    int reads = 0;
    {
      FileFaults::TScope fault(c.failingRead, FileFaults::kRead, false, path.c_str());
      TImageList large, small;
      TFileIconCache cache(&large, &small);
      const int index = cache.GetFileIcon(path, typeName);
      ASSERT_GE(index, 0);
      icon = small.Icon(index);
      reads = FileFaults::Seen();
      EXPECT_EQ(FileFaults::Fired(), c.failingRead > 0);
    }
    EXPECT_EQ(reads > 0, c.read) << reads << " reads";
    EXPECT_FALSE(icon.isNull());
    const QImage byName = Shown(MyTools::GetTypeIconByName(name));
    if (c.ownColour) {
      EXPECT_EQ(Shown(icon).pixel(8, 8), c.ownColour);
    } else {
      EXPECT_EQ(Shown(icon), byName);
    }
    EXPECT_EQ(typeName, MyTools::GetTypeNameByName(name));
  }
}

// Where the name leaves the type open, the file's first bytes decide, read
// through the reader; when they cannot be read, or the file is the kernel's,
// the name decides.
TEST(FileLinkIconTest, ATypeTheNameLeavesOpenIsToldByTheHeadOrElseByTheName) {
  QTemporaryDir dir;
  const QString text = dir.filePath("notes");
  WriteFile(text, "plain words of a note\n");
  const QString kernel = dir.filePath("memory");
  ASSERT_EQ(::symlink("/proc/self/mem", QFile::encodeName(kernel).constData()), 0);
  std::string plainText;
  ASSERT_TRUE(MyTools::GetFileTypeName("/nowhere/a.txt", plainText));
  struct Case {
    const char* what;
    QString path;
    int failingRead;
    bool read;
    std::string type;
  } cases[] = {
      {"a text without extension", text, 0, true, plainText},
      {"a text whose read fails", text, 1, true, MyTools::GetTypeNameByName("notes")},
      {"a kernel file", kernel, 0, false, MyTools::GetTypeNameByName("memory")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = QFile::encodeName(c.path).toStdString();
    std::string type;
    FileFaults::TScope fault(c.failingRead, FileFaults::kRead, false, path.c_str());
    EXPECT_TRUE(MyTools::GetFileTypeName(path.c_str(), type));
    EXPECT_EQ(FileFaults::Seen() > 0, c.read);
    EXPECT_EQ(FileFaults::Fired(), c.failingRead > 0);
    EXPECT_EQ(type, c.type);
  }
}
