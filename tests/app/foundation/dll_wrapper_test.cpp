/*
 * Tests the binding to the storage library by loading a real copy of it from a temporary program
 * folder. A test either makes its own TDVK_DllWrapper for a given path or uses the process-wide
 * binding, which GetDvkLibrary makes on demand from ConfigOptions.programFolder and FreeDvkLibrary
 * drops. A test that changes that global folder frees the binding and restores the folder at its
 * end, so later tests do not use a library from a deleted place. The other cases cover packed text
 * files, the callback that collects entry names, and the count of document changes.
 */
#include "foundation/dll_wrapper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/my_tools.h"
#include "foundation/auto_strings.h"
#include "foundation/config_options.h"
#include "foundation/dvk_change_count.h"
#include "platform/exception.h"
#include "support/own_temp_folder.h"

namespace {

const QString kBuiltLibrary = QStringLiteral(ORLUNE_PROGRAM_DIR "/libdvk.so");

// A program folder of our own holding a copy of the built library.
class ProgramFolder {
 public:
  // Without the library the folder stays empty, as the failure cases need. A wrapper declared
  // after this object is destroyed first, so it is gone before the folder is deleted.
  explicit ProgramFolder(bool withLibrary = true) {
    if (withLibrary) {
      EXPECT_TRUE(QFile::copy(kBuiltLibrary, LibraryPath()));
    }
  }
  QString LibraryPath() const { return dir.filePath("libdvk.so"); }
  std::string Folder() const { return dir.path().toStdString() + "/"; }
  QString File(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

// The function must return void, because a failing ASSERT_TRUE leaves it with a plain return.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  // A file that cannot be opened gives a text of its own, so it is not mistaken for an empty one.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Turns a thrown Exception into its message so that a test can check the wording. A call that
// returns normally gives a fixed text that matches none of the expected messages; exceptions of
// other types pass through.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "<no exception>";
}

}  // namespace

TEST(DllWrapperTest, BindsAllExportsByNameFromTheProgramFolder) {
  ProgramFolder program;
  TDVK_DllWrapper dvk(program.LibraryPath().toStdString());
  int bound = 0;
  // Exports that may change a document go through a counting stand-in.
#define EXPECT_BOUND(name)                                                                 \
  EXPECT_NE(dvk.name, nullptr) << #name;                                                   \
  if (!dvk.CountsChanges() || !MayChangeDocuments(#name)) {                                \
    EXPECT_EQ(reinterpret_cast<void*>(dvk.name), dvk.GetProc(#name)) << #name;             \
  }                                                                                        \
  ++bound;
  DVK_EXPORT_LIST(EXPECT_BOUND)
#undef EXPECT_BOUND
  EXPECT_EQ(bound, 90);
  // The name table has 90 entries, so indexes 0 and 89 are its two ends.
  EXPECT_STREQ(DvkExportNames()[0], "_get_version");
  EXPECT_STREQ(DvkExportNames()[89], "dvk_file_getpacklevel");
  EXPECT_GE(dvk._get_version(), 0x20004);
  EXPECT_EQ(dvk.GetProc("no_such_export"), nullptr);
}

TEST(DllWrapperTest, AMissingLibraryFailsToLoad) {
  ProgramFolder program(false);
  const std::string path = program.LibraryPath().toStdString();
  // A reverse search from position 0 can match only at the start, so a result of 0 means the
  // message begins with this text.
  EXPECT_EQ(MessageOf([&] { TDVK_DllWrapper dvk(path); }).rfind("Fails to load '" + path + "'", 0), 0u);
}

TEST(DllWrapperTest, ALibraryLackingAnExportIsRefusedByName) {
  ProgramFolder program;
  TDVK_DllWrapper dvk(program.LibraryPath().toStdString());
  TDvkExports exports;
  // The first name, the last and one between them are hidden in turn. Even with the last one
  // hidden, when the other 89 can be found, no member may be set. The same exports object serves
  // all three rounds, so anything bound in one would still show in the next.
  for (const char* hidden : {"_get_version", "dvk_lock", "dvk_file_getpacklevel"}) {
    const std::string message = MessageOf([&] {
      BindDvkExports(
          exports, [&](const char* name) { return std::string(name) == hidden ? nullptr : dvk.GetProc(name); },
          "libdvk.so");
    });
    EXPECT_NE(message.find("'libdvk.so' lacks the export '" + std::string(hidden) + "'"), std::string::npos) << message;
    EXPECT_EQ(exports.dvk_open, nullptr);  // nothing half-bound
  }
  // A real library that is not the storage library is refused at its first export.
  const std::string zlib = "/lib/x86_64-linux-gnu/libz.so.1";
  // The path exists only on some systems; elsewhere this check is passed over. The library itself
  // loads, so the refusal comes from the missing name.
  if (MyTools::PathExists(zlib.c_str())) {
    EXPECT_NE(MessageOf([&] { TDVK_DllWrapper other(zlib); }).find("lacks the export '_get_version'"),
              std::string::npos);
  }
}

TEST(DllWrapperTest, ProcessWideBindingIsMadeOnceAndRetriedAfterAFailure) {
  ProgramFolder program(false);
  const std::string saved = ConfigOptions.programFolder;
  // A binding left by an earlier test would simply be returned, and the failure expected below
  // would not occur.
  FreeDvkLibrary();
  ConfigOptions.programFolder = program.Folder();
  const std::string message = MessageOf([] { GetDvkLibrary(); });
  EXPECT_NE(message.find("'" + program.LibraryPath().toStdString() + "'"), std::string::npos) << message;
  EXPECT_NE(message.find("Reinstall"), std::string::npos) << message;
  // Starting at position 1 skips the phrase at the very beginning, so only a second one would be
  // found.
  EXPECT_EQ(message.find("Fails to load", 1), std::string::npos) << message;  // said once

  ASSERT_TRUE(QFile::copy(kBuiltLibrary, program.LibraryPath()));
  // The failure was not remembered: with the library now in place the same call succeeds, and a
  // further call returns the same pointer.
  TDVK_DllWrapper* first = GetDvkLibrary();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetDvkLibrary(), first);
  EXPECT_EQ(first->Path(), program.LibraryPath().toStdString());
  FreeDvkLibrary();
  ConfigOptions.programFolder = saved;
}

TEST(DllWrapperTest, PackedTextFilesAreRecognisedAndUnpackedThroughTheLibrary) {
  ProgramFolder program;
  TDVK_DllWrapper dvk(program.LibraryPath().toStdString());
  const QByteArray text = "root0=folder.bmp\r\nleaf0=note.bmp\r\n";
  WriteBytes(program.File("plain.txt"), text);
  // The library packs the body only; the four bytes that mark a packed text file are put in front
  // of it by hand in the next step.
  ASSERT_TRUE(dvk._pack_file(program.File("plain.txt").toUtf8(), program.File("body.bin").toUtf8(), 0, 9));
  WriteBytes(program.File("packed.txt"), QByteArray("\x47\x57\x31\x01", 4) + ReadBytes(program.File("body.bin")));
  // All four leading bytes must match: this file ends after three, and the next one differs in the
  // fourth.
  WriteBytes(program.File("short.txt"), QByteArray("\x47\x57\x31", 3));
  WriteBytes(program.File("other.txt"), QByteArray("\x47\x57\x31\x02rest", 8));
  // The mark is right but the body is not, so the file is recognised as packed and still fails to
  // unpack. Recognition therefore promises nothing about the contents.
  WriteBytes(program.File("damaged.txt"), QByteArray("\x47\x57\x31\x01not a packed stream", 23));

  struct Case {
    const char* file;
    bool packed;
    bool unpacks;
  } cases[] = {{"packed.txt", true, true},  {"short.txt", false, false},  {"other.txt", false, false},
               {"plain.txt", false, false}, {"damaged.txt", true, false}, {"missing.txt", false, false}};
  OwnTempFolder ownTemp;
  const QStringList tempBefore = TempFolderListing();
  for (const Case& c : cases) {
    const QByteArray source = program.File(c.file).toUtf8();
    const QString dest = program.File(QString("out-") + c.file);
    EXPECT_EQ(IsPackedDocFile(source), c.packed) << c.file;
    EXPECT_EQ(UnpackDocFile(&dvk, source, dest.toUtf8()), c.unpacks) << c.file;
    if (c.unpacks) {
      EXPECT_EQ(ReadBytes(dest), text);
    }
  }
  // Without a library even the good packed file gives false.
  EXPECT_FALSE(UnpackDocFile(nullptr, program.File("packed.txt").toUtf8(), program.File("x").toUtf8()));

  // The text-file loader reads the packed file through the process-wide binding.
  const std::string saved = ConfigOptions.programFolder;
  ConfigOptions.programFolder = program.Folder();
  // Drops any binding made from another folder, so the load below has to bind from the folder just
  // set.
  FreeDvkLibrary();
  TAutoStrings lines;
  EXPECT_TRUE(lines.LoadTextFile(program.File("packed.txt").toStdString()));
  EXPECT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines.Get(1), "leaf0=note.bmp");
  FreeDvkLibrary();
  ConfigOptions.programFolder = saved;
  EXPECT_EQ(TempFolderListing(), tempBefore);  // no intermediate file left
}

TEST(DllWrapperTest, CollectEntryNamesFiltersByMaskAndKind) {
  struct Entry {
    int32_t isFolder;
    const char* name;
    int32_t attr;
  } entries[] = {{0, "a.txt", 0}, {0, "gone.txt", 4}, {0, "kept.txt", 6}, {1, "sub", 0}, {1, "old", 4}};
  // The mask -5 has every bit but 4. An entry with attribute 4 shares no bit with it and is left
  // out, while 6 & -5 is 2, so kept.txt stays; attribute 0 is taken as well. In kinds, 1 asks for
  // files, 2 for folders and 3 for both.
  struct Case {
    int32_t mask, kinds;
    QStringList files, folders;
  } cases[] = {
      {-5, 3, {"a.txt", "kept.txt"}, {"sub"}},
      {-1, 3, {"a.txt", "gone.txt", "kept.txt"}, {"sub", "old"}},
      {-5, 2, {}, {"sub"}},
      {-5, 1, {"a.txt", "kept.txt"}, {}},
  };
  for (const Case& c : cases) {
    TFindEntries found;
    found.attrMask = c.mask;
    found.kinds = c.kinds;
    // The result is 1 for entries that are filtered out too, so it does not tell whether a name
    // was kept. A context of 0 gives 0, as the last check of this test shows.
    for (const Entry& e : entries)
      EXPECT_EQ(CollectEntryNames(e.isFolder, e.name, "hint", e.attr, reinterpret_cast<intptr_t>(&found)), 1);
    QStringList files, folders;
    for (int i = 0; i < found.fileNames.Count(); ++i) files << found.fileNames[i].c_str();
    for (int i = 0; i < found.folderNames.Count(); ++i) folders << found.folderNames[i].c_str();
    EXPECT_EQ(files, c.files) << c.mask << " " << c.kinds;
    EXPECT_EQ(folders, c.folders) << c.mask << " " << c.kinds;
    // Hints are matched to names by index, so a name left out must not leave its hint behind.
    EXPECT_EQ(found.fileHints.Count(), found.fileNames.Count());
  }
  TFindEntries found;
  CollectEntryNames(0, "kept.txt", "Kept", 6, reinterpret_cast<intptr_t>(&found));
  // The attribute is stored beside the name as it was given.
  EXPECT_EQ(found.fileNames.Objects(0), 6);
  EXPECT_EQ(found.fileHints[0], "Kept");
  found.Clear();
  EXPECT_EQ(found.fileNames.Count(), 0);
  EXPECT_EQ(CollectEntryNames(0, "x", "", 0, 0), 0);
}

// Calls that may change a document move the change count; calls that only
// read, and the getters asked not to create, leave it.
TEST(DllWrapperTest, CallsThatMayChangeADocumentAreCounted) {
  FreeDvkLibrary();  // the counting serves one binding at a time
  ProgramFolder program;
  TDVK_DllWrapper dvk(program.LibraryPath().toStdString());
  ASSERT_TRUE(dvk.CountsChanges());
  const std::string path = program.Folder() + "count.ozt";
  // An empty file is enough for dvk_open to return a document.
  WriteBytes(QString::fromStdString(path), "");
  const std::string body = program.Folder() + "body.txt";
  WriteBytes(QString::fromStdString(body), "some words");
  TStructStorageDocument* doc = dvk.dvk_open(path.c_str(), false, nullptr);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(dvk.dvk_get_folder(doc, "\\A\\", true), nullptr);
  ASSERT_GT(dvk.dvk_import_file(doc, "\\A\\n.txt", body.c_str()), 0);
  TFolderEntry* folder = dvk.dvk_get_folder(doc, "\\A\\", false);
  TFileEntry* file = dvk.dvk_folder_getfile(folder, "n.txt", false);
  auto* entry = reinterpret_cast<_TEntryBase*>(file);
  const std::string out = program.Folder() + "out.txt";
  struct TCase {
    const char* what;
    std::function<void()> call;
    bool counted;
  };
  const TCase cases[] = {
      {"looking a folder up", [&] { dvk.dvk_get_folder(doc, "\\A\\", false); }, false},
      {"looking a file up", [&] { dvk.dvk_folder_getfile(folder, "n.txt", false); }, false},
      {"exporting", [&] { dvk.dvk_file_exportto(file, out.c_str()); }, false},
      {"listing", [&] { dvk.dvk_enum_entries(doc, "\\A\\", &CollectEntryNames, false, 0); }, false},
      {"reading a title", [&] { dvk.dvk_entry_gethint(entry); }, false},
      {"creating a folder", [&] { dvk.dvk_get_folder(doc, "\\B\\", true); }, true},
      {"creating a file", [&] { dvk.dvk_folder_getfile(folder, "m.txt", true); }, true},
      {"importing", [&] { dvk.dvk_import_file(doc, "\\A\\n.txt", body.c_str()); }, true},
      {"setting a title", [&] { dvk.dvk_entry_sethint(reinterpret_cast<_TEntryBase*>(folder), "t"); }, true},
      {"renaming", [&] { dvk.dvk_rename(doc, "\\B\\", "C"); }, true},
      {"saving", [&] { dvk.dvk_save(doc); }, true},
  };
  for (const TCase& c : cases) {
    const uint64_t before = DvkChangeCount();
    c.call();
    // Only whether the count moved is compared, not by how much, so a call may raise it by more
    // than one.
    EXPECT_EQ(DvkChangeCount() != before, c.counted) << c.what;
  }
  // The document is closed through dvk, so this must happen before the wrapper goes out of scope.
  dvk.dvk_close(doc);
}
