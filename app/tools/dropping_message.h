#pragma once
// The drop in progress: what was dropped where, kept from the drop event
// for the drop menu's command, which runs after the event has returned. The
// drag notice and the attachments' attributes are taken from the drop's own
// data only, never from a file lying around.

#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/drag_notice.h"

class QMimeData;

struct __TDroppingMessage {
  uint32_t Node = 0;                    // id of the target outline item; 0: empty space
  QString FirstFile;                    // the first dropped file
  QStringList Files;                    // the dropped files that can be read, in the drag's order
  std::vector<std::string> Skipped;     // local paths left out: there, but not regular files
  std::optional<TDragNotice> Notice;    // set when an outline drag of the program dropped
  std::vector<TAttachmentAttrs> Attrs;  // one per file of Files, or none
  // Writes files that the drag offers before they hold their data; null
  // when they were written when the drag started.
  std::function<bool()> MakeFiles;
  // A branch dragged from another running copy whose file list did not come
  // in time: Files are the paths the drag named, and the sender has yet to
  // say that they hold their data (see DraggedFilesWaiter).
  bool FilesPending = false;

  // Whether the files hold their data, writing them first when needed. Only
  // a command that reads the files asks.
  bool FilesReady() const { return !MakeFiles || MakeFiles(); }

  // Files, notice and attributes of data. Files that are not local regular
  // files are left out, together with their attributes, so that attribute i
  // stays the one of file i; those that are there (a pipe, a device, a
  // folder) are listed in Skipped, for the drop to name.
  static __TDroppingMessage FromMimeData(const QMimeData& data);
  bool FromBranchDrag() const { return Notice && Notice->kind == TDragKind::Branch; }
  bool FromAttachmentDrag() const { return Notice && Notice->kind == TDragKind::Attachments; }
};
