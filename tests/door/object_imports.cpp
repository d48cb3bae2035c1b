#include "door/object_imports.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

extern char** environ;

namespace door {
namespace {

// The C functions that open, make, change or remove a file by name or on a
// descriptor's file. Their large-file and fortified spellings (open64,
// __open_2, __open64_2, fopen64, ftruncate64, ...) fold into these names.
const char* const kCFunctions[] = {
    "open", "openat", "creat", "open_by_handle_at", "fopen", "freopen", "shm_open",
    // names and links
    "rename", "renameat", "renameat2", "link", "linkat", "symlink", "symlinkat",
    // removal
    "unlink", "unlinkat", "remove", "rmdir",
    // new files and folders
    "mkdir", "mkdirat", "mkfifo", "mkfifoat", "mknod", "mknodat", "mkstemp", "mkostemp", "mkstemps", "mkostemps",
    "mkdtemp", "mktemp", "tmpfile", "tmpnam", "tempnam",
    // size, rights, owner, times, attributes
    "truncate", "ftruncate", "fallocate", "posix_fallocate", "chmod", "fchmod", "fchmodat", "chown", "fchown", "lchown",
    "fchownat", "utime", "utimes", "futimes", "lutimes", "futimesat", "utimensat", "futimens", "setxattr", "lsetxattr",
    "fsetxattr", "removexattr", "lremovexattr", "fremovexattr",
    // code loaded from a file, and the call that can stand for any of these
    "dlopen", "dlmopen", "syscall",
    // zlib and libxml2 opening files by name
    "gzopen", "gzopen_w", "xmlReadFile", "htmlReadFile", "xmlParseFile", "htmlParseFile", "xmlCtxtReadFile",
    "htmlCtxtReadFile", "xmlSAXUserParseFile", "htmlSAXParseFile", "xmlParserInputBufferCreateFilename",
    "xmlOutputBufferCreateFilename", "xmlSaveFile", "xmlSaveFileEnc", "xmlSaveFormatFile", "xmlSaveFormatFileEnc",
    "htmlSaveFile", "htmlSaveFileEnc", "htmlSaveFileFormat", "xmlSaveToFilename"};

std::string FoldCSpelling(std::string name) {
  if (name.rfind("__", 0) == 0 && name.size() > 4 && name.compare(name.size() - 2, 2, "_2") == 0)
    name = name.substr(2, name.size() - 4);
  if (name.size() > 2 && name.compare(name.size() - 2, 2, "64") == 0) name.resize(name.size() - 2);
  return name;
}

// The C++ ones, by their demangled names: each family's name as the
// allow-list writes it, and what a symbol of it looks like. A path is a
// QString, a char pointer, a std::string or a std::filesystem::path.
struct TCppFamily {
  const char* function;
  const char* pattern;
};

#define BY_NAME "(QString const&|QFileInfo const&|QUrl const&)"
#define STD_PATH "(char const\\*|std::__cxx11::basic_string<char|std::filesystem::__cxx11::path const&|std::string)"

const TCppFamily kCppFamilies[] = {
    // Qt's files and folders.
    {"QFile::open", "^QFile::open\\("},
    // A device's open through a pointer or reference is a virtual call that
    // imports nothing; every file device is named where it is made.
    {"QFile(const QString&)", "^QFile::(QFile\\(QString const&|setFileName\\()"},
    {"QIODevice::open", "^QIODevice::open\\("},
    {"QFileDevice::open", "^QFileDevice::open\\("},
    {"QBuffer::open", "^QBuffer::open\\("},
    {"QFile::resize", "^QFile(Device)?::resize\\("},
    {"QFile::remove", "^QFile::remove\\("},
    {"QFile::rename", "^QFile::rename\\("},
    {"QFile::copy", "^QFile::copy\\("},
    {"QFile::link", "^QFile::link\\("},
    {"QFile::moveToTrash", "^QFile::moveToTrash\\("},
    {"QFile::setPermissions", "^QFile::setPermissions\\("},
    {"QFileDevice::setPermissions", "^QFileDevice::setPermissions\\("},
    {"QFileDevice::setFileTime", "^QFileDevice::setFileTime\\("},
    {"QSaveFile", "^QSaveFile::(QSaveFile|open|commit|setFileName)\\("},
    {"QTemporaryFile", "^QTemporaryFile::(QTemporaryFile|open|createNativeFile|rename|setFileTemplate)\\("},
    {"QTemporaryDir", "^QTemporaryDir::QTemporaryDir\\("},
    {"QLockFile", "^QLockFile::(QLockFile|lock|tryLock)\\("},
    {"QDir::remove", "^QDir::remove\\("},
    {"QDir::rename", "^QDir::rename\\("},
    {"QDir::mkdir", "^QDir::mkdir\\("},
    {"QDir::mkpath", "^QDir::mkpath\\("},
    {"QDir::rmdir", "^QDir::rmdir\\("},
    {"QDir::rmpath", "^QDir::rmpath\\("},
    {"QDir::removeRecursively", "^QDir::removeRecursively\\("},
    // Pictures, icons and movies read or written by their file's name.
    {"QImage::save", "^QImage::save\\(" BY_NAME},
    {"QImage::load", "^QImage::load\\(" BY_NAME},
    {"QImage(const QString&)", "^QImage::QImage\\(" BY_NAME},
    {"QPixmap::save", "^QPixmap::save\\(" BY_NAME},
    {"QPixmap::load", "^QPixmap::load\\(" BY_NAME},
    {"QPixmap(const QString&)", "^QPixmap::QPixmap\\(" BY_NAME},
    {"QBitmap(const QString&)", "^QBitmap::(QBitmap\\(" BY_NAME "|fromFile\\()"},
    {"QImageReader(const QString&)",
     "^QImageReader::(QImageReader\\(" BY_NAME "|setFileName\\(|imageFormat\\(" BY_NAME ")"},
    {"QImageWriter(const QString&)", "^QImageWriter::(QImageWriter\\(" BY_NAME "|setFileName\\()"},
    {"QIcon(const QString&)", "^QIcon::QIcon\\(" BY_NAME},
    {"QIcon::addFile", "^QIcon::addFile\\("},
    {"QMovie(const QString&)", "^QMovie::(QMovie\\(" BY_NAME "|setFileName\\()"},
    {"QPicture::load", "^QPicture::load\\(" BY_NAME},
    {"QPicture::save", "^QPicture::save\\(" BY_NAME},
    {"QAbstractFileIconProvider::icon", "^Q(Abstract)?FileIconProvider::icon\\(QFileInfo const&"},
    // Settings, types, processes, documents, printers and code, by a file's name.
    {"QSettings", "^QSettings::QSettings\\("},
    {"QMimeDatabase::mimeTypeForFile", "^QMimeDatabase::mimeTypeForFile\\("},
    {"QMimeDatabase::mimeTypeForUrl", "^QMimeDatabase::mimeTypeForUrl\\("},
    {"QProcess::setStandardOutputFile", "^QProcess::setStandardOutputFile\\("},
    {"QProcess::setStandardInputFile", "^QProcess::setStandardInputFile\\("},
    {"QProcess::setStandardErrorFile", "^QProcess::setStandardErrorFile\\("},
    {"QTextDocumentWriter(const QString&)", "^QTextDocumentWriter::(QTextDocumentWriter\\(" BY_NAME "|setFileName\\()"},
    {"QPdfWriter(const QString&)", "^QPdfWriter::QPdfWriter\\(" BY_NAME},
    {"QPrinter::setOutputFileName", "^QPrinter::setOutputFileName\\("},
    {"QFontDatabase::addApplicationFont", "^QFontDatabase::addApplicationFont\\("},
    {"QLibrary", "^QLibrary::(QLibrary\\(" BY_NAME "|setFileName\\(|setFileNameAndVersion\\()"},
    {"QPluginLoader", "^QPluginLoader::(QPluginLoader\\(" BY_NAME "|setFileName\\()"},
    {"QTranslator::load", "^QTranslator::load\\(" BY_NAME},
    {"QResource::registerResource", "^QResource::registerResource\\(" BY_NAME},
    // The standard library's file streams: every constructor with a name and
    // every open ends in the file buffer's open, which an inlined one imports.
    {"std::basic_filebuf::open",
     "^std::basic_(filebuf|fstream|ifstream|ofstream)<[^()]*>::(open\\(|basic_(i|o)?fstream\\(" STD_PATH ")"},
    {"std::filesystem::remove", "^std::filesystem::remove\\("},
    {"std::filesystem::remove_all", "^std::filesystem::remove_all\\("},
    {"std::filesystem::rename", "^std::filesystem::rename\\("},
    {"std::filesystem::copy", "^std::filesystem::copy\\("},
    {"std::filesystem::copy_file", "^std::filesystem::copy_file\\("},
    {"std::filesystem::copy_symlink", "^std::filesystem::copy_symlink\\("},
    {"std::filesystem::create_directory", "^std::filesystem::create_directory\\("},
    {"std::filesystem::create_directories", "^std::filesystem::create_directories\\("},
    {"std::filesystem::create_symlink", "^std::filesystem::create_(directory_)?symlink\\("},
    {"std::filesystem::create_hard_link", "^std::filesystem::create_hard_link\\("},
    {"std::filesystem::resize_file", "^std::filesystem::resize_file\\("},
    {"std::filesystem::permissions", "^std::filesystem::permissions\\("},
    {"std::filesystem::last_write_time", "^std::filesystem::last_write_time\\([^,()]*, std::chrono"},
};

#undef BY_NAME
#undef STD_PATH

std::string Demangled(const std::string& raw) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(raw.c_str(), nullptr, nullptr, &status),
                                                   &std::free);
  return status == 0 && name ? std::string(name.get()) : raw;
}

