#pragma once
// The sender's wait for the drop notice of its drag: the notice of a
// receiver in another running copy may come after the drag call returned
// (its drop menu runs later, or it reads a large branch first). The wait
// watches the exchange folder and ends at the first notice carrying the
// drag's id, or when its owner ends it (the next drag, closing the
// document); only a notice taken before the end reaches the handler, and
// at most once.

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
  // Starts waiting; a notice already there is taken at the next look
  // (Check or the first change of the folder).
  TDropNoticeWait(TExchangeFolder folder, std::string dragId, THandler onNotice);

  bool Waiting() const { return waiting_; }
  const std::string& DragId() const { return dragId_; }
  // Looks for the notice now; true when it was taken (the wait then ends).
  bool Check();
  // Ends the wait: a later notice is ignored.
  void Expire() { Stop(); }

 private:
  void Stop();
  TExchangeFolder folder_;
  std::string dragId_;
  THandler onNotice_;
  QFileSystemWatcher watcher_;
  QTimer poll_;  // a slow look as well, for file systems that tell of no change
  bool waiting_ = true;
};
