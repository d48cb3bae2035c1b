#include "platform/web_view.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <algorithm>

#include "platform/html_text.h"
#include "platform/launcher.h"
#include "platform/local_file_read.h"
#include "platform/picture_decoder.h"
#include "platform/tall_text_layout.h"

namespace {

TWebViewFactory& Factory() {
  static TWebViewFactory factory;
  return factory;
}

QString LinkTo(const QFileInfo& info) {
  return QStringLiteral("<a href=\"%1\">%2</a>")
      .arg(HtmlEscaped(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded)),
           HtmlEscaped(info.fileName()));
}

QString FolderPage(const QString& path) {
  QString html = QStringLiteral("<html><body><h3>%1</h3><ul>").arg(HtmlEscaped(path));
  const QFileInfoList entries =
      QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::DirsFirst | QDir::Name);
  for (const QFileInfo& info : entries) html += "<li>" + LinkTo(info) + (info.isDir() ? "/" : "") + "</li>";
  return html + "</ul></body></html>";
}

QString PicturePage(const QString& path) {
  return QStringLiteral("<html><body><img src=\"%1\"></body></html>")
      .arg(HtmlEscaped(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)));
}

bool IsPicture(const QString& path) {
  return QImageReader::supportedImageFormats().contains(QFileInfo(path).suffix().toLower().toLatin1());
}

// The look of a picture that cannot be shown: the text browser's own.
QPixmap BrokenPicture() {
  static const QPixmap broken(QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
  return broken;
}

}  // namespace

// The view's page. A text document keeps every answer of its resource
// loader until it is cleared; this one asks the view each time instead, so
// that a picture's blank stand-in is dropped when the picture arrives and
// never doubles the memory the page takes.
class TWebDocument : public QTextDocument {
 public:
  explicit TWebDocument(TWebView* view) : QTextDocument(view), view_(view) {}

 protected:
  QVariant loadResource(int type, const QUrl& name) override {
    // A picture written into the page itself is the document's to decode.
    if (name.scheme() == QLatin1String("data")) return QTextDocument::loadResource(type, name);
    return view_->loadResource(type, name);
  }

 private:
  TWebView* view_;
};

TWebView::TWebView(QWidget* parent) : QTextBrowser(parent) {
  setObjectName("WebBrowser");
  setDocument(new TWebDocument(this));
  // A text file of millions of lines would freeze Qt's layout otherwise,
  // or lose its scroll range.
  KeepLayoutPageHeight(this);
  KeepTallTextScrollRange(this);
  pictures_ = std::make_unique<TPictureDecoder>([this](const QUrl& url, const QPixmap& picture) {
    if (picture.isNull()) {
      ShowBroken(url);
      return;
    }
    // It takes the place its stand-in was laid out in: the page needs
    // painting, not laying out again.
    document()->addResource(QTextDocument::ImageResource, url, picture);
    shownPictures_.append(url);
    decoded_.append(picture);
    viewport()->update();
  });
  if (QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance())
    connect(events, &QAbstractEventDispatcher::aboutToBlock, this, [this] { retired_.clear(); });
  setOpenLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { FollowLink(link); });
  connect(this, qOverload<const QUrl&>(&QTextBrowser::highlighted), this, [this](const QUrl& link) {
    if (OnStatusText) OnStatusText(link.isEmpty() ? QString() : link.toString());
  });
}

TWebView::~TWebView() = default;

int TWebView::PendingPictures() const { return pictures_->Pending(); }

void TWebView::WaitForDecoding() { pictures_->WaitUntilIdle(); }

QString TWebView::LocalPath(const QString& url) {
  if (url.startsWith(QLatin1String("file://"))) return QUrl(url).toLocalFile();
  if (url.startsWith('/')) return url;
  return QString();
}

