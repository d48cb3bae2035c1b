#pragma once
// The print job's output: where a print into a file goes.

class QPrinter;
class TMainForm;

// A PDF job needs a file: the one chosen before, else one the user names; it
// is never the open document's own file. False when the job must not start.
bool ChoosePrintOutput(TMainForm& window, QPrinter& printer);
