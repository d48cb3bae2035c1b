#pragma once
// The last drag that left the window: what it carried and from where, so the
// sender can act on the drop notice of exactly this drag. Its files live in
// a folder of their own, since a receiver may still read them after the
// drop: the folder goes with the receiver's drop notice, or with the
// session (at the next drag or when the window goes).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/drag_notice.h"
#include "platform/drop_notice_wait.h"

struct TOleDragSession {
  TOleDragSession() = default;
  ~TOleDragSession();
  TOleDragSession(const TOleDragSession&) = delete;
  TOleDragSession& operator=(const TOleDragSession&) = delete;

  TDragKind kind = TDragKind::Branch;
  std::string dragId;
  std::string folder;  // the drag's own folder in the exchange folder
  // This copy's claim on the folder, so that another copy starting does not
  // take it for a killed run's leftover.
  std::shared_ptr<TDragFolderHold> hold;
  std::vector<std::string> files;  // the dragged files, in drag order
  std::string documentFile;        // the document the data came from
  // Branch: the dragged item's storage path and id. Attachments: the path
  // and id of the item that holds them, and their entry names.
  std::string sourcePath;
  uint32_t sourceId = 0;
  std::vector<std::string> names;
  std::unique_ptr<TDropNoticeWait> wait;
  // The branch is being written into its file for a receiver: its folder
  // stays until the session goes.
  bool producing = false;

  // Removes the drag's folder with its files, unless a file is being
  // written; the session itself stays.
  void RemoveFiles();
};
