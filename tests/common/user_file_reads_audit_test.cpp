// Every read of a file that the user picked or that a document names goes
// through the one reader (common/user_file_reader.h): opened once, checked on
// the open file, read to its end or refused with the reason. This walks the
// product code outside common/ for every other way to open a file for
// reading and holds each against the list below, which says why that one
// reads no user's file, or how it is checked where it does. A new one fails
// here until it goes through the reader or is listed with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The ways to open a file for reading by its name.
const std::regex kReadOpens(R"(\bfopen\s*\()"
                            R"(|::open\s*\()"
                            R"(|\.open\s*\(\s*(QIODevice|QFile)::(ReadOnly|ReadWrite))"
                            R"(|\bstd::(i|)fstream\b)"
                            R"(|\bQImageReader\s*(\w+\s*)?\(\s*[a-z])"
                            R"(|\bQImageReader::imageFormat\s*\(\s*[a-z])"
                            R"(|\bTMyOpenRead(Write)?File\b)"
                            R"(|\b(QPixmap|QImage|QIcon|QMovie)\s*(\w+\s*)?\(\s*\w*(path|file|Path|File)\w*\s*[,)])"
                            R"(|\.load\s*\(\s*\w*(path|file|Path|File)\w*\s*[,)])");
// Opens that write or only name a folder are the writer's to audit.
const std::regex kNotARead(R"(O_WRONLY|O_CREAT|O_DIRECTORY|fopen\(.*"w)");

struct TAllowed {
  const char* file;     // below the source root
  const char* snippet;  // a part of the line
  const char* reason;
};

