// Every call in the program and the library that writes, truncates, renames
// or removes a file, against the list of those allowed to do it outside the
// one writer of users' files (common/user_file_writer). A new such call
// fails here until it goes through the writer or is listed with its reason;
// a listed call that is gone fails too, so the list stays true.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The source with comments blanked, and a copy with string literals blanked
// as well; both keep every offset and line break of the file.
struct TSource {
  std::string raw;   // comments blanked
  std::string code;  // comments and the insides of literals blanked
};

TSource Blank(const std::string& text) {
  TSource s{text, text};
  enum { kCode, kLine, kBlock, kString, kChar } state = kCode;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    auto blank = [&](bool inRaw) {
      if (c == '\n') return;
      s.code[i] = ' ';
      if (inRaw) s.raw[i] = ' ';
    };
    switch (state) {
      case kCode:
        if (c == '/' && next == '/')
          state = kLine, blank(true);
        else if (c == '/' && next == '*')
          state = kBlock, blank(true);
        else if (c == '"')
          state = kString;
        else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1]))))
          state = kChar;
        break;
      case kLine:
        if (c == '\n')
          state = kCode;
        else
          blank(true);
        break;
      case kBlock:
        blank(true);
        if (c == '*' && next == '/') {
          s.code[i + 1] = s.raw[i + 1] = ' ';
          ++i;
          state = kCode;
        }
        break;
      case kString:
      case kChar:
        if (c == '\\') {
          blank(false);
          if (i + 1 < text.size()) s.code[i + 1] = text[i + 1] == '\n' ? '\n' : ' ';
          ++i;
        } else if ((state == kString && c == '"') || (state == kChar && c == '\'')) {
          state = kCode;
        } else {
          blank(false);
        }
        break;
    }
  }
  return s;
}

// The statement around offset at: from the end of the one before to its ';'.
std::string StatementAt(const std::string& text, size_t at) {
  size_t from = text.find_last_of(";{}", at);
  from = from == std::string::npos ? 0 : from + 1;
  size_t to = text.find_first_of(";{", at);
  if (to == std::string::npos) to = text.size();
  return text.substr(from, to - from);
}

// The identifier just before offset at ("file" of "file.open("), or empty.
std::string NameBefore(const std::string& text, size_t at) {
  size_t end = at;
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '.' || text[end - 1] == '>' || text[end - 1] == '-'))
    --end;
  size_t start = end;
  while (start > 0 && (std::isalnum(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '_')) --start;
  return text.substr(start, end - start);
}

bool Declares(const std::string& code, const char* type, const std::string& name) {
  if (name.empty()) return false;
  const std::regex declared(std::string("\\b") + type + "\\s*[*&]?\\s*" + name + "\\b");
  return std::regex_search(code, declared);
}

struct THit {
  std::string file;  // relative to the source folder
  std::string kind;
  int line = 0;
  std::string text;
};

// One kind of call: where its name stands (searched in the code), and a
// check of the statement around it (code and raw text) that says whether
// this call writes a file.
struct TRule {
  const char* kind;
  const char* needle;  // a literal every match holds, to find its lines fast
  std::regex pattern;
  bool (*writes)(const TSource& source, size_t at, const std::string& statement, const std::string& rawStatement);
};

bool Always(const TSource&, size_t, const std::string&, const std::string&) { return true; }

bool NotAMember(const TSource& s, size_t at, const std::string&, const std::string&) {
  // A method of a string or list of the same name (QString::truncate).
  size_t i = at;
  while (i > 0 && s.code[i - 1] == ' ') --i;
  return !(i > 0 && s.code[i - 1] == '.') && !(i > 1 && s.code[i - 1] == '>' && s.code[i - 2] == '-');
}

bool OpensForWriting(const TSource& s, size_t at, const std::string& statement, const std::string& raw) {
  static const std::regex flags("\\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND)\\b");
  return NotAMember(s, at, statement, raw) && std::regex_search(statement, flags);
}

bool OpensDeviceForWriting(const std::string& statement) {
  static const std::regex modes("QIODevice::(WriteOnly|ReadWrite|Append|Truncate)");
  return std::regex_search(statement, modes);
}

