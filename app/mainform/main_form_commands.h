/*
 * Keeps one macro list of commands and expands it in different ways, so that a handler's
 * declaration, its name as text and its built flag all come from the same row. Expanded with the
 * row macro, the list becomes a constexpr table; expanded with the declaring macro inside a class,
 * it becomes member functions. The lookup functions scan that table and, being constexpr, also
 * serve in static_asserts. The two functions that report unbuilt commands are defined in the
 * source file, where one of them joins the table with the menu and button rows. The table is
 * constant, so no call has to come before another.
 */
#pragma once
// The commands of the main window: one row per handler that a menu item, a
// toolbar or pane button, or a box of the formatting toolbar runs. This list
// declares the handlers in TMainForm, binds their names to the members, and
// says which commands are built:
//
//   X(handler, built, group, title)
//
//   built  Built: the handler exists and does what the command is for.
//          NotBuilt: no handler yet. Every control bound to it stays
//          disabled with the hint "Not available yet", and README.md lists
//          it under "Not built yet".
//   group  where the user finds the command (TCommandGroup), for README.md
//   title  the command's English name in README.md
//
// A new command is one row here and its handler; the menu rows
// (forms/main_form_menus.cpp) and the button rows (forms/main_form_buttons.cpp)
// name handlers of this list only, which their static_asserts check. Building
// a command flips its row to Built and writes its handler.
// Nothing here includes Qt.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Where a command is found, in the order README.md lists them.
enum class TCommandGroup {
  // The enumerators count up from 0 without explicit values, because the number is used directly:
  // it indexes the array of group names and drives the loop that writes the README list. File is 0
  // and Tray is 15. Inserting or moving an enumerator therefore means making the same change in
  // the array of names, or the groups after it get the wrong heading.
  File,
  Outline,
  // The group follows where the user meets the command, not the section of the list that holds its
  // row. Menu_ExitClick, for example, stands among the window-state handlers but belongs to File.
  Text,
  Attachments,
  Tools,
  Help,
  MainToolbar,
  // Holds the two boxes as well as the buttons: the CBox_ handlers run on a change of value, yet
  // their rows have the same four columns as a click handler's.
  Formatting,
  OutlinePane,
  AttachmentPane,
  ItemLinks,
  FoundList,
  StatusBar,
  Url,
  // Covers the moves and copies offered on a drop. Menu_MoveNodeClick stands in the same section
  // of the list but belongs to Outline.
  Drop,
  Tray,
  // Not a group but the number of groups, 16 here, so it must stay last. It sizes the array of
  // names and ends the loop over groups. No row may use it: the loop stops before it, so an
  // unbuilt command filed under it would be missing from the README text. CommandGroupName answers
  // it with an empty view.
  Count
};

// The group's name in README.md ("File menu").
std::string_view CommandGroupName(TCommandGroup group);

