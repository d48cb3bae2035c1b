// Pictures in HTML pasted from a browser, as a user pastes into the window:
// a picture is read from a local file only when the page it was copied from
// is itself a local file, as every source address on the clipboard names
// it (Chromium's, Mozilla's, a clipboard-HTML header's). A page on the web,
// or one that nothing names, never has a byte of a local file read: the
// kernel's own count of the file's opens says so.
#include <QDir>
#include <QMimeData>
#include <QUrl>
#include <string>

#include "support/file_access_watch.h"
#include "support/note_paste_fixture.h"

namespace {

class PastedPicturesTest : public NotePasteFixture {};

constexpr const char* kLocalPage = "@LOCAL@";
constexpr const char* kWebPage = "http://example.invalid/page.html";

// How the browser names the page beside the HTML.
enum class Source { None, Chromium, Mozilla, Header };

// Mozilla's page address: UTF-16, the address and the page's title on lines
// of their own.
QByteArray MozillaAddress(const QString& page) {
  const QString text = page + "\nThe page";
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QMimeData* Copied(Source source, const QString& page, const QString& html) {
  auto* data = new QMimeData;
  switch (source) {
    case Source::None: data->setHtml(html); break;
    case Source::Chromium:
      data->setHtml(html);
      data->setData("chromium/x-source-url", page.toUtf8());
      break;
    case Source::Mozilla:
      data->setHtml(html);
      data->setData("text/x-moz-url-priv", MozillaAddress(page));
      break;
    case Source::Header:
      data->setHtml("Version:0.9\r\nStartHTML:0000000000\r\nEndHTML:0000000000\r\nSourceURL:" + page + "\r\n" + html);
      break;
  }
  return data;
}

TEST_F(PastedPicturesTest, PicturesComeFromLocalFilesOfALocalPageOnly) {
  const struct {
    Source source;
    const char* page;
    const char* src;
    bool kept;
    const char* base = nullptr;          // a <base href> in the HTML
    const char* otherMozilla = nullptr;  // a second source address that differs
  } cases[] = {
      // A local page, however it is named: its pictures, relative or not.
      {Source::Chromium, kLocalPage, "pic.png", true},
      {Source::Chromium, kLocalPage, "@FILE@", true},
      {Source::Mozilla, kLocalPage, "pic.png", true},
      {Source::Mozilla, kLocalPage, "@FILE@", true},
      {Source::Header, kLocalPage, "pic.png", true},
      {Source::Header, kLocalPage, "@FILE@", true},
      // A page on the web never reaches a local file.
      {Source::Chromium, kWebPage, "@FILE@", false},
      {Source::Chromium, kWebPage, "pic.png", false},
      {Source::Mozilla, kWebPage, "@FILE@", false},
      {Source::Header, kWebPage, "@FILE@", false},
      // Nor does a page nobody names.
      {Source::None, "", "@FILE@", false},
      {Source::None, "", "pic.png", false},
      // A <base> is the copied text's word, never the page's address.
      {Source::Chromium, kWebPage, "@FILE@", false, kLocalPage},
      {Source::Chromium, kWebPage, "pic.png", false, kLocalPage},
      {Source::None, "", "pic.png", false, kLocalPage},
      // Sources that differ: the page on the web counts.
      {Source::Chromium, kLocalPage, "@FILE@", false, nullptr, kWebPage},
      // What a local page names that is no picture file stays out.
      {Source::Chromium, kLocalPage, "missing.png", false},
      {Source::Chromium, kLocalPage, "sub", false},  // a folder
      {Source::Chromium, kLocalPage, "data:image/png;base64,AAAA", false},
  };
  OpenNotes("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 start\\par}");
  const std::string picture = WritePicture("pic.png");
  QDir(QString::fromStdString(folder_)).mkdir("sub");
  const QString local = QUrl::fromLocalFile(QString::fromStdString(folder_ + "page.html")).toString();
  const QString file = QUrl::fromLocalFile(QString::fromStdString(picture)).toString();
  auto fill = [&](const char* text) { return QString::fromUtf8(text ? text : "").replace(kLocalPage, local); };
  TFileAccessWatch watch(picture);
  ASSERT_TRUE(watch.Watching());
  for (const auto& c : cases) {
    const std::string name = std::to_string(int(c.source)) + " " + c.page + " " + c.src + " " + (c.base ? c.base : "") +
                             " " + (c.otherMozilla ? c.otherMozilla : "");
    Edit().Clear();
    const QString src = QString::fromUtf8(c.src).replace("@FILE@", file);
    QString html = QStringLiteral("<p>before <img src=\"%1\" alt=\"a picture\"> after</p><h2>kept</h2>").arg(src);
    if (c.base)
      html = QStringLiteral("<html><head><base href=\"%1\"></head><body>%2</body></html>").arg(fill(c.base), html);
    QMimeData* data = Copied(c.source, fill(c.page), html);
    if (c.otherMozilla) data->setData("text/x-moz-url-priv", MozillaAddress(fill(c.otherMozilla)));
    watch.Take();
    Paste(data);
    const TFileAccessWatch::TCounts counts = watch.Take();
    // A picture left out leaves its text.
    const QString expected =
        c.kept ? QString("before ") + QChar(0xFFFC) + " after\rkept" : "before a picture after\rkept";
    EXPECT_EQ(Edit().WideGetText(), expected) << name;
    if (c.kept) {
      EXPECT_GT(counts.reads, 0) << name;
    } else {
      EXPECT_EQ(counts.opens, 0) << name << ": the picture file was opened";
      EXPECT_EQ(counts.reads, 0) << name << ": the picture file was read";
    }
    LeaveAndComeBack();
    EXPECT_EQ(StoredNote().find("\\pngblip") != std::string::npos, c.kept) << name;
  }
}

TEST_F(PastedPicturesTest, APictureLeftOutLeavesItsTextOrItsAddress) {
  OpenNotes("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 start\\par}");
  const struct {
    const char* img;
    const char* shown;
    const char* link;  // the address the text links to; null: none
  } cases[] = {
      {"<img src=\"http://example.invalid/logo.png\" alt=\"Our &amp; logo\">", "Our & logo",
       "http://example.invalid/logo.png"},
      {"<img src=\"/chart.png\">", "http://example.invalid/chart.png", "http://example.invalid/chart.png"},
      {"<IMG SRC=chart.png ALT=Chart>", "Chart", "http://example.invalid/chart.png"},
      // A picture in a link stays in that link.
      {"<a href=\"http://example.invalid/shop\"><img src=\"c.png\" alt=\"Shop\"></a>", "Shop",
       "http://example.invalid/shop"},
      // An address of no use to a person stands for nothing.
      {"<img src=\"data:image/png;base64,AAAA\">", "", nullptr},
      {"<img src=\"data:image/png;base64,AAAA\" alt=\"inline\">", "inline", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.img);
    Edit().Clear();
    Paste(Copied(Source::Chromium, kWebPage, QStringLiteral("<p>a %1 b</p>").arg(QString::fromUtf8(c.img))));
    const QString shown = QStringLiteral("a %1 b").arg(QString::fromUtf8(c.shown));
    EXPECT_EQ(Edit().WideGetText(), shown);
    LeaveAndComeBack();
    EXPECT_EQ(Edit().WideGetText(), shown);
    const std::string stored = StoredNote();
    if (c.link)
      EXPECT_NE(stored.find(std::string("HYPERLINK \"") + c.link + "\""), std::string::npos) << stored;
    else
      EXPECT_EQ(stored.find("HYPERLINK"), std::string::npos) << stored;
  }
}

}  // namespace
