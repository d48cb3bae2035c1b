#pragma once
// The embedded web view of the right pane. Local files and folders and the
// program's generated pages render here; web and mail addresses go to the
// user's browser through the launcher; nothing is ever fetched from the
// network. A folder shows as a generated listing, a single picture through
// a generated wrapper page.

#include <QTextBrowser>
#include <QUrl>
#include <functional>

class TWebView : public QTextBrowser {
 public:
  explicit TWebView(QWidget* parent);

  // Shows url: "about:blank" or an empty text clears the view; a "file://"
  // address or an absolute path shows that file or folder; a web or mail
  // address is handed to the launcher. False when nothing could be shown.
  bool Navigate(const QString& url);
  // The local file or folder shown last; empty when none.
  QString ShownPath() const { return shownPath_; }
  // The hint text of the link under the mouse (empty when it leaves).
  std::function<void(const QString&)> OnStatusText;

  // The disk path of a local address ("file://…" or "/…"); empty otherwise.
  static QString LocalPath(const QString& url);

 protected:
  // Serves local files only; any other address yields nothing.
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  void FollowLink(const QUrl& link);
  QString shownPath_;
};

// Makes the web view of a window; returns null when none can be made.
using TWebViewFactory = std::function<TWebView*(QWidget* parent)>;
TWebView* MakeWebView(QWidget* parent);
// Installs a factory (an empty one restores the default) and returns the
// previous one.
TWebViewFactory SetWebViewFactory(TWebViewFactory factory);
