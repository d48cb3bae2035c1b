// The key tables of the main window.
#include "mainform/key_tables.h"

#include <iterator>

namespace {

// Rows are compared with the whole modifier set, so a combination needs its own mask:
// Ctrl+Alt+Insert gives kCtrl | kAlt, which passes over the kCtrl row of Insert and finds
// "Menu_NewSub".
constexpr unsigned kCtrlAlt = kCtrl | kAlt;
constexpr unsigned kCtrlShift = kCtrl | kShift;

// Seen first, whatever control has the focus.
constexpr TKeyRow kWindowRows[] = {
    {Qt::Key_Escape, kAnyModifiers, TKeyAction::kEscape.data(), kKeyGoesOn},
    {Qt::Key_Left, kAlt, "Btn_NavigateBack", kKeyHandled},
    {Qt::Key_Right, kAlt, "Btn_NavigateForward", kKeyHandled},
    {Qt::Key_Up, kAlt, "Btn_GoUp", kKeyHandled},
    {Qt::Key_Down, kAlt, "Btn_GoDown", kKeyHandled},
    {Qt::Key_Insert, kNoModifiers, "Menu_NewSiblingBelow", kKeyHandled},
    {Qt::Key_Insert, kCtrlAlt, "Menu_NewSub", kKeyHandled},
    {Qt::Key_Insert, kCtrlShift, "Menu_NewSiblingAbove", kKeyHandled},
    // Copying out of a locked document is refused with a message, by the
    // copy keys of every control.
    {Qt::Key_Insert, kCtrl, TKeyAction::kLockedCopy.data(), kLockedDocOnly},
    {Qt::Key_0, kCtrl, "Menu_ShowOutline", kKeyHandled},
    {Qt::Key_7, kCtrl, "Menu_ShowFoundList", kKeyHandled},
    {Qt::Key_8, kCtrl, "Menu_ShowAttachments", kKeyHandled},
    {Qt::Key_9, kCtrl, "Menu_ShowItemLink", kKeyHandled},
    {Qt::Key_C, kCtrlShift, TKeyAction::kFontColorMenu.data(), kKeyHandled},
    {Qt::Key_X, kCtrlShift, TKeyAction::kFontColorMenu.data(), kKeyHandled},
    {Qt::Key_C, kCtrl, TKeyAction::kLockedCopy.data(), kLockedDocOnly},
    {Qt::Key_X, kCtrl, TKeyAction::kLockedCopy.data(), kLockedDocOnly},
    {Qt::Key_F, kCtrl, "Menu_Find", kKeyHandled},
    {Qt::Key_F, kCtrlShift, TKeyAction::kFontNameList.data(), kKeyHandled},
    {Qt::Key_I, kCtrl, "Btn_FontItalic", kEditorFocusOnly | kRefreshFormat},
    {Qt::Key_L, kCtrlShift, "Btn_Bullet", kKeyHandled},
    {Qt::Key_M, kCtrl, "Menu_SaveMinimize", kKeyHandled},
    {Qt::Key_N, kCtrl, "Menu_NewDoc", kKeyHandled},
    {Qt::Key_O, kCtrl, "Menu_OpenDoc", kKeyHandled},
    {Qt::Key_P, kCtrl, "Menu_Print", kKeyHandled},
    {Qt::Key_Q, kCtrl, "Menu_CloseDoc", kFocusOutline},
    {Qt::Key_S, kCtrl, "Menu_SaveDoc", kKeyHandled},
    {Qt::Key_S, kCtrlShift, TKeyAction::kFontSizeList.data(), kKeyHandled},
    {Qt::Key_F1, kNoModifiers, "Menu_BrowseUsersGuide", kKeyHandled},
    {Qt::Key_F3, kNoModifiers, "Menu_FindNext", kKeyHandled},
    {Qt::Key_F3, kCtrl, "Menu_FindPrev", kKeyHandled},
    {Qt::Key_F3, kShift, "Menu_FindText", kKeyHandled},
    {Qt::Key_F3, kCtrlShift, "Menu_ReplaceText", kKeyHandled},
    {Qt::Key_F8, kNoModifiers, "Menu_ClipboardMonitor", kKeyHandled},
    {Qt::Key_F9, kNoModifiers, "Menu_ShowRTFEditor", kKeyHandled},
    {Qt::Key_F10, kNoModifiers, "Menu_ShowWebBrowser", kKeyHandled},
};

// The outline's own keys move and edit items; the tree's built-in meaning
// of Enter, F2 and Ctrl+arrows is not wanted beside them.
constexpr TKeyRow kOutlineRows[] = {
    {Qt::Key_Delete, kNoModifiers, "Menu_DeleteNode", kKeyGoesOn},
    {Qt::Key_Return, kNoModifiers, "Menu_ExpandCollapse", kKeyHandled},
    {Qt::Key_F2, kNoModifiers, "Menu_RenameNode", kKeyHandled},
    {Qt::Key_F5, kNoModifiers, "Menu_ReloadChildren", kKeyGoesOn},
    {Qt::Key_Up, kCtrl, "Menu_MoveNodeUp", kKeyHandled},
    {Qt::Key_Down, kCtrl, "Menu_MoveNodeDown", kKeyHandled},
    {Qt::Key_Left, kCtrl, "Menu_MoveNodeLeft", kKeyHandled},
    {Qt::Key_Right, kCtrl, "Menu_MoveNodeRight", kKeyHandled},
    {Qt::Key_T, kCtrl, "Menu_TimestampTitle", kKeyGoesOn},
    {Qt::Key_L, kCtrl, "Menu_MakeLink", kKeyGoesOn | kWhileEditing},
};

// The editor keeps its own handling of a key after the row, except where it
// would change the text in another way (Ctrl+U deletes the line, AltGr
// combinations and Ctrl+Enter type) or open a second menu. The keys that the
// Text menu and the editor's buttons show run those commands, so a key does
// what its menu item does (the undo limit, the clipboard monitor held off).
constexpr TKeyRow kEditorRows[] = {
    {Qt::Key_Z, kCtrl, "Menu_EditorUndo", kKeyHandled},
    {Qt::Key_Y, kCtrl, "Menu_EditorRedo", kKeyHandled},
    {Qt::Key_Z, kCtrlShift, "Menu_EditorRedo", kKeyHandled},
    {Qt::Key_X, kCtrl, "Menu_EditorCut", kKeyHandled},
    {Qt::Key_V, kCtrl, "Menu_EditorPaste", kKeyHandled},
    {Qt::Key_A, kCtrl, "Menu_EditorSelectAll", kKeyHandled},
    {Qt::Key_1, kCtrl, "Btn_LineSpace1", kKeyHandled},
    {Qt::Key_5, kCtrl, "Btn_LineSpace15", kKeyHandled},
    {Qt::Key_2, kCtrl, "Btn_LineSpace2", kKeyHandled},
    {Qt::Key_B, kCtrl, "Btn_FontBold", kKeyGoesOn | kRefreshFormat},
    {Qt::Key_U, kCtrl, "Btn_FontUnderline", kKeyHandled | kRefreshFormat},
    {Qt::Key_L, kCtrl, "Btn_AlignLeft", kKeyGoesOn},
    {Qt::Key_E, kCtrl, "Btn_AlignCenter", kKeyGoesOn},
    {Qt::Key_R, kCtrl, "Btn_AlignRight", kKeyGoesOn},
    {Qt::Key_N, kCtrlShift, "Btn_Arabic", kKeyGoesOn},
    {Qt::Key_C, kCtrl, "Menu_EditorCopy", kKeyGoesOn},
    {Qt::Key_Insert, kCtrl, "Menu_EditorCopy", kKeyGoesOn},
    {Qt::Key_F, kCtrlAlt, "Menu_EditorFont", kKeyHandled},
    {Qt::Key_P, kCtrlAlt, "Menu_EditorParagraph", kKeyHandled},
    {Qt::Key_I, kCtrlAlt, "Menu_EditorInsTab", kKeyHandled},
    {Qt::Key_L, kCtrlAlt, "Menu_EditorInsHorizontalLine", kKeyHandled},
    {Qt::Key_T, kCtrlAlt, "Menu_CopyToCaption", kKeyHandled},
    {Qt::Key_T, kCtrl, "Menu_EditorInsDateTime", kKeyGoesOn},
    {Qt::Key_F5, kNoModifiers, "Menu_EditorInsDateTime", kKeyGoesOn},
    {Qt::Key_V, kCtrlAlt, "Menu_EditorPasteEspical", kKeyHandled},
    {Qt::Key_Return, kCtrlAlt, "Menu_OpenAsURL", kKeyHandled},
    {Qt::Key_Left, kCtrlAlt, "Btn_Dedent", kKeyHandled},
    {Qt::Key_Right, kCtrlAlt, "Btn_Indent", kKeyHandled},
    {Qt::Key_Menu, kAnyModifiers, TKeyAction::kEditorMenu.data(), kKeyHandled},
};

// Some of these keys mean something else in the editor: Ctrl+E comments an attachment here and
// centers a paragraph there, Ctrl+A selects files here and text there. The scope handed to
// FindKeyRow decides which row is found, so the same key may stand in both tables.
constexpr TKeyRow kAttachmentRows[] = {
    {Qt::Key_Return, kNoModifiers, TKeyAction::kOpenAttachments.data(), kKeyHandled},
    {Qt::Key_Delete, kNoModifiers, "Menu_DeleteAttachments", kKeyGoesOn},
    {Qt::Key_F2, kNoModifiers, "Menu_RenameAttachment", kKeyHandled},
    {Qt::Key_F5, kNoModifiers, "Menu_RefreshFiles", kKeyGoesOn},
    {Qt::Key_A, kCtrl, "Menu_SelectAllFiles", kKeyGoesOn},
    {Qt::Key_I, kCtrl, "Menu_InvertFileSelection", kKeyGoesOn},
    {Qt::Key_E, kCtrl, "Menu_AttachmentComment", kKeyGoesOn},
};

// The boxes take names with blanks: a blank stays in the box.
constexpr TKeyRow kFontBoxRows[] = {
    {Qt::Key_Return, kAnyModifiers, TKeyAction::kFocusEditor.data(), kKeyGoesOn},
    {Qt::Key_Escape, kAnyModifiers, TKeyAction::kFocusEditor.data(), kKeyGoesOn},
};

// A second way to the color menu, font name list and font size list that kWindowRows opens with
// Ctrl+Shift+C, Ctrl+Shift+F and Ctrl+Shift+S. Note that the name list is on N here, not F. The
// editor's table has no Ctrl+Alt row for C, N or S, so the two tables do not compete.
constexpr TKeyRow kWindowItselfRows[] = {
    {Qt::Key_C, kCtrlAlt, TKeyAction::kFontColorMenu.data(), kKeyHandled},
    {Qt::Key_N, kCtrlAlt, TKeyAction::kFontNameList.data(), kKeyHandled},
    {Qt::Key_S, kCtrlAlt, TKeyAction::kFontSizeList.data(), kKeyHandled},
};

}  // namespace

