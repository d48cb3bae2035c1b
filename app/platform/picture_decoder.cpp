#include "platform/picture_decoder.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <algorithm>

#include "platform/local_file_read.h"

namespace {

// A few threads keep up with a page and leave the machine to the window.
constexpr int kMaxDecodingThreads = 4;

// The header of most pictures is in their first bytes; a JPEG's size may
// follow a large block of camera data, so a file whose head tells none is
// read whole.
constexpr qint64 kPictureHeadBytes = 64 * 1024;

QSize SizeIn(QByteArray bytes) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return QImageReader(&buffer).size();
}

// Read through the one reader of user files and decoded from its bytes: the
// file that is read is the one that was checked.
QImage Decode(const QString& path, const QSize& decodeSize) {
  TLocalFileRead read = ReadLocalFile(path, TPictureDecoder::kPictureFileLimit);
  if (read.result != TLocalFileRead::kRead) return QImage();
  QBuffer buffer(&read.bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  if (decodeSize.isValid()) reader.setScaledSize(decodeSize);
  QImage picture = reader.read();
  // Converted here, so that making the window's pixmap of it copies nothing.
  if (!picture.isNull())
    picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  return picture;
}

}  // namespace

QSize TPictureDecoder::SizeOf(const QString& path) {
  const TLocalFileRead head = ReadLocalFileHead(path, kPictureHeadBytes);
  if (head.result != TLocalFileRead::kRead) return QSize();
  const QSize size = SizeIn(head.bytes);
  if (!size.isEmpty() || head.size <= head.bytes.size()) return size;
  const TLocalFileRead whole = ReadLocalFile(path, kPictureFileLimit);
  return whole.result == TLocalFileRead::kRead ? SizeIn(whole.bytes) : QSize();
}

TPictureDecoder::TPictureDecoder(TShown shown) : shown_(std::move(shown)) {
  pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, kMaxDecodingThreads));
}

TPictureDecoder::~TPictureDecoder() {
  Cancel();
  pool_.waitForDone();
}

QPixmap TPictureDecoder::Request(const QUrl& url, const QString& path, const QSize& size, const QSize& decodeSize) {
  if (!requested_.contains(url)) {
    requested_.insert(url);
    waiting_.insert(url, SizeKey(size));
    ++pending_;
    {
      QMutexLocker lock(&queueMutex_);
      queue_.push_back({page_.load(), url, path, decodeSize});
    }
    StartWorkers();
  }
  return StandIn(size);
}

QPixmap TPictureDecoder::StandInOf(const QUrl& url) const {
  const auto size = waiting_.constFind(url);
  return size == waiting_.constEnd() ? QPixmap() : standIns_.value(*size);
}

void TPictureDecoder::Cancel() {
  ++page_;
  pending_ = 0;
  requested_.clear();
  waiting_.clear();
  // A stand-in is as large as its picture: none outlives its page here.
  standIns_.clear();
  QMutexLocker lock(&queueMutex_);
  queue_.clear();
}

void TPictureDecoder::StartWorkers() {
  // Decoding starts while the page is still being laid out. One thread is
  // woken from here; it wakes the next while there is more to do, so that
  // waking threads costs the window's thread next to nothing.
  {
    QMutexLocker lock(&queueMutex_);
    if (workers_ > 0 || queue_.empty()) return;
    ++workers_;
  }
  pool_.start([this] { DecodeQueued(); });
}

void TPictureDecoder::DecodeQueued() {
  for (;;) {
    TJob job;
    bool wakeAnother = false;
    {
      QMutexLocker lock(&queueMutex_);
      if (queue_.empty()) {
        --workers_;
        return;
      }
      job = std::move(queue_.front());
      queue_.pop_front();
      wakeAnother = !queue_.empty() && workers_ < pool_.maxThreadCount();
      if (wakeAnother) ++workers_;
    }
    if (wakeAnother) pool_.start([this] { DecodeQueued(); });
    if (job.page != page_.load()) continue;  // the page is gone: nothing to decode
    QImage picture = Decode(job.path, job.decodeSize);
    QMetaObject::invokeMethod(
        this,
        [this, page = job.page, url = job.url, picture = std::move(picture)]() mutable {
          Deliver(page, url, std::move(picture));
        },
        Qt::QueuedConnection);
  }
}

void TPictureDecoder::Deliver(int page, const QUrl& url, QImage picture) {
  if (page != page_.load()) return;
  --pending_;
  // A stand-in is as large as its picture: it goes as soon as no picture
  // waits in its place, so that it never takes memory beside the picture.
  const quint64 size = waiting_.take(url);
  if (std::find(waiting_.cbegin(), waiting_.cend(), size) == waiting_.cend()) standIns_.remove(size);
  shown_(url, picture.isNull() ? QPixmap() : QPixmap::fromImage(std::move(picture)));
}

quint64 TPictureDecoder::SizeKey(const QSize& size) {
  return (quint64(quint32(size.width())) << 32) | quint32(size.height());
}

QPixmap TPictureDecoder::StandIn(const QSize& size) {
  const quint64 key = SizeKey(size);
  auto found = standIns_.constFind(key);
  if (found != standIns_.constEnd()) return *found;
  QPixmap blank(size);
  blank.fill(QColor(236, 236, 236));
  return *standIns_.insert(key, blank);
}
