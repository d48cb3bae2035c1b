#pragma once
// The bookmarks file that web browsers export ("bookmarks.html": the
// Netscape bookmark format), read into a tree of folders and bookmarks.
// The file is parsed by libxml2's HTML parser, so unclosed <DT> and <P>
// tags, entities and character sets are read as browsers read them.
//
//   <DL><p>
//     <DT><H3>Folder</H3>          a folder: the next <DL> holds its content
//     <DL><p>
//       <DT><A HREF="address">Title</A>
//       <DD>description            text after a bookmark describes it
//     </DL><p>
//   </DL>

#include <string>
#include <vector>

struct TBookmark {
  std::string address;      // HREF as written, less what browsers drop (tabs, line breaks, blanks at the ends)
  std::string title;        // the link's text as written, a line break made a blank
  std::string description;  // the text of a <DD> that follows it
};

struct TBookmarkFolder {
  std::string title;  // as written, like a bookmark's
  std::vector<TBookmark> bookmarks;
  std::vector<TBookmarkFolder> folders;
};

// Folders nested deeper than this are refused, not flattened.
constexpr int kMaxBookmarkFolderDepth = 200;

// Reads the file. False with `error` set (naming no file: the caller adds
// it) when it cannot be read, holds no bookmark list, or nests folders too
// deeply.
bool ReadBookmarksFile(const std::string& path, TBookmarkFolder* root, std::string* error);

// Whether a file name looks like such a file (".html" or ".htm", any case).
bool IsBookmarksFileName(const std::string& path);
