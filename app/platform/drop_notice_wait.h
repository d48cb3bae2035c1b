#pragma once
// The sender's wait for the drop notice of its drag: the notice of a
// receiver in another running copy may come after the drag call returned
// (its drop menu runs later). The wait watches the exchange folder and ends
// at the first notice carrying the drag's id, at the deadline, or when its
// owner cancels it (the next drag, closing the document); only a notice
// taken before the end reaches the handler, and at most once.

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <functional>
#include <string>

#include "platform/drag_notice.h"
#include "platform/exchange_folder.h"

class TDropNoticeWait : public QObject {
  Q_OBJECT
 public:
  using THandler = std::function<void(const TDragNotice& notice)>;
  // Starts waiting, for timeoutMs at most (0: until a notice comes or the
  // owner ends the wait); a notice already there is taken at the next look
  // (Check or the first change of the folder).
  TDropNoticeWait(TExchangeFolder folder, std::string dragId, int timeoutMs, THandler onNotice);

  bool Waiting() const { return waiting_; }
  const std::string& DragId() const { return dragId_; }
  // Looks for the notice now; true when it was taken (the wait then ends).
  bool Check();
  // Ends the wait as its deadline does: a later notice is ignored.
  void Expire() { Stop(); }
  // Called once when the wait ends, however it ends (before the handler of
  // a notice taken).
  void OnEnd(std::function<void()> onEnd) { onEnd_ = std::move(onEnd); }

 private:
  void Stop();
  TExchangeFolder folder_;
  std::string dragId_;
  THandler onNotice_;
  std::function<void()> onEnd_;
  QFileSystemWatcher watcher_;
  QTimer deadline_;
  QTimer poll_;  // a slow look as well, for file systems that tell of no change
  bool waiting_ = true;
};
