/*
 * Turns drag notices, attachment attributes and the state of dragged files into text and back, and
 * passes the drop notice through a file of the exchange folder. Each format has a writer and a
 * strict reader that gives nothing for text it cannot accept. Free text goes through
 * EscapeNoticeText on the way out and UnescapeNoticeText on the way in, which lets the readers
 * split at line breaks and commas before they decode a value.
 */
#include "platform/drag_notice.h"

#include <QRandomGenerator>
#include <array>
#include <charconv>

#include "platform/exchange_folder.h"

namespace {
constexpr std::string_view kDeleteSourceKey = "___pls_delsrc";
constexpr std::string_view kItemKey = "___nodeptr";
constexpr std::string_view kProcessKey = "___processid";
constexpr std::string_view kPathKey = "___dvkpath";
constexpr std::string_view kDragIdKey = "___dragid";
constexpr std::string_view kInstanceKey = "___instance";
constexpr std::string_view kKindKey = "___kind";
constexpr std::string_view kSeparator = "\t\t=";
constexpr size_t kIdDigits = 32;

// Both directions use this table. No entity is the beginning of another, so the order of the
// entries does not change a result.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kEscapes{{
    {"&", "&amp;"},
    {",", "&comma;"},
    {"\r", "&#13;"},
    {"\n", "&#10;"},
}};

std::string Hex(uint64_t value) {
  // 64 bits need at most 16 hex digits, so to_chars cannot run out of room. Leading zeros are not
  // written: 0 gives "0x0" and 255 gives "0xff".
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr;
  return "0x" + std::string(buffer, end);
}

// "0x" and 1 to maxDigits hex digits, nothing else.
template <typename T>
std::optional<T> ParseHex(std::string_view text) {
  // Two digits a byte: a uint32_t takes up to 8, so its text is 3 to 10 characters long with the
  // "0x".
  constexpr size_t maxDigits = sizeof(T) * 2;
  if (text.size() < 3 || text.size() > 2 + maxDigits || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
    return std::nullopt;
  T value = 0;
  const auto [end, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
  // from_chars stops at the first character that is no hex digit, so "0x1g" parses as 1 but ends
  // early and is refused here.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Upper case is refused because ids are compared as plain text, and NewNoticeId writes lower case.
bool IsId(std::string_view text) {
  if (text.size() != kIdDigits) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The value goes in as it is: a line break in it would start a new line for the reader, so free
// text must be escaped before.
void AddLine(std::string& out, std::string_view key, std::string_view value) {
  out += '.';
  out += key;
  out += kSeparator;
  out += value;
  out += "\r\n";
}

// Splits text into lines at LF, dropping one CR before each LF.
std::vector<std::string_view> Lines(std::string_view text) {
  // The lines are views into text and live no longer than its characters. "a\n\nb" gives "a", ""
  // and "b", while a final LF adds no empty line.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}
}  // namespace

std::string NewNoticeId() {
  std::array<quint32, 4> words;
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  std::string id;
  for (quint32 word : words) {
    char buffer[9];
    const auto end = std::to_chars(buffer, buffer + 8, word, 16).ptr;
    // to_chars drops leading zeros, so each word is padded to 8 digits: 0x1a2b becomes "00001a2b".
    // Without this an id could be shorter than the 32 digits IsId asks for.
    id += std::string(8 - size_t(end - buffer), '0') + std::string(buffer, end);
  }
  return id;
}

// Looks at each input character once and never at its own output, so the "&" of an added entity is
// not escaped again: "a,b&c" becomes "a&comma;b&amp;c".
std::string EscapeNoticeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    bool escaped = false;
    for (const auto& [plain, entity] : kEscapes) {
      if (c == plain[0]) {
        out += entity;
        escaped = true;
        break;
      }
    }
    if (!escaped) out += c;
  }
  return out;
}

// Decodes in one pass from the left, so "&amp;comma;" gives "&comma;" and not a comma. An "&" that
// starts no known entity is kept as it stands.
std::string UnescapeNoticeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    bool matched = false;
    if (text[0] == '&') {
      for (const auto& [plain, entity] : kEscapes) {
        if (text.substr(0, entity.size()) == entity) {
          out += plain;
          text.remove_prefix(entity.size());
          matched = true;
          break;
        }
      }
    }
    if (!matched) {
      out += text[0];
      text.remove_prefix(1);
    }
  }
  return out;
}

std::string FormatDragNotice(const TDragNotice& notice) {
  std::string out;
  AddLine(out, kDeleteSourceKey, notice.deleteSource ? "true" : "false");
  AddLine(out, kItemKey, Hex(notice.itemId));
  // A negative id is written as its unsigned bit pattern, -1 as sixteen "f" digits, and
  // ParseDragNotice casts it back.
  AddLine(out, kProcessKey, Hex(uint64_t(notice.processId)));
  AddLine(out, kPathKey, EscapeNoticeText(notice.storagePath));
  AddLine(out, kDragIdKey, notice.dragId);
  AddLine(out, kInstanceKey, notice.instanceId);
  AddLine(out, kKindKey, notice.kind == TDragKind::Branch ? "branch" : "attachments");
  return out;
}

