#pragma once
// A count of the library calls that may have changed a document: every call
// through the program's binding except those that only read (and the three
// entry getters when they do not create). Whatever remembers where an item's
// entries are may trust it for as long as the count stays where it was.

#include <cstdint>

struct TDvkExports;

// Whether calls of the export are counted (always, or when they create).
bool MayChangeDocuments(const char* exportName);
// The count so far; it only grows, for the life of the process.
uint64_t DvkChangeCount();
// Puts a counting stand-in in front of every export of exports that may
// change a document. The stand-ins serve one library: false, and exports
// unchanged, when they already serve another one.
bool CountDvkChanges(TDvkExports& exports);
// A binding that CountDvkChanges accepted is going away.
void StopCountingDvkChanges();
