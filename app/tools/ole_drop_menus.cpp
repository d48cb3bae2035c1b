/*
 * Turns the origin of a drop into a menu value: constant tables hold the rows, and a filter copies
 * those that apply to the origin, in table order. The window calls one of the three public
 * functions, then either shows the stop message or builds its popup from the rows. Ctrl and Shift
 * drops look a command up by tag among those same rows, so a table decides what the keys can run
 * as well as what is shown. Nothing here keeps state between calls.
 */
#include "tools/ole_drop_menus.h"

#include <iterator>

namespace {
// The null caption key is what marks a separator. The window adds no action for such a row, so its
// tag is never run.
constexpr TOleDropMenuRow kSeparator{nullptr, "-", nullptr, nullptr, kDropCancel};
constexpr TOleDropMenuRow kCancel{"OleDragDrop.Menu_Cancel.Caption", "Cancel", "OleDragDrop.Menu_Cancel.Hint",
                                  "Close the menu", kDropCancel};
// Offered to outside drops only, since the shortcut command refuses a drop that carries a drag
// notice.
constexpr TOleDropMenuRow kAddShortcuts{
    "OleDragDrop.Menu_AddShortCuts.Caption", "Create shortcuts", "OleDragDrop.Menu_AddShortCuts.Hint",
    "Add external file shortcuts to destination node [ Ctrl+Shift+Drag ]", kDropShortcuts};

// A row of a menu table and the origins it is offered for.
struct TConditionalRow {
  TOleDropMenuRow row;
  // The tables fill these by position: swapping two would still compile but offer rows to the
  // wrong origin.
  bool outside, otherWindow, thisWindow;
};

// The rows are copied, but their text pointers refer to string literals and stay valid after the
// return.
TOleDropMenu Select(const TConditionalRow* table, size_t count, TDropOrigin origin) {
  TOleDropMenu menu;
  for (size_t i = 0; i < count; ++i) {
    const TConditionalRow& r = table[i];
    // ThisWindowOnSelf would fall through to thisWindow here, so callers must turn it away first.
    const bool offered = origin == TDropOrigin::Outside       ? r.outside
                         : origin == TDropOrigin::OtherWindow ? r.otherWindow
                                                              : r.thisWindow;
    if (offered) menu.rows.push_back(r.row);
  }
  return menu;
}

// A set stopKey makes the window show the message and run no command, even with Ctrl or Shift
// held. A menu with no rows and no stopKey passes silently instead.
TOleDropMenu Stop(const char* key, const char* text) {
  TOleDropMenu menu;
  menu.stopKey = key;
  menu.stopText = text;
  return menu;
}
}  // namespace

TOleDropMenu DocumentOpenMenu(TDropOrigin origin) {
  if (origin != TDropOrigin::Outside) return {};
  return {{{"OleDragDrop.Menu_OpenFile.Caption", "Open file", "OleDragDrop.Menu_OpenFile.Hint",
            "Open the dropping document file... (ReadWrite)", kDropOpenFile},
           {"OleDragDrop.Menu_ViewFile.Caption", "View file", "OleDragDrop.Menu_ViewFile.Hint",
            "View the dropping document file... (ReadOnly)", kDropViewFile},
           kSeparator,
           kCancel}};
}

