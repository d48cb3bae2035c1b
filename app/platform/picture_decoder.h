#pragma once
// Decodes the pictures of a page away from the window's thread, the way a
// browser shows a page: the page is laid out and painted at once with a blank
// stand-in of each picture's final size, and each picture takes its stand-in's
// place when it has been decoded. A new page drops whatever the last one still
// waited for: no picture of an old page reaches the new one.

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QThreadPool>
#include <QUrl>
#include <atomic>
#include <deque>
#include <functional>

class TPictureDecoder : public QObject {
 public:
  // The largest picture file read to be shown.
  static constexpr qint64 kPictureFileLimit = qint64(256) << 20;
  // A picture's size as its file's header tells it; empty where the file is
  // no picture, or is not a regular file. The file is read as every shown
  // file is, by the one reader of user files.
  static QSize SizeOf(const QString& path);

  // Called on the window's thread with each decoded picture of the page; a
  // null picture when the file could not be decoded.
  using TShown = std::function<void(const QUrl& url, const QPixmap& picture)>;
  explicit TPictureDecoder(TShown shown);
  // Drops the pictures not yet decoded and waits for those being decoded.
  ~TPictureDecoder() override;

  // The stand-in for url's picture, the file at path: a blank picture of
  // size, the picture's own size. The file is decoded at decodeSize (an
  // invalid size: its own size) on another thread and handed to shown from
  // the event loop, once per page.
  QPixmap Request(const QUrl& url, const QString& path, const QSize& size, const QSize& decodeSize);
  // The stand-in of url's picture while it is being decoded; null otherwise.
  QPixmap StandInOf(const QUrl& url) const;
  // Drops every picture asked for so far that has not been shown.
  void Cancel();
  // The pictures of the page asked for but not yet shown.
  int Pending() const { return pending_; }
  // Waits until no picture is being decoded: what was decoded is then on its
  // way through the event loop.
  void WaitUntilIdle() { pool_.waitForDone(); }

 private:
  struct TJob {
    int page = 0;
    QUrl url;
    QString path;
    QSize decodeSize;
  };
  void StartWorkers();
  void DecodeQueued();
  void Deliver(int page, const QUrl& url, QImage picture);
  QPixmap StandIn(const QSize& size);
  static quint64 SizeKey(const QSize& size);

  TShown shown_;
  std::atomic<int> page_{0};  // the page whose pictures are wanted
  int pending_ = 0;
  QSet<QUrl> requested_;              // asked for on this page, shown or not
  QHash<QUrl, quint64> waiting_;      // not yet shown: the size of its stand-in
  QHash<quint64, QPixmap> standIns_;  // one blank picture per size still waited for
  QMutex queueMutex_;                 // guards queue_ and workers_
  std::deque<TJob> queue_;
  int workers_ = 0;
  QThreadPool pool_;  // last: destroyed first, after the waits above
};
