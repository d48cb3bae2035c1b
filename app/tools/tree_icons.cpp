// The outline's item icons: "treeicons.txt" in the glyph folder names them in
// pairs (normal image, selected image), one pair a line; each name is a
// bitmap of the glyph folder without its ".bmp". The position of a name in
// the window's key list is the index of its image.
#include "tools/tree_icons.h"

#include <QImage>
#include <QPixmap>

#include "common/my_tools.h"
#include "forms/glyphs.h"
#include "foundation/auto_strings.h"
#include "foundation/config_options.h"
#include "mainform/main_form.h"
#include "platform/image_list.h"
#include "platform/string_list.h"

namespace {
std::string Trim(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && (unsigned char)text[b] <= ' ') ++b;
  while (e > b && (unsigned char)text[e - 1] <= ' ') --e;
  return text.substr(b, e - b);
}
}  // namespace

bool LoadTreeIcons(TMainForm* form, TImageList* images) {
  if (!images || !form) return false;
  images->Clear();
  const std::string folder = GetGlyphFolder();
  const std::string listPath = MyTools::CombinePath(folder, "treeicons.txt");
  if (!MyTools::PathExists(listPath.c_str())) return false;
  // The list may be stored as a packed text file.
  TAutoStrings lines;
  if (!lines.LoadTextFile(listPath)) return false;
  std::vector<std::string> keys;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = Trim(lines.Get(i));
    if (line.empty() || line[0] == ';' || line.rfind("//", 0) == 0) continue;
    TMyStrList pieces(line.c_str(), ",", true);
    if (pieces.Count() != 2) continue;
    keys.push_back(*pieces.GetAt(0));
    keys.push_back(*pieces.GetAt(1));
  }
  for (const std::string& key : keys) {
    // The bottom-left pixel's colour is transparent.
    const QPixmap pixmap = LoadGlyphBitmap(QString::fromStdString(MyTools::CombinePath(folder, Trim(key) + ".bmp")));
    if (pixmap.isNull()) continue;  // a missing bitmap drops only its own name
    images->AddPixmap(pixmap);
    form->TreeImageKeys().AddText(key.c_str());
  }
  return true;
}
