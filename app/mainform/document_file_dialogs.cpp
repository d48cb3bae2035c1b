/*
 * Builds the document filter and fills the request for a dialog that places a new document.
 */
#include "mainform/document_file_dialogs.h"

#include "mainform/main_form_state.h"
#include "platform/text_kinds.h"

QString DocumentDialogFilter() { return QtDialogFilter(QString::fromStdString(GetDocumentFileFilter())); }

TFileDialogRequest NewDocumentFileRequest(const QString& title, const std::string& lastPath, const QString& fileName) {
  const size_t slash = lastPath.find_last_of('/');
  TFileDialogRequest request;
  request.title = title;
  // With lastPath "/home/a/b.ozt" the folder is "/home/a"; a path without a slash leaves it empty.
  request.folder = slash == std::string::npos ? QString() : UiFromPath(lastPath.substr(0, slash));
  request.fileName = fileName;
  request.filter = DocumentDialogFilter();
  request.defaultSuffix = "ozt";
  return request;
}
