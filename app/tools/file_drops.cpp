// Files dropped on the outline or the attachment list from other programs
// (OLE drag off): one document alone is opened, everything else becomes
// attachments of an outline item.
#include "tools/file_drops.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "controls/my_tree_view.h"
#include "foundation/config_options.h"
#include "mainform/main_form.h"
#include "platform/message_box.h"
#include "tools/locate_path.h"

QStringList DroppedLocalFiles(const QMimeData& data) {
  QStringList files;
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) files.append(url.toLocalFile());
  return files;
}

bool IsDocumentFileName(const QString& name) {
  const qsizetype at = name.lastIndexOf(QLatin1String(".ozt"), -1, Qt::CaseInsensitive);
  return at >= 0 && at + 4 == name.size();
}

namespace {
void BringToFront(TMainForm& form) {
  form.raise();
  form.activateWindow();
}

// The import reports its own errors; a failure ends the drop quietly.
void AttachDroppedFiles(TMainForm& form, TTreeNode* item, const QStringList& files) {
  try {
    bool stopped = false;
    form.AddAttachmentFiles(item, files, &stopped);
  } catch (...) {
  }
}
}  // namespace

void TMainForm::DropFileTarget1Drop(const QStringList& files, const QPoint& p) {
  BringToFront(*this);
  if (Document() && IsDocNotWritable()) {
    SetDropHighlight(nullptr);
    ShowAppMessageBox("Can not modify a read-only document!", MB_OK | MB_ICONSTOP);
    return;
  }
  if (files.size() == 1 && IsDocumentFileName(files[0])) {
    const std::string path = QFile::encodeName(files[0]).toStdString();
    const std::string folder = ConfigOptions.GetReopenFolder(path.c_str()).c_str();
    if (OpenDocument(path, false, true, true) && ConfigOptions.reopen.LocateLast) SelectNodeByPath(folder.c_str());
    return;
  }
  TTreeNode* item = MyTreeView1->itemAt(p);
  if (item && Document() && !IsDocNotWritable()) AttachDroppedFiles(*this, item, files);
  SetDropHighlight(nullptr);
}

void TMainForm::DropFileTarget2Drop(const QStringList& files) {
  BringToFront(*this);
  if (Document() && IsDocNotWritable()) {
    ShowAppMessageBox("Can not modify a readonly document !", MB_OK | MB_ICONSTOP);
    return;
  }
  if (SelectedNode() && Document() && !IsDocNotWritable()) AttachDroppedFiles(*this, SelectedNode(), files);
}
