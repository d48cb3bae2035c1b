#pragma once
// TFolderEntry: a folder of a package's tree. It owns its sub-folders and
// files, finds them by name, creates, moves, copies, sorts, counts,
// enumerates and purges them, and carries an optional password.
//
// Invariants: names are unique across both lists of one folder, compared with
// ASCII case folding; every child's owner is this folder; the lists own their
// entries. A per-folder index from folded name to entry keeps lookups and
// creation constant-time; it counts names, so a damaged package with a
// duplicate name still finds the first one in list order.

#include <cstdint>
#include <memory>
#include <vector>

#include "storage/entry_base.h"
#include "storage/file_entry.h"
#include "storage/name_index.h"

class TFolderEntry : public _TEntryBase {
 public:
  // A null storage fails with "TFolderEntry.FolderConstructErr".
  TFolderEntry(TStructStorage* storage, TFolderEntry* owner, const char* name);
  ~TFolderEntry() override;

  // Lookups (ASCII case folded); reads never ask passwords.
  int IndexOfFile(const char* name) const;
  int IndexOfFolder(const char* name) const;
  bool EntryExists(const char* name) const;
  TFileEntry* FindFile(const char* name) const;
  TFolderEntry* FindFolder(const char* name) const;
  int FileListCount() const { return int(files_.size()); }
  int FolderListCount() const { return int(folders_.size()); }
  TFileEntry* FileAt(int i) const { return files_[size_t(i)].get(); }
  TFolderEntry* FolderAt(int i) const { return folders_[size_t(i)].get(); }
  // Position in this folder's file list, else in its folder list; -1.
  int IndexOfEntry(const _TEntryBase* entry) const;

  // Not found and create: NewFile.
  TFileEntry* GetFile(const char* name, bool create);
  // Found: the sub-folder after its CheckPasswd; not found and create:
  // NewFolder (no password check).
  TFolderEntry* GetFolder(const char* name, bool create, GetPasswdCallback getpwd);
  TFolderEntry* NewFolder(const char* name);
  TFileEntry* NewFile(const char* name);
  // A new, empty file entry in old's place: old (a file of this folder) goes
  // to the recycle bin, and the new one is named name, or old's own name
  // where name would meet another entry (names that differ only in case,
  // which only a package made by hand holds): a replacement adds no name.
  // A failure changes nothing.
  TFileEntry* ReplaceFile(TFileEntry* old, const char* name);

  // Passwords. The unlocked flag is never stored.
  void CheckPasswd(GetPasswdCallback getpwd);
  void _CheckPasswd(const char* password);
  bool SetPasswd(const char* password);
  bool PasswdOk(const char* password) const;
  int32_t GetPwdHash() const { return pwdHash_; }
  bool IsUnlocked() const { return unlocked_; }

  // "\" for the root, else "\A\B\".
  TMyString GetPath() const;
  // Folders between the root and this one (0 for the root).
  int Depth() const;
  // Levels of sub-folders below this one (0 without sub-folders).
  int SubtreeHeight() const;
  // Whether this folder is folder or lies anywhere below it.
  bool IsSameOrBelow(const TFolderEntry* folder) const;

  // mask -1: all; 0: attributes 0; else attributes sharing a bit with mask.
  int FileCount(int mask) const;
  int FolderCount(int mask) const;
  struct TEntryCounts {
    int folders = 0;
    int files = 0;
    int removedFolders = 0;
    int removedFiles = 0;
  };
  // This folder itself is not counted; a file counts as removed when its own
  // bit 4, or that of the folder it lies in directly, is set.
  TEntryCounts CountEntries(bool recursive) const;
  bool Enumerate(EnumEntryCallback callback, bool recursive, intptr_t value) const;

  // Sort the sub-folders (never the files), stably; the result is the number
  // of exchanges a bubble sort makes, which is the number of inversions.
  int SortByHint(bool ascending, bool caseSensitive, bool recursive);
  int SortByCreateTime(bool ascending, bool recursive);
  int SortByModifyTime(bool ascending, bool recursive);

  int MoveChild(_TEntryBase* entry, int position);
  _TEntryBase* MoveTo(_TEntryBase* entry, TFolderEntry* dest, int position, int flags, GetPasswdCallback getpwd);
  _TEntryBase* CopyTo(_TEntryBase* entry, TFolderEntry* dest, int position, int flags, GetPasswdCallback getpwd);
  // Deletes removed entries (a removed folder with all it holds).
  void Purge(bool recursive);

  // The folder record, recursively. Loading fills an empty folder; the
  // entries it makes become live handles once the whole tree is read.
  void SaveToStream(TMyStream& to) const;
  void LoadFromStream(TMyStream& from, TEntryLoadContext& context);
  void _WriteTree(TRecordWriter& to) const;
  // The same, adding what the tree holds to counts as CountEntries (true)
  // would count it, in the one walk the writing makes anyway.
  void _WriteTree(TRecordWriter& to, TEntryCounts& counts) const;
  // Bytes _WriteTree appends.
  size_t _TreeSize() const;
  void _ReadTree(TMemoryReader& from, TEntryLoadContext& context);

 private:
  friend class _TEntryBase;
  void _WriteTreeCounting(TRecordWriter& to, TEntryCounts* counts, bool filesRemoved) const;

  TFolderEntry(TStructStorage* storage, TEntryLoadTag);
  void _ReadTreeRecords(TMemoryReader& from, TEntryLoadContext& context);
  // Every entry below this folder, and the folder itself when withSelf.
  void _CollectTree(std::vector<_TEntryBase*>& out, bool withSelf);

  void _IndexAdd(_TEntryBase* entry);
  void _IndexRemove(_TEntryBase* entry);
  _TEntryBase* _FindAny(const char* name) const;

  int _SortBy(int (*compare)(const TFolderEntry*, const TFolderEntry*, bool), bool ascending, bool caseSensitive,
              bool recursive);

  // Resolves a name clash in dest for an entry named name; returns the name
  // to use (a fresh one with flag 1). fileFirst picks the lookup order of
  // the existing entry that flag 2 marks removed.
  TMyString _ResolveClash(TFolderEntry* dest, const char* name, int flags, GetPasswdCallback getpwd, bool fileFirst,
                          const char* where);
  static TMyString _FreshName(const TFolderEntry* dest);
  _TEntryBase* _CopyFileTo(TFileEntry* file, TFolderEntry* dest, int position, int flags, GetPasswdCallback getpwd);
  TFolderEntry* _CopyFolderTo(TFolderEntry* folder, TFolderEntry* dest, int position, int flags,
                              GetPasswdCallback getpwd);
  static bool _CopyContents(TFolderEntry* src, TFolderEntry* dest, int flags, GetPasswdCallback getpwd);
  void _CopyFolderProperties(const TFolderEntry* from);
  void _DeleteAllContent();
  // Fails with "TFolderEntry.NestingTooDeep" when folder, put into dest,
  // would nest deeper than a package may.
  static void _CheckNesting(const TFolderEntry* folder, const TFolderEntry* dest, const char* where);
  std::unique_ptr<_TEntryBase> _Detach(_TEntryBase* entry);
  void _Insert(std::unique_ptr<_TEntryBase> entry, int position);

  bool unlocked_ = false;
  int32_t pwdHash_ = 0;
  std::vector<std::unique_ptr<TFolderEntry>> folders_;
  std::vector<std::unique_ptr<TFileEntry>> files_;
  TNameIndex names_;
};
