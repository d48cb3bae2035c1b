#pragma once
// The print document: the outline's titles, indented by their depth, and the
// items' notes with their own character formats, composed into a staging
// editor on demand; or, for the print range "current text", the main
// editor's text as it stands.

#include <QByteArray>

#include "tools/print_pages.h"

class QTreeWidgetItem;
class QWidget;
class TMainForm;
class TMyCustomRichEdit;
using TTreeNode = QTreeWidgetItem;

// The print ranges of the setting print.PrintSel.
enum TPrintRange : int {
  kPrintEverything = 0,  // every item, titles and notes
  kPrintBranch = 1,      // the selected branch, titles and notes
  kPrintEditorText = 2,  // the main editor's text, nothing composed
  kPrintTitlesOnly = 3,  // the selected branch, titles only
};

// Document path, item title and topic of the header and footer macros.
void FillMacroValues(const TMainForm& window, __TMacroValues& values);

// Composes the print range into the staging editor when it needs composing
// and returns the editor whose text is printed: the main editor for the
// range "current text", else the staging editor. Esc pressed for
// escapeWindow, or an item that cannot be reached, raises; the staging text
// is then empty, so the next use composes again.
TMyCustomRichEdit* PreparePrintSource(TMainForm& window, TMyCustomRichEdit* staging, QWidget* escapeWindow);

// Appends the branch of item (null: the whole outline) to target; false when
// there is nothing to compose.
bool ComposePrintBranch(TMainForm& window, TTreeNode* item, TMyCustomRichEdit* target, QWidget* escapeWindow);

// The bytes of the item's notes file; false when it has none or it cannot be
// exported.
bool LoadItemNotesInto(TMainForm& window, TTreeNode* item, QByteArray& notes);
