#pragma once
// The file dialogs that choose a document file: the filter they show, and
// the request of those that ask where a new document goes.

#include <QString>
#include <string>

#include "platform/prompt_service.h"

// The document filter in the form of the file dialogs.
QString DocumentDialogFilter();

// The request of a dialog that asks where a new document goes (New
// document, Save a copy, Export branch): the document filter, ".ozt" added to
// a name without one, the folder of lastPath (a file chosen before; none for
// the dialog's own choice) and the proposed name.
TFileDialogRequest NewDocumentFileRequest(const QString& title, const std::string& lastPath, const QString& fileName);