bool TWebView::Navigate(const QString& url) {
  if (url.isEmpty() || url == QLatin1String("about:blank")) {
    ForgetPictures();
    shownPath_.clear();
    base_.clear();
    clear();
    return true;
  }
  const QString path = LocalPath(url);
  if (path.isEmpty()) return Launcher().OpenUrl(QUrl(url));
  const QFileInfo info(path);
  const TLocalFileKind fileKind = LocalFileKindOf(path);
  if (fileKind == TLocalFileKind::kMissing) return false;
  ForgetPictures();
  if (fileKind == TLocalFileKind::kNotRegular) {
    ShowNotShown(info.absoluteFilePath(), TNotShown::kNotRegular);
    return false;
  }
  shownPath_ = info.absoluteFilePath();
  const QUrl address = QUrl::fromLocalFile(shownPath_);
  if (fileKind == TLocalFileKind::kFolder) {
    ShowPage(QUrl::fromLocalFile(shownPath_ + "/"), FolderPage(shownPath_), kHtmlPage);
  } else if (IsPicture(shownPath_)) {
    ShowPage(address.adjusted(QUrl::RemoveFilename), PicturePage(shownPath_), kHtmlPage);
  } else {
    const TLocalFileRead read = ReadLocalFile(shownPath_, kShownFileLimit);
    if (read.result == TLocalFileRead::kNotRegular || read.result == TLocalFileRead::kTooLarge) {
      shownPath_.clear();
      ShowNotShown(info.absoluteFilePath(),
                   read.result == TLocalFileRead::kTooLarge ? TNotShown::kTooLarge : TNotShown::kNotRegular);
      return false;
    }
    const QString text = QString::fromUtf8(read.bytes);
    // HTML and Markdown by their names; any other file is text and keeps
    // its lines, which HTML would join.
    const QString suffix = info.suffix().toLower();
    const bool html = suffix == "htm" || suffix == "html" || suffix == "xhtml" || suffix == "shtml";
    const TPageKind kind = html                                                        ? kHtmlPage
                           : suffix == "md" || suffix == "mkd" || suffix == "markdown" ? kMarkdownPage
                                                                                       : kTextPage;
    ShowPage(address.adjusted(QUrl::RemoveFilename), text, kind);
    document()->setMetaInformation(QTextDocument::DocumentUrl, address.toString());
  }
  return true;
}

void TWebView::ShowNotShown(const QString& path, TNotShown why) {
  shownPath_.clear();
  QString text;
  if (NotShownText) text = NotShownText(path, why);
  if (text.isEmpty())
    text =
        why == TNotShown::kTooLarge
            ? QStringLiteral("'%1' is larger than %2 MB: it is not shown here. Open it in another program to read it.")
                  .arg(path)
                  .arg(kShownFileLimit >> 20)
            : QStringLiteral("'%1' is not a regular file (a named pipe, a device or a socket): it is not read.")
                  .arg(path);
  ShowPage(QUrl(), QStringLiteral("<html><body><p>%1</p></body></html>").arg(HtmlEscaped(text)), kHtmlPage);
}

void TWebView::ShowPage(const QUrl& base, const QString& text, TPageKind kind) {
  // The base is set on an empty page, so that the page is laid out once,
  // with its pictures found beside it.
  clear();
  base_ = base;
  document()->setBaseUrl(base);
  switch (kind) {
    case kHtmlPage: setHtml(text); break;
    case kMarkdownPage: setMarkdown(text); break;
    case kTextPage: setPlainText(text); break;
  }
}

void TWebView::FollowLink(const QUrl& link) {
  // A link to a place of the shown page only scrolls there.
  if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
    scrollToAnchor(link.fragment());
    return;
  }
  if (link.scheme() == QLatin1String("file") || link.isRelative()) {
    QUrl resolved = link;
    if (link.isRelative() && !shownPath_.isEmpty()) {
      const QFileInfo shown(shownPath_);
      resolved = QUrl::fromLocalFile((shown.isDir() ? shownPath_ : shown.absolutePath()) + "/").resolved(link);
    }
    if (resolved.isLocalFile()) Navigate(resolved.toLocalFile());
    return;
  }
  Launcher().OpenUrl(link);
}

void TWebView::ForgetPictures() {
  pictures_->Cancel();
  // The document keeps what was put into it over a new page: an invalid
  // value makes it ask again.
  for (const QUrl& url : std::as_const(shownPictures_))
    document()->addResource(QTextDocument::ImageResource, url, QVariant());
  shownPictures_.clear();
  // Freeing a page of pictures costs more than laying out the next page.
  retired_ = std::move(decoded_);
  decoded_.clear();
  placesShown_.clear();
  placesRead_ = false;
}

