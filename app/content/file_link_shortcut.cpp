// File-link shortcuts: attachments that name a file outside the document.
// The entry holds a short internet-shortcut text and carries bit 1 of its
// application attribute:
//   [InternetShortcut]
//   URL=file://<target exactly as given>
//   FileInfo=<nine %x values>          (optional)
// written with CR LF, read with any line break. FileInfo holds the target's
// attributes, creation, access and write times (low, high) and size (high,
// low) when the shortcut was written.
#include <QFile>
#include <QStringList>
#include <cstdio>

#include "common/file_time.h"
#include "common/my_tools.h"
#include "common/user_file_writer.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"

namespace {
// The writer and the readers share these two prefixes, and they are matched with their letter
// case. Changing one would make the entries already stored in documents unreadable.
constexpr const char* kUrlPrefix = "URL=file://";
constexpr const char* kInfoPrefix = "FileInfo=";

// The lines of a file, split at CR LF, LF or CR.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  QFile file(QString::fromStdString(path));
  // A file that cannot be opened gives the same empty list as an empty file.
  if (!file.open(QIODevice::ReadOnly)) return lines;
  const QByteArray bytes = file.readAll();
  std::string line;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // Takes CR LF as one break. Without this step an empty line would follow each real one, and
      // RedirectShortcut would write those empty lines back.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // Keeps a last line that has no break after it; a file that ends in a break gets no extra empty
  // line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Nine hexadecimal values separated by commas.
bool ParseFileInfo(const std::string& text, uint32_t out[9]) {
  // Filled here first and copied out at the end, so the caller's array stays untouched when the
  // text is refused.
  uint32_t values[9];
  size_t pos = 0;
  for (int i = 0; i < 9; ++i) {
    const size_t end = text.find(',', pos);
    const std::string part = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    char* stop = nullptr;
    if (part.empty()) return false;
    values[i] = uint32_t(std::strtoul(part.c_str(), &stop, 16));
    // strtoul stops at the first character that is not part of the number, so anything left over,
    // as in "1f z", refuses the whole text.
    if (*stop) return false;
    if (end == std::string::npos) {
      // The text ended before the ninth value.
      if (i != 8) return false;
    } else {
      pos = end + 1;
    }
  }
  std::copy(values, values + 9, out);
  return true;
}

// The entry's text exported into a private temporary folder and read back.
std::vector<std::string> ExportedLines(TDVK_DllWrapper* dvk, TFileEntry* entry, bool& ok) {
  // Turns true once the export succeeds, even if no lines come out of it.
  ok = false;
  TMyString folder;
  if (!entry || !MyTools::MakeTempSubfolder(folder)) return {};
  const std::string path = MyTools::CombinePath(folder.c_str(), "shortcut.url");
  std::vector<std::string> lines;
  if (dvk->dvk_file_exportto(entry, path.c_str()) >= 0) {
    lines = ReadLines(path);
    ok = true;
  }
  // Runs after a failed export as well; the lines are already in memory by then.
  MyTools::RemoveTree(folder.c_str());
  return lines;
}
}  // namespace

bool TMainForm::WriteFileLinkShortcut(const std::string& shortcutFile, const std::string& target, bool withFileInfo) {
  if (shortcutFile.empty() || target.empty()) return false;
  std::string text = "[InternetShortcut]\r\n";
  // The URL line has to come before FileInfo: ReadFileLinkShortcut stops at the first valid
  // FileInfo line and would miss a target written after it.
  text += kUrlPrefix + target + "\r\n";
  MyTools::TFindData data;
  // The file information is optional: if the target cannot be queried, the shortcut is still
  // written, without that line.
  if (withFileInfo && MyTools::GetFindData(target.c_str(), &data)) {
    char line[200];
    // The longest line is 9 characters of prefix, nine values of 8 digits, 8 commas and CR LF, 91
    // in all, so it fits the buffer. The size is split into two halves: 5 GiB, 0x140000000, ends
    // the line as "1,40000000".
    std::snprintf(line, sizeof line, "%s%x,%x,%x,%x,%x,%x,%x,%x,%x\r\n", kInfoPrefix, data.dwFileAttributes,
                  data.ftCreationTime.dwLowDateTime, data.ftCreationTime.dwHighDateTime,
                  data.ftLastAccessTime.dwLowDateTime, data.ftLastAccessTime.dwHighDateTime,
                  data.ftLastWriteTime.dwLowDateTime, data.ftLastWriteTime.dwHighDateTime,
                  uint32_t(data.nFileSize >> 32), uint32_t(data.nFileSize & 0xFFFFFFFFu));
    text += line;
  }
  return !WriteUserFile(shortcutFile.c_str(), text.data(), text.size(), TUserFileWriter::kMayCreate).Failed();
}

bool TMainForm::IsShortcutEntry(TFileEntry* entry) const {
  // With shortcuts switched off in the options, a marked entry counts as an ordinary file, and
  // GetShortcutTarget and RedirectShortcut turn it away too.
  return entry && ConfigOptions.shortcuts.enabled &&
         (FDvk->dvk_entry_getappattr(reinterpret_cast<_TEntryBase*>(entry)) & 1);
}