// A device's own open (open(...) inside a QIODevice of the program's), or a
// device opened for writing that is not a buffer in memory.
bool DeviceOpenForWriting(const TSource& s, size_t at, const std::string& statement, const std::string&) {
  return OpensDeviceForWriting(statement) && !Declares(s.code, "QBuffer", NameBefore(s.code, at));
}

// A buffer in memory writes no file; each is still named, so that a file
// taken for one shows in the list.
bool BufferOpenForWriting(const TSource& s, size_t at, const std::string& statement, const std::string&) {
  return OpensDeviceForWriting(statement) && Declares(s.code, "QBuffer", NameBefore(s.code, at));
}

bool OwnDeviceOpenForWriting(const TSource& s, size_t at, const std::string& statement, const std::string& raw) {
  size_t i = at;
  while (i > 0 && s.code[i - 1] == ' ') --i;
  const bool member = i > 0 && (s.code[i - 1] == '.' || s.code[i - 1] == '>' || s.code[i - 1] == ':');
  return !member && OpensDeviceForWriting(statement);
}

bool FileObjectCall(const TSource& s, size_t at, const std::string&, const std::string&) {
  const std::string name = NameBefore(s.code, at);
  return Declares(s.code, "QFile", name) || Declares(s.code, "QDir", name) || name == "QDir" || name == "QFile";
}

// The call at offset at, up to its closing parenthesis.
std::string CallAt(const std::string& text, size_t at) {
  size_t i = text.find('(', at);
  if (i == std::string::npos) return "";
  for (int depth = 0; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) break;
  }
  return text.substr(at, i + 1 - at);
}

bool InAChosenFolder(const TSource& s, size_t at, const std::string&, const std::string&) {
  // TTempFile(folder, prefix, true): a file in that folder, not in the
  // private temporary one.
  static const std::regex absolute(",\\s*true\\s*\\)$");
  return std::regex_search(CallAt(s.code, at), absolute);
}

const std::vector<TRule>& Rules() {
  static const std::vector<TRule> rules = [] {
    std::vector<TRule> r;
    auto add = [&](const char* kind, const char* needle, const char* pattern, auto check) {
      r.push_back({kind, needle, std::regex(pattern), check});
    };
    add("rename", "rename", "\\brename(at2?)?\\s*\\(", Always);
    add("QSaveFile", "QSaveFile", "\\bQSaveFile\\b", Always);
    add("fstream", "fstream", "\\b(std::)?o?fstream\\b", Always);
    add("QTemporaryFile", "QTemporaryFile", "\\bQTemporaryFile\\b", Always);
    add("mkstemp", "stemp", "\\bmko?stemps?\\s*\\(", Always);
    add("mkstemp", "mkdtemp", "\\bmkdtemp\\s*\\(", Always);
    add("open for writing", "open", "\\bopen(at)?\\s*\\(", OpensForWriting);
    add("QIODevice open for writing", ".open", "\\.open\\s*\\(", DeviceOpenForWriting);
    add("QIODevice open for writing", "open", "\\bopen\\s*\\(", OwnDeviceOpenForWriting);
    add("buffer in memory", ".open", "\\.open\\s*\\(", BufferOpenForWriting);
    add("setOutputFileName", "setOutputFileName", "\\bsetOutputFileName\\s*\\(", Always);
    add("unlink", "unlink", "\\bunlink(at)?\\s*\\(", Always);
    add("remove", "remove", "\\b(std::remove|::remove|remove|QFile::remove|std::filesystem::remove(_all)?)\\s*\\(",
        NotAMember);
    add("remove", ".remove", "\\.remove\\s*\\(\\s*\\)", Always);
    add("remove", "removeRecursively", "\\bremoveRecursively\\s*\\(", Always);
    add("remove", "rmdir", "\\brmdir\\s*\\(", Always);
    add("remove", ".remove", "\\.remove\\s*\\(", FileObjectCall);
    add("truncate", "truncate", "\\b(f?truncate)\\s*\\(", NotAMember);
    add("copy", "copy", "\\b(QFile::copy|std::filesystem::copy(_file)?)\\s*\\(", Always);
    add("copy", ".copy", "\\.copy\\s*\\(", FileObjectCall);
    add("link", "link", "\\b(sym)?link(at)?\\s*\\(", NotAMember);
    add("file writer of Qt", "Writer", "\\b(QPdfWriter|QImageWriter|QTextDocumentWriter)\\b", Always);
    add("file stream for writing", "TMy", "\\b(TMyCreateFile|TMyOpenReadWriteFile)\\b", Always);
    add("file stream for writing", "TMyFileStream::k", "\\bTMyFileStream::k(Create|Write)\\b", Always);
    add("temporary file beside a user's file", "TTempFile", "\\bTTempFile\\b", InAChosenFolder);
    // A scope's deletion of a file: where one is made (not each mention).
    add("remove", "TAutoRemoveFile", "\\bTAutoRemoveFile\\s+\\w+\\s*[({]|make_unique<TAutoRemoveFile>", Always);
    return r;
  }();
  return rules;
}

