#pragma once
// The notes of a branch written as one HTML page, built from the page
// template "exportpageframe.html" (%TITLE%, %FILENAME%, %TEXT_CONTENTS%)
// and the note template "exportnoteframe.html" (%CAPTION%, %TEXT%) of the
// program folder. Titles, the file name and notes are escaped; the
// templates are filled in one pass, so a value is never expanded again.

#include <QTreeWidgetItem>
#include <string>
#include <utility>
#include <vector>

class TAutoHintLine;
class TMainForm;
class TMyRichEdit;

constexpr const char* kHtmlPageTemplate = "exportpageframe.html";
constexpr const char* kHtmlNoteTemplate = "exportnoteframe.html";

// Every placeholder of the template replaced by its value in one pass over
// the template; the values are inserted as they are and never searched.
std::string FillTemplate(const std::string& text, const std::vector<std::pair<std::string, std::string>>& values);

// A notes text (paragraphs ended by CR) as page text: escaped, each CR
// written "</p>" CR LF.
std::string NotesToHtml(const QString& notes);

// Appends the filled note template of the item and of each item below it,
// depth first. False when item or editor is null. Esc raises EUserCancel.
bool ExportNodeToHtml(TMainForm& window, QTreeWidgetItem* item, TMyRichEdit* editor, std::string* text,
                      TAutoHintLine* hint);

// Writes the page of the branch of item to fileName. False (with a message)
// when a template is missing or the file is the open document.
bool ExportBranchToHtml(TMainForm& window, QTreeWidgetItem* item, const std::string& fileName);

// The command "HTML file ...".
void ExportToHtmlCommand(TMainForm& window);
