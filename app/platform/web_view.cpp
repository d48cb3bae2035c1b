#include "platform/web_view.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "platform/launcher.h"

namespace {

TWebViewFactory& Factory() {
  static TWebViewFactory factory;
  return factory;
}

QString LinkTo(const QFileInfo& info) {
  return QStringLiteral("<a href=\"%1\">%2</a>")
      .arg(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded).toHtmlEscaped(),
           info.fileName().toHtmlEscaped());
}

QString FolderPage(const QString& path) {
  QString html = QStringLiteral("<html><body><h3>%1</h3><ul>").arg(path.toHtmlEscaped());
  const QFileInfoList entries =
      QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::DirsFirst | QDir::Name);
  for (const QFileInfo& info : entries) html += "<li>" + LinkTo(info) + (info.isDir() ? "/" : "") + "</li>";
  return html + "</ul></body></html>";
}

QString PicturePage(const QString& path) {
  return QStringLiteral("<html><body><img src=\"%1\"></body></html>")
      .arg(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toHtmlEscaped());
}

bool IsPicture(const QString& path) {
  return QImageReader::supportedImageFormats().contains(QFileInfo(path).suffix().toLower().toLatin1());
}

}  // namespace

TWebView::TWebView(QWidget* parent) : QTextBrowser(parent) {
  setObjectName("WebBrowser");
  setOpenLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { FollowLink(link); });
  connect(this, qOverload<const QUrl&>(&QTextBrowser::highlighted), this, [this](const QUrl& link) {
    if (OnStatusText) OnStatusText(link.isEmpty() ? QString() : link.toString());
  });
}

QString TWebView::LocalPath(const QString& url) {
  if (url.startsWith(QLatin1String("file://"))) return QUrl(url).toLocalFile();
  if (url.startsWith('/')) return url;
  return QString();
}

bool TWebView::Navigate(const QString& url) {
  if (url.isEmpty() || url == QLatin1String("about:blank")) {
    shownPath_.clear();
    clear();
    return true;
  }
  const QString path = LocalPath(url);
  if (path.isEmpty()) return Launcher().OpenUrl(QUrl(url));
  const QFileInfo info(path);
  if (!info.exists()) return false;
  shownPath_ = info.absoluteFilePath();
  if (info.isDir()) {
    setSearchPaths({shownPath_});
    setHtml(FolderPage(shownPath_));
  } else if (IsPicture(shownPath_)) {
    setSearchPaths({info.absolutePath()});
    setHtml(PicturePage(shownPath_));
  } else {
    setSearchPaths({});
    setSource(QUrl::fromLocalFile(shownPath_));
  }
  return true;
}

void TWebView::FollowLink(const QUrl& link) {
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

QVariant TWebView::loadResource(int type, const QUrl& name) {
  QUrl url = name;
  if (url.isRelative()) url = source().isValid() ? source().resolved(name) : QUrl();
  if (url.isRelative() && !searchPaths().isEmpty())
    url = QUrl::fromLocalFile(searchPaths().first() + "/").resolved(name);
  if (!url.isLocalFile()) return QVariant();  // never the network
  QFile file(url.toLocalFile());
  if (!file.open(QIODevice::ReadOnly)) return QVariant();
  const QByteArray bytes = file.readAll();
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