QUrl TWebView::Resolved(const QUrl& name) const { return name.isRelative() ? base_.resolved(name) : name; }

QSize TWebView::DecodeSize(const QUrl& url, const QSize& size) {
  if (!placesRead_) {
    // Once per page, when its pictures are first asked for: the page is
    // complete by then.
    placesRead_ = true;
    ForEachPicturePlace([this](const QTextFragment&, const QTextImageFormat& image, const QUrl& place) {
      placesShown_[place].append(QSizeF(image.hasProperty(QTextFormat::ImageWidth) ? image.width() : -1,
                                        image.hasProperty(QTextFormat::ImageHeight) ? image.height() : -1));
    });
  }
  const auto places = placesShown_.constFind(url);
  if (places == placesShown_.constEnd() || places->isEmpty()) return {};
  qreal scale = 0;
  for (const QSizeF& place : *places) {
    if (place.width() <= 0 && place.height() <= 0) return {};  // somewhere shown at its own size
    scale = std::max({scale, place.width() / size.width(), place.height() / size.height()});
  }
  scale *= viewport()->devicePixelRatioF();
  if (scale >= 1) return {};
  return QSize(std::max(1, qRound(size.width() * scale)), std::max(1, qRound(size.height() * scale)));
}

void TWebView::ForEachPicturePlace(
    const std::function<void(const QTextFragment&, const QTextImageFormat&, const QUrl&)>& visit) const {
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat format = fragment.charFormat();
      if (!format.isImageFormat()) continue;
      const QTextImageFormat image = format.toImageFormat();
      visit(fragment, image, Resolved(document()->baseUrl().resolved(QUrl(image.name()))));
    }
  }
}

QVariant TWebView::RequestPicture(const QUrl& name) {
  // Asked again at each paint while it is being decoded.
  const QPixmap waiting = pictures_->StandInOf(name);
  if (!waiting.isNull()) return waiting;
  const QUrl url = Resolved(name);
  if (!url.isLocalFile()) return QVariant();
  const QString path = url.toLocalFile();
  // The header alone tells the size, which is all the layout needs; only a
  // regular file is read (a pipe would never answer).
  const QSize size = TPictureDecoder::SizeOf(path);
  if (size.isEmpty()) return QVariant();
  return pictures_->Request(name, path, size, DecodeSize(url, size));
}

void TWebView::KeepBroken(const QUrl& name) {
  // Kept by the document, so that it is not asked for again on this page.
  document()->addResource(QTextDocument::ImageResource, name, BrokenPicture());
  shownPictures_.append(name);
}

void TWebView::ShowBroken(const QUrl& name) {
  KeepBroken(name);
  const QUrl url = Resolved(name);
  ForEachPicturePlace([&](const QTextFragment& fragment, const QTextImageFormat&, const QUrl& place) {
    if (place == url) document()->markContentsDirty(fragment.position(), fragment.length());
  });
  viewport()->update();
}

QVariant TWebView::loadResource(int type, const QUrl& name) {
  if (type == QTextDocument::ImageResource) {
    const QVariant standIn = RequestPicture(name);
    if (standIn.isValid()) return standIn;
    // A local file that tells no picture size is laid out as broken now.
    if (!Resolved(name).isLocalFile()) return QVariant();
    KeepBroken(name);
    return BrokenPicture();
  }
  const QUrl url = Resolved(name);
  if (!url.isLocalFile()) return QVariant();  // never the network
  const TLocalFileRead read = ReadLocalFile(url.toLocalFile(), kShownFileLimit);
  if (read.result != TLocalFileRead::kRead) return QVariant();
  const QByteArray& bytes = read.bytes;
  if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource ||
      type == QTextDocument::MarkdownResource)
    return QString::fromUtf8(bytes);
  return bytes;
}

TWebView* MakeWebView(QWidget* parent) {
  if (Factory()) return Factory()(parent);
  return new TWebView(parent);
}

TWebViewFactory SetWebViewFactory(TWebViewFactory factory) { return std::exchange(Factory(), std::move(factory)); }
