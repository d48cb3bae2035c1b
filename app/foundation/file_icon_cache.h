#pragma once
// The attachment list's cache of file-type icons. Every entry adds exactly
// one image to the large (32 px) and the small (16 px) list, so entry i,
// large image i and small image i belong together and an entry's image
// index is its own index. Entries are only ever dropped all at once.

#include <string>
#include <string_view>
#include <unordered_map>

#include <QIcon>
#include <QString>

#include "common/obj_list.h"
#include "platform/image_list.h"

class TDocumentIcon {
 public:
  TDocumentIcon(std::string typeName, std::string key, int imageIndex)
      : typeName(std::move(typeName)), key(std::move(key)), imageIndex(imageIndex),
        typeText(QString::fromStdString(this->typeName)) {}
  virtual ~TDocumentIcon() = default;

  std::string typeName;  // the desktop's description of the type
  std::string key;       // extension (with its point), file name or path
  int imageIndex;
  int useCount = 0;  // lookup hits
  QString typeText;  // typeName for display, made once for every row of the type
};

class TFileIconCache {
 public:
  enum TKeyMode { kByExtension = 0, kByFileName = 1, kByPath = 2 };

  // Raises the integer 1 when either list is missing. Sizes the lists to
  // 32 and 16 pixels.
  TFileIconCache(TImageList* large, TImageList* small);
  virtual ~TFileIconCache();

  // Empties both image lists and the entries.
  void Clear();
  // Image index of the first entry under key (ASCII case folded), counting
  // the hit; -1 when none.
  int FindIcon(std::string_view key);
  // Whether an entry is kept under key; counts nothing.
  bool HasIcon(std::string_view key) const;
  // Adds the icons and type name of path under the key of keyMode; raises
  // the integer 1 for another mode. The new image index.
  int AddIcon(const std::string& path, int keyMode);
  // Icon of a file's type, by the extension of its name; -1 (typeName
  // untouched) for an empty name. Nothing is created on disk.
  int GetTypeIcon(const std::string& fileName, std::string& typeName);
  // The entry GetTypeIcon answers with; null for an empty name.
  const TDocumentIcon* TypeIconEntry(std::string_view fileName);
  // Icon of the file itself, kept under its file name.
  int GetFileIcon(const std::string& path, std::string& typeName);

  int Count() const { return entries_.Count(); }
  const TDocumentIcon* Entry(int index) const { return entries_.Item(index); }

 private:
  int AddEntry(const QIcon& icon, std::string typeName, std::string key);
  TObjList<TDocumentIcon> entries_;
  // The first entry under each key, by the key with its ASCII letters lower
  // case: every row of a list looks its type up.
  std::unordered_map<std::string, int> firstByKey_;
  // The entries of the extensions last looked up, as they were spelled: the
  // rows of a list repeat a handful of types.
  struct TRecentType {
    std::string extension;
    TDocumentIcon* entry = nullptr;
  };
  TRecentType recentTypes_[16];  // filled from the front
  size_t nextRecent_ = 0;
  TImageList* large_;
  TImageList* small_;
};
