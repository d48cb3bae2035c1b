#pragma once
// The one list of file function imports allowed outside the writer and
// reader of users' files, one line each:
//   <object's source> | <file function> | <kind> | <what it opens, and why it may>
// The kind says whose file it is. No kind stands for a user's file read or
// written: that goes through the writer or the reader in common/. The kinds
// of the holes not closed yet (a probe, a folder placed in a chosen place, a
// path tool, a read to go) say so, so that they stay in sight.

#include <map>
#include <string>
#include <vector>

#include "door/object_imports.h"

namespace door {

struct TAllowedImport {
  std::string object;
  std::string function;
  std::string kind;
  std::string reason;
  int line = 0;
};

// The kinds an entry may have, each with what it means.
const std::map<std::string, std::string>& AllowedKinds();

// The entries of the list's text; each line that is no entry, has a kind
// not in AllowedKinds, no reason, or repeats an entry adds to errors.
std::vector<TAllowedImport> ParseAllowList(const std::string& text, std::vector<std::string>* errors);

struct TAuditResult {
  // Imports no entry allows, each as a line to paste into the list.
  std::vector<std::string> unlisted;
  // What each unlisted import is: the object, the symbols it imports.
  std::vector<std::string> unlistedDetails;
  // Entries whose object no longer imports their function.
  std::vector<std::string> stale;
};

// The imports against the list. Entries of objects not among `audited` are
// neither used nor stale (a build without the program leaves them out).
TAuditResult Audit(const std::map<std::string, std::vector<TFileImport>>& imports,
                   const std::vector<TAllowedImport>& allowed, const std::vector<TObjectFile>& audited);

// The line that lists one import, for the failure message; its kind and
// reason are left for the person who adds the call to fill in.
std::string PasteLine(const std::string& object, const std::string& function);

}  // namespace door
