#pragma once
// The notices between the two ends of a drag that leaves the window.
//
// The drag notice travels inside the drag's own data (kDragNoticeMime) and
// tells a receiving window of this program where the data comes from. The
// drop notice is the file kDropNoticeFileName in the exchange folder: the
// receiver writes it after it moved the data, and the sender, which acts only
// on a notice carrying its own drag id, then deletes its copy. Dragged
// attachments carry one attribute line per dragged file (kAttachmentAttrsMime).
//
// Notice text: settings lines ".<key>\t\t=<value>\r\n" in this order
//   ___pls_delsrc  "true" or "false"   the sender is to delete the dragged data
//   ___nodeptr     "0x" lower-case hex an item id of the writing process
//                                      (looked up there, never an address)
//   ___processid   "0x" lower-case hex the writing process
//   ___dvkpath     escaped text        storage path of that item
//   ___dragid      32 hex digits       random per drag
//   ___instance    32 hex digits       random per window
//   ___kind        "branch" or "attachments"
// A reader takes a notice larger than kMaxNoticeBytes, a line it cannot
// read, a key twice, or a notice without a well-formed drag id, instance
// id and kind as absent; unknown keys are skipped.
//
// Attribute line: "0x<attr>,0x<app attr>,<escaped hint>" (hex, lower case);
// app attribute bit 1 marks a file-link shortcut.
//
// Escaped text: "&" -> "&amp;", "," -> "&comma;", CR -> "&#13;",
// LF -> "&#10;", so a value never breaks its line or its comma fields.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TExchangeFolder;

inline constexpr char kDragNoticeMime[] = "application/x-orlune-drag-notice";
inline constexpr char kAttachmentAttrsMime[] = "application/x-orlune-attachment-attrs";
inline constexpr char kDropNoticeFileName[] = "___yoq_drop_notice.txt";
inline constexpr size_t kMaxNoticeBytes = 64 * 1024;
// Attribute lists are capped too: a line per file, hints of at most 4 KiB.
inline constexpr size_t kMaxAttachmentAttrsBytes = 16 * 1024 * 1024;

// A branch drag writes its file only when a receiver asks for the file list,
// and a receiver in another running copy may stop waiting for the answer
// before a large branch is written. So the files' paths travel at once as
// kDragFilesMime (one local path a line), and once the files are written,
// or could not be, the sender says so in the drag's own folder, in the file
// kDragFilesStateName: "ready", or "failed" and a line saying why.
inline constexpr char kDragFilesMime[] = "application/x-orlune-drag-files";
inline constexpr char kDragFilesStateName[] = "___yoq_drag_files.txt";

enum class TDragKind { Branch, Attachments };

struct TDragFilesState {
  bool ready = false;
  std::string why;  // when not ready
};
std::string FormatDragFilesState(const TDragFilesState& state);
// Nothing for a text that is neither form.
std::optional<TDragFilesState> ParseDragFilesState(std::string_view text);

struct TDragNotice {
  bool deleteSource = false;
  uint32_t itemId = 0;    // 0: none
  int64_t processId = 0;  // informative: "same copy" is the same instance id
  std::string storagePath;
  std::string dragId;
  std::string instanceId;
  TDragKind kind = TDragKind::Branch;

  bool operator==(const TDragNotice&) const = default;
};

// 32 random lower-case hex digits (128 bits); for drag ids and instance ids.
std::string NewNoticeId();

std::string FormatDragNotice(const TDragNotice& notice);
std::optional<TDragNotice> ParseDragNotice(std::string_view text);

std::string EscapeNoticeText(std::string_view text);
std::string UnescapeNoticeText(std::string_view text);

struct TAttachmentAttrs {
  uint32_t attributes = 0;
  uint32_t appAttributes = 0;  // bit value 1: a file-link shortcut
  std::string hint;

  bool operator==(const TAttachmentAttrs&) const = default;
};

std::string FormatAttachmentAttrLine(const TAttachmentAttrs& attrs);
// Nothing for a line that is not "0x<hex>,0x<hex>,<text>".
std::optional<TAttachmentAttrs> ParseAttachmentAttrLine(std::string_view line);
// One line per entry, each ended by "\n".
std::string FormatAttachmentAttrs(const std::vector<TAttachmentAttrs>& list);
// Nothing when the text is oversized or any line is garbled: then no line
// can be trusted to belong to its file.
std::optional<std::vector<TAttachmentAttrs>> ParseAttachmentAttrs(std::string_view text);

// The drop notice file of the exchange folder. Writing replaces an older
// notice. Taking reads the notice and, when it carries dragId, deletes it and
// returns it; a notice of another drag stays for its own sender and gives
// nothing, as does a missing or garbled one.
bool WriteDropNotice(const TExchangeFolder& folder, const TDragNotice& notice, std::string* error = nullptr);
std::optional<TDragNotice> TakeDropNotice(const TExchangeFolder& folder, std::string_view dragId);
