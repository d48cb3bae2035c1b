/*
 * Shows a local page in one window per owner, keeping no pointer to it: the window is found by
 * object name among the owner's direct children, so closing it, which deletes it, makes the next
 * call build another.
 */
#include "tools/users_guide_window.h"

#include <QVBoxLayout>
#include <QWidget>

#include "platform/web_view.h"

namespace {

constexpr char kWindowName[] = "UsersGuideWindow";

}  // namespace

TWebView* UsersGuideView(QWidget* owner) {
  auto* window = owner ? owner->findChild<QWidget*>(kWindowName, Qt::FindDirectChildrenOnly) : nullptr;
  return window ? window->findChild<TWebView*>() : nullptr;
}

bool ShowUsersGuideWindow(QWidget* owner, const QString& path) {
  TWebView* view = UsersGuideView(owner);
  if (!view) {
    // A window of its own that closes with its owner and stays beside it.
    auto* window = new QWidget(owner, Qt::Window);
    window->setObjectName(kWindowName);
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    view = MakeWebView(window);
    if (!view) {
      // Deleting the window also takes it off the owner's children, so no window without a view is
      // left behind.
      delete window;
      return false;
    }
    layout->addWidget(view);
    window->resize(860, 680);
  }
  // On failure a window just made stays hidden under its owner, and the next call reuses it.
  if (!view->Navigate(path)) return false;
  QWidget* window = view->window();
  const QString title = view->documentTitle();
  window->setWindowTitle(title.isEmpty() ? QStringLiteral("User's guide") : title);
  window->show();
  window->raise();
  window->activateWindow();
  return true;
}
