// Crash and reopen of the program: a child process runs the real window
// through a seeded script of note typing, attachment changes (add, rename,
// delete), item moves and saves, all through the window's own commands, and
// logs every state it is about to save and every state it has saved. The
// parent kills it with SIGKILL at seeded random moments and reopens the
// document each time: it must show the last saved state, or the one whose
// save the kill interrupted, and every file in it must pass its checksum.
// The next child opens that document in the window and goes on from there.
//
// ORLUNE_KILL_TEST_KILLS sets the number of kills (a bounded dozen by
// default), ORLUNE_KILL_TEST_SEED the seed.
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "forms/list_view.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/note_text.h"

namespace {

constexpr char kChildDocument[] = "ORLUNE_CRASH_CHILD_DOCUMENT";
constexpr char kChildLog[] = "ORLUNE_CRASH_CHILD_LOG";
constexpr char kChildSeed[] = "ORLUNE_CRASH_CHILD_SEED";
constexpr char kChildPhase[] = "ORLUNE_CRASH_CHILD_PHASE";
constexpr char kNotesName[] = "_~_~_notes.rtf";

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// What a user sees of a document: the items in outline order with their
// titles, the text of their notes and their attachments.
struct Item {
  std::string title, note;
  std::map<std::string, std::string> files;  // attachment name -> content
  std::vector<std::unique_ptr<Item>> children;
  Item* parent = nullptr;
};

std::string Serialize(const Item& item) {
  std::string out = "T " + item.title + "\nN " + std::to_string(std::hash<std::string>{}(item.note)) + "\n";
  for (const auto& [name, content] : item.files)
    out += "F " + name + " " + std::to_string(content.size()) + " " +
           std::to_string(std::hash<std::string>{}(content)) + "\n";
  for (const auto& child : item.children) out += Serialize(*child);
  return out + "end\n";
}

std::string Digest(const Item& root) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%016zx", std::hash<std::string>{}(Serialize(root)));
  return buf;
}

struct Listing {
  struct Entry {
    bool folder;
    std::string name, hint;
    int32_t attr;
  };
  std::vector<Entry> entries;
  static int32_t Collect(int32_t isFolder, const char* name, const char* hint, int32_t attr, intptr_t user) {
    reinterpret_cast<Listing*>(user)->entries.push_back({isFolder != 0, name, hint ? hint : "", attr});
    return 1;
  }
};

