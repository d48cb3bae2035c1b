#pragma once
// Item links: the item-link pane and link-making mode.

#include "mainform/main_form.h"

// Empties the item-link list; with the pane shown, fills it with the item's
// links. Null, or no document: the list stays empty.
void RefreshItemLinksView(TTreeNode* item);
// Leaves link-making mode; safe when it is off.
void EndLinkMode();
