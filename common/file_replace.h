#pragma once
// Rewriting a user's file so that it is never cut short. The new content goes
// into a temporary file beside the target, is made durable, and only then
// takes the target's name: at every moment the name holds the old content,
// whole, or the new one. Never includes Qt.

#include <cstddef>

namespace FileReplace {

// Makes data the content of path. An existing regular file keeps its
// permission bits and group; a missing one is created (0666 less the umask)
// only when create is true, else the answer is ENOENT.
// A symbolic link is refused with ELOOP and anything else that is not a
// regular file with EINVAL: callers decide which file they mean first.
//
// Where a rename would change more than the content (the file has other hard
// links, belongs to another user, or its folder is not writable) the file is
// rewritten in place instead, after the room for the new content is reserved,
// so a full disk still fails before a byte of it changes.
//
// Returns 0, or the errno of the step that failed (ENOSPC on a full disk);
// the target is then as it was and no temporary file is left.
int ReplaceContent(const char* path, const void* data, size_t size, bool create);

// Makes a finished temporary file durable (fd, when not -1), renames it over
// target and makes the rename durable. Returns 0 or the errno of the failing
// step; on failure temp is left to its owner.
int CommitTemporary(int fd, const char* temp, const char* target);

}  // namespace FileReplace
