#pragma once
// The embedded web view of the right pane. Local files and folders and the
// program's generated pages render here; web and mail addresses go to the
// user's browser through the launcher; nothing is ever fetched from the
// network. A folder shows as a generated listing, a single picture through
// a generated wrapper page. A page shows its text at once and each picture
// as soon as it has been decoded, as a browser does.

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSizeF>
#include <QTextBrowser>
#include <QUrl>
#include <functional>
#include <memory>

class QTextFragment;
class QTextImageFormat;
class TPictureDecoder;
class TWebDocument;

class TWebView : public QTextBrowser {
 public:
  explicit TWebView(QWidget* parent);
  ~TWebView() override;

  // Shows url: "about:blank" or an empty text clears the view; a "file://"
  // address or an absolute path shows that file or folder; a web or mail
  // address is handed to the launcher. False when nothing could be shown.
  bool Navigate(const QString& url);
  // The local file or folder shown last; empty when none.
  QString ShownPath() const { return shownPath_; }
  // The pictures of the shown page still being decoded; 0 when all are in.
  int PendingPictures() const;
  // Waits until no picture of any page is being decoded: what was decoded is
  // then on its way through the event loop.
  void WaitForDecoding();
  // The hint text of the link under the mouse (empty when it leaves).
  std::function<void(const QString&)> OnStatusText;

  // Only regular files are read, up to this size; a named pipe, a device or
  // a larger file shows a page that names it instead.
  static constexpr qint64 kShownFileLimit = qint64(32) << 20;
  enum class TNotShown { kNotRegular, kTooLarge };
  // The text of that page for the file at path; a built-in English one when
  // not set.
  std::function<QString(const QString& path, TNotShown why)> NotShownText;

  // The disk path of a local address ("file://…" or "/…"); empty otherwise.
  static QString LocalPath(const QString& url);

 protected:
  // Serves local files only; any other address yields nothing. A picture's
  // answer is a stand-in while it is being decoded, so the document does
  // not keep it: the picture takes its place when decoded.
  QVariant loadResource(int type, const QUrl& name) override;
  friend class TWebDocument;

 private:
  void FollowLink(const QUrl& link);
  // Shows the page that says why the file at path is not shown.
  void ShowNotShown(const QString& path, TNotShown why);
  enum TPageKind { kHtmlPage, kMarkdownPage, kTextPage };
  // Shows text as the page, with base the address its relative names start from.
  void ShowPage(const QUrl& base, const QString& text, TPageKind kind);
  // name resolved against the shown page's folder.
  QUrl Resolved(const QUrl& name) const;
  // The stand-in of a picture to be decoded later; invalid when the file
  // tells no picture size.
  QVariant RequestPicture(const QUrl& url);
  // Puts the broken-picture look into the page for url.
  void KeepBroken(const QUrl& url);
  // The same for a picture laid out at its stand-in's size: its places are
  // laid out anew at the broken look's size.
  void ShowBroken(const QUrl& url);
  // The size the picture is decoded at: smaller than its own only where
  // every place of the page shows it smaller. Invalid: its own size.
  QSize DecodeSize(const QUrl& url, const QSize& size);
  // Drops the page's pictures from the document. Freeing them is left to the
  // next time the window waits for events, after the new page is painted;
  // they are freed at the next page at the latest.
  void ForgetPictures();
  // Calls visit(fragment, format, url) for each picture place of the page,
  // url being the picture's resolved address.
  void ForEachPicturePlace(
      const std::function<void(const QTextFragment&, const QTextImageFormat&, const QUrl&)>& visit) const;

  QString shownPath_;
  QUrl base_;  // the shown page's folder
  std::unique_ptr<TPictureDecoder> pictures_;
  QList<QUrl> shownPictures_;               // pictures put into the page, decoded or broken
  QList<QPixmap> decoded_;                  // the decoded ones among them
  QList<QPixmap> retired_;                  // the last page's, freed when the window waits
  bool placesRead_ = false;                 // placesShown_ holds the page's pictures
  QHash<QUrl, QList<QSizeF>> placesShown_;  // sizes a picture is shown at; -1: not given
};

// Makes the web view of a window; returns null when none can be made.
using TWebViewFactory = std::function<TWebView*(QWidget* parent)>;
TWebView* MakeWebView(QWidget* parent);
// Installs a factory (an empty one restores the default) and returns the
// previous one.
TWebViewFactory SetWebViewFactory(TWebViewFactory factory);