// The span points into constant arrays that live as long as the program, so callers may keep it,
// or a row found in it, without copying. A new scope needs a table above and a case here.
std::span<const TKeyRow> KeyRows(TKeyScope scope) {
  switch (scope) {
    case TKeyScope::Window: return kWindowRows;
    case TKeyScope::Outline: return kOutlineRows;
    case TKeyScope::Editor: return kEditorRows;
    case TKeyScope::Attachments: return kAttachmentRows;
    case TKeyScope::FontBoxes: return kFontBoxRows;
    case TKeyScope::WindowItself: return kWindowItselfRows;
  }
  // Reached for a value that has no case: the empty span makes FindKeyRow find nothing.
  return {};
}

// Brings a pressed key to the form the tables are written in; call it before FindKeyRow, which
// compares key codes as they are.
int NormalizedKey(int key, Qt::KeyboardModifiers modifiers, unsigned nativeVirtualKey) {
  // The keypad's Enter has its own code in Qt, and no row uses it; mapped to Return, it works
  // wherever a Return row does.
  if (key == Qt::Key_Enter) return Qt::Key_Return;
  // A key that already is a Latin letter is left alone, so the letter of the user's own layout
  // counts, not the position of the key.
  const bool latinLetter = key >= Qt::Key_A && key <= Qt::Key_Z;
  // With a non-Latin layout Qt may report a letter of that script, which no row holds. Only
  // presses with Ctrl are translated, which is enough since every letter row has Ctrl in its
  // modifiers. For example, native code 'c' gives Key_A + 2, which is Key_C.
  if ((modifiers & Qt::ControlModifier) && !latinLetter) {
    // X11 keysyms of the Latin letters are their ASCII codes.
    if (nativeVirtualKey >= 'a' && nativeVirtualKey <= 'z') return Qt::Key_A + int(nativeVirtualKey - 'a');
    // Capital codes are accepted as well and give the same keys: 'S' becomes Key_A + 18, or Key_S.
    // Qt numbers A to Z without gaps, which the addition relies on.
    if (nativeVirtualKey >= 'A' && nativeVirtualKey <= 'Z') return Qt::Key_A + int(nativeVirtualKey - 'A');
  }
  // Digits, arrows, function keys and anything else outside the two letter ranges keep their code.
  return key;
}

