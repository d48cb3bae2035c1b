/*
 * Turns the text of the allow-list into checked entries and compares them, in both directions,
 * with the file functions that object files import. ParseAllowList takes one entry a line and
 * reports a refused line in errors while going on with the rest. Audit then matches on the pair of
 * object and function: an import without an entry is unlisted, an entry without an import is
 * stale. Kind and reason are checked while parsing and play no part in the match. The line number
 * kept in an entry leads a stale message back to the list.
 */
#include "door/allow_list.h"

#include <set>
#include <sstream>

namespace door {
namespace {

std::string Trimmed(const std::string& s) {
  const size_t from = s.find_first_not_of(" \t");
  if (from == std::string::npos) return std::string();
  // The search for the last character cannot fail here, since a first one was found. For " ab "
  // from is 1 and the last is 2, so the length is 2 + 1 - 1 = 2.
  return s.substr(from, s.find_last_not_of(" \t") + 1 - from);
}

}  // namespace

const std::map<std::string, std::string>& AllowedKinds() {
  static const std::map<std::string, std::string> kinds = {
      {"door", "the writer and reader in common/, and the library's own document stream"},
      {"program", "the program's own files: its program folder, its configuration, its resources, system files"},
      {"private", "the program's private temporary folder (0700, the user's alone)"},
      {"memory", "a buffer in memory, or a handle that is no file"},
  };
  return kinds;
}

std::vector<TAllowedImport> ParseAllowList(const std::string& text, std::vector<std::string>* errors) {
  std::vector<TAllowedImport> entries;
  std::set<std::pair<std::string, std::string>> seen;
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    const std::string trimmed = Trimmed(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    std::vector<std::string> fields;
    std::istringstream parts(trimmed);
    for (std::string field; std::getline(parts, field, '|');) fields.push_back(Trimmed(field));
    // getline yields no empty field after a closing bar: "app/d.cpp | rename | private |" gives
    // three. The empty fourth added here gets such a line refused for its missing reason, not for
    // its shape.
    if (trimmed.back() == '|') fields.emplace_back();
    const std::string at = "line " + std::to_string(number) + ": ";
    if (fields.size() != 4 || fields[0].empty() || fields[1].empty()) {
      errors->push_back(at + "not '<object> | <file function> | <kind> | <what it opens>': " + trimmed);
      continue;
    }
    TAllowedImport entry{fields[0], fields[1], fields[2], fields[3], number};
    if (!AllowedKinds().count(entry.kind)) {
      std::string kinds;
      for (const auto& [kind, meaning] : AllowedKinds()) kinds += " " + kind;
      errors->push_back(at + "the kind '" + entry.kind + "' is none of" + kinds +
                        " (a user's file is read and written through common/, never listed)");
      continue;
    }
    if (entry.reason.empty()) {
      errors->push_back(at + entry.object + " | " + entry.function + ": says not what it opens");
      continue;
    }
    // Reached only by lines that passed the checks above, so a refused line does not make a later,
    // correct one for the same pair a duplicate. The kind is not in the key: a second kind for the
    // same pair is refused too.
    if (!seen.insert({entry.object, entry.function}).second) {
      errors->push_back(at + entry.object + " | " + entry.function + " is listed twice; say all it opens in one");
      continue;
    }
    entries.push_back(entry);
  }
  return entries;
}

TAuditResult Audit(const std::map<std::string, std::vector<TFileImport>>& imports,
                   const std::vector<TAllowedImport>& allowed, const std::vector<TObjectFile>& audited) {
  std::set<std::pair<std::string, std::string>> listed;
  for (const TAllowedImport& a : allowed) listed.insert({a.object, a.function});
  TAuditResult result;
  for (const auto& [object, functions] : imports) {
    for (const TFileImport& import : functions) {
      if (listed.count({object, import.function})) continue;
      result.unlisted.push_back(PasteLine(object, import.function));
      std::string detail = object + " imports " + import.function + ":";
      for (const std::string& symbol : import.symbols) detail += "\n    " + symbol;
      result.unlistedDetails.push_back(detail);
    }
  }
  std::set<std::string> auditedNames;
  for (const TObjectFile& o : audited) auditedNames.insert(o.name);
  for (const TAllowedImport& a : allowed) {
    if (!auditedNames.count(a.object)) {
      // An object the build does not make any more is stale too, unless the
      // whole layer is left out of this build.
      bool folderBuilt = false;
      // The layer is the first folder with its slash: "app/gone.cpp" gives "app/". Without a
      // slash, npos + 1 wraps to 0 and the folder is empty, which every audited name starts with.
      const std::string folder = a.object.substr(0, a.object.find('/') + 1);
      for (const std::string& name : auditedNames) folderBuilt = folderBuilt || name.rfind(folder, 0) == 0;
      if (folderBuilt)
        result.stale.push_back("line " + std::to_string(a.line) + ": " + a.object + " | " + a.function +
                               ": no such object any more");
      continue;
    }
    bool imported = false;
    // An object that imports no file function may have no key in imports at all; its entries then
    // count as not imported.
    const auto it = imports.find(a.object);
    if (it != imports.end())
      for (const TFileImport& import : it->second) imported = imported || import.function == a.function;
    if (!imported)
      result.stale.push_back("line " + std::to_string(a.line) + ": " + a.object + " | " + a.function +
                             ": no longer imported; take the entry off the list");
  }
  return result;
}

std::string PasteLine(const std::string& object, const std::string& function) {
  return object + " | " + function + " | <door|program|private|memory> | <what it opens>";
}

}  // namespace door
