/*
 * Answers icon lookups from memory and asks the desktop only for keys not seen yet. A type lookup
 * tries the sixteen recent extensions, then the folded key map, and last creates an entry through
 * AddEntry, where both image lists, the map and the entry list grow together. Image indexes double
 * as entry indexes, so nothing else may add to or remove from the two image lists. The lists are
 * borrowed and must outlive the cache, whose destructor empties them.
 */
#include "foundation/file_icon_cache.h"

#include <iterator>

#include "common/ascii_case.h"
#include "foundation/win_tools.h"

namespace {

std::string_view FileNamePart(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "a.b/archive.tar.gz" gives ".gz" and "a.b/readme" gives an empty text: the folder is cut off
// first, so its points do not count. A name such as ".profile" is all extension.
std::string_view ExtensionPart(std::string_view path) {
  const std::string_view name = FileNamePart(path);
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string FoldedKey(std::string_view key) {
  std::string folded(key);
  for (char& c : folded) c = ascii::ToLower(c);
  return folded;
}

}  // namespace

TFileIconCache::TFileIconCache(TImageList* large, TImageList* small)
    : entries_(nullptr, true, 32), large_(large), small_(small) {
  if (!large_ || !small_) throw 1;
  small_->SetSize(16, 16);
  large_->SetSize(32, 32);
}

TFileIconCache::~TFileIconCache() { Clear(); }

void TFileIconCache::Clear() {
  large_->Clear();
  small_->Clear();
  entries_.Clear();
  firstByKey_.clear();
  // The recent slots hold bare pointers to entries, so they must be reset together with the
  // entries.
  for (TRecentType& recent : recentTypes_) recent = TRecentType();
  nextRecent_ = 0;
}

int TFileIconCache::FindIcon(std::string_view key) {
  const auto found = firstByKey_.find(FoldedKey(key));
  if (found == firstByKey_.end()) return -1;
  TDocumentIcon* entry = entries_.Item(found->second);
  if (!entry) return -1;
  ++entry->useCount;
  return entry->imageIndex;
}

bool TFileIconCache::HasIcon(std::string_view key) const { return firstByKey_.count(FoldedKey(key)) > 0; }

int TFileIconCache::AddIcon(const std::string& path, int keyMode) {
  std::string key;
  switch (keyMode) {
    case kByExtension: key = ExtensionPart(path); break;
    case kByFileName: key = FileNamePart(path); break;
    case kByPath: key = path; break;
    default: throw 1;
  }
  std::string typeName;
  MyTools::GetFileTypeName(path.c_str(), typeName);
  return AddEntry(MyTools::GetFileIconHandle(path.c_str(), false), typeName, key);
}

// The entry count is read before the entry is appended, so it is the new entry's index: with 5
// entries the key maps to 5. emplace leaves an existing key alone, which keeps the first entry as
// the one found.
int TFileIconCache::AddEntry(const QIcon& icon, std::string typeName, std::string key) {
  // One image in each list per entry keeps the indexes in step.
  large_->AddIcon(icon);
  const int index = small_->AddIcon(icon);
  firstByKey_.emplace(FoldedKey(key), entries_.Count());
  entries_.AddItem(new TDocumentIcon(std::move(typeName), std::move(key), index));
  return index;
}

int TFileIconCache::GetTypeIcon(const std::string& fileName, std::string& typeName) {
  const TDocumentIcon* entry = TypeIconEntry(fileName);
  if (!entry) return -1;
  typeName = entry->typeName;
  return entry->imageIndex;
}

// Recent extensions are compared as spelled, so ".TXT" and ".txt" take two slots, yet both lead to
// one entry through the folded map. Slots fill from the front, so the first empty one ends the
// scan.
const TDocumentIcon* TFileIconCache::TypeIconEntry(std::string_view fileName) {
  if (fileName.empty()) return nullptr;
  const std::string_view extension = ExtensionPart(fileName);
  for (TRecentType& recent : recentTypes_) {
    if (!recent.entry) break;
    if (recent.extension == extension) {
      ++recent.entry->useCount;
      return recent.entry;
    }
  }
  int index = FindIcon(extension);
  // The type is looked up by the name alone, so no stand-in file is needed.
  if (index < 0) {
    const std::string name(FileNamePart(fileName));
    index =
        AddEntry(MyTools::GetTypeIconByName(name), MyTools::GetTypeNameByName(name), std::string(ExtensionPart(name)));
  }
  TDocumentIcon* entry = entries_.Item(index);
  if (entry) {
    // The oldest remembered extension gives way.
    TRecentType& recent = recentTypes_[nextRecent_];
    // The slots form a ring: after slot 15 comes slot 0, so the seventeenth spelling replaces the
    // first.
    nextRecent_ = (nextRecent_ + 1) % std::size(recentTypes_);
    // Copied, because extension is only a view into the caller's text.
    recent.extension.assign(extension);
    recent.entry = entry;
  }
  return entry;
}

// Only the name part is the key, so files of the same name in different folders share the entry
// made for the first one.
int TFileIconCache::GetFileIcon(const std::string& path, std::string& typeName) {
  int index = FindIcon(FileNamePart(path));
  if (index < 0) index = AddIcon(path, kByFileName);
  if (const TDocumentIcon* entry = entries_.Item(index)) typeName = entry->typeName;
  return index;
}
