#include "tools/bookmarks_file.h"

#include "common/user_file_reader.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "common/ascii_case.h"
#include "foundation/config_options.h"
#include "foundation/user_file_reasons.h"

namespace {

// Larger files are refused rather than read whole into memory.
constexpr std::streamoff kMaxFileSize = 256 << 20;
// Elements nested deeper than this (folders or not) end the reading: the
// walk below recurses once per element.
constexpr int kMaxElementDepth = 4 * kMaxBookmarkFolderDepth + 64;

struct TXmlDocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct TXmlCtxtFree {
  void operator()(htmlParserCtxt* ctxt) const { htmlFreeParserCtxt(ctxt); }
};

bool IsElement(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// The text of a node's descendants, without that of scripts and styles.
// Walked without recursion: a title may hold markup nested to any depth.
std::string NodeText(const xmlNode* node) {
  std::string result;
  const xmlNode* at = node->children;
  while (at && at != node) {
    const bool skip = IsElement(at, "script") || IsElement(at, "style");
    if ((at->type == XML_TEXT_NODE || at->type == XML_CDATA_SECTION_NODE) && at->content)
      result += reinterpret_cast<const char*>(at->content);
    if (!skip && at->type == XML_ELEMENT_NODE && at->children) {
      at = at->children;
      continue;
    }
    while (at != node && !at->next) at = at->parent;
    if (at != node) at = at->next;
  }
  return result;
}

// Runs of blanks and control characters become one blank; none at the ends.
std::string CollapseSpace(const std::string& text) {
  std::string result;
  bool blank = false;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) <= 32 || c == 127) {
      blank = !result.empty();
      continue;
    }
    if (blank) result += ' ';
    blank = false;
    result += c;
  }
  return result;
}

// A title as the file has it, its own blanks and tabs kept; only a line
// break, which a note line cannot hold, becomes one blank, and other control
// characters go.
std::string TitleText(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      result += ' ';
    } else if ((static_cast<unsigned char>(c) >= 32 && c != 127) || c == '\t') {
      result += c;
    }
  }
  return result;
}

// An address as the file has it: a bookmarklet's blanks are code. Only what
// a browser itself drops from an address goes (tabs and line breaks
// anywhere, blanks and control characters at the ends), so the note's line
// holds the address the browser would open.
std::string AddressText(const std::string& text) {
  std::string result;
  for (const char c : text)
    if (c != '\t' && c != '\r' && c != '\n') result += c;
  const auto edge = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  size_t begin = 0, end = result.size();
  while (begin < end && edge(result[begin])) ++begin;
  while (end > begin && edge(result[end - 1])) --end;
  return result.substr(begin, end - begin);
}

// Walks the parsed page in document order. A heading opens a folder whose
// content is the next list; the heading and its list may be siblings or the
// list may sit inside the heading's <DT>, depending on how the parser closed
// the tags, so the heading is remembered until a list comes.
class TBookmarkWalk {
 public:
  explicit TBookmarkWalk(TBookmarkFolder* root) : root_(root) {}

  // Walks `first` and the nodes that follow it.
  bool Walk(const xmlNode* first) {
    for (const xmlNode* node = first; node; node = node->next)
      if (!Node(node, root_, 0, 0)) return false;
    return true;
  }
  int Lists() const { return lists_; }
  const std::string& Error() const { return error_; }

 private:
  bool Children(const xmlNode* parent, TBookmarkFolder* folder, int depth, int folderDepth) {
    for (const xmlNode* child = parent->children; child; child = child->next)
      if (!Node(child, folder, depth, folderDepth)) return false;
    return true;
  }

