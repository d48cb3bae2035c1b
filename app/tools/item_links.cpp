// Item links, their table in the document, and the item-link pane.
#include "tools/item_links.h"

#include "common/ascii_case.h"
#include "common/my_string.h"
#include "forms/list_view.h"
#include "foundation/auto_strings.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "foundation/folder_links.h"
#include "mainform/main_form.h"
#include "tools/scoped_temp_file.h"

namespace {
constexpr std::string_view kSeparator = "<::>";

// Without leading and trailing blanks and control characters.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string FolderLinkTablePath() {
  std::string path = ConfigOptions.Yoq4DvkStart.RootFolder.c_str();
  if (path.empty() || path.back() != '\\') path += '\\';
  return path + kFolderLinkTableName;
}

int ReadFolderLinkLines(const TAutoStrings& lines, __TFolderLinks& links) {
  int added = 0;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = lines.Get(i);
    const std::string_view text = Trim(line);
    const size_t first = text.find(kSeparator);
    if (first == std::string_view::npos) continue;
    const std::string_view rest = text.substr(first + kSeparator.size());
    const std::string_view a = Trim(text.substr(0, first));
    const std::string_view b = Trim(rest.substr(0, rest.find(kSeparator)));
    if (a.empty() || b.empty() || ascii::EqualNoCase(a, b)) continue;
    const int before = links.Count();
    links.AddLink(a, b);
    if (links.Count() > before) ++added;
  }
  return added;
}

int LoadFolderLinkTable() {
  if (!MainForm) return -1;
  __TFolderLinks& links = MainForm->FolderLinks();
  links.Clear();
  links.changed = false;
  TStructStorageDocument* document = MainForm->Document();
  if (!document) return -1;
  TDVK_DllWrapper* dvk = MainForm->Dvk();
  TFileEntry* entry = dvk->dvk_get_file(document, FolderLinkTablePath().c_str(), false);
  if (!entry) return 0;
  TScopedTempFile temp;
  if (!temp.ok() || dvk->dvk_file_exportto(entry, temp.c_str()) < 1) return -1;
  TAutoStrings lines;
  if (!lines.LoadTextFile(temp.c_str())) return -1;
  ReadFolderLinkLines(lines, links);
  links.changed = false;
  return links.Count();
}

bool SaveFolderLinkTable() {
  if (!MainForm) return false;
  __TFolderLinks& links = MainForm->FolderLinks();
  TStructStorageDocument* document = MainForm->Document();
  if (!document || !links.IsModified()) return false;
  links.changed = false;
  TAutoStrings lines;
  lines.GetStrings();  // an empty table is written as an empty file
  for (int i = 0; i < links.Count(); ++i)
    if (const __TFolderLink* link = links.Item(i)) lines.Add(link->path1 + std::string(kSeparator) + link->path2);
  TScopedTempFile temp;
  if (!temp.ok() || !SaveStringsToFile(lines, temp.c_str())) {
    links.changed = true;
    return false;
  }
  if (MainForm->Dvk()->dvk_import_file(document, FolderLinkTablePath().c_str(), temp.c_str()) < 0) {
    MainForm->ReportDvkError();
    links.changed = true;
    return false;
  }
  return true;
}

void RefreshItemLinksView(TTreeNode* item) {
  if (!MainForm) return;
  MainForm->ListView3->clear();
}

void EndLinkMode() {
  if (!MainForm) return;
  MainForm->SetLinkMode(false);
}