// clang-format off
#define MAIN_FORM_COMMAND_LIST(X)                                                           \
  /* app/mainform/main_form_document.cpp */                                                 \
  X(Menu_NewDocClick, Built, File, "New")                                                   \
  X(Menu_OpenDocClick, Built, File, "Open")                                                 \
  X(Menu_CloseDocClick, Built, File, "Close")                                               \
  X(Menu_SaveDocClick, Built, File, "Save")                                                 \
  X(Menu_SaveMinimizeClick, Built, File, "Save & Minimize")                                 \
  /* app/mainform/main_form_outline.cpp */                                                  \
  X(Menu_NewSubClick, Built, Outline, "Add subitem")                                        \
  X(Menu_SiblingAboveClick, Built, Outline, "Add sibling above")                            \
  X(Menu_SiblingBelowClick, Built, Outline, "Add sibling below")                            \
  X(Menu_RenameNodeClick, Built, Outline, "Rename item")                                    \
  X(Menu_DeleteNodeClick, Built, Outline, "Delete branch")                                  \
  X(Menu_UndeleteNodeClick, Built, Outline, "Undelete branch")                              \
  X(Menu_ReloadChildrenClick, Built, Outline, "Reload subitems")                            \
  X(Menu_ExpandCollapseClick, Built, Outline, "Expand/Collapse")                            \
  /* app/mainform/main_form_state.cpp */                                                    \
  X(Menu_ExitClick, Built, File, "Exit")                                                    \
  X(Menu_ViewStyleClick, Built, Attachments, "View style")                                  \
  X(Menu_ShowOutlineClick, Built, Tools, "Show outline view")                               \
  X(Menu_ShowAttachmentsClick, Built, Tools, "Show attachment view")                        \
  X(Btn_HideTreeClick, Built, OutlinePane, "Hide the outline")                              \
  X(Btn_HideAttachmentsClick, Built, AttachmentPane, "Hide the attachments")                \
  /* app/tools/config_commands.cpp */                                                       \
  X(Menu_LoadExampleClick, Built, Help, "View example document")                            \
  X(Menu_AdvancedUndoModeClick, Built, Tools, "Undelete mode")                              \
  X(Menu_OptionsClick, Built, Tools, "Options")                                             \
  X(Menu_SaveConfigFileClick, Built, Tools, "Save configuration")                           \
  X(Menu_ReloadConfigFileClick, Built, Tools, "Reload configuration")                       \
  /* app/tools/help_commands.cpp */                                                         \
  X(Menu_AboutClick, Built, Help, "About")                                                  \
  X(Menu_BrowseUsersGuideClick, Built, Help, "User's guide")                                \
  X(Menu_EmailToSupportClick, Built, Help, "E-mail to support")                             \
  X(Menu_ProgramFeedbackClick, Built, Help, "Program feedback")                             \
  X(Menu_RecommentToFriendsClick, Built, Help, "Recommend it")                              \
  X(Menu_JoinMailingListClick, Built, Help, "Join mailing list")                            \
  X(Menu_VisitOurWebsiteClick, Built, Help, "Home page")                                    \
  X(Menu_CheckForNewVerClick, Built, Help, "Check for new version")                         \
  /* Moving and copying items and attachments */                                            \
  X(Menu_MoveNodeClick, Built, Outline, "Move item (up, down, left, right)")               \
  X(Menu_MoveSiblingAboveClick, Built, Drop, "Move as sibling above")                    \
  X(Menu_MoveSiblingBelowClick, Built, Drop, "Move as sibling below")                    \
  X(Menu_MoveChildFirstClick, Built, Drop, "Move as first subitem")                      \
  X(Menu_MoveChildLastClick, Built, Drop, "Move as last subitem")                        \
  X(Menu_CopySiblingAboveClick, Built, Drop, "Copy as sibling above")                    \
  X(Menu_CopySiblingBelowClick, Built, Drop, "Copy as sibling below")                    \
  X(Menu_CopyChildFirstClick, Built, Drop, "Copy as first subitem")                      \
  X(Menu_CopyChildLastClick, Built, Drop, "Copy as last subitem")                        \
  X(Menu_DropMoveAttachmentsClick, Built, Drop, "Move attachments")                      \
  X(Menu_DropCopyAttachmentsClick, Built, Drop, "Copy attachments")                      \
  /* Tray icon, clipboard monitor, keys */                                                  \
  X(Menu_TrayIconShowHideClick, Built, Tray, "Show or hide the window")                     \
  X(Menu_ClipboardMonitorClick, Built, Tools, "Clipboard monitor")                          \
  X(Btn_MainDeleteClick, Built, MainToolbar, "Delete")                                      \
  /* Showing an item */                                                                     \
  X(Menu_ShowRTFEditorClick, Built, Tools, "Show RTF editor")                               \
  X(Menu_ShowWebBrowserClick, Built, Tools, "Show web browser")                             \
  /* Attachments */                                                                         \
  X(Menu_RefreshFilesClick, Built, Attachments, "Refresh")                               \
  X(Menu_SelectAllFilesClick, Built, Attachments, "Select all")                          \
  X(Menu_InvertFileSelectionClick, Built, Attachments, "Invert selection")               \
  X(Menu_AddAttachmentsClick, Built, Attachments, "Add attachments")                     \
  X(Menu_NewAttachmentClick, Built, Attachments, "New attachment")                       \
  X(Menu_RenameAttachmentClick, Built, Attachments, "Rename attachment")                 \
  X(Menu_DeleteAttachmentsClick, Built, Attachments, "Delete attachments")               \
  X(Menu_UndeleteAttachmentsClick, Built, Attachments, "Undelete attachments")           \
  X(Menu_AttachmentCommentClick, Built, Attachments, "Comment")                          \
  X(Menu_ExportAttachmentsClick, Built, Attachments, "Export to")                        \
  X(Menu_OpenAttachmentsClick, Built, Attachments, "Open with the default program")     \
  X(Menu_BrowseWebPageInplaceClick, Built, Attachments, "Open with the web browser")     \
  X(Menu_OpenWithEditorClick, Built, Attachments, "Open with the rich text editor")      \
  X(Menu_FilenameToTitleClick, Built, Attachments, "Filename to title")                  \
  X(Menu_AddShortcutsClick, Built, Attachments, "Add file shortcuts")                    \
  /* Passwords */                                                                           \
  X(Menu_DocPasswdClick, Built, File, "Document password")                               \
  X(Menu_NodePasswdClick, Built, Outline, "Branch password")                             \
  X(Menu_SetWinPwdClick, Built, Tools, "Set window password")                            \
  /* The note editor */                                                                     \
  X(Menu_EditorFontClick, Built, Text, "Font")                                           \
  X(Menu_EditorParagraphClick, Built, Text, "Paragraph")                                 \
  X(Menu_EditorUndoClick, Built, Text, "Undo")                                           \
  X(Menu_EditorRedoClick, Built, Text, "Redo")                                           \
  X(Menu_EditorCutClick, Built, Text, "Cut")                                             \
  X(Menu_EditorCopyClick, Built, Text, "Copy")                                           \
  X(Menu_EditorPasteClick, Built, Text, "Paste")                                         \
  X(Menu_EditorPasteEspicalClick, Built, Text, "Paste special")                          \
  X(Menu_EditorClearClick, Built, Text, "Delete")                                        \
  X(Menu_EditorSelectAllClick, Built, Text, "Select all")                                \
  X(Menu_EditorInsTabClick, Built, Text, "Insert tab")                                   \
  X(Menu_EditorInsDateTimeClick, Built, Text, "Insert timestamp")                        \
  X(Menu_EditorInsHorizontalLineClick, Built, Text, "Insert horizontal line")            \
  X(Menu_EditorInsFileLinksClick, Built, Text, "Insert file link")                       \
  X(Menu_EditorInsFolderLinkClick, Built, Text, "Insert folder link")                    \
  X(Menu_EditorInsTextFileClick, Built, Text, "Insert text file")                        \
  X(Menu_InsObjClick, Built, Text, "Insert object")                                      \
  X(Menu_EditorRemoveSpecialClick, Built, Text, "Remove space")                          \
  X(Menu_OpenAsURLClick, Built, Text, "Open as URL")                                     \
  X(Menu_CopyToCaptionClick, Built, Text, "Text to title")                               \
  X(Menu_SaveToTextFileClick, Built, Text, "Save to file")                               \
  X(Menu_LoadTextFileClick, Built, Text, "Load from file")                               \
  X(Menu_FindTextClick, Built, Text, "Find text")                                        \
  X(Menu_ReplaceTextClick, Built, Text, "Replace text")                                  \
  X(Menu_EditorUnixToDosClick, Built, Text, "UNIX to DOS")                               \
  X(Menu_SendEMailClick, NotBuilt, Text, "Copy to e-mail")                                  \
  X(Menu_PrintRTFClick, Built, Text, "Print text")                                          \
  /* The formatting toolbar */                                                              \
  X(CBox_FontNameChange, Built, Formatting, "Font name")                                 \
  X(CBox_FontSizeChange, Built, Formatting, "Font size")                                 \
  X(Btn_FontColorClick, Built, Formatting, "Font colour")                                \
  X(Btn_FontBoldClick, Built, Formatting, "Bold")                                        \
  X(Btn_FontItalicClick, Built, Formatting, "Italic")                                    \
  X(Btn_FontUnderlineClick, Built, Formatting, "Underline")                              \
  X(Btn_AlignmentClick, Built, Formatting, "Alignment")                                  \
  X(Btn_BulletClick, Built, Formatting, "Bullets")                                       \
  X(Btn_ArabicClick, Built, Formatting, "Numbering")                                     \
  X(Btn_IndentClick, Built, Formatting, "Indent")                                        \
  X(Btn_DedentClick, Built, Formatting, "Outdent")                                       \
  X(Btn_LineSpaceClick, Built, Formatting, "Line spacing")                               \
  /* Web links in notes */                                                                  \
  X(Menu_OpenURLInplaceClick, Built, Url, "Open in place")                               \
  X(Menu_OpenURLNewWinClick, Built, Url, "Open in a new window")                         \
  X(Menu_CopyURLClick, Built, Url, "Copy to the clipboard")                              \
  /* Find and the found list */                                                             \
  X(Menu_FindClick, Built, Outline, "Find")                                              \
  X(Menu_FindNextClick, Built, Outline, "Find next")                                     \
  X(Menu_FindPrevClick, Built, Outline, "Find previous")                                 \
  X(Menu_ShowFoundListClick, Built, Tools, "Show found-list view")                       \
  X(Menu_FoundListGoClick, Built, FoundList, "Go")                                       \
  X(Menu_SeekPrevFoundClick, Built, FoundList, "Previous match")                         \
  X(Menu_SeekNextFoundClick, Built, FoundList, "Next match")                             \
  X(Menu_FoundListClearClick, Built, FoundList, "Clear all")                             \
  X(Btn_CloseFoundListClick, Built, FoundList, "Close")                                  \
  /* Item links */                                                                          \
  X(Menu_MakeLinkClick, Built, Outline, "Link to")                                       \
  X(Menu_ShowItemLinkClick, Built, Tools, "Show item-link view")                         \
  X(Menu_LinkGoClick, Built, ItemLinks, "Go")                                            \
  X(Menu_LinkSelectAllClick, Built, ItemLinks, "Select all")                             \
  X(Menu_LinkBreakClick, Built, ItemLinks, "Break")                                      \
  X(Btn_HideLinkClick, Built, ItemLinks, "Hide")                                         \
  /* Navigation */                                                                          \
  X(Btn_NavigateBackClick, Built, OutlinePane, "Back")                                   \
  X(Btn_NavigateForwardClick, Built, OutlinePane, "Forward")                             \
  X(Btn_GoUpClick, Built, StatusBar, "Previous item")                                    \
  X(Btn_GoDownClick, Built, StatusBar, "Next item")                                      \
  /* Transfer, import and export */                                                         \
  X(Menu_SaveMirrorClick, Built, File, "Save a copy")                                    \
  X(Menu_ImportTreeBranchClick, Built, Outline, "Import from an Orlune document")        \
  X(Menu_ImportDiskDirClick, Built, Outline, "Import a disk directory")                  \
  X(Menu_ImportBookmarksIEClick, Built, Outline, "Import browser bookmarks")             \
  X(Menu_ImportFromWinFolderClick, Built, Outline, "Import a folder with files")         \
  X(Menu_ImportCDROMIndexesClick, Built, Outline, "Import offline CD-ROM indexes")       \
  X(Menu_ExportTreeBranchClick, Built, Outline, "Export a branch to an Orlune document") \
  X(Menu_ExportToWinFolderClick, Built, Outline, "Export a branch to a disk directory")  \
  X(Menu_ExportToTextClick, Built, Outline, "Export a branch to a text file")               \
  X(Menu_ExportToHTMLClick, Built, Outline, "Export a branch to an HTML file")           \
  /* Outline tools */                                                                       \
  X(Menu_SortOutlineClick, Built, Outline, "Sort sub items")                             \
  X(Menu_TimestampTitleClick, Built, Outline, "Timestamp to title")                      \
  X(Menu_NumberItemsClick, Built, Outline, "Add ascending numbers")                      \
  X(Menu_RemoveTitleSpaceClick, Built, Outline, "Remove begin/end space")                \
  X(Menu_RedirectShortcutsClick, Built, Outline, "Redirect shortcuts")                   \
  /* Document maintenance and printing */                                                   \
  X(Menu_LockFileClick, Built, File, "Lock")                                             \
  X(Menu_UnlockFileClick, Built, File, "Unlock")                                         \
  X(Menu_PrintClick, Built, File, "Print")                                                  \
  X(Menu_PrinterSetupClick, Built, File, "Printer setup")                                   \
  X(Menu_DocPackOptionsClick, Built, File, "Compression")                                \
  X(Menu_DocPropertyClick, Built, File, "Properties")                                    \
  X(Menu_EmptyRecycleBinClick, Built, Tools, "Empty recycle bin")                        \
  X(Menu_OptimizeForSizeClick, Built, Tools, "Optimize file size")
