#include "mainform/open_document_check.h"

#include "common/file_lock_holder.h"
#include "common/my_tools.h"
#include "common/user_file_writer.h"
#include "mainform/main_form.h"

bool IsDocumentOfAWindow(const char* path) {
  // Every open document is held under its lock, here or in another copy;
  // the window's own one is compared too, for file systems without locks.
  // A file another program holds locked is no document of a window.
  if (LockHolderOf(path) == TLockHolder::kThisProgram) return true;
  if (!MainForm || MainForm->DocFileName().empty()) return false;
  return MainForm->DocFileName() == path || MyTools::IsSameFile(path, MainForm->DocFileName().c_str());
}

void InstallOpenDocumentCheck() { TUserFileWriter::SetOpenDocumentCheck(&IsDocumentOfAWindow); }
