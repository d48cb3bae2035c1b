#pragma once
// C-string helpers that trim, remove and skip characters by a character-class
// mask, reverse a text and cut a text through a pattern. A null text counts
// as empty; none of them raises.

// Character classes of the mask; CharAll selects every class.
enum : int {
  CharBlank = 1,     // code 32
  CharTab = 2,       // code 9
  CharCR = 4,        // code 13
  CharLF = 8,        // code 10
  CharControl = 16,  // any code from 1 to 31 (tab, CR and LF included)
  CharAll = 31,
};

// Whether c belongs to one of the selected classes. Bytes are taken as
// unsigned, so codes 128 to 255 never belong to a class.
bool IsMaskChar(char c, int mask);

// Reverses the characters in place; returns text.
char* StrReverse(char* text);
// Removes every character of the selected classes; returns how many.
int StrRemoveChars(char* text, int mask);
// Cuts characters of the selected classes from the end; returns how many.
int StrTrimRight(char* text, int mask);
// Cuts characters of the selected classes from the start; returns how many.
int StrTrimLeft(char* text, int mask);
// Number of leading characters of the selected classes.
int StrSkipCount(const char* text, int mask);
// The first character outside the selected classes (the terminator at
// worst); null for a null text.
const char* StrSkipChars(const char* text, int mask);
// Removes everything up to and including the first occurrence of pattern;
// returns its position + the pattern length, or -1 (text unchanged) when
// either text is empty or the pattern does not occur.
int StrCutThrough(char* text, const char* pattern, bool caseSensitive);
bool IsEmptyStr(const char* text);