const TAllowed kAllowed[] = {
    // The program's own files: its folder, its configuration, its library.
    {"app/foundation/my_settings.cpp", "TMyOpenReadFile file(path)",
     "the configuration and language files, in the program's or the user's configuration folder"},
    {"app/platform/string_list.cpp", "std::fopen(path.c_str(), \"rb\")",
     "string lists of the program folder (macro list, glyph lists) and of its temporary files"},
    {"app/foundation/dll_wrapper.cpp", "std::fopen(path ? path : \"\", \"rb\")",
     "libdvk.so of the program folder, checked before it is loaded"},
    {"app/foundation/dll_wrapper.cpp", "std::fopen(source, \"rb\")", "libdvk.so copied for a test build"},
    {"app/forms/glyphs.cpp", "const QImage image(path)", "the toolbar glyphs of the program folder"},
    {"app/content/item_display.cpp", "templateFile.open(QIODevice::ReadOnly)", "a page template of the program folder"},
    {"app/content/right_pane.cpp", "file.open(QIODevice::ReadOnly)", "the load-failure page of the program folder"},
    {"app/tools/html_export.cpp", "file.open(QIODevice::ReadOnly)", "an export template of the program folder"},
    {"app/platform/launcher.cpp", "f.open(QIODevice::ReadOnly)", "the desktop's MIME defaults, a system file"},
    // What the program itself wrote into its private temporary folder.
    {"app/content/file_link_shortcut.cpp", "file.open(QIODevice::ReadOnly)",
     "a shortcut's text, exported by the library into the private temporary folder"},
    {"app/content/attachment_export.cpp", "file.open(QIODevice::ReadOnly)",
     "a page exported into the private temporary folder, for the files it links"},
    {"app/content/mht_reader.cpp", "file.open(QIODevice::ReadOnly)",
     "an archive attachment exported into the private temporary folder, read up to its limit"},
    {"app/tools/parallel_notes_reader.cpp", "::open(disk.c_str(), O_RDONLY",
     "notes exported into the private temporary folder for a search, read back to the size the export gave"},
    {"app/tools/print_compose.cpp", "in.open(QIODevice::ReadOnly)",
     "a note exported into the private temporary folder for printing"},
    {"app/platform/exchange_folder.cpp", "O_RDONLY | O_NOFOLLOW | O_NONBLOCK",
     "drag notices of the private exchange folder, never through a link"},
    // Memory, not files.
    {"app/content/notes_store.cpp", "in.open(QIODevice::ReadOnly)", "a QBuffer over bytes the reader read"},
    {"app/controls/wide_strings.cpp", "in.open(QIODevice::ReadOnly)", "a QBuffer over bytes the reader read"},
    {"app/platform/local_file_read.cpp", "buffer.open(QIODevice::ReadOnly)", "a QBuffer over bytes the reader read"},
    {"app/platform/picture_decoder.cpp", "buffer.open(QIODevice::ReadOnly)",
     "a QBuffer over a picture's bytes the reader read"},
    {"app/controls/my_rich_edit.cpp", "buffer.open(QIODevice::ReadOnly)", "a QBuffer over rich text in memory"},
    {"app/foundation/win_tools.cpp", "buffer.open(QIODevice::ReadOnly)",
     "a QBuffer over an icon file's bytes the reader read"},
    // Documents: the library opens them itself, once, and checks what it
    // opened (a regular file, on no kernel file system); these only probe
    // why an open failed, reading at most the header.
    {"app/mainform/open_failure.cpp", "(readOnly ? O_RDONLY : O_RDWR)", "why a document did not open: the errno"},
    {"app/mainform/open_failure.cpp", "O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK",
     "why a document did not open: a lock held elsewhere"},
    {"app/mainform/open_failure.cpp", "O_RDONLY | O_CLOEXEC | O_NONBLOCK",
     "whether a document reads as a new one: its first 128 bytes, on the open descriptor"},
    {"storage/struct_storage_load.cpp", "O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK",
     "whether a document is held open as a package: its header, on the open descriptor"},
    {"storage/dvk_exports_info.cpp", "O_RDONLY | O_CLOEXEC | O_NONBLOCK",
     "the library's file check: the header, on the open descriptor"},
    // The library's own reader: TMyOpenReadFile opens once, checks the open
    // file (regular, on no kernel file system) and fails a short read.
    {"storage/file_entry.cpp", "TMyOpenReadFile file(path)",
     "an attachment's source, read by the library's file stream, checked on its descriptor"},
    {"storage/single_file_pack.cpp", "TMyOpenReadFile in(src)",
     "the source of a packed single file, read by the library's file stream"},
    // Status only: the file is opened to ask fstat, never read; the library
    // imports it and checks the file it opens itself.
    {"app/tools/folder_import.cpp", "O_RDONLY | O_NONBLOCK | O_CLOEXEC",
     "a folder import's file: its size and times from the open descriptor"},
};

bool IsCommentLine(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t");
  return first != std::string::npos && line.compare(first, 2, "//") == 0;
}

TEST(UserFileReadsAudit, EveryOpenForReadingOutsideCommonGoesThroughTheReaderOrIsListedWithItsReason) {
  const fs::path root(ORLUNE_SOURCE_DIR);
  std::vector<int> used(std::size(kAllowed), 0);
  std::vector<std::string> unlisted;
  for (const char* top : {"app", "storage"}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string file = fs::relative(entry.path(), root).generic_string();
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        if (IsCommentLine(line) || !std::regex_search(line, kReadOpens) || std::regex_search(line, kNotARead)) continue;
        bool listed = false;
        for (size_t i = 0; i < std::size(kAllowed); ++i) {
          if (file == kAllowed[i].file && line.find(kAllowed[i].snippet) != std::string::npos) {
            ++used[i];
            listed = true;
          }
        }
        if (!listed) unlisted.push_back(file + ":" + std::to_string(number) + ": " + line);
      }
    }
  }
  for (const std::string& hit : unlisted)
    ADD_FAILURE() << "opens a file to read outside the reader (common/user_file_reader.h), unlisted:\n  " << hit;
  // A listed exception that is gone is taken off the list, so the list
  // stays a true account.
  for (size_t i = 0; i < std::size(kAllowed); ++i)
    EXPECT_GT(used[i], 0) << "no longer in " << kAllowed[i].file << ": " << kAllowed[i].snippet;
}

}  // namespace
