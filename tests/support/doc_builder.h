#pragma once
// A compact builder of documents for tests and benchmarks, through the
// library's exports alone:
//
//   TDocBuilder doc(dvk, path);
//   doc.Item("0").Title("Top").Notes(rtf).Attach("a.txt", bytes, DVK_PACK_LZ)
//       .Shortcut("f.url", "/tmp/x").RemovedFile("old.txt", "gone");
//   doc.Item("0\\1").Title("Child").Attr(0x100).Removed();
//   doc.Password("pw").FolderPassword("0\\1", "fp").Save();
//
// Item paths are below the outline's root folder ("\Ventrel\data\"),
// without the trailing backslash. DocTree lists a document's entries with
// everything the copy engine carries, for item-by-item comparisons.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>

#include "foundation/dll_wrapper.h"
#include "storage/dvk_api.h"

inline const std::string kDocRoot = "\\Ventrel\\data\\";

// A short RTF note with some formatting.
inline std::string FormattedNote(const std::string& text) {
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}"
         "\\f0\\fs20 Plain \\b bold\\b0 , \\i italic\\i0 , \\cf1 red\\cf0 : " +
         text + "\\par}";
}

// The text of a file-link shortcut to target.
inline std::string ShortcutText(const std::string& target) {
  return "[InternetShortcut]\r\nURL=file://" + target + "\r\n";
}

class TDocBuilder {
 public:
  // Creates (or empties) the file and opens it as a new document.
  TDocBuilder(TDVK_DllWrapper& dvk, const std::string& path) : dvk_(dvk), path_(path) {
    std::ofstream(path, std::ios::binary | std::ios::trunc);
    doc_ = dvk_.dvk_open(path.c_str(), false, nullptr);
    if (!doc_) throw std::runtime_error("cannot open " + path);
    scratch_ = path + ".builder.tmp";
  }
  ~TDocBuilder() { Close(); }
  TDocBuilder(const TDocBuilder&) = delete;
  TDocBuilder& operator=(const TDocBuilder&) = delete;

  class TItem {
   public:
    TItem& Title(const std::string& title) {
      b_.Check(b_.dvk_.dvk_entry_sethint(Folder(), title.c_str()), "title");
      return *this;
    }
    TItem& Attr(int32_t attr) {
      b_.Check(b_.dvk_.dvk_entry_setattr(Folder(), attr), "attr");
      return *this;
    }
    TItem& AppAttr(int32_t value) {
      b_.Check(b_.dvk_.dvk_entry_setappattr(Folder(), value), "appattr");
      return *this;
    }
    // The note, stored uncompressed like a small note of the program.
    TItem& Notes(const std::string& rtf) { return Attach("_~_~_notes.rtf", rtf, DVK_PACK_STORED); }
    // A file stored with the pack method, with a comment, attribute bits
    // and application attribute.
    TItem& Attach(const std::string& name, const std::string& bytes, int32_t pack = DVK_PACK_ZLIB,
                  const std::string& comment = "", int32_t attr = 0, int32_t appAttr = 0) {
      b_.Import(path_ + name, bytes, pack);
      _TEntryBase* file = b_.File(path_ + name);
      if (!comment.empty()) b_.Check(b_.dvk_.dvk_entry_sethint(file, comment.c_str()), "comment");
      if (attr) b_.Check(b_.dvk_.dvk_entry_setattr(file, attr), "file attr");
      if (appAttr) b_.Check(b_.dvk_.dvk_entry_setappattr(file, appAttr), "file appattr");
      return *this;
    }
    // A file-link shortcut (application attribute 1), stored plain.
    TItem& Shortcut(const std::string& name, const std::string& target) {
      return Attach(name, ShortcutText(target), DVK_PACK_STORED, "", 0, 1);
    }
    // A file moved to the recycle bin.
    TItem& RemovedFile(const std::string& name, const std::string& bytes) {
      Attach(name, bytes);
      b_.Check(b_.dvk_.dvk_mark_removed(b_.doc_, (path_ + name).c_str()) != 0, "remove file");
      return *this;
    }
    // Moves the item to the recycle bin; the item keeps its new name.
    TItem& Removed() {
      std::string parent = path_.substr(0, path_.size() - 1);
      const std::string name = parent.substr(parent.find_last_of('\\') + 1);
      parent.resize(parent.size() - name.size());
      b_.Check(b_.dvk_.dvk_mark_removed(b_.doc_, path_.c_str()) != 0, "remove item");
      for (int n = 1;; ++n) {
        const std::string moved = parent + name + ".~." + std::to_string(n) + "\\";
        if (b_.dvk_.dvk_path_exists(b_.doc_, moved.c_str())) {
          path_ = moved;
          break;
        }
      }
      return *this;
    }
    // The item's storage path, with the trailing backslash.
    const std::string& Path() const { return path_; }

   private:
    friend class TDocBuilder;
    TItem(TDocBuilder& b, std::string path) : b_(b), path_(std::move(path)) {}
    _TEntryBase* Folder() {
      TFolderEntry* f = b_.dvk_.dvk_get_folder(b_.doc_, path_.c_str(), true);
      b_.Check(f != nullptr, "folder");
      return reinterpret_cast<_TEntryBase*>(f);
    }
    TDocBuilder& b_;
    std::string path_;
  };

