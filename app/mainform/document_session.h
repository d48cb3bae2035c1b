#pragma once
// The open document: its handle in the storage library, the file it was
// opened from, and the state computed from both (read-only, locked, busy).
// Opening, saving, closing and the backup copy go through here; asking the
// user, reporting and the views stay with the window. Nothing here touches
// a widget, so a session is tested with the library alone.

#include <functional>
#include <string>

#include "storage/dvk_api.h"
#include "tools/notes_text_cache.h"

class TDVK_DllWrapper;
struct TUserFileError;

class TDocumentSession {
 public:
  explicit TDocumentSession(TDVK_DllWrapper* dvk = nullptr) : dvk_(dvk) {}
  TDocumentSession(const TDocumentSession&) = delete;
  TDocumentSession& operator=(const TDocumentSession&) = delete;
  // The library binding the session calls; set once it is loaded.
  void Bind(TDVK_DllWrapper* dvk) { dvk_ = dvk; }

  // The open document; null when none.
  TStructStorageDocument* Document() const { return FDocument; }
  // The path of the open document; empty when none is open.
  const std::string& FileName() const { return FDocFileName; }
  // Where the handle is kept, for a guard that must find it gone when the
  // document closes while the guard lives.
  TStructStorageDocument* const* DocumentSlot() const { return &FDocument; }

  // Opens the file's handle, asking passwords through ask; while it fails
  // and retry says so, tries again (a password that may be meant in another
  // form). Null when it fails; the library's last error tells why. The
  // handle is not yet the open document: Adopt makes it so.
  TStructStorageDocument* OpenHandle(const std::string& path, bool readOnly, GetPasswdCallback ask,
                                     const std::function<bool()>& retry) const;
  // OpenHandle, and the handle taken as the open document. False with no
  // document open when it fails. A document must not be open already.
  bool Open(const std::string& path, bool readOnly, GetPasswdCallback ask, const std::function<bool()>& retry);
  // Takes a handle opened elsewhere as the open document (none may be open).
  void Adopt(TStructStorageDocument* document, const std::string& path) {
    notesTexts_.Clear();
    FDocument = document;
    FDocFileName = document ? path : std::string();
  }
  // Closes the document; the handle and file name go even when the library
  // fails (false). True when none was open.
  bool Close();

  // The notes texts searches have read from the open document; emptied
  // when it closes, and the purged entries' texts dropped by a purge.
  TNotesTextCache& NotesTexts() { return notesTexts_; }

  // Removed entries purged for good; false when the library fails.
  bool Purge();
  bool Save();
  // Written through to the disk.
  bool Flush();

  enum class TBackupResult { Made, NotMade, MirrorFailed, NotReplaced };
  // Copies the document to the backup file beside path (its name with the
  // extension ".bak"), replacing the older backup in one step through the
  // writer of users' files, so there is always one. NotMade when no document
  // is open, when the backup would be the document itself, or when no
  // temporary file can be made. tempPath names the copy made beside the
  // document (gone again unless Made); options are the writer's for the
  // backup file (kOverrideProtection once the user agreed to replace a
  // write-protected one); error says why NotReplaced.
  TBackupResult MakeBackup(const std::string& path, std::string* tempPath = nullptr, unsigned options = 0,
                           TUserFileError* error = nullptr) const;
  // The backup file of a document path.
  static std::string BackupPathOf(const std::string& path);

  // Read-only, locked and view-only hold too while no document is open.
  bool IsReadOnly() const;
  bool IsLocked() const;
  bool IsViewOnly() const { return !FDocument || FBusy; }
  bool IsNotWritable() const { return IsReadOnly() || IsLocked() || IsViewOnly(); }
  // A long operation works on the document: every command that changes
  // it refuses.
  bool IsBusy() const { return FBusy; }
  // Sets the busy state; returns the state it replaced.
  bool SetBusy(bool busy);

 private:
  TDVK_DllWrapper* dvk_;
  TStructStorageDocument* FDocument = nullptr;
  std::string FDocFileName;
  bool FBusy = false;
  TNotesTextCache notesTexts_;
};
