#include "platform/delayed_file_data.h"

namespace {
const QString kUriList = QStringLiteral("text/uri-list");
}

TDelayedFileData::TDelayedFileData(QList<QUrl> urls, TProducer produce)
    : urls_(std::move(urls)), once_(std::make_shared<TOnce>()) {
  once_->produce = std::move(produce);
}

bool TDelayedFileData::TOnce::Run() {
  if (result < 0) {
    // A request made while the files are being written (the producer lets
    // events run) finds them not ready.
    result = 0;
    result = produce && produce() ? 1 : 0;
  }
  return result == 1;
}

QStringList TDelayedFileData::formats() const {
  QStringList list = QMimeData::formats();
  if (!list.contains(kUriList)) list.prepend(kUriList);
  return list;
}

bool TDelayedFileData::hasFormat(const QString& mimeType) const {
  return mimeType == kUriList || QMimeData::hasFormat(mimeType);
}

std::function<bool()> TDelayedFileData::Producer() const {
  std::shared_ptr<TOnce> once = once_;
  return [once] { return once->Run(); };
}

QVariant TDelayedFileData::retrieveData(const QString& mimeType, QMetaType type) const {
  if (mimeType != kUriList) return QMimeData::retrieveData(mimeType, type);
  // Writing the files lets events run, and the drag may delete this data
  // meanwhile: the answer is built from copies, and this object is not
  // touched once the producer has started.
  const std::shared_ptr<TOnce> once = once_;
  const QList<QUrl> urls = urls_;
  if (!once->Run()) return QVariant();
  if (type.id() == QMetaType::QByteArray || type.id() == QMetaType::QString) {
    QByteArray list;
    for (const QUrl& url : urls) list += url.toEncoded() + "\r\n";
    return type.id() == QMetaType::QString ? QVariant(QString::fromUtf8(list)) : QVariant(list);
  }
  QList<QVariant> list;
  for (const QUrl& url : urls) list << url;
  return list;
}