// fopen is checked by its mode literal, which the code copy blanks.
bool FopenWrites(const std::string& rawStatementFromCall) {
  static const std::regex mode("fopen\\s*\\([^;]*,\\s*\"[^\"]*[wa+][^\"]*\"");
  return std::regex_search(rawStatementFromCall, mode);
}

int LineOf(const std::string& text, size_t at) {
  return int(std::count(text.begin(), text.begin() + long(at), '\n')) + 1;
}

std::string LineText(const std::string& text, size_t at) {
  const size_t from = text.rfind('\n', at);
  const size_t start = from == std::string::npos ? 0 : from + 1;
  std::string line = text.substr(start, text.find('\n', at) - start);
  line.erase(0, line.find_first_not_of(' '));
  return line;
}

std::vector<THit> Scan(const fs::path& root) {
  std::vector<THit> hits;
  for (const char* top : {"app", "storage"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      const TSource source = Blank(text.str());
      const std::string file = fs::relative(entry.path(), root).generic_string();
      auto hit = [&](const char* kind, size_t at) {
        hits.push_back({file, kind, LineOf(source.code, at), LineText(source.raw, at)});
      };
      std::set<std::pair<std::string, size_t>> seen;  // one hit per kind and call
      for (const TRule& rule : Rules()) {
        for (size_t found = source.code.find(rule.needle); found != std::string::npos;) {
          const size_t lineStart = source.code.rfind('\n', found) + 1;  // npos + 1 is 0
          size_t lineEnd = source.code.find('\n', found);
          if (lineEnd == std::string::npos) lineEnd = source.code.size();
          found = source.code.find(rule.needle, lineEnd);
          const std::string line = source.code.substr(lineStart, lineEnd - lineStart);
          // Preprocessor lines (#include <QSaveFile>) are no calls.
          if (line.find_first_not_of(' ') != std::string::npos && line[line.find_first_not_of(' ')] == '#') continue;
          for (auto it = std::sregex_iterator(line.begin(), line.end(), rule.pattern); it != std::sregex_iterator();
               ++it) {
            const size_t at = lineStart + size_t(it->position());
            if (!rule.writes(source, at, StatementAt(source.code, at), StatementAt(source.raw, at))) continue;
            const size_t statement = source.code.find_last_of(";{}", at);
            if (seen.insert({rule.kind, statement}).second) hit(rule.kind, at);
          }
        }
      }
      static const std::regex fopen("\\bfopen\\s*\\(");
      for (auto it = std::sregex_iterator(source.code.begin(), source.code.end(), fopen); it != std::sregex_iterator();
           ++it) {
        const size_t at = size_t(it->position());
        const size_t end = source.raw.find(';', at);
        if (FopenWrites(source.raw.substr(at, end == std::string::npos ? std::string::npos : end - at)))
          hit("fopen for writing", at);
      }
    }
  }
  return hits;
}

// The calls that write a file other than through the writer, each with the
// reason it may. count is how many such calls of that kind the file holds.
struct TAllowed {
  const char* file;
  const char* kind;
  int count;
  const char* why;
};

