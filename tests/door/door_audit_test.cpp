// Every file a user picked or a document names is read and written through
// the one door in common/ (user_file_writer, user_file_reader,
// user_file_stream). Held here by what the compiler produced: each object of
// the product may import a file function only where the allow-list says what
// it opens, and no entry may be a user's file.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "door/allow_list.h"
#include "door/object_imports.h"

namespace door {
namespace {

// A file that cannot be opened gives an empty text and no error of its own. The caller has to
// notice that, as SetUp does by refusing an empty list.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every line brings its own line break in front, so the result can follow a colon directly, and no
// lines add nothing to the message.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n  " + line;
  return text;
}

// Loads the object list and the allow-list afresh for each test that uses it. A fatal failure in
// SetUp keeps the test's body from running, so the tests may rely on a product group with objects
// and on a list that parsed without errors.
class DoorAudit : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    groups_ = ReadObjectList(DOOR_OBJECT_LIST, &error);
    ASSERT_EQ(error, "");
    // The index operator makes a missing group as an empty one, so a list without the group and a
    // group without objects both fail here.
    ASSERT_FALSE(groups_["product"].empty()) << DOOR_OBJECT_LIST << " lists no object of the product";
    std::vector<std::string> errors;
    allowed_ = ParseAllowList(ReadText(DOOR_ALLOW_LIST), &errors);
    // Checked before the empty list below: if every line were refused, the entries would be empty
    // too, and "cannot read" would be the wrong message.
    ASSERT_TRUE(errors.empty()) << DOOR_ALLOW_LIST << ":" << Joined(errors);
    ASSERT_FALSE(allowed_.empty()) << "cannot read " << DOOR_ALLOW_LIST;
  }

  std::map<std::string, std::vector<TObjectFile>> groups_;
  std::vector<TAllowedImport> allowed_;
};

// Holds the product's imports and the list against each other in both directions. Both results are
// expectations, not assertions, so one run shows the missing entries and the outdated ones
// together.
TEST_F(DoorAudit, EveryFileFunctionTheProductImportsIsListedWithWhatItOpens) {
  const std::vector<TObjectFile>& product = groups_["product"];
  std::string error;
  const auto imports = FileImports(DOOR_NM, product, &error);
  // FileImports returns an empty map when it fails. Going on with that would make the entries of
  // every audited object look stale, so the error has to stop the test first.
  ASSERT_EQ(error, "");
  // The whole product is passed as audited, not just the objects found in imports. An object that
  // lost its last file function is absent from imports, and its entries must still be judged.
  const TAuditResult result = Audit(imports, allowed_, product);
  EXPECT_TRUE(result.unlisted.empty())
      << "Objects import a file function the list does not allow. Read and write users' files through "
         "common/user_file_writer.h or common/user_file_reader.h; for a file of the program's own, its private "
         "temporary folder or memory, add these lines to "
      << DOOR_ALLOW_LIST << " with the kind and what it opens:" << Joined(result.unlisted)
      << "\nThe imports:" << Joined(result.unlistedDetails);
  EXPECT_TRUE(result.stale.empty()) << DOOR_ALLOW_LIST << " lists imports that are gone:" << Joined(result.stale);
  RecordProperty("objects_importing_file_functions", int(imports.size()));
  std::cout << imports.size() << " of " << product.size() << " objects import a file function\n";
}