// nm's output for the given objects, or an error naming what failed. The
// arguments go to nm as they stand, with no shell between.
bool RunNm(const std::string& nm, const std::vector<TObjectFile>& objects, std::string* out, std::string* error) {
  std::vector<std::string> args = {nm, "--undefined-only", "--portability", "--print-file-name"};
  for (const TObjectFile& o : objects) args.push_back(o.path);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    *error = std::string("cannot make a pipe for nm: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, nm.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    *error = "cannot start '" + nm + "': " + std::strerror(spawned);
    return false;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n > 0) {
      out->append(buffer, size_t(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *error = "'" + nm + "' failed on the object files (status " + std::to_string(status) + "); its messages are above";
    return false;
  }
  return true;
}

}  // namespace

std::map<std::string, std::vector<TObjectFile>> ReadObjectList(const std::string& listFile, std::string* error) {
  std::map<std::string, std::vector<TObjectFile>> groups;
  std::ifstream in(listFile);
  if (!in) {
    *error = "cannot read the object list '" + listFile + "': " + std::strerror(errno);
    return groups;
  }
  std::string group, folder, target, line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line.front() == '[') {
      group = line.substr(1, line.find(']') - 1);
      groups[group];
    } else if (line.front() == '@') {
      std::istringstream words(line.substr(1));
      words >> folder >> target;
    } else if (line.size() > 2 && line.compare(line.size() - 2, 2, ".o") == 0) {
      // A precompiled header (.gch, .pch) is listed too and holds no code.
      // .../CMakeFiles/<target>.dir/<source below the target's folder>.o
      const std::string mark = "/CMakeFiles/" + target + ".dir/";
      const size_t at = line.rfind(mark);
      std::string source = at == std::string::npos ? line : line.substr(at + mark.size());
      if (source.size() > 2 && source.compare(source.size() - 2, 2, ".o") == 0) source.resize(source.size() - 2);
      groups[group].push_back({folder == "." ? source : folder + "/" + source, line});
    }
  }
  return groups;
}

