/*
 * Looks for the drop notice at each folder change and once a second, and hands it to the handler
 * on the event loop's thread or from a direct Check().
 */
#include "platform/drop_notice_wait.h"

#include <utility>

namespace {
constexpr int kPollMs = 1000;
}

TDropNoticeWait::TDropNoticeWait(TExchangeFolder folder, std::string dragId, THandler onNotice)
    : folder_(std::move(folder)), dragId_(std::move(dragId)), onNotice_(std::move(onNotice)) {
  watcher_.addPath(QString::fromStdString(folder_.Path()));
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Check(); });
  connect(&poll_, &QTimer::timeout, this, [this] { Check(); });
  poll_.start(kPollMs);
}

bool TDropNoticeWait::Check() {
  if (!waiting_) return false;
  const auto notice = TakeDropNotice(folder_, dragId_);
  if (!notice) return false;
  // Ends the wait first, so a Check() made from inside the handler finds waiting_ false and cannot
  // deliver twice.
  Stop();
  // The handler runs last and on a copy: it may end its owner's drag.
  const THandler handler = onNotice_;
  if (handler) handler(*notice);
  return true;
}

void TDropNoticeWait::Stop() {
  waiting_ = false;
  poll_.stop();
  // Qt warns about an empty list, which a second Stop() would pass.
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
}
