#pragma once
// What the program makes in a place the user chose, beside the files the
// writer writes there: a folder of an export, the read-only attribute of a
// file, a probe of whether a file can be created, and the removal of a name
// made for a copy that failed. Each is refused on a kernel file system
// (proc, sysfs, devtmpfs ...) and never follows a link at the name it
// changes; the error says why, as the writer's does. Never includes Qt.

#include <string>

#include "common/user_file_writer.h"

// Makes the folder name inside parent (0777 less the umask). name is one
// valid file name (EINVAL otherwise); a name that is taken, by a link too,
// gives EEXIST. parent must be a real folder, not a link (kLink), unless
// options has kParentMayBeLink: the folder the user picked may be reached
// through one.
enum : unsigned { kParentMayBeLink = 1 };
TUserFileError MakeFolderIn(const std::string& parent, const std::string& name, unsigned options = 0);

// Sets or clears the read-only attribute of a file or folder (its write
// permissions), on a descriptor of what was checked: never through a link,
// never a device or anything on a kernel file system.
TUserFileError SetUserFileReadOnly(const char* path, bool readOnly);

// Whether a new file can be made in folder: a fresh name is created
// exclusively and removed at once, so no file of the user is touched.
TUserFileError ProbeCreateIn(const char* folder);

// Removes the file at path that the caller made (an exclusive name for a
// copy that failed): a regular file only, never a folder or what a link
// points to (a link itself is removed, as the name it is).
TUserFileError RemoveMadeFile(const char* path);