  bool Node(const xmlNode* node, TBookmarkFolder* folder, int depth, int folderDepth) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      if (describing_ && inDescription_) AppendDescription(reinterpret_cast<const char*>(node->content));
      return true;
    }
    if (node->type != XML_ELEMENT_NODE) return true;
    if (depth > kMaxElementDepth) return TooDeep();
    if (IsElement(node, "h3")) {
      pendingFolder_ = TitleText(NodeText(node));
      hasPendingFolder_ = true;
      describing_ = nullptr;
      return true;
    }
    if (IsElement(node, "a")) {
      describing_ = nullptr;
      xmlChar* href = xmlGetProp(node, reinterpret_cast<const xmlChar*>("href"));
      const std::string address = href ? AddressText(reinterpret_cast<const char*>(href)) : "";
      xmlFree(href);
      if (address.empty()) return true;
      folder->bookmarks.push_back({address, TitleText(NodeText(node)), {}});
      describing_ = &folder->bookmarks.back();
      return true;
    }
    if (IsElement(node, "dt")) describing_ = nullptr;
    if (IsElement(node, "dl")) {
      ++lists_;
      describing_ = nullptr;
      if (!hasPendingFolder_) return Children(node, folder, depth + 1, folderDepth);
      if (folderDepth + 1 > kMaxBookmarkFolderDepth) return TooDeep();
      hasPendingFolder_ = false;
      folder->folders.push_back({pendingFolder_, {}, {}});
      // Only the new folder and those below it grow while it is filled, so
      // the pointer to it stays valid.
      const bool ok = Children(node, &folder->folders.back(), depth + 1, folderDepth + 1);
      describing_ = nullptr;
      return ok;
    }
    if (IsElement(node, "dd")) {
      TBookmark* const described = describing_;
      inDescription_ = true;
      const bool ok = Children(node, folder, depth + 1, folderDepth);
      inDescription_ = false;
      if (described) described->description = CollapseSpace(described->description);
      describing_ = nullptr;
      return ok;
    }
    if (IsElement(node, "script") || IsElement(node, "style")) return true;
    return Children(node, folder, depth + 1, folderDepth);
  }

  void AppendDescription(const char* text) {
    if (text) describing_->description += std::string(" ") + text;
  }

  bool TooDeep() {
    error_ = "its folders are nested too deeply";
    return false;
  }

  TBookmarkFolder* root_;
  std::string pendingFolder_;
  bool hasPendingFolder_ = false;
  TBookmark* describing_ = nullptr;  // the bookmark a <DD> text would describe
  bool inDescription_ = false;       // inside a <DD>
  int lists_ = 0;
  std::string error_;
};

}  // namespace

bool IsBookmarksFileName(const std::string& path) {
  const auto endsWith = [&](std::string_view suffix) {
    return path.size() >= suffix.size() && ascii::EqualNoCase(std::string_view(path).substr(path.size() - suffix.size()), suffix);
  };
  return endsWith(".html") || endsWith(".htm");
}

bool ReadBookmarksFile(const std::string& path, TBookmarkFolder* root, std::string* error) {
  *root = TBookmarkFolder();
  std::string bytes;
  const TUserFileReadError read = ReadUserFile(path.c_str(), size_t(kMaxFileSize), &bytes);
  if (read.Failed()) {
    *error = read.kind == TUserFileReadError::kTooLarge
                 ? ConfigOptions.GetLangText("Reason.BookmarksTooLarge", "the file is larger than 256 MB")
                 : UserFileReadReasonText(read);
    return false;
  }

  std::unique_ptr<htmlParserCtxt, TXmlCtxtFree> ctxt(htmlNewParserCtxt());
  if (!ctxt) {
    *error = "out of memory";
    return false;
  }
  // Nothing is fetched; long titles and deep pages are read whole, and the
  // walk below sets its own limit on depth.
  const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                      HTML_PARSE_NOBLANKS | HTML_PARSE_COMPACT | XML_PARSE_HUGE;
  std::unique_ptr<xmlDoc, TXmlDocFree> doc(
      htmlCtxtReadMemory(ctxt.get(), bytes.data(), int(bytes.size()), nullptr, nullptr, options));
  const xmlNode* top = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (!top) {
    *error = "it is not a bookmarks file";
    return false;
  }
  TBookmarkWalk walk(root);
  if (!walk.Walk(top)) {
    *error = walk.Error();
    *root = TBookmarkFolder();
    return false;
  }
  if (walk.Lists() == 0) {
    *error = "it is not a bookmarks file";
    return false;
  }
  return true;
}