bool TMainForm::IsShortcutFile(const std::string& path) const {
  if (!Document()) return false;
  return IsShortcutEntry(FDvk->dvk_get_file(Document(), path.c_str(), false));
}

std::string TMainForm::GetShortcutTarget(TFileEntry* entry) const {
  if (!IsShortcutEntry(entry)) return "";
  bool ok = false;
  for (const std::string& line : ExportedLines(FDvk.get(), entry, ok))
    if (StartsWith(line, kUrlPrefix)) return line.substr(std::strlen(kUrlPrefix));
  return "";
}

bool TMainForm::ReadFileLinkShortcut(TFileEntry* entry, uint32_t fileInfo[9], std::string* target) const {
  if (!entry || !fileInfo) return false;
  bool ok = false;
  for (const std::string& line : ExportedLines(FDvk.get(), entry, ok)) {
    if (StartsWith(line, kUrlPrefix)) {
      // The target is handed over as soon as it is found, so it may be set even when the method
      // returns false for lack of file information.
      if (target) *target = line.substr(std::strlen(kUrlPrefix));
    } else if (StartsWith(line, kInfoPrefix) && ParseFileInfo(line.substr(std::strlen(kInfoPrefix)), fileInfo)) {
      // True means that all nine values were filled in. A FileInfo line that does not parse is
      // passed over and the search goes on.
      return true;
    }
  }
  return false;
}

bool TMainForm::GetShortcutTimes(TFileEntry* entry, SYSTEMTIME* created, SYSTEMTIME* modified) const {
  uint32_t info[9];
  std::string target;
  // An entry without file information fails here, even if its target exists.
  if (!ReadFileLinkShortcut(entry, info, &target)) return false;
  // Index 0 holds the attributes, 1 and 2 the creation time, 3 and 4 the access time, 5 and 6 the
  // write time, each with the low half first as FILETIME has it.
  FILETIME create{info[1], info[2]}, write{info[5], info[6]};
  // The stored times serve only when the target is gone; while it exists, its present times
  // replace them.
  if (MyTools::PathExists(target.c_str())) {
    MyTools::TFindData live;
    if (!MyTools::GetFindData(target.c_str(), &live)) return false;
    create = live.ftCreationTime;
    write = live.ftLastWriteTime;
  }
  if (created) *created = MyTools::FileTimeToLocalSystemTime(create);
  if (modified) *modified = MyTools::FileTimeToLocalSystemTime(write);
  return true;
}

bool TMainForm::RedirectShortcut(const std::string& path, const std::string& fromPrefix, const std::string& toPrefix) {
  if (!IsShortcutFile(path)) return false;
  TMyString folder;
  if (!MyTools::MakeTempSubfolder(folder)) return false;
  // Removes the temporary folder on every return below, including the failures.
  struct Remove {
    TMyString& f;
    ~Remove() { MyTools::RemoveTree(f.c_str()); }
  } remove{folder};
  const std::string disk = MyTools::CombinePath(folder.c_str(), "shortcut.url");
  if (FDvk->dvk_export_file(Document(), path.c_str(), disk.c_str()) < 0) return false;
  std::vector<std::string> lines = ReadLines(disk);
  for (std::string& line : lines) {
    if (!StartsWith(line, kUrlPrefix)) continue;
    const std::string target = line.substr(std::strlen(kUrlPrefix));
    // Compared as the target's file system compares: a Linux path with its
    // letter case, a path written on Windows ("C:\\...", "\\\\server\\...")
    // without it.
    const Qt::CaseSensitivity pathCase = target.rfind('/', 0) == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (fromPrefix.empty() || fromPrefix.size() > target.size() ||
        QString::fromStdString(target.substr(0, fromPrefix.size()))
                .compare(QString::fromStdString(fromPrefix), pathCase) != 0)
      continue;
    // With "/old" to be replaced by "/new", the target "/old/a.txt" becomes "/new/a.txt". line
    // refers into lines, so the text put together below already holds the change, and the FileInfo
    // line goes along as it was.
    line = kUrlPrefix + toPrefix + target.substr(fromPrefix.size());
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    if (WriteUserFile(disk.c_str(), text.data(), text.size(), 0).Failed()) return false;
    // This call reports failure with 0, the import and export calls with a negative number; the
    // tests are not interchangeable.
    if (FDvk->dvk_mark_removed(Document(), path.c_str()) == 0) return false;
    if (FDvk->dvk_import_file(Document(), path.c_str(), disk.c_str()) < 0) return false;
    TFileEntry* entry = FDvk->dvk_get_file(Document(), path.c_str(), false);
    if (!entry) return false;
    auto* base = reinterpret_cast<_TEntryBase*>(entry);
    // Set again on the entry looked up after the import, since without bit 1 it would pass for an
    // ordinary file. The OR keeps the other attribute bits.
    FDvk->dvk_entry_setappattr(base, FDvk->dvk_entry_getappattr(base) | 1);
    return true;
  }
  // A target that does not start with the old prefix is no failure: the entry stays as it is and
  // the result is still true.
  return true;
}