// Each probe object holds one ordinary call, and the audit names its file
// function however the call is spelled.
const std::map<std::string, std::string> kProbes = {
    {"file_write_only", "QFile::open"},
    {"io_device_base_write_only", "QFile::open"},
    {"new_only", "QFile::open"},
    {"image_save", "QImage::save"},
    {"file_resize", "QFile::resize"},
    {"settings_path", "QSettings"},
    {"std_filebuf", "std::basic_filebuf::open"},
    {"set_permissions", "QFile::setPermissions"},
    {"flags_in_a_variable", "open"},
    {"ofstream_of_a_string", "std::basic_filebuf::open"},
    {"rename", "rename"},
    {"save_file", "QSaveFile"},
    {"remove_recursively", "QDir::removeRecursively"},
    {"process_output_file", "QProcess::setStandardOutputFile"},
    {"fopen_for_appending", "fopen"},
    {"file_object_remove", "QFile::remove"},
    {"filesystem_remove", "std::filesystem::remove"},
    {"posix_open_read_only", "open"},
    {"image_of_a_path", "QImage(const QString&)"},
    {"image_reader_of_a_path", "QImageReader(const QString&)"},
    {"icon_of_a_name", "QIcon(const QString&)"},
    {"pixmap_load", "QPixmap::load"},
    {"mime_type_for_file", "QMimeDatabase::mimeTypeForFile"},
    {"io_device_base_read_only", "QFile::open"},
    {"mode_on_the_next_line", "QFile::open"},
    {"ifstream_of_a_path", "std::basic_filebuf::open"},
    {"open_through_a_device", "QFile(const QString&)"},
};

// Cuts the folders and everything from the first dot: "x/rename.cpp" becomes "rename". A name
// without a slash is kept from its start, because npos + 1 is 0.
std::string ProbeName(const std::string& object) {
  std::string name = object.substr(object.rfind('/') + 1);
  return name.substr(0, name.find('.'));
}

TEST_F(DoorAudit, NamesTheFileFunctionOfEachOrdinaryCall) {
  // count, unlike the index operator, adds no group, so a missing one is told from an empty one.
  // An empty group is not skipped; it fails in the last loop, where no probe is found built.
  if (!groups_.count("probe")) GTEST_SKIP() << "the probe calls are built with the program only";
  const std::vector<TObjectFile>& probes = groups_["probe"];
  std::string error;
  const auto imports = FileImports(DOOR_NM, probes, &error);
  ASSERT_EQ(error, "");
  // The probes go through the same allow-list as the product, so an entry for a probe's import
  // would hide it from unlisted and fail the test. The stale entries are not looked at here.
  const TAuditResult result = Audit(imports, allowed_, probes);
  const std::set<std::string> unlisted(result.unlisted.begin(), result.unlisted.end());
  std::set<std::string> built;
  for (const TObjectFile& probe : probes) {
    const std::string name = ProbeName(probe.name);
    built.insert(name);
    const auto expected = kProbes.find(name);
    if (expected == kProbes.end()) {
      ADD_FAILURE() << "the probe " << name << " says not what the audit should name";
      continue;
    }
    // Gathers what was found for this probe only for the failure message; it decides nothing.
    std::string named;
    const auto found = imports.find(probe.name);
    if (found != imports.end())
      for (const TFileImport& import : found->second) named += " " + import.function;
    // Comparing whole PasteLine texts ties the function to this very probe, so the same function
    // imported by another probe does not count. Further imports of the probe are allowed.
    EXPECT_TRUE(unlisted.count(PasteLine(probe.name, expected->second)))
        << name << ": expected " << expected->second << " among the unlisted imports, found:" << named;
  }
  // The loop above sees only probes that were built. This one goes the other way, so a probe
  // dropped from the build cannot pass unnoticed.
  for (const auto& [name, function] : kProbes)
    EXPECT_TRUE(built.count(name)) << "the probe " << name << " is not built";
}

TEST(DoorAllowList, RefusesAnEntryThatIsNoneOfTheKindsOrSaysNotWhatItOpens) {
  const char* const list =
      "# a comment\n"
      "app/a.cpp | QFile::open | program | the glyphs of the program folder\n"
      "app/b.cpp | QFile::open | user | the user's picked page\n"
      "app/c.cpp | QFile::open | <door|program|private|memory> | <what it opens>\n"
      "app/d.cpp | rename | private |\n"
      "app/a.cpp | QFile::open | private | the same object and function again\n"
      "app/e.cpp rename private a line without its bars\n";
  std::vector<std::string> errors;
  const std::vector<TAllowedImport> entries = ParseAllowList(list, &errors);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].object, "app/a.cpp");
  std::vector<int> refused;
  for (const std::string& e : errors) refused.push_back(std::stoi(e.substr(e.find(' ') + 1)));
  EXPECT_EQ(refused, (std::vector<int>{3, 4, 5, 6, 7})) << Joined(errors);
}

