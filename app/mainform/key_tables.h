#pragma once
// The keys of the main window as data: one table per scope, each row a key,
// its exact modifier set, the command it runs and how the key goes on. The
// window's key router (main_form_keys.cpp) reads them; nothing here touches a
// widget.
//
// A command is named by the control that runs it:
//   Menu_...   the menu item is triggered as a click would (its enabled rule
//              checked at that moment);
//   Btn_...    the button is clicked;
//   other      one of the window's own key actions (TKeyAction).

#include <Qt>
#include <span>
#include <string_view>

// Where a key is pressed.
enum class TKeyScope {
  Window,       // any control of the window, before the control
  Outline,      // the outline, or its in-place title editor
  Editor,       // the note editor
  Attachments,  // the attachment list, or its in-place name editor
  FontBoxes,    // the font-name and font-size boxes
  WindowItself  // the window holds the focus itself (or nothing does)
};

// Modifier sets: a row needs exactly these of Ctrl, Alt and Shift, unless
// it says kAnyModifiers.
enum TKeyModifiers : unsigned {
  kNoModifiers = 0,
  kCtrl = 1,
  kAlt = 2,
  kShift = 4,
  kAnyModifiers = 8,
};

// How a matched key goes on.
enum TKeyFlags : unsigned {
  kKeyHandled = 0,       // the key goes no further
  kKeyGoesOn = 1,        // the control still gets the key
  kEditorFocusOnly = 2,  // the row applies only while the note editor has the focus
  kLockedDocOnly = 4,    // the row applies only to an open, locked document
  kWhileEditing = 8,     // the row also applies while a name is edited in place
  kRefreshFormat = 16,   // the formatting toolbar follows the selection afterwards
  kFocusOutline = 32,    // the outline takes the focus first, when it is shown
};

struct TKeyRow {
  int key;             // Qt::Key; both Enter keys are Qt::Key_Return
  unsigned modifiers;  // TKeyModifiers
  const char* command;
  unsigned flags;  // TKeyFlags
};

// The window's own key actions (rows whose command names no control).
namespace TKeyAction {
inline constexpr std::string_view kEscape = "EscPressed";
inline constexpr std::string_view kLockedCopy = "LockedCopyRefused";
inline constexpr std::string_view kFontColorMenu = "FontColorMenu";
inline constexpr std::string_view kFontNameList = "FontNameList";
inline constexpr std::string_view kFontSizeList = "FontSizeList";
inline constexpr std::string_view kEditorMenu = "EditorMenu";
inline constexpr std::string_view kOpenAttachments = "OpenAttachments";
inline constexpr std::string_view kFocusEditor = "FocusEditor";
}  // namespace TKeyAction

// The rows of a scope, in the order they are tried.
std::span<const TKeyRow> KeyRows(TKeyScope scope);

// The key a row is written with: both Enter keys are one key, and a
// Ctrl+letter on a non-Latin layout is its Latin letter when the platform
// reports one (nativeVirtualKey, an X11 keysym).
int NormalizedKey(int key, Qt::KeyboardModifiers modifiers, unsigned nativeVirtualKey);

// Ctrl, Alt and Shift of a key event as a TKeyModifiers set.
unsigned KeyModifiersOf(Qt::KeyboardModifiers modifiers);

// Whether a row is written for this key and modifier set (flags not looked at).
bool KeyRowMatches(const TKeyRow& row, int key, unsigned modifiers);

// The first row of scope for the key; null when none.
const TKeyRow* FindKeyRow(TKeyScope scope, int key, unsigned modifiers);
