#pragma once
// The program's answer to the writer of users' files: which files are
// documents that a window of the program has open, so that no export, page
// or note is ever written over one.

// Whether path is the document of this window, or a document that another
// window or another running copy holds under its lock (a file locked by
// another program is not).
bool IsDocumentOfAWindow(const char* path);

// Makes every TUserFileWriter of the program ask IsDocumentOfAWindow.
void InstallOpenDocumentCheck();
