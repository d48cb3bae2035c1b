// The buttons of the main window with the handlers they run: their own
// handlers, the menu handlers they share, and the two font boxes of the
// formatting toolbar.
#include "forms/main_form_buttons.h"

#include "mainform/main_form_commands.h"

namespace {
// clang-format off
constexpr TButtonRow kRows[] = {
    {"Btn_HideTree", "Btn_HideTreeClick"},
    {"Btn_NavigateForward", "Btn_NavigateForwardClick"},
    {"Btn_NavigateBack", "Btn_NavigateBackClick"},
    {"Btn_HideLink", "Btn_HideLinkClick"},
    {"Btn_HideAttachments", "Btn_HideAttachmentsClick"},
    {"Btn_FontColor", "Btn_FontColorClick"},
    {"Btn_FontBold", "Btn_FontBoldClick"},
    {"Btn_FontItalic", "Btn_FontItalicClick"},
    {"Btn_FontUnderline", "Btn_FontUnderlineClick"},
    {"Btn_Bullet", "Btn_BulletClick"},
    {"Btn_Arabic", "Btn_ArabicClick"},
    {"Btn_Indent", "Btn_IndentClick"},
    {"Btn_Dedent", "Btn_DedentClick"},
    {"Btn_MainDelete", "Btn_MainDeleteClick"},
    {"Btn_GoUp", "Btn_GoUpClick"},
    {"Btn_GoDown", "Btn_GoDownClick"},
    {"Btn_CloseFoundList", "Btn_CloseFoundListClick"},
    {"Btn_MoveNodeUp", "Menu_MoveNodeClick"},
    {"Btn_MoveNodeDown", "Menu_MoveNodeClick"},
    {"Btn_MoveNodeLeft", "Menu_MoveNodeClick"},
    {"Btn_MoveNodeRight", "Menu_MoveNodeClick"},
    {"Btn_AlignLeft", "Btn_AlignmentClick"},
    {"Btn_AlignCenter", "Btn_AlignmentClick"},
    {"Btn_AlignRight", "Btn_AlignmentClick"},
    {"Btn_LineSpace1", "Btn_LineSpaceClick"},
    {"Btn_LineSpace15", "Btn_LineSpaceClick"},
    {"Btn_LineSpace2", "Btn_LineSpaceClick"},
    {"Btn_NewDoc", "Menu_NewDocClick"},
    {"Btn_OpenDoc", "Menu_OpenDocClick"},
    {"Btn_SaveDoc", "Menu_SaveDocClick"},
    {"Btn_CloseDoc", "Menu_CloseDocClick"},
    {"Btn_SaveSleep", "Menu_SaveMinimizeClick"},
    {"Btn_Find", "Menu_FindClick"},
    {"Btn_FindNext", "Menu_FindNextClick"},
    {"Btn_FindPrev", "Menu_FindPrevClick"},
    {"Btn_Print", "Menu_PrintClick"},
    {"Btn_About", "Menu_AboutClick"},
    {"Btn_ShowRTFEditor", "Menu_ShowRTFEditorClick"},
    {"Btn_ShowWebBrowser", "Menu_ShowWebBrowserClick"},
    {"Btn_NewSibling", "Menu_SiblingBelowClick"},
    {"Btn_NewChild", "Menu_NewSubClick"},
    {"Btn_AddAttachments", "Menu_AddAttachmentsClick"},
    {"Btn_OpenAttachments", "Menu_OpenAttachmentsClick"},
    {"Btn_ExportAttachments", "Menu_ExportAttachmentsClick"},
    {"Btn_NewAttachment", "Menu_NewAttachmentClick"},
    {"Btn_AddShortcuts", "Menu_AddShortcutsClick"},
    {"Btn_EditorUndo", "Menu_EditorUndoClick"},
    {"Btn_EditorRedo", "Menu_EditorRedoClick"},
    {"Btn_EditorCut", "Menu_EditorCutClick"},
    {"Btn_EditorCopy", "Menu_EditorCopyClick"},
    {"Btn_EditorPaste", "Menu_EditorPasteClick"},
    {"Btn_SeekPrevFound", "Menu_SeekPrevFoundClick"},
    {"Btn_SeekNextFound", "Menu_SeekNextFoundClick"},
    {"CBox_FontName", "CBox_FontNameChange"},
    {"CBox_FontSize", "CBox_FontSizeChange"},
};
// clang-format on

constexpr bool EveryRowNamesACommand() {
  // Rows are compared by content at compile time, so IsMainFormCommand must stay constexpr. The
  // loop stops at the first handler that is not a command. Just the handler column is tested here:
  // the control names are not compared with anything.
  for (const TButtonRow& row : kRows)
    if (!IsMainFormCommand(row.handler)) return false;
  return true;
}
// Adding a row whose handler is not a main form command stops the build with this message, so the
// mistake cannot wait until a click finds no handler. Repeats pass: the four Btn_MoveNode rows
// share Menu_MoveNodeClick, and each is accepted because the test asks whether the handler is
// known, not whether it is used once. Renaming a command means changing its rows here as well.
static_assert(EveryRowNamesACommand(), "a button runs a handler of the command list");
}  // namespace

// The span points straight at kRows, which has static storage, so the rows and their strings stay
// valid for the whole run and the caller may keep the span. Its length comes from the array type,
// so a new row is seen without a count to adjust. The rows are const and cannot be altered through
// it.
std::span<const TButtonRow> MainFormButtonRows() { return kRows; }
