#include "tools/dropping_message.h"

#include "platform/delayed_file_data.h"
#include "platform/local_file_read.h"
#include "platform/text_kinds.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace {
// A file a drag names but has yet to write is not there yet: only what is
// there and is no regular file is named as left out.
TLocalFileKind KindOf(const QUrl& url) {
  return url.isLocalFile() ? LocalFileKindOf(url.toLocalFile()) : TLocalFileKind::kMissing;
}

std::optional<TDragNotice> NoticeOf(const QMimeData& data) {
  const QString type = QString::fromLatin1(kDragNoticeMime);
  if (!data.hasFormat(type)) return std::nullopt;
  const QByteArray text = data.data(type);
  if (size_t(text.size()) > kMaxNoticeBytes) return std::nullopt;
  return ParseDragNotice(std::string_view(text.constData(), size_t(text.size())));
}

std::vector<TAttachmentAttrs> AttrsOf(const QMimeData& data) {
  const QString type = QString::fromLatin1(kAttachmentAttrsMime);
  if (!data.hasFormat(type)) return {};
  const QByteArray text = data.data(type);
  auto parsed = ParseAttachmentAttrs(std::string_view(text.constData(), size_t(text.size())));
  return parsed ? std::move(*parsed) : std::vector<TAttachmentAttrs>{};
}
}  // namespace

__TDroppingMessage __TDroppingMessage::FromMimeData(const QMimeData& data) {
  __TDroppingMessage drop;
  drop.Notice = NoticeOf(data);
  // Files written on demand are not written for looking at the drop.
  QList<QUrl> urls;
  if (const auto* delayed = dynamic_cast<const TDelayedFileData*>(&data)) {
    urls = delayed->PlannedUrls();
    drop.MakeFiles = delayed->Producer();
  } else {
    urls = data.urls();
    // The sender writes a branch while it answers the request for the file
    // list, and the window system gives up waiting for a large one: the
    // paths came with the drag, and the files are waited for when needed.
    if (urls.isEmpty() && drop.FromBranchDrag() && data.hasFormat(QString::fromLatin1(kDragFilesMime))) {
      const QByteArray planned = data.data(QString::fromLatin1(kDragFilesMime));
      if (size_t(planned.size()) <= kMaxNoticeBytes)
        for (const QByteArray& line : planned.split('\n'))
          if (!line.isEmpty()) urls << QUrl::fromLocalFile(QFile::decodeName(line));
      drop.FilesPending = !urls.isEmpty();
    }
  }
  // Attributes travel only with dragged attachments, one per file.
  std::vector<TAttachmentAttrs> attrs;
  if (drop.FromAttachmentDrag()) attrs = AttrsOf(data);
  if (attrs.size() != size_t(urls.size())) attrs.clear();
  for (qsizetype i = 0; i < urls.size(); ++i) {
    const TLocalFileKind kind = KindOf(urls[i]);
    if (kind == TLocalFileKind::kFolder || kind == TLocalFileKind::kNotRegular)
      drop.Skipped.push_back(PathFromUi(urls[i].toLocalFile()));
    if (kind != TLocalFileKind::kRegular) continue;
    drop.Files.append(urls[i].toLocalFile());
    if (!attrs.empty()) drop.Attrs.push_back(attrs[size_t(i)]);
  }
  drop.FirstFile = drop.Files.value(0);
  return drop;
}