  // The item of the path below the root, made with its missing parents.
  TItem Item(const std::string& path) {
    TItem item(*this, kDocRoot + path + "\\");
    item.Folder();
    return item;
  }
  TDocBuilder& Password(const std::string& password) {
    Check(dvk_.dvk_set_passwd(doc_, password.c_str()), "password");
    return *this;
  }
  TDocBuilder& FolderPassword(const std::string& path, const std::string& password) {
    Check(dvk_.dvk_set_folderpasswd(doc_, (kDocRoot + path + "\\").c_str(), password.c_str()), "folder password");
    return *this;
  }
  TDocBuilder& Save() {
    Check(dvk_.dvk_save(doc_), "save");
    return *this;
  }
  // Closes without saving what came after the last Save.
  void Close() {
    if (doc_) dvk_.dvk_close(doc_);
    doc_ = nullptr;
    std::remove(scratch_.c_str());
  }
  TStructStorageDocument* Document() const { return doc_; }
  const std::string& FilePath() const { return path_; }

 private:
  void Check(bool ok, const char* what) {
    if (!ok) {
      const char* message = dvk_._error_getmsg();
      throw std::runtime_error(std::string("document builder: ") + what + ": " + (message ? message : ""));
    }
  }
  void Import(const std::string& path, const std::string& bytes, int32_t pack) {
    std::ofstream(scratch_, std::ios::binary | std::ios::trunc) << bytes;
    const int32_t saved = dvk_.dvk_get_defpackmethod(doc_);
    dvk_.dvk_set_defpackmethod(doc_, pack);
    const int32_t stored = dvk_.dvk_import_file(doc_, path.c_str(), scratch_.c_str());
    dvk_.dvk_set_defpackmethod(doc_, saved);
    Check(stored >= 0, "import");
  }
  _TEntryBase* File(const std::string& path) {
    TFileEntry* f = dvk_.dvk_get_file(doc_, path.c_str(), false);
    Check(f != nullptr, "file");
    return reinterpret_cast<_TEntryBase*>(f);
  }

  TDVK_DllWrapper& dvk_;
  std::string path_;
  std::string scratch_;
  TStructStorageDocument* doc_ = nullptr;
};

// One entry of a document as the copy engine carries it.
struct TDocEntry {
  bool folder = false;
  std::string hint;
  int32_t attr = 0;
  int32_t appAttr = 0;
  int32_t packMethod = 0;  // files only
  std::string content;     // files only
  bool operator==(const TDocEntry& o) const {
    return folder == o.folder && hint == o.hint && attr == o.attr && appAttr == o.appAttr && content == o.content;
  }
};

inline void PrintTo(const TDocEntry& e, std::ostream* os) {
  *os << (e.folder ? "folder" : "file") << " hint=\"" << e.hint << "\" attr=" << e.attr << " appAttr=" << e.appAttr
      << " pack=" << e.packMethod << " bytes=" << e.content.size();
}

// Every entry below folder (a storage path ending in a backslash), by its
// path relative to it ("a\" for a folder, "a\b.txt" for a file), removed
// entries included. The folder's protected sub-folders must be reachable.
inline std::map<std::string, TDocEntry> DocTree(TDVK_DllWrapper& dvk, TStructStorageDocument* doc,
                                                const std::string& folder, const std::string& scratchFile) {
  std::map<std::string, TDocEntry> out;
  struct Walk {
    TDVK_DllWrapper& dvk;
    TStructStorageDocument* doc;
    const std::string& base;
    const std::string& scratch;
    std::map<std::string, TDocEntry>& out;
    void operator()(const std::string& rel) {
      TFindEntries found;
      found.attrMask = -1;
      dvk.dvk_enum_entries(doc, (base + rel).c_str(), &CollectEntryNames, false, intptr_t(&found));
      for (int i = 0; i < found.fileNames.Count(); ++i) {
        const std::string path = rel + found.fileNames[i];
        auto* file = reinterpret_cast<_TEntryBase*>(dvk.dvk_get_file(doc, (base + path).c_str(), false));
        TDocEntry e;
        e.hint = found.fileHints[i];
        e.attr = dvk.dvk_entry_getattr(file);
        e.appAttr = dvk.dvk_entry_getappattr(file);
        e.packMethod = dvk.dvk_file_getpackmethod(reinterpret_cast<TFileEntry*>(file));
        if (dvk.dvk_export_file(doc, (base + path).c_str(), scratch.c_str()) >= 0) {
          std::ifstream f(scratch, std::ios::binary);
          e.content.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        } else {
          e.content = "<unreadable>";
        }
        out[path] = e;
      }
      for (int i = 0; i < found.folderNames.Count(); ++i) {
        const std::string path = rel + found.folderNames[i] + "\\";
        auto* sub = reinterpret_cast<_TEntryBase*>(dvk.dvk_get_folder(doc, (base + path).c_str(), false));
        TDocEntry e;
        e.folder = true;
        e.hint = found.folderHints[i];
        e.attr = dvk.dvk_entry_getattr(sub);
        e.appAttr = dvk.dvk_entry_getappattr(sub);
        out[path] = e;
        (*this)(path);
      }
    }
  } walk{dvk, doc, folder, scratchFile, out};
  walk("");
  std::remove(scratchFile.c_str());
  return out;
}
