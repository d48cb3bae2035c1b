#pragma once
// New files in the user's private temporary folder: copies for viewing,
// pages, notes on their way into a document. A file written there is read
// back by the program or by another one as a whole, so a write is done only
// when every byte reached the file system and the file was closed without
// error; a file cut short is removed, never left to be shown as whole.

#include <string>
#include <string_view>

// Creates path exclusively (never an existing file, never through a link),
// mode 0600, writes bytes whole (short writes are continued), syncs and
// closes it. 0 when done, else the system's error (ENOSPC, EDQUOT, EFBIG,
// EEXIST, ...), and then no file of that name is left when this call made it.
int WritePrivateFile(const std::string& path, std::string_view bytes);
