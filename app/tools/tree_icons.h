#pragma once
// The outline's item icons, named in "treeicons.txt" of the glyph folder.

class TImageList;
class TMainForm;

// Clears the image list and loads the icons the list file names, recording
// each one's key in the window's FTreeImageKeys. False without an image
// list or without the list file.
bool LoadTreeIcons(TMainForm* form, TImageList* images);