std::optional<TDragNotice> ParseDragNotice(std::string_view text) {
  if (text.size() > kMaxNoticeBytes) return std::nullopt;
  // Settings that the text leaves out keep their defaults, so a notice without the delete line
  // never asks for a deletion. The lines may come in any order.
  TDragNotice notice;
  std::vector<std::string_view> seen;
  bool haveDragId = false, haveInstance = false, haveKind = false;
  for (std::string_view line : Lines(text)) {
    if (line.empty()) continue;
    const size_t separator = line.find(kSeparator);
    // The dot is at 0, so a separator at 1 would mean an empty key.
    if (line[0] != '.' || separator == std::string_view::npos || separator < 2) return std::nullopt;
    const std::string_view key = line.substr(1, separator - 1);
    const std::string_view value = line.substr(separator + kSeparator.size());
    for (std::string_view earlier : seen)
      if (earlier == key) return std::nullopt;
    // Recorded before the key is recognized, so a repeated unknown key also refuses the notice.
    seen.push_back(key);
    if (key == kDeleteSourceKey) {
      if (value != "true" && value != "false") return std::nullopt;
      notice.deleteSource = value == "true";
    } else if (key == kItemKey) {
      // Read as 32 bits, so an id of nine digits refuses the notice instead of being cut to
      // another item's id.
      const auto id = ParseHex<uint32_t>(value);
      if (!id) return std::nullopt;
      notice.itemId = *id;
    } else if (key == kProcessKey) {
      const auto pid = ParseHex<uint64_t>(value);
      if (!pid) return std::nullopt;
      notice.processId = int64_t(*pid);
    } else if (key == kPathKey) {
      notice.storagePath = UnescapeNoticeText(value);
    } else if (key == kDragIdKey) {
      if (!IsId(value)) return std::nullopt;
      notice.dragId = value;
      haveDragId = true;
    } else if (key == kInstanceKey) {
      if (!IsId(value)) return std::nullopt;
      notice.instanceId = value;
      haveInstance = true;
    } else if (key == kKindKey) {
      if (value == "branch")
        notice.kind = TDragKind::Branch;
      else if (value == "attachments")
        notice.kind = TDragKind::Attachments;
      else
        return std::nullopt;
      haveKind = true;
    }
  }
  if (!haveDragId || !haveInstance || !haveKind) return std::nullopt;
  return notice;
}

std::string FormatAttachmentAttrLine(const TAttachmentAttrs& attrs) {
  return Hex(attrs.attributes) + "," + Hex(attrs.appAttributes) + "," + EscapeNoticeText(attrs.hint);
}

std::optional<TAttachmentAttrs> ParseAttachmentAttrLine(std::string_view line) {
  // The first two commas part the fields: "0x20,0x1,a&comma;b" gives 32, 1 and the hint "a,b". The
  // hint is decoded last, since its own commas would look like separators.
  const size_t first = line.find(',');
  if (first == std::string_view::npos) return std::nullopt;
  const size_t second = line.find(',', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::string_view hint = line.substr(second + 1);
  // An escaped hint holds no comma and no line break.
  if (hint.find_first_of(",\r\n") != std::string_view::npos) return std::nullopt;
  const auto attributes = ParseHex<uint32_t>(line.substr(0, first));
  const auto appAttributes = ParseHex<uint32_t>(line.substr(first + 1, second - first - 1));
  if (!attributes || !appAttributes) return std::nullopt;
  return TAttachmentAttrs{*attributes, *appAttributes, UnescapeNoticeText(hint)};
}

std::string FormatAttachmentAttrs(const std::vector<TAttachmentAttrs>& list) {
  std::string out;
  for (const TAttachmentAttrs& attrs : list) out += FormatAttachmentAttrLine(attrs) + "\n";
  return out;
}

std::optional<std::vector<TAttachmentAttrs>> ParseAttachmentAttrs(std::string_view text) {
  if (text.size() > kMaxAttachmentAttrsBytes) return std::nullopt;
  std::vector<TAttachmentAttrs> list;
  // An empty list is written as empty text and must read back as an empty list, not as one garbled
  // line. A blank line between entries holds no commas and refuses the whole list.
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  if (text.empty()) return list;
  for (std::string_view line : Lines(text)) {
    auto attrs = ParseAttachmentAttrLine(line);
    if (!attrs) return std::nullopt;
    list.push_back(std::move(*attrs));
  }
  return list;
}

bool WriteDropNotice(const TExchangeFolder& folder, const TDragNotice& notice, std::string* error) {
  return folder.WriteFile(kDropNoticeFileName, FormatDragNotice(notice), error);
}

std::optional<TDragNotice> TakeDropNotice(const TExchangeFolder& folder, std::string_view dragId) {
  // No parsed notice has an empty id, so there is no need to read the file.
  if (dragId.empty()) return std::nullopt;
  const auto text = folder.ReadFile(kDropNoticeFileName, kMaxNoticeBytes);
  if (!text) return std::nullopt;
  auto notice = ParseDragNotice(*text);
  if (!notice || notice->dragId != dragId) return std::nullopt;
  folder.RemoveFile(kDropNoticeFileName);
  return notice;
}

std::string FormatDragFilesState(const TDragFilesState& state) {
  return state.ready ? std::string("ready\n") : "failed\n" + EscapeNoticeText(state.why) + "\n";
}

std::optional<TDragFilesState> ParseDragFilesState(std::string_view text) {
  if (text.size() > kMaxNoticeBytes) return std::nullopt;
  if (text == "ready\n") return TDragFilesState{true, {}};
  constexpr std::string_view failed = "failed\n";
  // The closing LF is required, so a text cut off before it gives nothing. "failed\n" alone is too
  // short, while "failed\n\n" is a failure with an empty reason.
  if (text.size() <= failed.size() || text.substr(0, failed.size()) != failed || text.back() != '\n')
    return std::nullopt;
  text.remove_prefix(failed.size());
  text.remove_suffix(1);
  // An escaped reason holds no LF, so a second line means the text is not of this form.
  if (text.find('\n') != std::string_view::npos) return std::nullopt;
  return TDragFilesState{false, UnescapeNoticeText(text)};
}
