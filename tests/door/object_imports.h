#pragma once
// What the compiler produced, rather than how the source is spelled: the
// functions that open, make, change or remove a file by name, as each object
// file of the product imports them. However a call is written (a mode in a
// variable, a constructor taking a path, a stream's open), it reaches one of
// these symbols, so an object that does not import one opens no file.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace door {

// An object file as the build lists it, and the name the audit knows it by:
// its source below the source root ("app/content/attachment_commands.cpp").
struct TObjectFile {
  std::string name;
  std::string path;
};

// The objects of each group of the generated list ("[product]" or "[probe]"
// lines start a group; a "@ <source folder> <target>" line names where the
// following objects' sources sit).
std::map<std::string, std::vector<TObjectFile>> ReadObjectList(const std::string& listFile, std::string* error);

// One imported file function: the family it belongs to (the name the
// allow-list uses, the same in every build and compiler) and the symbols of
// that family the object imports, demangled.
struct TFileImport {
  std::string function;
  std::set<std::string> symbols;
};

// The file function family of one undefined symbol, or empty when it is none.
std::string FileFunctionOf(const std::string& rawSymbol);

// Every object's file function imports, by object name. Objects that import
// none are left out. error says which object could not be read and why.
std::map<std::string, std::vector<TFileImport>> FileImports(const std::string& nm,
                                                            const std::vector<TObjectFile>& objects,
                                                            std::string* error);

}  // namespace door
