#pragma once
// Back and forward through the visited items.

#include "mainform/main_form.h"

// Drops every occurrence of the item from both histories, so they never hold
// an item that is gone.
void RemoveFromHistory(TTreeNode* item);
