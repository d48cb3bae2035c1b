#pragma once
// Temporary files in the per-user private folder (MyTools::GetTempFolder).
// Every name is made by creating a new empty file exclusively, mode 0600.

#include "common/my_string.h"

class TTempFile {
 public:
  // An empty folder means the private temporary folder; a relative folder
  // (absoluteFolder off) is taken inside it. An empty prefix means "~zv";
  // the first three characters of the prefix are used.
  TTempFile(const char* folder, const char* prefix, bool absoluteFolder);
  virtual ~TTempFile() = default;  // never deletes a file

  // Makes a new name (and a new empty file) and returns it.
  const char* GetFileName();
  // Makes a new unique empty file in the folder and puts its path into name;
  // creates a missing folder (0700) once. Throws the plain integer failure 1
  // when no name can be made.
  void MakeName(TMyString& name);
  // Like MakeName, but the file is removed again: the name is free for a
  // writer that creates the file itself. A file written new can be deleted
  // before the file system gives it any blocks, while one truncated or
  // replaced in place is flushed at once (ext4) and its deletion then waits
  // for the disk. Only for folders no one else can write in, such as the
  // private folder.
  void MakeFreeName(TMyString& name);
  const char* GetFolder() const { return folder_.c_str(); }

 private:
  TMyString folder_;
  TMyString prefix_;
  TMyString name_;
};

// Deletes a file at the end of a scope. A read-only file stays unless
// clearReadOnly was asked for (checked explicitly: unlink ignores the mode,
// and the superuser ignores it entirely). Never fails.
class TAutoRemoveFile {
 public:
  TAutoRemoveFile(const char* fileName, bool clearReadOnly);
  TAutoRemoveFile(const TAutoRemoveFile&) = delete;
  TAutoRemoveFile& operator=(const TAutoRemoveFile&) = delete;
  virtual ~TAutoRemoveFile();

 private:
  TMyString fileName_;
  bool clearReadOnly_;
};
