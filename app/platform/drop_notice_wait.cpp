#include "platform/drop_notice_wait.h"

#include <utility>

namespace {
constexpr int kPollMs = 1000;
}

TDropNoticeWait::TDropNoticeWait(TExchangeFolder folder, std::string dragId, int timeoutMs, THandler onNotice)
    : folder_(std::move(folder)), dragId_(std::move(dragId)), onNotice_(std::move(onNotice)) {
  watcher_.addPath(QString::fromStdString(folder_.Path()));
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Check(); });
  deadline_.setSingleShot(true);
  connect(&deadline_, &QTimer::timeout, this, [this] { Stop(); });
  if (timeoutMs > 0) deadline_.start(timeoutMs);
  connect(&poll_, &QTimer::timeout, this, [this] { Check(); });
  poll_.start(kPollMs);
}

bool TDropNoticeWait::Check() {
  if (!waiting_) return false;
  const auto notice = TakeDropNotice(folder_, dragId_);
  if (!notice) return false;
  Stop();
  // The handler runs last and on a copy: it may end its owner's drag.
  const THandler handler = onNotice_;
  if (handler) handler(*notice);
  return true;
}

void TDropNoticeWait::Stop() {
  const bool ending = waiting_;
  waiting_ = false;
  deadline_.stop();
  poll_.stop();
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  if (ending && onEnd_) std::exchange(onEnd_, nullptr)();
}