std::string FileFunctionOf(const std::string& raw) {
  if (raw.rfind("_Z", 0) != 0) {
    static const std::set<std::string> cFunctions(std::begin(kCFunctions), std::end(kCFunctions));
    const std::string folded = FoldCSpelling(raw);
    return cFunctions.count(folded) ? folded : cFunctions.count(raw) ? raw : std::string();
  }
  static const std::vector<std::pair<std::string, std::regex>> families = [] {
    std::vector<std::pair<std::string, std::regex>> f;
    for (const TCppFamily& family : kCppFamilies) f.emplace_back(family.function, std::regex(family.pattern));
    return f;
  }();
  const std::string name = Demangled(raw);
  for (const auto& [function, pattern] : families)
    if (std::regex_search(name, pattern)) return function;
  return std::string();
}

std::map<std::string, std::vector<TFileImport>> FileImports(const std::string& nm,
                                                            const std::vector<TObjectFile>& objects,
                                                            std::string* error) {
  std::map<std::string, std::vector<TFileImport>> imports;
  std::string out;
  if (objects.empty() || !RunNm(nm, objects, &out, error)) return imports;
  std::map<std::string, std::string> nameOf;
  for (const TObjectFile& o : objects) nameOf[o.path] = o.name;

  // "<object>: <symbol> U", one line per undefined symbol (llvm-nm adds
  // "0 0" after the type). The object is the listed path the line starts with.
  std::map<std::string, std::map<std::string, std::set<std::string>>> found;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    auto object = nameOf.end();
    size_t colon = line.find(": ");
    while (colon != std::string::npos && (object = nameOf.find(line.substr(0, colon))) == nameOf.end())
      colon = line.find(": ", colon + 1);
    if (object == nameOf.end()) {
      *error = "nm named an object it was not given: " + line;
      return {};
    }
    std::istringstream rest(line.substr(colon + 2));
    std::string raw;
    rest >> raw;
    const std::string function = FileFunctionOf(raw);
    if (function.empty()) continue;
    found[object->second][function].insert(Demangled(raw));
  }
  for (const auto& [object, functions] : found)
    for (const auto& [function, symbols] : functions) imports[object].push_back({function, symbols});
  return imports;
}

}  // namespace door
