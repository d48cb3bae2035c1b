#pragma once
// Who holds a file locked: the program's documents are held under an
// exclusive flock (a writing open) or a shared one (a read-only open), and
// so are files of other programs that lock what they have open. Never
// includes Qt.

enum class TLockHolder {
  kNone,          // no lock on it, or no regular file
  kThisProgram,   // this process, or another running copy of this program
  kOtherProgram,  // any other program (also one whose program cannot be told)
};

// Asks the kernel's list of locks (/proc/locks) only when the file is locked.
TLockHolder LockHolderOf(const char* path);