// Flags follow what the commands accept: a link needs both items in this window, and a dragged
// branch is never stored as an attachment. An outside document gets eight rows: three copies, a
// separator, the attachment, the shortcut, a separator and Cancel.
TOleDropMenu BranchDropMenu(TDropOrigin origin) {
  if (origin == TDropOrigin::ThisWindowOnSelf)
    return Stop("OleDragDrop.DropBranchOnSelfSub",
                "It's unreasonable to drag/drop branch onto self or downto its sub branch.");
  // outside, another window, this window
  static const TConditionalRow kTable[] = {
      {{"OleDragDrop.Menu_CopySiblingAbove.Caption", "Copy,Sibling,Above", "OleDragDrop.Menu_CopySiblingAbove.Hint",
        "Copy the branch as sibling branch and place it above", kDropCopySiblingAbove},
       true,
       true,
       true},
      {{"OleDragDrop.Menu_CopySiblingBelow.Caption", "Copy,Sibling,Below", "OleDragDrop.Menu_CopySiblingBelow.Hint",
        "Copy the branch as sibling branch and place it below", kDropCopySiblingBelow},
       true,
       true,
       true},
      {{"OleDragDrop.Menu_CopyChild.Caption", "Copy,Child", "OleDragDrop.Menu_CopyChild.Hint",
        "Copy the branch as sub branch [ Ctrl + Drag ]", kDropCopyChild},
       true,
       true,
       true},
      {kSeparator, false, true, true},
      {{"OleDragDrop.Menu_MoveSiblingAbove.Caption", "Move,Sibling,Above", "OleDragDrop.Menu_MoveSiblingAbove.Hint",
        "Move the branch as sibling branch and place it above", kDropMoveSiblingAbove},
       false,
       true,
       true},
      {{"OleDragDrop.Menu_MoveSiblingBelow.Caption", "Move,Sibling,Below", "OleDragDrop.Menu_MoveSiblingBelow.Hint",
        "Move the branch as sibling branch and place it below", kDropMoveSiblingBelow},
       false,
       true,
       true},
      {{"OleDragDrop.Menu_MoveChild.Caption", "Move,Child", "OleDragDrop.Menu_MoveChild.Hint",
        "Move the branch as sub branch [ Shift + Drag ]", kDropMoveChild},
       false,
       true,
       true},
      {kSeparator, true, true, true},
      {{"OleDragDrop.Menu_SaveAttachment.Caption", "Save as attachment", "OleDragDrop.Menu_SaveAttachment.Hint",
        "Save branch file or DVK-based document to attachment box", kDropCopyFiles},
       true,
       false,
       false},
      {{"OleDragDrop.Menu_MakeFolderLink.Caption", "Create link", "OleDragDrop.Menu_MakeFolderLink.Hint",
        "Create a link to target node [ Ctrl+Shift+Drag ]", kDropLink},
       false,
       false,
       true},
      {kAddShortcuts, true, false, false},
      {kSeparator, true, true, true},
      {kCancel, true, true, true},
  };
  return Select(kTable, std::size(kTable), origin);
}

// Two rows share kDropCopyFiles under different captions, but their flags never overlap, so a
// lookup by tag finds one. Shift on an outside drop finds no kDropMoveFiles row, so nothing runs
// and the menu opens for a choice.
TOleDropMenu FileDropMenu(TDropOrigin origin) {
  if (origin == TDropOrigin::ThisWindowOnSelf)
    return Stop("OleDragDrop.DropAttachmentsOnSelf", "It's unreasonable to drag/drop attachments onto self.");
  // outside, another window, this window
  static const TConditionalRow kTable[] = {
      {{"OleDragDrop.Menu_AttachFiles.Caption1", "Copy attachments", "OleDragDrop.Menu_AttachFiles.Hint1",
        "Copy attachments to destination node [ Ctrl+Drag ]", kDropCopyFiles},
       false,
       true,
       true},
      {{"OleDragDrop.Menu_AttachFiles.Caption2", "Attach files", "OleDragDrop.Menu_AttachFiles.Hint2",
        "Attach files to destination node [ Ctrl+Drag ]", kDropCopyFiles},
       true,
       false,
       false},
      {{"OleDragDrop.Menu_MoveFiles.Caption", "Move attachments", "OleDragDrop.Menu_MoveFiles.Hint",
        "Move attachments to destination node and remove the source files [ Shift+Drag ]", kDropMoveFiles},
       false,
       true,
       true},
      {kAddShortcuts, true, false, false},
      {kSeparator, true, true, true},
      {kCancel, true, true, true},
  };
  return Select(kTable, std::size(kTable), origin);
}
