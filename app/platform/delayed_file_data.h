#pragma once
// Dragged files that are written only when a receiver asks for them: the
// drag offers the files' addresses at once, and the first request for the
// file list (a program the drop lands on, or a command of the window that
// reads the files) runs the producer, which fills the files. A drop that
// needs only the drag's notice never writes them.

#include <QMimeData>
#include <QUrl>
#include <functional>
#include <memory>

class TDelayedFileData : public QMimeData {
 public:
  // Writes the files; true when they hold their data.
  using TProducer = std::function<bool()>;
  TDelayedFileData(QList<QUrl> urls, TProducer produce);

  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;
  // The files' addresses, without writing them.
  const QList<QUrl>& PlannedUrls() const { return urls_; }
  // Writes the files on its first call and gives that call's result after;
  // it stays callable when the data itself is gone.
  std::function<bool()> Producer() const;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  struct TOnce {
    TProducer produce;
    int result = -1;  // -1 not run yet, else 0 or 1
    bool Run();
  };
  QList<QUrl> urls_;
  std::shared_ptr<TOnce> once_;
};
