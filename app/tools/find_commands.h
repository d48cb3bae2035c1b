#pragma once
// Find, find next and find previous.

class __TFindOptions;

// The hints of the find-next and find-previous buttons: "Find Next" and
// "Find Previous", followed by the find text in single quotes when there is one.
void UpdateFindButtonHints(const __TFindOptions& options);
