#pragma once
// Files that belong to the running kernel, not to a user: those of proc,
// sysfs, debugfs and the other file systems through which the kernel shows
// and takes its settings, and those of /dev. They say they are empty yet read
// as text, or fail every read, and a write into one changes the system, so
// no document is read from or written into one, and no file is written there.

#include <string>

// The name of the kernel file system that holds the open file fd ("proc",
// "sysfs", "devtmpfs", ...); null for any other file system. Sets *err (when
// given) where the file system cannot be asked.
const char* KernelFileSystemOf(int fd, int* err = nullptr);
// The same for the file system that folder lies on.
const char* KernelFileSystemOf(const std::string& folder, int* err = nullptr);
