#pragma once
// The public face of libdvk.so: 90 plain C functions, undecorated, bound by
// name at run time. This header is shared by the library and by the program
// that loads it; nothing else of storage/ is visible from outside.
//
// Conventions every export keeps:
//  - Every export except the information getters and the five error getters
//    clears the last-error record on entry; a failing export returns its
//    failure value and leaves the record filled. A cancelled password prompt
//    leaves the record empty in dvk_open, dvk_copy, dvk_move, dvk_get_folder
//    and dvk_get_file.
//  - A null handle returns the export's "null value" without doing anything.
//    A handle that is not a live handle of the right kind (a file handle given
//    to a folder export, an entry deleted by a purge, a closed document) fails
//    with the identifier ".InvalidHandle".
//  - Texts returned stay owned by the library: an entry's name or hint until
//    that entry changes, an error text until the next export call. Callers
//    copy them at once. Texts passed in are only read during the call.
//  - Paths inside a package are backslash paths ("\A\B\"); "" and "\" are the
//    root. Names and passwords are byte strings and are never transcoded.
//  - The caller's value of the callbacks is pointer-sized (intptr_t), so a
//    pointer survives the round trip on a 64-bit system.

#include <stdint.h>

#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
// Opaque handles. Inside the library these are the real classes; to a
// caller they are only pointers that it hands back.
class TStructStorageDocument;
class _TEntryBase;
class TFolderEntry;
class TFileEntry;
extern "C" {
#else
typedef struct TStructStorageDocument TStructStorageDocument;
typedef struct _TEntryBase _TEntryBase;
typedef struct TFolderEntry TFolderEntry;
typedef struct TFileEntry TFileEntry;
#endif

// An entry's create or modify time in local time: eight signed 16-bit fields.
typedef struct TEntryTime {
  int16_t year;
  int16_t month;
  int16_t day;
  int16_t dayOfWeek;  // 0 = Sunday
  int16_t hour;
  int16_t minute;
  int16_t second;
  int16_t milliseconds;
} TEntryTime;

// EntryAttr bits; the other bits belong to the caller and are kept unchanged.
enum { DVK_ATTR_READONLY = 2, DVK_ATTR_REMOVED = 4 };
// PackMethod values.
enum { DVK_PACK_ZLIB = 0, DVK_PACK_LZ = 255, DVK_PACK_STORED = -1 };
// CopyMoveFlags bits.
enum {
  DVK_CPMV_FRESHNAME = 1,       // on a name clash give the entry a fresh name
  DVK_CPMV_MARKEXISTING = 2,    // on a name clash mark the existing entry removed
  DVK_CPMV_REMOVEDFILES = 4,    // copy removed files too
  DVK_CPMV_REMOVEDFOLDERS = 8,  // copy removed sub-folders too
};

// Asked for a document password (kind 1: package file name, empty caption) or
// a folder password (kind 0: folder path, folder hint). Returns the typed
// password, or null when the user cancelled.
typedef const char* (*GetPasswdCallback)(const char* name, const char* caption, int32_t kind);
// Receives each entry of dvk_enum_entries; a zero result stops the walk.
typedef int32_t (*EnumEntryCallback)(int32_t isFolder, const char* name, const char* hint, int32_t attr,
                                     intptr_t userValue);
// Called after each block moved by dvk_optimizeforsize: block count when the
// compaction started, blocks moved so far, table position of the idle block
// just filled, the caller's value, and a stop flag (false on entry).
typedef void (*OptimizeProgressCallback)(int32_t blockCount, int32_t moved, int32_t index, intptr_t userValue,
                                         bool* stop);

// The library is built with hidden visibility; only these declarations are
// visible (and the version script narrows the table to exactly them).
#define DVK_EXPORT __attribute__((visibility("default")))

// ---- information and error getters (no guard; the record is untouched) ----
DVK_EXPORT int32_t _get_version(void);
DVK_EXPORT const char* _get_copyright(void);
DVK_EXPORT const char* _get_contactmsg(void);
DVK_EXPORT const char* _get_packname(int32_t method);
DVK_EXPORT const char* _error_getid(void);
DVK_EXPORT const char* _error_getmsg(void);
DVK_EXPORT const char* _error_getwhere(void);
DVK_EXPORT const char* _error_getparameters(void);
DVK_EXPORT const char* _error_getcomments(void);

// ---- functions without a document ----
DVK_EXPORT int32_t _dvk_comparetime(const TEntryTime* a, const TEntryTime* b);
DVK_EXPORT int32_t _dvk_checkfile(const char* path);
DVK_EXPORT bool _pack_file(const char* src, const char* dest, int32_t method, int32_t level);
DVK_EXPORT bool _unpack_file(const char* src, const char* dest, int32_t method);

// ---- document exports ----
DVK_EXPORT TStructStorageDocument* dvk_open(const char* path, bool readOnly, GetPasswdCallback getpwd);
DVK_EXPORT bool dvk_close(TStructStorageDocument* doc);
DVK_EXPORT bool dvk_save(TStructStorageDocument* doc);
DVK_EXPORT int32_t dvk_mark_removed(TStructStorageDocument* doc, const char* path);
DVK_EXPORT bool dvk_purge(TStructStorageDocument* doc, bool recursive);
DVK_EXPORT bool dvk_flush(TStructStorageDocument* doc);
DVK_EXPORT int32_t dvk_make_mirror(TStructStorageDocument* doc, const char* destPath);
DVK_EXPORT int32_t dvk_optimizeforsize(TStructStorageDocument* doc, OptimizeProgressCallback callback,
                                       intptr_t userValue);
DVK_EXPORT _TEntryBase* dvk_copy(TStructStorageDocument* doc, const char* srcPath, const char* destFolder,
                                 int32_t index, int32_t flags);
DVK_EXPORT _TEntryBase* dvk_move(TStructStorageDocument* doc, const char* srcPath, const char* destFolder,
                                 int32_t index, int32_t flags);
DVK_EXPORT int32_t dvk_rename(TStructStorageDocument* doc, const char* path, const char* newName);
DVK_EXPORT int32_t dvk_export_file(TStructStorageDocument* doc, const char* filePath, const char* diskPath);
DVK_EXPORT int32_t dvk_import_file(TStructStorageDocument* doc, const char* filePath, const char* diskPath);
DVK_EXPORT int32_t dvk_updatefile_bytime(TStructStorageDocument* doc, const char* filePath, const char* diskPath);
DVK_EXPORT int32_t dvk_copy_docpwd(TStructStorageDocument* doc, TStructStorageDocument* dest);
DVK_EXPORT TFolderEntry* dvk_get_folder(TStructStorageDocument* doc, const char* path, bool create);
DVK_EXPORT TFileEntry* dvk_get_file(TStructStorageDocument* doc, const char* path, bool create);
DVK_EXPORT int32_t dvk_get_filecount(TStructStorageDocument* doc, const char* folderPath, int32_t mask);
DVK_EXPORT int32_t dvk_get_foldercount(TStructStorageDocument* doc, const char* folderPath, int32_t mask);
DVK_EXPORT const char* dvk_get_hint(TStructStorageDocument* doc, const char* path);
DVK_EXPORT int32_t dvk_get_attr(TStructStorageDocument* doc, const char* path);
DVK_EXPORT bool dvk_enum_entries(TStructStorageDocument* doc, const char* folderPath, EnumEntryCallback callback,
                                 bool recursive, intptr_t userValue);
DVK_EXPORT bool dvk_path_exists(TStructStorageDocument* doc, const char* path);
DVK_EXPORT bool dvk_ismodified(TStructStorageDocument* doc);
DVK_EXPORT bool dvk_isreadonly(TStructStorageDocument* doc);
DVK_EXPORT bool dvk_isbuffered(TStructStorageDocument* doc);
DVK_EXPORT int32_t dvk_get_defpackmethod(TStructStorageDocument* doc);
DVK_EXPORT int32_t dvk_get_defpacklevel(TStructStorageDocument* doc);
DVK_EXPORT int32_t dvk_get_pwdhash(TStructStorageDocument* doc);
DVK_EXPORT bool dvk_doc_passwdok(TStructStorageDocument* doc, const char* password);
DVK_EXPORT bool dvk_lock_passwdok(TStructStorageDocument* doc, const char* password);
DVK_EXPORT bool dvk_set_buffered(TStructStorageDocument* doc, bool on);
DVK_EXPORT bool dvk_set_defpackmethod(TStructStorageDocument* doc, int32_t method);
DVK_EXPORT bool dvk_set_defpacklevel(TStructStorageDocument* doc, int32_t level);
DVK_EXPORT bool dvk_set_passwd(TStructStorageDocument* doc, const char* password);
DVK_EXPORT bool dvk_set_folderpasswd(TStructStorageDocument* doc, const char* folderPath, const char* password);
DVK_EXPORT bool dvk_set_integritycheck(TStructStorageDocument* doc, bool on);
DVK_EXPORT bool dvk_lock(TStructStorageDocument* doc, const char* password);
DVK_EXPORT bool dvk_unlock(TStructStorageDocument* doc, const char* password);
DVK_EXPORT bool dvk_islocked(TStructStorageDocument* doc);
DVK_EXPORT int32_t dvk_get_blockcount(TStructStorageDocument* doc);
DVK_EXPORT int32_t dvk_get_totalsize(TStructStorageDocument* doc);
DVK_EXPORT int32_t dvk_get_fragmentsize(TStructStorageDocument* doc);
DVK_EXPORT int32_t dvk_get_streamsize(TStructStorageDocument* doc);

// ---- entry exports (any entry handle) ----
DVK_EXPORT TEntryTime dvk_entry_gettime(_TEntryBase* entry, int32_t which);
DVK_EXPORT const char* dvk_entry_getname(_TEntryBase* entry);
DVK_EXPORT const char* dvk_entry_gethint(_TEntryBase* entry);
DVK_EXPORT int32_t dvk_entry_getattr(_TEntryBase* entry);
DVK_EXPORT int32_t dvk_entry_getappattr(_TEntryBase* entry);
DVK_EXPORT TFolderEntry* dvk_entry_getowner(_TEntryBase* entry);
DVK_EXPORT int32_t dvk_entry_getindex(_TEntryBase* entry);
DVK_EXPORT int32_t dvk_entry_setname(_TEntryBase* entry, const char* name);
DVK_EXPORT bool dvk_entry_sethint(_TEntryBase* entry, const char* hint);
DVK_EXPORT bool dvk_entry_setattr(_TEntryBase* entry, int32_t attr);
DVK_EXPORT bool dvk_entry_setappattr(_TEntryBase* entry, int32_t value);
DVK_EXPORT int32_t dvk_entry_moveto(_TEntryBase* entry, int32_t index);
DVK_EXPORT bool dvk_entry_unremove(_TEntryBase* entry);
DVK_EXPORT bool dvk_entry_insextra(_TEntryBase* entry, int32_t pos, int32_t value);
DVK_EXPORT int32_t dvk_entry_setextra(_TEntryBase* entry, int32_t pos, int32_t value);
DVK_EXPORT bool dvk_entry_addextra(_TEntryBase* entry, int32_t value);
DVK_EXPORT int32_t dvk_entry_delextra(_TEntryBase* entry, int32_t value);
DVK_EXPORT int32_t dvk_entry_delextra_pos(_TEntryBase* entry, int32_t pos);
DVK_EXPORT int32_t dvk_entry_getextra(_TEntryBase* entry, int32_t pos, int32_t defaultValue);

// ---- folder exports ----
DVK_EXPORT TFileEntry* dvk_folder_getfile(TFolderEntry* folder, const char* name, bool create);
DVK_EXPORT int32_t dvk_folder_getpwdhash(TFolderEntry* folder);
DVK_EXPORT bool dvk_folder_entryexist(TFolderEntry* folder, const char* name);
DVK_EXPORT bool dvk_folder_setpasswd(TFolderEntry* folder, const char* password);
DVK_EXPORT int32_t dvk_folder_sortbyhint(TFolderEntry* folder, bool ascending, bool caseSensitive, bool recursive);
DVK_EXPORT int32_t dvk_folder_sortbycreatetime(TFolderEntry* folder, bool ascending, bool recursive);
DVK_EXPORT int32_t dvk_folder_sortbymodifytime(TFolderEntry* folder, bool ascending, bool recursive);
DVK_EXPORT int32_t dvk_folder_subfoldercount(TFolderEntry* folder, bool recursive);
DVK_EXPORT int32_t dvk_folder_filescount(TFolderEntry* folder, bool recursive);
DVK_EXPORT bool dvk_folder_passwdok(TFolderEntry* folder, const char* password);

// ---- file exports ----
// dvk_file_exportto may run on several threads at once for files of one
// document, as long as no other call uses that document meanwhile.
DVK_EXPORT int32_t dvk_file_exportto(TFileEntry* file, const char* diskPath);
DVK_EXPORT int32_t dvk_file_getsize(TFileEntry* file, bool stored);
DVK_EXPORT int32_t dvk_file_getpackmethod(TFileEntry* file);
DVK_EXPORT int32_t dvk_file_getpacklevel(TFileEntry* file);

#ifdef __cplusplus
}  // extern "C"
#endif