// Reduces Qt's modifiers to the three bits the rows use. Others, such as the keypad flag, must be
// dropped because rows compare for equality: keypad Enter in the outline arrives with that flag,
// becomes kNoModifiers here and so finds the Return row.
unsigned KeyModifiersOf(Qt::KeyboardModifiers modifiers) {
  unsigned m = kNoModifiers;
  if (modifiers & Qt::ControlModifier) m |= kCtrl;
  if (modifiers & Qt::AltModifier) m |= kAlt;
  if (modifiers & Qt::ShiftModifier) m |= kShift;
  return m;
}

// The modifiers must be equal, not merely include the row's: Ctrl+Shift+F3 does not match the
// Ctrl+F3 row. Only kAnyModifiers accepts every combination, as for Escape.
bool KeyRowMatches(const TKeyRow& row, int key, unsigned modifiers) {
  return row.key == key && (row.modifiers == kAnyModifiers || row.modifiers == modifiers);
}

// Looks in one scope only; trying several scopes, and in which order, is up to the caller. The
// row's flags are not examined either: Ctrl+C in the Window scope returns its kLockedDocOnly row
// whether or not the document is locked, so the caller has to test that condition.
const TKeyRow* FindKeyRow(TKeyScope scope, int key, unsigned modifiers) {
  // The first match wins, so a kAnyModifiers row placed above an exact row for the same key would
  // hide it.
  for (const TKeyRow& row : KeyRows(scope))
    if (KeyRowMatches(row, key, modifiers)) return &row;
  // Null means that the scope has no row for this press.
  return nullptr;
}
