// Web page archives: the page and its parts unpacked with the references
// rewritten, odd part names kept inside the folder, and archives that break
// a bound or are no archive at all refused.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

#include "content/mht_reader.h"
#include "support/file_size_limit.h"

namespace {

// Tests build a web page archive in memory, save it as page.mht in a temporary folder, unpack it
// with UnpackMhtPage into an emptied folder beside it and compare the files found there with what
// went in. Page and Picture make the parts and Archive joins them, so a test states just what
// matters to it, such as a location, a content id, a line ending or a limit. Both paths stay the
// same through a test, so a result has to be read before the next unpacking replaces it.
struct TPart {
  // Lines are parted by a bare \n, with none after the last: Archive swaps in its line ending and
  // adds the blank line that closes the header.
  QByteArray header;
  QByteArray body;
};

// An archive as browsers save it; eol is the line ending used throughout.
QByteArray Archive(const std::vector<TPart>& parts, const QByteArray& eol = "\r\n",
                   const QByteArray& boundary = "----=_NextPart_000") {
  QByteArray out = "From: <Saved by a browser>" + eol + "MIME-Version: 1.0" + eol + "Content-Type: multipart/related;" +
                   eol + "\ttype=\"text/html\";" + eol + "\tboundary=\"" + boundary + "\"" + eol + eol +
                   "This is a multi-part message in MIME format." + eol + eol;
  for (const TPart& part : parts) {
    QByteArray header = part.header;
    // Only the header takes on the chosen line ending. The body goes in as given, so a \n in it
    // stays a bare \n even in a CRLF archive.
    header.replace("\n", eol);
    out += "--" + boundary + eol + header + eol + eol + part.body + eol;
  }
  return out + "--" + boundary + "--" + eol;
}

// Has a byte over 127, a CR LF and a control byte, which would not survive handling as text. It is
// 29 bytes long.
const QByteArray kPng = "\x89PNG\r\n\x1a\n-not-really-a-picture";

// The html must be quoted-printable already, with =3D for an equals sign. The location is the base
// for relative references: images/chart.png in it means /site/images/chart.png on the same host.
TPart Page(const QByteArray& html) {
  return {
      "Content-Type: text/html;\n\tcharset=\"windows-1252\"\nContent-Transfer-Encoding: quoted-printable\n"
      "Content-Location: http://example.com/site/report.html",
      html};
}

TPart Picture(const QByteArray& extraHeader) {
  return {"Content-Type: image/png\nContent-Transfer-Encoding: base64\n" + extraHeader, kPng.toBase64()};
}

class MhtReaderTest : public ::testing::Test {
 protected:
  QString Write(const QByteArray& bytes) {
    const QString path = dir_.filePath("page.mht");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
  }
  QString Out() {
    const QString out = dir_.filePath("out");
    // Files of an earlier unpacking would show up among the names, or pass for a page that was
    // refused.
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    return out;
  }
  static QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QTemporaryDir dir_;
};

TEST_F(MhtReaderTest, UnpacksThePageWithItsPartsAndPointsItsReferencesAtThem) {
  for (const QByteArray& eol : {QByteArray("\r\n"), QByteArray("\n")}) {
    SCOPED_TRACE(eol == "\n" ? "LF" : "CRLF");
    // The chart is named once by a relative and once by a full address, and both must lead to one
    // file. The part located at .. offers no file name and is reached by its content id; the last
    // part ends in index.html, the page's own name.
    const QByteArray archive = Archive(
        {Page("<html><body><h2>Caf=E9 report</h2><img src=3D\"images/chart.png\">=\n<img src=3D'cid:logo@x'>"
              "<img src=3D\"http://example.com/site/images/chart.png\"><a href=3D\"http://example.org/\">web</a>"
              "</body></html>"),
         Picture("Content-Location: http://example.com/site/images/chart.png"),
         Picture("Content-ID: <logo@x>\nContent-Location: .."), Picture("Content-Location: a/b/index.html")},
        eol);
    const QString out = Out();
    const QString page = UnpackMhtPage(Write(archive), out);
    ASSERT_EQ(page, out + "/index.html");
    // The page comes out as UTF-8: =E9 is é in windows-1252 and has to become two bytes.
    const QString html = QString::fromUtf8(Read(page));
    EXPECT_TRUE(html.contains(QString::fromUtf8("Café report")));
    EXPECT_EQ(html.count("src=\"chart.png\""), 2) << html.toStdString();
    EXPECT_TRUE(html.contains("src='part1.png'")) << html.toStdString();
    EXPECT_TRUE(html.contains("href=\"http://example.org/\""));
    // Every part stays inside the folder under a name of its own; nothing
    // in it may run.
    const QFileInfoList files = QDir(out).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    QStringList names;
    for (const QFileInfo& info : files) {
      names << info.fileName();
      // With the owner's read and write bits taken off nothing may be left, so group and others
      // get no access either.
      EXPECT_EQ(info.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
                QFile::Permissions());
    }
    // Folders are listed too, so an a/b made for the last part would appear here. Its name clashes
    // with the page's and becomes 2-index.html; the part at .. is named part1.png.
    EXPECT_EQ(names, QStringList({"2-index.html", "chart.png", "index.html", "part1.png"}));
    EXPECT_EQ(Read(out + "/chart.png"), kPng);
  }
}

// A file of the archive the folder cannot take whole (a file size limit
// stands in for a full private folder) fails the unpacking, names that file
// and leaves no page: a page cut short, or one whose picture is, is never
// shown as whole.
TEST_F(MhtReaderTest, AFileThatIsNotWrittenWholeLeavesNoPage) {
  // Over the limit of 4096 set below, while the other file of each case is far under it, so just
  // one file fails.
  const QByteArray big(8000, 'x');
  const struct {
    const char* name;
    QByteArray page, picture;
    const char* failed;
  } cases[] = {
      {"the page", "<html><body>" + big + "<img src=3D\"p.png\"></body></html>", kPng.toBase64(), "index.html"},
      {"a picture", "<html><body><img src=3D\"p.png\"></body></html>", (kPng + big).toBase64(), "p.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written before the limit is set, as the archive itself is over 4096 bytes.
    const QString archive =
        Write(Archive({Page(c.page), {"Content-Type: image/png\nContent-Transfer-Encoding: base64\n"
                                      "Content-Location: http://example.com/site/p.png",
                                      c.picture}}));
    const QString out = Out();
    TMhtWriteFailure failure;
    QString page;
    {
      TFileSizeLimit limit(4096);
      page = UnpackMhtPage(archive, out, {}, &failure);
    }
    EXPECT_TRUE(page.isEmpty()) << page.toStdString();
    EXPECT_EQ(failure.file, out + "/" + c.failed);
    EXPECT_EQ(failure.error, EFBIG);
    // In the second case the page would fit the limit, so it is missing because of its picture.
    EXPECT_FALSE(QFileInfo::exists(out + "/index.html"));
    EXPECT_FALSE(QFileInfo::exists(out + "/" + c.failed)) << "no file cut short is left";
  }
}

TEST_F(MhtReaderTest, StyleSheetPicturesPointAtTheUnpackedParts) {
  // A background named in a style block, in a style attribute and in a
  // linked sheet (relative to the sheet's own folder, and to a part that
  // comes after the sheet); a url() naming no part stays as it is.
  const TPart sheet{"Content-Type: text/css\nContent-Location: http://example.com/site/css/site.css",
                    "body { background: url(../img/back.png) } li { list-style-image: url( \"dot.png\" ) }\n"
                    "p { background: url(http://example.org/far.png) }"};
  // Seen from the sheet, ../img/back.png is /site/img/back.png and dot.png is /site/css/dot.png;
  // seen from the page, img/back.png is that same first picture.
  const QByteArray archive =
      Archive({Page("<html><head><link rel=3Dstylesheet href=3D\"css/site.css\"><style>h1 { background: "
                    "url('img/back.png') }</style></head><body style=3D\"background-image: url(img/back.png)\">"
                    "<h1>t</h1></body></html>"),
               sheet, Picture("Content-Location: http://example.com/site/img/back.png"),
               Picture("Content-Location: http://example.com/site/css/dot.png")});
  const QString out = Out();
  const QString page = UnpackMhtPage(Write(archive), out);
  ASSERT_FALSE(page.isEmpty());
  const QString html = QString::fromUtf8(Read(page));
  EXPECT_TRUE(html.contains("href=\"site.css\"")) << html.toStdString();
  EXPECT_TRUE(html.contains("url('back.png')")) << html.toStdString();
  EXPECT_TRUE(html.contains("background-image: url(back.png)")) << html.toStdString();
  const QString css = QString::fromUtf8(Read(out + "/site.css"));
  EXPECT_TRUE(css.contains("url(back.png)")) << css.toStdString();
  EXPECT_TRUE(css.contains("url( \"dot.png\" )")) << css.toStdString();
  EXPECT_TRUE(css.contains("url(http://example.org/far.png)")) << css.toStdString();
}

TEST_F(MhtReaderTest, ASinglePageAndANestedAlternativeAreRead) {
  // Without a multipart the whole body is the page. It is read before the next Out() empties the
  // folder.
  const QString single =
      UnpackMhtPage(Write("Content-Type: text/html; charset=utf-8\r\n\r\n<p>Just a page</p>"), Out());
  EXPECT_EQ(Read(single), "<p>Just a page</p>");
  // The first blank line splits this into the part's header, which names the inner boundary, and
  // its body. The HTML alternative is taken though the plain one comes first.
  const QByteArray inner =
      "Content-Type: multipart/alternative; boundary=inner\n\n--inner\nContent-Type: "
      "text/plain\n\nplain\n--inner\nContent-Type: text/html\n\n<p>rich</p>\n--inner--";
  const QString nested = UnpackMhtPage(
      Write(Archive({{inner.left(inner.indexOf("\n\n")), inner.mid(inner.indexOf("\n\n") + 2)}}, "\n")), Out());
  EXPECT_EQ(Read(nested), "<p>rich</p>");
}

TEST_F(MhtReaderTest, ArchivesItCannotReadOrThatBreakABoundGiveNoPage) {
  const QByteArray good = Archive({Page("<p>x</p>"), Picture("Content-Location: a.png")});
  struct Case {
    const char* what;
    QByteArray archive;
    TMhtLimits limits;
  };
  // Limits that good breaks: one byte under its size, one part for its two, no depth for its one
  // multipart level, and 40 header bytes where the first two lines alone take 45. The unpacked
  // limit of 29 bytes has room for the picture or for the 8 bytes of the page, but not for both.
  TMhtLimits smallArchive, fewParts, flat, smallOutput, shortHeaders;
  smallArchive.maxArchiveBytes = good.size() - 1;
  fewParts.maxParts = 1;
  flat.maxDepth = 0;
  smallOutput.maxUnpackedBytes = kPng.size();
  shortHeaders.maxHeaderBytes = 40;
  const Case cases[] = {
      {"no MIME at all", "just some text", {}},
      {"no page", Archive({Picture("Content-Location: a.png")}), {}},
      {"no boundary", "Content-Type: multipart/related\r\n\r\n--x\r\n\r\n<p>x</p>\r\n--x--", {}},
      {"boundary never used",
       Archive({Page("<p>x</p>")}).replace("------=_NextPart_000\r\nContent", "--other\r\nContent"),
       {}},
      {"archive too big", good, smallArchive},
      {"too many parts", good, fewParts},
      {"nested too deep", good, flat},
      {"unpacked too big", good, smallOutput},
      {"header too long", good, shortHeaders},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(UnpackMhtPage(Write(c.archive), Out(), c.limits).isEmpty());
  }
  // The same archive gives a page under the default limits, so it is the limits that refuse it
  // above.
  EXPECT_FALSE(UnpackMhtPage(Write(good), Out()).isEmpty());
  EXPECT_TRUE(UnpackMhtPage(dir_.filePath("missing.mht"), Out()).isEmpty());
}

}  // namespace