const TAllowed kAllowed[] = {
    // Files of the program's own private folders (0700, the user's alone),
    // never a user's file: working copies, pages shown in the program,
    // scratch files the library fills and the program reads back.
    {"app/platform/exchange_folder.cpp", "mkstemp", 2, "the private exchange folder and a drag notice in it"},
    {"app/platform/exchange_folder.cpp", "rename", 2,
     "a drag notice takes its name in the exchange folder, and a drag folder its name once locked"},
    {"app/platform/exchange_folder.cpp", "remove", 2,
     "a drag folder that could not be prepared, and one no running copy holds any more"},
    {"app/platform/exchange_folder.cpp", "unlink", 2, "a drag notice is deleted when read"},
    {"app/platform/exchange_folder.cpp", "open for writing", 1, "a new drag notice, created exclusively, 0600"},
    {"app/content/item_display.cpp", "remove", 1, "the album page shown in the program, made again"},
    {"app/content/right_pane.cpp", "temporary file beside a user's file", 1,
     "the exclusive name for that page, in the folder of its pictures"},
    {"app/tools/scoped_temp_file.h", "remove", 1, "a private temporary file, removed with its scope"},
    {"app/tools/print_compose.cpp", "remove", 1, "the private scratch copy of a note read for printing"},
    {"app/tools/copy_branch.cpp", "remove", 1, "an attachment's private scratch copy during a copy"},
    {"app/tools/copy_branch.cpp", "mkstemp", 1, "a copy's scratch folder inside its private drag folder"},
    {"app/tools/file_shortcuts.cpp", "remove", 1, "a shortcut file staged privately for the library"},
    {"app/tools/folder_import.cpp", "remove", 2, "scratch files of the import, private"},
    {"app/tools/html_export.cpp", "remove", 1, "the private scratch copy of a note being exported"},
    {"app/tools/parallel_notes_reader.cpp", "remove", 1, "the private scratch copy of a note read back"},
    {"app/foundation/auto_strings.cpp", "remove", 1, "the private unpacked copy of a packed text file"},
    {"app/foundation/dll_wrapper.cpp", "fopen for writing", 1, "the private copy of the library that is loaded"},
    {"app/foundation/dll_wrapper.cpp", "remove", 1, "that copy, once loaded"},
    {"app/mainform/temp_file_sets.cpp", "remove", 1, "attachments exported privately for viewing, removed at exit"},
    {"storage/file_entry.cpp", "file stream for writing", 1, "an entry's private scratch copy"},
    {"storage/file_entry.cpp", "remove", 1, "that scratch copy, removed"},
    // Writes nothing: opens the document the way the library would, to tell
    // a lock from a refusal of the system.
    {"app/mainform/open_failure.cpp", "open for writing", 1, "a probe of the document's open, closed at once"},
    // Owned by the work going on elsewhere (the dragged files, print to file,
    // the editor's text files, the first start).
    {"app/tools/ole_drag.cpp", "unlink", 1, "a dragged file that could not be written whole"},
    // Buffers in memory: no file, named so that a file taken for one shows.
    {"app/content/editor_text_files.cpp", "buffer in memory", 1,
     "the editor's text rendered before the writer writes it"},
    {"app/content/notes_store.cpp", "buffer in memory", 1, "the editor's note rendered before it is stored"},
    {"app/controls/my_rich_edit.cpp", "buffer in memory", 1, "rich text rendered for the clipboard"},
    {"app/controls/rtf/rtf_write_fields_pictures.cpp", "buffer in memory", 1, "a picture encoded into the RTF"},
    {"app/tools/print_file_output.cpp", "QIODevice open for writing", 1,
     "the device Qt's PDF writer writes into opens itself; every byte goes to its TUserFileWriter"},
    {"app/tools/print_file_output.cpp", "file writer of Qt", 1,
     "Qt's PDF writer paints into a device on a TUserFileWriter, which keeps the first failed write"},
    {"app/tools/print_file_output.h", "file writer of Qt", 2, "that PDF writer's declaration and member"},
    {"app/tools/print_job.cpp", "setOutputFileName", 2, "printing into the file the print-to-file output made"},
    {"app/controls/wide_strings.cpp", "QSaveFile", 1, "a list of lines saved by the editor"},
    {"app/controls/wide_strings.cpp", "QIODevice open for writing", 1, "that QSaveFile's open"},
    {"app/foundation/user_folders.cpp", "copy", 1, "the first start's copy of the example document"},
    {"app/foundation/user_folders.cpp", "remove", 1, "that copy, removed when it failed"},
    // The document's backup: the library makes the copy under a fresh name
    // beside the document, and the copy takes the backup's name through the
    // writer.
    {"app/mainform/document_session.cpp", "temporary file beside a user's file", 1,
     "the exclusive name the backup copy is made under, beside the document"},
    {"app/mainform/document_session.cpp", "unlink", 1, "that name, when the library could not make the copy"},
    // The library's document itself: written in place by its own format,
    // which keeps the last saved state whole at every write.
    {"storage/struct_storage_load.cpp", "file stream for writing", 1, "the document opened for writing"},
};

