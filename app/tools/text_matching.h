#pragma once
// Text matching of the outline search. Titles, attachment names and
// comments and notes are matched as UTF-16, each unit upper-cased on its own
// when case does not count; file bodies are matched byte by byte
// (MyTools::FindBytesInFile). A match is a run of units equal to the whole
// pattern: no wildcards, no word boundaries.

#include <QString>

class QByteArray;
class __TFindOptions;

// Compares at most n units of a and b (both at least n long); 0 when equal,
// else the difference of the first units that differ.
int WideStrNCompare(const QChar* a, const QChar* b, int n, bool caseSensitive);
// The first position p >= start (a negative start counts as 0) at which
// pattern stands in text; -1 when either is empty, the pattern is longer than
// the text from start on, or there is none.
int FindWideText(const QString& text, const QString& pattern, bool caseSensitive, int start);
// The last position at which pattern stands in text; -1 when either is
// empty, the pattern is longer than the text, or there is none.
int FindWideTextLast(const QString& text, const QString& pattern, bool caseSensitive);
// The same over text of Latin-1 characters kept one byte a character.
int FindWideText(QLatin1String text, const QString& pattern, bool caseSensitive, int start);
int FindWideTextLast(QLatin1String text, const QString& pattern, bool caseSensitive);

// One match of the request's find text in a notes text, relative to its
// selection (start, length): searching up, the last match that ends at or
// before the selection start (only while not walking sub-items); else the
// first match from the selection end on. Sets Found.CurMatch on a match.
bool SearchRichText(const QString& text, int selStart, int selLength, __TFindOptions& request);
bool SearchRichText(QLatin1String text, int selStart, int selLength, __TFindOptions& request);

// The text the notes editor shows for a notes file's bytes, as the editor's
// document holds it: rich text through the editor's reader, anything else as
// plain text (UTF-16 with a byte-order mark, UTF-8, else the legacy code
// page). A paragraph end and an embedded object count one character each,
// so positions in it are the editor's positions.
QString NotesSearchText(const QByteArray& bytes);
