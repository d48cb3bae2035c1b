#pragma once
// The question asked before an arriving file replaces an attachment of the
// same name.

#include <string>

// Asks the language text "Prompt.OverwriteExistingFile" (defaultText when the
// language file has none) with the entry name in place of "%s", in a box with
// Yes, No and Cancel, a question icon and defaultButton (MB_DEFBUTTON*). The
// clipboard monitor is held off while the box is shown. Returns IDYES, IDNO
// or IDCANCEL.
int AskOverwriteAttachment(bool& clipboardMonitorOn, const std::string& name, const char* defaultText,
                           int defaultButton);
