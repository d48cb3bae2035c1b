#pragma once
// The notes of a branch written as one HTML page, built from the page
// template "exportpageframe.html" (%TITLE%, %FILENAME%, %TEXT_CONTENTS%)
// and the note template "exportnoteframe.html" (%CAPTION%, %TEXT%) of the
// program folder. Titles, the file name and notes are escaped; the
// templates are filled in one pass, so a value is never expanded again.
// The page goes to its file as it is made: memory holds one note at a time,
// whatever the size of the branch.

#include <QTreeWidgetItem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/fresh_temp_names.h"

class TAutoHintLine;
class TMainForm;
class TMyRichEdit;
class THtmlPageFile;

constexpr const char* kHtmlPageTemplate = "exportpageframe.html";
constexpr const char* kHtmlNoteTemplate = "exportnoteframe.html";

// Every placeholder of the template replaced by its value in one pass over
// the template; the values are inserted as they are and never searched.
std::string FillTemplate(const std::string& text, const std::vector<std::pair<std::string, std::string>>& values);

// The same pass, handing on the template's text between placeholders and
// the index in names of each placeholder met, in order.
void ScanTemplate(std::string_view text, const std::vector<std::string>& names,
                  const std::function<void(std::string_view)>& literal, const std::function<void(size_t)>& placeholder);

// A notes text (paragraphs ended by CR) as page text: escaped, each CR
// written "</p>" CR LF, each manual line break (0x0B) "<br>".
std::string NotesToHtml(const QString& notes);

// The note shown in editor as page text: NotesToHtml of its text, each
// footnote mark written as its number and the footnotes' texts, behind
// their numbers, as paragraphs after the note's own; other embedded
// objects are left out.
std::string NoteDocumentToHtml(const TMyRichEdit& editor);

// What the walk fills: the note template, read at its first use, and the
// page file the frames go to (null: the page holds no notes, the frames are
// made and dropped); the notes pass through fresh files of a private folder.
struct THtmlFrames {
  std::optional<std::string> noteTemplate;
  THtmlPageFile* page = nullptr;
  TFreshTempNames notes;
};

// Writes the filled note template of the item and of each item below it,
// depth first. False when item or editor is null. Esc raises EUserCancel;
// a failed write raises EFileError.
bool ExportNodeToHtml(TMainForm& window, QTreeWidgetItem* item, TMyRichEdit* editor, THtmlFrames& frames,
                      TAutoHintLine* hint);

// Writes the page of the branch of item to fileName. False (with a message)
// when a template is missing or the file is the open document.
bool ExportBranchToHtml(TMainForm& window, QTreeWidgetItem* item, const std::string& fileName);

// The command "HTML file ...".
void ExportToHtmlCommand(TMainForm& window);