// clang-format on

// One row of the list.
struct TMainFormCommand {
  // The key of the row, made from the same token that names the member function. It is compared by
  // content and with case, so a name that differs in one letter finds nothing. The view refers to
  // a string literal and stays valid for the whole run.
  std::string_view handler;  // "Menu_NewDocClick"
  // Fixed at compile time. A command that isn't built still has its row here, which is what lets
  // the lookups tell it from an unknown name and lets the README text list it.
  bool built;
  // Rows of one group need not stand together in the list: File rows occur in several sections.
  // NotBuiltCommandsText gathers them by scanning the whole table once per group, so a new row can
  // go wherever its handler fits best.
  TCommandGroup group;
  // Text for the reader, not a key. Titles repeat between groups: "Go" is used in both FoundList
  // and ItemLinks, and "Select all" in Text, Attachments and ItemLinks. A title therefore makes
  // sense only beside its group's name, and lookups must go by handler.
  std::string_view title;  // "New"
};

// The words Built and NotBuilt in the list are not declared anywhere as C++ names. They are pasted
// onto a macro prefix, and these two definitions turn the result into a bool. A misspelt word
// yields a name with no definition, so the table fails to compile instead of taking a wrong value.
#define MAIN_FORM_COMMAND_BUILT_Built true
#define MAIN_FORM_COMMAND_BUILT_NotBuilt false
// Turns one row of the list into one initializer. X(Menu_NewDocClick, Built, File, "New") becomes
// TMainFormCommand{"Menu_NewDocClick", true, TCommandGroup::File, "New"} and a comma. The comma
// belongs to the macro because the list puts nothing between its rows; the one left after the last
// row is allowed in a braced initializer. The values go in by position, so the order here must
// match the order of the struct's fields.
#define MAIN_FORM_COMMAND_ROW(handler, built, group, title) \
  TMainFormCommand{#handler, MAIN_FORM_COMMAND_BUILT_##built, TCommandGroup::group, title},
// The array takes its length from the list and keeps its order, which is also the order of titles
// within a README line. Being inline, it is one object shared by all source files that include
// this header, so a pointer to a row is the same everywhere and stays valid until the program
// ends.
inline constexpr TMainFormCommand kMainFormCommands[] = {MAIN_FORM_COMMAND_LIST(MAIN_FORM_COMMAND_ROW)};
#undef MAIN_FORM_COMMAND_ROW

// Declares the handler of a built command (used inside TMainForm).
#define MAIN_FORM_DECLARE_HANDLER_Built(handler) void handler(QObject* sender);
// Empty on purpose: a NotBuilt row declares no member, so code that names the member, or defines
// it outside the class, does not compile. Menu_SendEMailClick leaves nothing in the class. Once a
// row is flipped to Built the member is declared, and any use of it then needs the definition to
// link. The Built form mentions QObject only in macro text, so that type has to be declared where
// the list is expanded, not here.
#define MAIN_FORM_DECLARE_HANDLER_NotBuilt(handler)
// Takes all four columns because the list passes four to whatever macro it is given, though group
// and title are dropped. Pasting the second column onto the prefix selects one of the two macros
// above, which is then expanded with the handler. For Menu_NewDocClick this gives "void
// Menu_NewDocClick(QObject* sender);".
#define MAIN_FORM_DECLARE_HANDLER(handler, built, group, title) MAIN_FORM_DECLARE_HANDLER_##built(handler)

// The row of a handler; null when the list has none.
constexpr const TMainFormCommand* FindMainFormCommand(std::string_view handler) {
  // A linear scan that returns the first match. It would hide a second row with the same handler,
  // which is why uniqueness has a check of its own in IsMainFormCommand. The loop variable must
  // stay a reference: the address returned is that of the table's row, and a copy would be gone
  // after the return.
  for (const TMainFormCommand& command : kMainFormCommands)
    if (command.handler == handler) return &command;
  // Reached for an unknown name and for an empty one, since no row has an empty handler. Callers
  // have to test the result before they use it.
  return nullptr;
}

// A handler name names a command of the list and is unique in it.
constexpr bool IsMainFormCommand(std::string_view handler) {
  // Counts matches instead of asking FindMainFormCommand, which can't see duplicates. A name that
  // isn't in the list ends at 0, a proper one at 1, and one entered twice at 2.
  std::size_t count = 0;
  // Goes through the whole table even after a match, because a duplicate may stand in any later
  // row.
  for (const TMainFormCommand& command : kMainFormCommands)
    if (command.handler == handler) ++count;
  // Says nothing about whether the command is built: Menu_SendEMailClick passes here although its
  // row is NotBuilt. That lets menu and button rows name a command before its handler exists.
  return count == 1;
}

// The command is in the list and built; false for an empty name.
constexpr bool IsCommandBuilt(std::string_view handler) {
  // The name is looked up once and the row kept, so the flag is read from the same row that was
  // tested for null.
  const TMainFormCommand* command = FindMainFormCommand(handler);
  // The null test has to come first, as an unknown name has no row to read. Such a name gives
  // false just like a NotBuilt command, so a misspelt handler would look like an unbuilt one;
  // IsMainFormCommand tells the two apart. For Menu_SendEMailClick the row is found and its flag
  // gives false, while for Menu_PrintRTFClick the result is true.
  return command && command->built;
}

// The hint of a control whose command is not built.
inline constexpr const char* kNotAvailableHint = "Not available yet";

// The menu items, buttons and boxes of the window (by object name) whose
// command is not built, and the submenu items whose items are all such.
std::vector<std::string_view> UnbuiltControlNames();

// The README's "Not built yet" list: one line per group in group order,
// "  - File menu: Save a copy, Lock, Unlock.", each command by its title in
// list order.
std::string NotBuiltCommandsText();