TEST(UserFileWritesAuditTest, EveryWriteOfAFileOutsideTheWriterIsListedWithItsReason) {
  const std::vector<THit> hits = Scan(ORLUNE_SOURCE_DIR);
  std::map<std::pair<std::string, std::string>, std::vector<const THit*>> found;
  for (const THit& h : hits) found[{h.file, h.kind}].push_back(&h);
  std::map<std::pair<std::string, std::string>, const TAllowed*> allowed;
  for (const TAllowed& a : kAllowed) {
    EXPECT_TRUE(a.count == 0 || *a.why) << a.file << ": every exception says why";
    allowed[{a.file, a.kind}] = &a;
  }
  for (const auto& [key, calls] : found) {
    const auto it = allowed.find(key);
    const int count = it == allowed.end() ? 0 : it->second->count;
    if (int(calls.size()) <= count) continue;
    std::string list;
    for (const THit* h : calls) list += "\n  " + h->file + ":" + std::to_string(h->line) + ": " + h->text;
    ADD_FAILURE() << key.first << " has " << calls.size() << " call(s) of the kind '" << key.second << "', " << count
                  << " allowed. Write users' files through TUserFileWriter, or list the call with "
                  << "its reason:" << list;
  }
  for (const TAllowed& a : kAllowed) {
    const auto it = found.find({a.file, a.kind});
    const int count = it == found.end() ? 0 : int(it->second.size());
    EXPECT_GE(count, a.count) << a.file << " (" << a.kind << "): fewer calls than listed; shrink the list";
  }
}

TEST(UserFileWritesAuditTest, TheScanFindsEachKindOfWrite) {
  // The rules on a few lines of their own: each writing call is found, and
  // what only looks like one is not.
  const std::string sample =
      "void f() {\n"
      "  std::rename(a, b);\n"
      "  ::unlink(a);\n"
      "  int fd = ::open(p, O_WRONLY | O_CREAT, 0666);\n"
      "  int rd = ::open(p, O_RDONLY);\n"
      "  FILE* w = std::fopen(p, \"wb\");\n"
      "  FILE* r = std::fopen(p, \"rb\");\n"
      "  QFile out(name);\n"
      "  out.open(QIODevice::WriteOnly);\n"
      "  QBuffer buffer;\n"
      "  buffer.open(QIODevice::WriteOnly);\n"
      "  text.truncate(3);\n"
      "  ::ftruncate(fd, 0);\n"
      "  printer.setOutputFileName(p);\n"
      "  // std::rename(in, a comment);\n"
      "  Show(\"Fails to rename(x) the file\");\n"
      "  TMyCreateFile made(p);\n"
      "  open(QIODevice::WriteOnly);\n"
      "  reader.open(QIODevice::ReadOnly);\n"
      "}\n";
  const fs::path root = fs::temp_directory_path() / ("orlune-audit-" + std::to_string(::getpid()));
  fs::create_directories(root / "app");
  fs::create_directories(root / "storage");
  std::ofstream(root / "app/sample.cpp") << sample;
  std::vector<std::string> kinds;
  for (const THit& h : Scan(root)) kinds.push_back(std::to_string(h.line) + " " + h.kind);
  fs::remove_all(root);
  std::sort(kinds.begin(), kinds.end(),
            [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
  const std::vector<std::string> expected = {"2 rename",
                                             "3 unlink",
                                             "4 open for writing",
                                             "6 fopen for writing",
                                             "9 QIODevice open for writing",
                                             "11 buffer in memory",
                                             "13 truncate",
                                             "14 setOutputFileName",
                                             "17 file stream for writing",
                                             "18 QIODevice open for writing"};
  EXPECT_EQ(kinds, expected);
}

}  // namespace
