// Locating outline items by storage path. The lookup is forgiving: a path
// whose last levels are gone leads to their nearest surviving ancestor.
#include "tools/locate_path.h"

#include <QTreeWidget>

#include "common/ascii_case.h"
#include "controls/my_tree_view.h"
#include "foundation/auto_strings.h"
#include "foundation/config_options.h"
#include "mainform/main_form.h"
#include "mainform/node_data.h"

// Stops at the first match, so of siblings whose names differ just in ASCII case the upper one is
// found.
TTreeNode* FindChildByName(TTreeNode* parent, const std::string& name) {
  if (!MainForm) return nullptr;
  if (!parent) {
    QTreeWidget* tree = MainForm->MyTreeView1;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      TTreeNode* item = tree->topLevelItem(i);
      const TNodeData* data = MainForm->GetNodeData(item);
      if (!data) return nullptr;
      if (ascii::EqualNoCase(data->Name, name)) return item;
    }
    return nullptr;
  }
  for (int i = 0; i < parent->childCount(); ++i) {
    TTreeNode* item = parent->child(i);
    const TNodeData* data = MainForm->GetNodeData(item);
    if (data && ascii::EqualNoCase(data->Name, name)) return item;
  }
  return nullptr;
}

TTreeNode* LocateNodeByPath(TTreeNode* start, const char* path) {
  if (!MainForm || !path) return nullptr;
  // The root folder counts only by its number of fields: with a root of two fields, the walk
  // starts at field index 2, whatever the first two hold.
  const TStrFields fields(path, "\\", true);
  const TStrFields root(ConfigOptions.Yoq4DvkStart.RootFolder.c_str(), "\\", true);
  if (fields.Count() <= root.Count()) return nullptr;
  TTreeNode* node = start;
  for (int i = root.Count(); i < fields.Count(); ++i) {
    const std::string name = fields.Get(i);
    // An empty field ends the walk like a missing child does, and the item reached so far is the
    // answer.
    if (name.empty()) break;
    TTreeNode* child = FindChildByName(node, name);
    if (!child) break;
    node = child;
  }
  // With a start given, start itself comes back when nothing below it matches, so a non-null
  // result does not prove that a level was found.
  return node;
}

TTreeNode* SelectNodeByPath(const char* path) {
  if (!MainForm || !MainForm->Document()) return nullptr;
  TTreeNode* item = LocateNodeByPath(nullptr, path);
  MainForm->SelectNode(item);
  return item;
}