// All 90 exports in binding order, for the program's binding table and for
// tests that walk them: X(name) once per export.
#define DVK_EXPORT_LIST(X)                                                                                             \
  X(_get_version)                                                                                                      \
  X(_get_copyright) X(_get_contactmsg) X(_get_packname) X(_dvk_comparetime) X(_error_getid) X(_error_getmsg) X(        \
      _error_getwhere) X(_error_getparameters) X(_error_getcomments) X(_dvk_checkfile) X(_pack_file) X(_unpack_file)   \
      X(dvk_open) X(dvk_close) X(dvk_save) X(dvk_mark_removed) X(dvk_purge) X(dvk_flush) X(dvk_make_mirror)            \
          X(dvk_optimizeforsize) X(dvk_copy) X(dvk_move) X(dvk_rename) X(dvk_export_file) X(dvk_import_file) X(        \
              dvk_updatefile_bytime) X(dvk_copy_docpwd) X(dvk_get_folder) X(dvk_get_file) X(dvk_get_filecount)         \
              X(dvk_get_foldercount) X(dvk_get_hint) X(dvk_get_attr) X(dvk_enum_entries) X(dvk_path_exists) X(         \
                  dvk_ismodified) X(dvk_isreadonly) X(dvk_isbuffered) X(dvk_get_defpackmethod) X(dvk_get_defpacklevel) \
                  X(dvk_get_pwdhash) X(dvk_doc_passwdok) X(dvk_lock_passwdok) X(dvk_set_buffered)                      \
                      X(dvk_set_defpackmethod) X(dvk_set_defpacklevel) X(dvk_set_passwd) X(dvk_set_folderpasswd) X(    \
                          dvk_set_integritycheck) X(dvk_lock) X(dvk_unlock) X(dvk_islocked) X(dvk_get_blockcount)      \
                          X(dvk_get_totalsize) X(dvk_get_fragmentsize) X(dvk_get_streamsize) X(dvk_entry_gettime) X(   \
                              dvk_entry_getname) X(dvk_entry_gethint) X(dvk_entry_getattr) X(dvk_entry_getappattr)     \
                              X(dvk_entry_getowner) X(dvk_entry_getindex) X(dvk_entry_setname) X(dvk_entry_sethint)    \
                                  X(dvk_entry_setattr) X(dvk_entry_setappattr) X(dvk_entry_moveto)                     \
                                      X(dvk_entry_unremove) X(dvk_entry_insextra) X(dvk_entry_setextra)                \
                                          X(dvk_entry_addextra) X(dvk_entry_delextra) X(dvk_entry_delextra_pos)        \
                                              X(dvk_entry_getextra) X(dvk_folder_getfile) X(dvk_folder_getpwdhash)     \
                                                  X(dvk_folder_entryexist) X(dvk_folder_setpasswd)                     \
                                                      X(dvk_folder_sortbyhint) X(dvk_folder_sortbycreatetime)          \
                                                          X(dvk_folder_sortbymodifytime) X(dvk_folder_subfoldercount)  \
                                                              X(dvk_folder_filescount) X(dvk_folder_passwdok)          \
                                                                  X(dvk_file_exportto) X(dvk_file_getsize)             \
                                                                      X(dvk_file_getpackmethod)                        \
                                                                          X(dvk_file_getpacklevel)

enum { DVK_EXPORT_COUNT = 90 };