// Two objects import the same function but only one is listed, which shows that an entry covers
// its own object alone.
TEST(DoorAllowList, AnEntryWhoseImportIsGoneIsStaleAndAnotherObjectsIsNoCover) {
  const std::vector<TObjectFile> audited = {{"app/a.cpp", "a.o"}, {"app/b.cpp", "b.o"}};
  std::map<std::string, std::vector<TFileImport>> imports;
  imports["app/a.cpp"] = {{"QFile::open", {"QFile::open(QFlags<QIODeviceBase::OpenModeFlag>)"}}};
  imports["app/b.cpp"] = {{"QFile::open", {"QFile::open(QFlags<QIODeviceBase::OpenModeFlag>)"}}};
  const std::vector<TAllowedImport> allowed = {
      {"app/a.cpp", "QFile::open", "program", "a template", 1},
      {"app/a.cpp", "rename", "private", "a scratch file", 2},
      {"app/gone.cpp", "unlink", "private", "an object no longer built", 3},
      {"storage/x.cpp", "open", "door", "a layer this build leaves out", 4},
  };
  const TAuditResult result = Audit(imports, allowed, audited);
  EXPECT_EQ(result.unlisted, (std::vector<std::string>{PasteLine("app/b.cpp", "QFile::open")}));
  ASSERT_EQ(result.stale.size(), 2u) << Joined(result.stale);
  EXPECT_EQ(result.stale[0].rfind("line 2:", 0), 0u);
  EXPECT_EQ(result.stale[1].rfind("line 3:", 0), 0u);
}

// An empty expected name means the symbol is no file function. "__open64_2" loses its "__" and
// "_2", then its "64", and ends as "open"; "pread64" folds to "pread", which is not among the C
// functions. "renameat2" has no leading "__" and stays whole. Mangled names are matched after
// demangling, so constructors of one class differ by their arguments.
TEST(DoorFileFunctions, FoldsEachSpellingOfACFunctionAndLeavesOthersAlone) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"open64", "open"},
      {"__open_2", "open"},
      {"__open64_2", "open"},
      {"__openat64_2", "openat"},
      {"fopen64", "fopen"},
      {"ftruncate64", "ftruncate"},
      {"renameat2", "renameat2"},
      {"mkostemp64", "mkostemp"},
      {"read", ""},
      {"pread64", ""},
      {"close", ""},
      {"fstat64", ""},
      {"strlen", ""},
      {"__stack_chk_fail", ""},
      {"_ZN5QFile4openE6QFlagsIN13QIODeviceBase12OpenModeFlagEE", "QFile::open"},
      {"_ZN6QImageC1ERK7QStringPKc", "QImage(const QString&)"},
      {"_ZN5QFileC1ERK7QString", "QFile(const QString&)"},
      {"_ZN5QFileC1Ev", ""},
      {"_ZN6QImageC1Eiii", ""},  // a size: no file
      {"_ZN5QIconC1ERK7QString", "QIcon(const QString&)"},
      {"_ZN5QIconC1ERK7QPixmap", ""},
      {"_ZNK6QImage4saveEP9QIODevicePKci", ""},  // into a device, audited where it is opened
      {"_ZN7QBuffer4openE6QFlagsIN13QIODeviceBase12OpenModeFlagEE", "QBuffer::open"},
      {"_ZNSt14basic_ifstreamIcSt11char_traitsIcEEC1EPKcSt13_Ios_Openmode", "std::basic_filebuf::open"},
      {"_ZNSt14basic_ifstreamIcSt11char_traitsIcEEC1Ev", ""},
      {"_ZNSt10filesystem6removeERKNS_7__cxx114pathE", "std::filesystem::remove"},
      {"_ZNSt10filesystem9file_sizeERKNS_7__cxx114pathE", ""},
  };
  for (const auto& [symbol, function] : cases) EXPECT_EQ(FileFunctionOf(symbol), function) << symbol;
}

}  // namespace
}  // namespace door