// Reads the items below folder of an open document into item. Every file of
// the document is read, removed ones too, so that each checksum is checked;
// `bad` collects what does not read back.
void Describe(TDVK_DllWrapper& dvk, TStructStorageDocument* doc, const std::string& folder, const std::string& scratch,
              Item& item, std::string& bad) {
  Listing found;
  if (!dvk.dvk_enum_entries(doc, folder.c_str(), &Listing::Collect, false, intptr_t(&found))) {
    bad += "cannot list " + folder + "\n";
    return;
  }
  for (const Listing::Entry& e : found.entries) {
    const std::string path = folder + e.name;
    if (e.folder) {
      Item* child = item.children.emplace_back(std::make_unique<Item>()).get();
      child->parent = &item;
      child->title = e.hint;
      Describe(dvk, doc, path + "\\", scratch, *child, bad);
      if (e.attr & DVK_ATTR_REMOVED) item.children.pop_back();
      continue;
    }
    std::string content;
    if (dvk.dvk_export_file(doc, path.c_str(), scratch.c_str()) < 0) {
      bad += "unreadable " + path + "\n";
      continue;
    }
    {
      std::ifstream f(scratch, std::ios::binary);
      content.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    std::remove(scratch.c_str());
    if (e.attr & DVK_ATTR_REMOVED) continue;
    if (e.name == kNotesName)
      item.note = NoteTextOf(content);
    else
      item.files[e.name] = content;
  }
}

// The document at path as the library finds it, read-only, with the checksum
// of every file content checked; `bad` says what failed.
std::unique_ptr<Item> DescribeFile(TDVK_DllWrapper& dvk, const std::string& path, std::string& bad) {
  auto root = std::make_unique<Item>();
  TStructStorageDocument* doc = dvk.dvk_open(path.c_str(), true, nullptr);
  if (!doc) {
    bad += "does not open\n";
    return root;
  }
  if (!dvk.dvk_set_integritycheck(doc, true)) bad += "no integrity check\n";
  Describe(dvk, doc, kDocRoot, path + ".entry", *root, bad);
  // Whatever lies outside the outline is read (and checked) too.
  Item rest;
  Describe(dvk, doc, "\\", path + ".entry", rest, bad);
  dvk.dvk_close(doc);
  return root;
}

// Whether the child is inside a save, in memory the parent shares: the
// parent aims some kills into saves, which take a small part of the time.
std::atomic<int>* MapPhase(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  void* at = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  return at == MAP_FAILED ? nullptr : static_cast<std::atomic<int>*>(at);
}

void LogLine(int fd, const std::string& line) {
  const std::string l = line + "\n";
  if (::write(fd, l.data(), l.size()) != ssize_t(l.size())) ::_exit(4);
}

std::string ReadLog(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class WindowCrashReopen : public DocumentsTest {};

// ---- the child: the window at work until it is killed ----

class ChildSession {
 public:
  ChildSession(TMainForm& form, TScriptedPrompts& prompts, const std::string& scratch, int logFd, unsigned seed,
               std::atomic<int>& saving)
      : form_(form), prompts_(prompts), scratch_(scratch), logFd_(logFd), saving_(saving), rng_(seed) {}

  [[noreturn]] void Fail(const std::string& why) {
    LogLine(logFd_, "E " + why);
    ::_exit(3);
  }

  // The model of the document starts as what the window opened; the outline
  // must show the same items.
  void Begin() {
    const std::string copy = scratch_ + "opened.ozt";
    QFile::remove(QString::fromStdString(copy));
    if (!QFile::copy(QString::fromStdString(form_.DocFileName()), QString::fromStdString(copy)))
      Fail("cannot copy the document");
    std::string bad;
    root_ = DescribeFile(*form_.Dvk(), copy, bad);
    if (!bad.empty()) Fail("the opened document: " + bad);
    MapAll();
    CheckOutline("after opening");
    LogLine(logFd_, "D " + Digest(*root_));
    LogLine(logFd_, "R");
  }

  [[noreturn]] void Run() {
    for (int step = 0; step < 200000; ++step) {
      const int op = Chance(100);
      if (op < 30)
        TypeIntoNote();
      else if (op < 42)
        AddAttachment();
      else if (op < 50)
        RenameAttachment();
      else if (op < 57)
        DeleteAttachment();
      else if (op < 72)
        Move();
      else
        Save();
      if (!prompts_.failures.empty()) Fail("unexpected prompt: " + prompts_.failures.front().toStdString());
    }
    Fail("never killed");
  }

 private:
  // What the child did, for the report of a failure.
  void Trace(const std::string& what) { LogLine(logFd_, "O " + what); }

  int Chance(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  void MapAll() {
    items_.clear();
    for (int i = 0; i < form_.MyTreeView1->topLevelItemCount(); ++i) Map(form_.MyTreeView1->topLevelItem(i), *root_, i);
  }

  void Map(TTreeNode* node, Item& parent, int index) {
    if (index >= int(parent.children.size())) Fail("the outline shows more items than the document holds");
    Item& item = *parent.children[size_t(index)];
    items_[node] = &item;
    for (int i = 0; i < node->childCount(); ++i) Map(node->child(i), item, i);
  }

  void CheckOutline(const std::string& when) {
    std::string expected;
    std::function<void(const Item&, int)> walk = [&](const Item& item, int depth) {
      for (const auto& child : item.children) {
        expected += std::string(size_t(depth) * 2, ' ') + child->title + "\n";
        walk(*child, depth + 1);
      }
    };
    walk(*root_, 0);
    const std::string shown = OutlineLines(form_.MyTreeView1);
    if (shown != expected) Fail(when + ": the outline shows\n" + shown + "instead of\n" + expected);
  }

  // Selects a random item and returns its model.
  Item& SelectAny() {
    // In outline order, so that a seed repeats its run.
    std::vector<TTreeNode*> nodes;
    std::function<void(TTreeNode*)> walk = [&](TTreeNode* n) {
      nodes.push_back(n);
      for (int i = 0; i < n->childCount(); ++i) walk(n->child(i));
    };
    for (int i = 0; i < form_.MyTreeView1->topLevelItemCount(); ++i) walk(form_.MyTreeView1->topLevelItem(i));
    TTreeNode* node = nodes[size_t(Chance(int(nodes.size())))];
    if (!form_.SelectNode(node) || form_.SelectedNode() != node) Fail("cannot select " + items_[node]->title);
    QApplication::processEvents();
    Item& item = *items_[node];
    const std::string shown = form_.MyRichEdit1->WideGetText().toStdString();
    if (shown != item.note)
      Fail("the editor shows \"" + shown + "\" as the note of " + item.title + ", not \"" + item.note + "\"");
    CheckAttachments(item);
    return item;
  }

  void CheckAttachments(const Item& item) {
    QStringList shown, expected;
    for (int i = 0; i < form_.ListView1->RowCount(); ++i) shown << form_.ListView1->topLevelItem(i)->text(0);
    for (const auto& [name, content] : item.files) expected << QString::fromStdString(name);
    shown.sort();
    if (shown != expected)
      Fail("the attachments of " + item.title + " show " + shown.join(",").toStdString() + " instead of " +
           expected.join(",").toStdString());
  }

  QTreeWidgetItem* SelectRow(const std::string& name) {
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < form_.ListView1->RowCount(); ++i)
      if (form_.ListView1->topLevelItem(i)->text(0).toStdString() == name) row = form_.ListView1->topLevelItem(i);
    if (!row) Fail("no row " + name);
    form_.ListView1->clearSelection();
    form_.ListView1->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    row->setSelected(true);
    return row;
  }

  std::string AnyFile(const Item& item) {
    auto it = item.files.begin();
    std::advance(it, Chance(int(item.files.size())));
    return it->first;
  }

  void TypeIntoNote() {
    Item& item = SelectAny();
    static const char* const words[] = {"apple", "Birch", "cedar", "dune", "ember", "fjord", "grove", "heron"};
    const std::string typed = " " + std::string(words[Chance(8)]) + std::to_string(Chance(100));
    form_.MyRichEdit1->setFocus();
    form_.MyRichEdit1->moveCursor(QTextCursor::End);
    QTest::keyClicks(form_.MyRichEdit1, QString::fromStdString(typed));
    item.note += typed;
    Trace("typed \"" + typed + "\" into " + item.title);
    if (form_.MyRichEdit1->WideGetText().toStdString() != item.note) Fail("typing into the note of " + item.title);
  }

  void AddAttachment() {
    Item& item = SelectAny();
    static const char* const names[] = {"a.txt", "b.bin", "c.dat", "d.txt"};
    const std::string name = names[Chance(4)];
    std::string content(size_t(Chance(60000)), '\0');
    for (char& c : content) c = char(rng_());
    const std::string disk = scratch_ + name;
    {
      std::ofstream f(disk, std::ios::binary | std::ios::trunc);
      f.write(content.data(), std::streamsize(content.size()));
    }
    prompts_.AnswerFiles({QString::fromStdString(disk)});
    if (item.files.count(name)) prompts_.AnswerMessageBox(IDYES);  // replace it
    if (!form_.TriggerCommand(form_.Menu_AddAttachments)) Fail("cannot add an attachment");
    item.files[name] = content;
    Trace("attached " + name + " to " + item.title);
    CheckAttachments(item);
  }

  void RenameAttachment() {
    Item& item = SelectAny();
    if (item.files.empty()) return;
    const std::string from = AnyFile(item);
    std::string to;
    do to = "r" + std::to_string(Chance(20)) + ".txt";
    while (item.files.count(to));
    SelectRow(from);
    if (!form_.TriggerCommand(form_.Menu_RenameAttachment)) Fail("cannot rename " + from);
    QApplication::processEvents();
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : form_.ListView1->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    if (!editor) Fail("no name editor for " + from);
    editor->selectAll();
    QTest::keyClicks(editor, QString::fromStdString(to));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    item.files[to] = item.files[from];
    item.files.erase(from);
    Trace("renamed " + from + " of " + item.title + " to " + to);
    CheckAttachments(item);
  }

  void DeleteAttachment() {
    Item& item = SelectAny();
    if (item.files.empty()) return;
    const std::string name = AnyFile(item);
    SelectRow(name);
    prompts_.AnswerMessageBox(IDYES);
    if (!form_.TriggerCommand(form_.Menu_DeleteAttachments)) Fail("cannot delete " + name);
    item.files.erase(name);
    Trace("deleted " + name + " of " + item.title);
    CheckAttachments(item);
  }

  void Move() {
    Item& item = SelectAny();
    auto& siblings = item.parent->children;
    size_t at = 0;
    while (siblings[at].get() != &item) ++at;
    const bool up = Chance(2) == 0;
    if (up ? at == 0 : at + 1 == siblings.size()) return;
    if (!form_.TriggerCommand(up ? form_.Menu_MoveNodeUp : form_.Menu_MoveNodeDown)) Fail("cannot move " + item.title);
    std::swap(siblings[at], siblings[up ? at - 1 : at + 1]);
    Trace(std::string("moved ") + (up ? "up " : "down ") + item.title);
    CheckOutline("after moving " + item.title);
    // Two rows may trade the items they stand for: the model follows the rows.
    MapAll();
  }

  // Saves, then checks that the saved file holds the model.
  void Save() {
    const std::string digest = Digest(*root_);
    LogLine(logFd_, "P " + digest);
    saving_ = 1;
    if (!form_.TriggerCommand(form_.Menu_SaveDoc)) Fail("cannot save");
    saving_ = 0;
    LogLine(logFd_, "D " + digest);
    const std::string copy = scratch_ + "saved.ozt";
    QFile::remove(QString::fromStdString(copy));
    if (!QFile::copy(QString::fromStdString(form_.DocFileName()), QString::fromStdString(copy)))
      Fail("cannot copy the document");
    std::string bad;
    const auto saved = DescribeFile(*form_.Dvk(), copy, bad);
    if (!bad.empty() || Digest(*saved) != digest)
      Fail("the saved file does not hold what the window showed: " + bad + Serialize(*saved) + "instead of\n" +
           Serialize(*root_));
  }

  TMainForm& form_;
  TScriptedPrompts& prompts_;
  std::string scratch_;
  int logFd_;
  std::atomic<int>& saving_;
  std::mt19937 rng_;
  std::unique_ptr<Item> root_;
  std::map<TTreeNode*, Item*> items_;
};

// The window of the next test, in a process of its own. Skipped when run on
// its own.
TEST_F(WindowCrashReopen, ChildProcess) {
  if (qEnvironmentVariableIsEmpty(kChildLog)) GTEST_SKIP() << "run by the test that kills it";
  const int logFd = ::open(qgetenv(kChildLog).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(logFd, 0);
  ConfigOptions.DataSafe.AutoSave = false;
  ConfigOptions.DataSafe.IntegrityCheck = true;
  TMainForm& form = Start();
  form.resize(900, 600);
  form.show();
  std::atomic<int>* saving = MapPhase(qgetenv(kChildPhase).toStdString());
  ASSERT_NE(saving, nullptr);
  ChildSession session(form, prompts_, folder_, logFd, unsigned(qEnvironmentVariableIntValue(kChildSeed)), *saving);
  if (!form.OpenDocument(qgetenv(kChildDocument).toStdString(), false, false, false))
    session.Fail("the window does not open the document");
  form.MyTreeView1->expandAll();
  session.Begin();
  session.Run();
}

struct Expected {
  std::string durable, pending, error;
  int ready = 0;
};

Expected ParseLog(const std::string& text) {
  Expected e;
  std::vector<std::string> steps;  // the child's last steps
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("D ", 0) == 0) {
      e.durable = line.substr(2);
      e.pending.clear();
    } else if (line.rfind("P ", 0) == 0) {
      e.pending = line.substr(2);
    } else if (line.rfind("O ", 0) == 0) {
      steps.push_back(line.substr(2));
    } else if (line == "R") {
      ++e.ready;
      steps.clear();
    } else if (line.rfind("E ", 0) == 0) {
      e.error = text.substr(text.find(line));
      for (size_t i = steps.size() > 12 ? steps.size() - 12 : 0; i < steps.size(); ++i)
        e.error += "\n  after: " + steps[i];
      break;
    }
  }
  return e;
}

TEST_F(WindowCrashReopen, EveryKillLeavesASavedDocument) {
  const int kills = EnvInt("ORLUNE_KILL_TEST_KILLS", 12);
  const unsigned seed = unsigned(EnvInt("ORLUNE_KILL_TEST_SEED", 1));
  const std::string path = folder_ + "crash.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("Alder").Attach("a.txt", "first");
    doc.Item("0\\0").Title("Aspen");
    doc.Item("0\\1").Title("Ash");
    doc.Item("1").Title("Beech");
    doc.Item("2").Title("Cherry");
    doc.Item("2\\0").Title("Chestnut").Attach("b.bin", std::string(5000, 'b'));
    doc.Item("3").Title("Dogwood");
    doc.Save();
  }
  const std::string log = folder_ + "log.txt";
  { std::ofstream(log, std::ios::trunc); }
  // The children's program folders and exchange folders stay in this test's.
  const QString tmp = QString::fromStdString(folder_ + "tmp");
  const QString runtime = QString::fromStdString(folder_ + "runtime");
  ASSERT_TRUE(QDir().mkpath(tmp) && QDir().mkpath(runtime));
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  const std::string phaseFile = folder_ + "phase";
  {
    std::ofstream f(phaseFile, std::ios::binary);
    f.write("\0\0\0\0\0\0\0\0", sizeof(std::atomic<int>));
  }
  std::atomic<int>* saving = MapPhase(phaseFile);
  ASSERT_NE(saving, nullptr);

  std::mt19937 rng(seed);
  int inSave = 0, elsewhere = 0, survived = 0, toSaveUnderWay = 0;
  for (int k = 0; k < kills && !HasFatalFailure(); ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    *saving = 0;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildDocument, QString::fromStdString(path));
    env.insert(kChildLog, QString::fromStdString(log));
    env.insert(kChildSeed, QString::number(seed * 7919u + unsigned(k)));
    env.insert(kChildPhase, QString::fromStdString(phaseFile));
    env.insert("TMPDIR", tmp);
    env.insert("XDG_RUNTIME_DIR", runtime);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=WindowCrashReopen.ChildProcess", "--gtest_brief=1"});
    ASSERT_TRUE(child.waitForStarted(10000));
    // Killed only once it has the document open and works on it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    Expected expected;
    while ((expected = ParseLog(ReadLog(log))).ready <= k && expected.error.empty() && !child.waitForFinished(5) &&
           std::chrono::steady_clock::now() < deadline) {
    }
    ASSERT_EQ(expected.error, "") << "the child failed on its own";
    ASSERT_GT(expected.ready, k) << "the child did not come up";
    std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 1200));
    // Every other kill waits for the next save to begin.
    if (k % 2 == 1) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!*saving && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      // Some way into it.
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 2000));
    }
    const bool duringSave = *saving != 0;
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(10000);
    expected = ParseLog(ReadLog(log));
    ASSERT_EQ(expected.error, "") << "the child failed on its own";
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    (duringSave ? inSave : elsewhere)++;

    std::string bad;
    const auto found = DescribeFile(Dvk(), path, bad);
    EXPECT_EQ(bad, "");
    const std::string digest = Digest(*found);
    const bool saved = digest == expected.durable || (!expected.pending.empty() && digest == expected.pending);
    EXPECT_TRUE(saved) << Serialize(*found);
    survived += saved && bad.empty();
    toSaveUnderWay += saved && digest != expected.durable;
  }
  ::munmap(saving, sizeof(std::atomic<int>));
  std::printf(
      "window kills %d (in a save %d, elsewhere %d); reopened to a saved state %d (%d of them to the save "
      "under way)\n",
      kills, inSave, elsewhere, survived, toSaveUnderWay);
  EXPECT_EQ(survived, kills);
}

}  // namespace
