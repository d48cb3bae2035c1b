// Thousands of random operations on the entry tree of a package file, each
// checked against a plain model of the tree: names, order, hints, attributes,
// removed marks, the block table's invariants after every step, and the
// contents after every save and reopen. The last package goes through the
// independent dump tool.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "common/ascii_case.h"
#include "storage/linear_storage.h"
#include "support/scratch_dir.h"
#include "support/entry_test_support.h"
#include "tests/storage/package_test_support.h"

namespace {

// One entry of the model. A parent owns its children through the unique pointers, while owner
// points back without owning and is null for the root alone. Files and folders keep separate
// ordered lists but share one set of names, compared without regard to case, which is why Find
// looks through both.
struct MNode {
  std::string name, hint;
  int32_t attr = 0;
  bool folder = false;
  std::string content;
  MNode* owner = nullptr;
  std::vector<std::unique_ptr<MNode>> folders, files;

  bool Removed() const { return attr & kEntryAttrRemoved; }
  MNode* Find(const std::string& n) const {
    for (auto& f : files)
      if (ascii::EqualNoCase(f->name, n)) return f.get();
    for (auto& f : folders)
      if (ascii::EqualNoCase(f->name, n)) return f.get();
    return nullptr;
  }
  auto& List(bool ofFolders) { return ofFolders ? folders : files; }
  // Counts the node itself as well as its ancestors, so one test covers putting a folder into
  // itself and into anything below it.
  bool SameOrBelow(const MNode* n) const {
    for (const MNode* p = this; p; p = p->owner)
      if (p == n) return true;
    return false;
  }
  // Moves the pointer out before erasing the slot, since erasing first would destroy the child
  // with its whole subtree. The detached node still names its old owner; the caller has to set the
  // new one.
  std::unique_ptr<MNode> Detach(MNode* child) {
    auto& l = List(child->folder);
    for (size_t i = 0; i < l.size(); ++i)
      if (l[i].get() == child) {
        auto out = std::move(l[i]);
        l.erase(l.begin() + ptrdiff_t(i));
        return out;
      }
    return nullptr;
  }
};

// Strips ".~.<digits>" from the end; -1 when there is none.
int SuffixPos(const std::string& s) {
  // The last marker counts, and the position returned is also the length of the name before it:
  // x.~.1 gives 1 and x.~.y.~.1 gives 5. A marker with nothing behind it, or with anything but
  // digits, is part of the name.
  size_t p = s.rfind(".~.");
  if (p == std::string::npos || p + 3 == s.size()) return -1;
  for (size_t i = p + 3; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return -1;
  return int(p);
}

void ModelMarkRemoved(MNode* n) {
  std::string base = n->name;
  int cut = SuffixPos(base);
  if (cut >= 0) base.resize(size_t(cut));
  // The node keeps its old name during the search, so its own number counts as taken: x.~.1
  // becomes x.~.2, and marking it again brings back x.~.1. The loop ends because a folder holds
  // finitely many names.
  for (int k = 1;; ++k) {
    std::string c = base + ".~." + std::to_string(k);
    if (!n->owner->Find(c)) {
      n->name = c;
      break;
    }
  }
  n->attr |= kEntryAttrRemoved;
}

// The flags filter removed children at every level, but not the node the copy starts from, which
// is copied even when marked. Attributes go along unchanged, so a copied removed entry stays
// marked. The top copy has no owner until the caller sets one.
std::unique_ptr<MNode> CopyNode(const MNode* src, const std::string& name, int flags) {
  auto n = std::make_unique<MNode>();
  n->name = name;
  n->hint = src->hint;
  n->attr = src->attr;
  n->folder = src->folder;
  n->content = src->content;
  for (auto& f : src->files)
    if (!f->Removed() || (flags & DVK_CPMV_REMOVEDFILES)) {
      n->files.push_back(CopyNode(f.get(), f->name, flags));
      n->files.back()->owner = n.get();
    }
  for (auto& f : src->folders)
    if (!f->Removed() || (flags & DVK_CPMV_REMOVEDFOLDERS)) {
      n->folders.push_back(CopyNode(f.get(), f->name, flags));
      n->folders.back()->owner = n.get();
    }
  return n;
}

void Purge(MNode* n) {
  for (bool ofFolders : {false, true}) {
    auto& l = n->List(ofFolders);
    // Erasing a marked folder drops everything below it, marked or not, so the recursion
    // afterwards has only the survivors to visit. The node passed in is never erased itself.
    l.erase(std::remove_if(l.begin(), l.end(), [](auto& c) { return c->Removed(); }), l.end());
  }
  for (auto& f : n->folders) Purge(f.get());
}

// Entries of both trees in the same walk order.
void Walk(MNode* m, _TEntryBase* e, std::vector<std::pair<MNode*, _TEntryBase*>>& out) {
  out.push_back({m, e});
  if (!m->folder) return;
  auto* f = static_cast<TFolderEntry*>(e);
  // Stopping at the shorter of the two lists keeps the walk within bounds when the trees differ;
  // Compare is what reports the difference.
  for (size_t i = 0; i < m->files.size() && int(i) < f->FileListCount(); ++i)
    Walk(m->files[i].get(), f->FileAt(int(i)), out);
  for (size_t i = 0; i < m->folders.size() && int(i) < f->FolderListCount(); ++i)
    Walk(m->folders[i].get(), f->FolderAt(int(i)), out);
}

// Returns the first difference as text, or an empty string when the subtrees agree. The root's
// name is skipped, because the model's is just a label for messages.
std::string Compare(const MNode* m, const _TEntryBase* e, bool contents) {
  const std::string where = std::string(" at ") + m->name;
  if (m->owner && m->name != e->GetName()) return "name " + m->name + " vs " + e->GetName();
  if (m->hint != e->GetHint()) return "hint" + where;
  if (m->attr != e->GetAttr()) return "attributes" + where;
  if (!m->folder) {
    if (!contents) return "";
    TMyMemoryStream out;
    static_cast<const TFileEntry*>(e)->DecompressTo(out);
    // The memory pointer may be null for an empty stream, and a std::string must not be built from
    // null, so an empty literal stands in.
    std::string got(out.GetMemory() ? out.GetMemory() : "", size_t(out.GetSize()));
    return got == m->content ? "" : "content" + where;
  }
  auto* f = static_cast<const TFolderEntry*>(e);
  // The counts must agree before the loops below, which index the entry's lists by the model's
  // sizes.
  if (int(m->files.size()) != f->FileListCount() || int(m->folders.size()) != f->FolderListCount())
    return "child count" + where;
  for (size_t i = 0; i < m->files.size(); ++i) {
    std::string r = Compare(m->files[i].get(), f->FileAt(int(i)), contents);
    if (!r.empty()) return r;
    // Looks the child up by name too and expects the very same object, which catches a name index
    // left behind by a rename, move or removal.
    if (f->FindFile(m->files[i]->name.c_str()) != f->FileAt(int(i))) return "index" + where;
  }
  for (size_t i = 0; i < m->folders.size(); ++i) {
    std::string r = Compare(m->folders[i].get(), f->FolderAt(int(i)), contents);
    if (!r.empty()) return r;
    if (f->FindFolder(m->folders[i]->name.c_str()) != f->FolderAt(int(i))) return "index" + where;
  }
  return "";
}

// The block table stays tight and every used byte belongs to exactly one
// file's chain (block 0, the FAT region of the last save, aside).
std::string CheckBlocks(TStructStorageDocument& doc) {
  const TLinearStorage& linear = doc.GetLinearStorage();
  int64_t used = 0;
  for (int i = 0; i < linear.GetBlockCount(); ++i) {
    const TBlockIndexEntry& b = linear.BlockAt(i);
    if (b.idle && i > 0 && linear.BlockAt(i - 1).idle) return "two idle blocks side by side";
    if (b.idle && i + 1 == linear.GetBlockCount()) return "idle block at the end";
    // Block 0 is left out of the sum because it belongs to no file. If a deleted file's blocks
    // stayed in use, this sum would exceed the stored sizes added up below.
    if (!b.idle && b.id != 0) used += b.Size();
  }
  int64_t stored = 0;
  std::vector<int> ids;
  std::function<void(const TFolderEntry*)> walk = [&](const TFolderEntry* f) {
    for (int i = 0; i < f->FileListCount(); ++i) {
      stored += f->FileAt(i)->StoredSize();
      // Files without content are left out of the id list, so only those that own a chain take
      // part in the search for shared ones.
      if (f->FileAt(i)->HasContent()) ids.push_back(f->FileAt(i)->GetStreamID());
    }
    for (int i = 0; i < f->FolderListCount(); ++i) walk(f->FolderAt(i));
  };
  walk(doc.GetRoot());
  // Sorting brings equal ids together, which adjacent_find needs to see a duplicate.
  std::sort(ids.begin(), ids.end());
  if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) return "two files share a chain";
  return used == stored ? "" : "used blocks do not match the stored files";
}

}  // namespace

// Each step picks a random entry, a random target folder and one of twelve choices, applies it to
// both trees and compares the error id with the one the model predicts. Choices that don't apply
// leave both ids empty, so such a step still passes through all the checks at the bottom.
TEST(EntryTreeProperty, RandomOperationsMatchTheModel) {
  pwd_hash_testing::SetDelayMs(0);
  TScratchDir dir;
  const std::string path = dir.Write("p.ozt", "");
  auto doc = std::make_unique<TStructStorageDocument>(path.c_str(), false, nullptr);
  // With buffering on, the operations gather in memory and update writes them, so a reload tests
  // the result of many steps at once.
  doc->SetBuffered(true);
  MNode model;
  model.folder = true;
  model.name = "_root";
  // The fixed seed makes a run repeatable, so a step number in a failure message leads back to the
  // same state.
  std::mt19937 gen(20261217);
  auto pick = [&](int n) { return int(gen() % unsigned(n)); };
  // Few names, so that clashes are common. Some differ only in case, x.~.1 carries a removal
  // suffix without being marked, and cpmv.0001 has the form of the names given on a clash.
  const char* names[] = {"a", "B", "c", "A", "notes.rtf", "x.~.1", "cpmv.0001", "Dd"};
  auto name = [&] { return std::string(names[pick(8)]); };
  const int kSteps = 3000;

  for (int step = 0; step < kSteps; ++step) {
    // Collected anew in every step, since the pointers from the step before may refer to entries
    // that a purge has destroyed.
    std::vector<std::pair<MNode*, _TEntryBase*>> all;
    Walk(&model, doc->GetRoot(), all);
    std::vector<std::pair<MNode*, _TEntryBase*>> folders;
    for (auto& p : all)
      if (p.first->folder) folders.push_back(p);
    // Plain variables, not structured bindings: the lambdas below use them.
    MNode* m = nullptr;
    _TEntryBase* e = nullptr;
    std::tie(m, e) = all[size_t(pick(int(all.size())))];
    MNode* fm = nullptr;
    _TEntryBase* fe = nullptr;
    std::tie(fm, fe) = folders[size_t(pick(int(folders.size())))];
    auto* folder = static_cast<TFolderEntry*>(fe);
    std::string want, got, op;

    switch (pick(12)) {
      case 0:
      case 1: {  // new folder
        std::string n = name();
        op = "new folder " + n;
        int depth = 0;
        for (MNode* p = fm; p->owner; p = p->owner) ++depth;
        // Depth counts owners up to the root, so a folder at depth 6 gets no new subfolder. Moves
        // and copies are not held to this limit.
        if (depth >= 6) break;  // keep the tree shallow enough to stay crowded
        if (fm->Find(n)) {
          want = "TFolderEntry.EntryExists";
        } else {
          auto c = std::make_unique<MNode>();
          c->name = n;
          c->folder = true;
          c->owner = fm;
          fm->folders.push_back(std::move(c));
        }
        got = ErrorId([&] { folder->NewFolder(n.c_str()); });
        break;
      }
      case 2:
      case 3: {  // new file with content
        std::string n = name() + ".txt";
        // About a third of the files are empty. The others repeat one letter with a random byte at
        // every seventh place, which mixes compressible runs with arbitrary byte values, zero
        // included.
        std::string content(size_t(pick(3) == 0 ? 0 : pick(3000)), char('a' + pick(26)));
        for (size_t i = 0; i < content.size(); i += 7) content[i] = char(gen());
        const int methods[] = {-1, 0, 255};
        doc->SetDefPackMethod(methods[pick(3)]);
        op = "new file " + n;
        if (fm->Find(n)) {
          want = "TFolderEntry.EntryExists";
        } else {
          auto c = std::make_unique<MNode>();
          c->name = n;
          c->content = content;
          c->owner = fm;
          fm->files.push_back(std::move(c));
        }
        got = ErrorId([&] {
          TFileEntry* f = folder->NewFile(n.c_str());
          TMyMemoryStream src;
          if (!content.empty()) src.write(content.data(), int(content.size()));
          // Writing leaves the position at the end, so without this the import would find nothing
          // to read.
          src.SetPosition(0);
          f->ImportStream(src);
        });
        break;
      }
      case 4: {  // rename
        if (!m->owner) break;
        std::string n = name();
        op = "rename " + m->name + " -> " + n;
        // This test must come before the search for a clash, which would find the entry itself.
        // Renaming a to A is no error and keeps a.
        if (ascii::EqualNoCase(n, m->name)) {
        } else if (m->owner->Find(n)) {
          want = "_TEntryBase.EntryAlreadyExists";
        } else {
          m->name = n;
        }
        got = ErrorId([&] { e->_SetName(n.c_str()); });
        break;
      }
      case 5:  // hint and caller's attribute bits
        op = "hint";
        m->hint = name();
        // The removal bit is carried over, because SetAttr below receives the whole value and this
        // step is not meant to change the mark.
        m->attr = (m->attr & kEntryAttrRemoved) | (pick(2) ? 0x100 : 0);
        got = ErrorId([&] {
          e->SetHint(m->hint.c_str());
          e->SetAttr(m->attr);
        });
        break;
      case 6:  // mark removed
        if (!m->owner) break;
        op = "mark removed " + m->name;
        ModelMarkRemoved(m);
        got = ErrorId([&] { e->MarkRemoved(); });
        break;
      case 7: {  // unremove
        op = "unremove " + m->name;
        bool wasRemoved = m->Removed();
        if (wasRemoved) {
          int cut = SuffixPos(m->name);
          // The suffix goes only if the plain name is free in the folder; otherwise x.~.2 keeps
          // its name and loses just the mark.
          if (cut > 0 && m->owner && !m->owner->Find(m->name.substr(0, size_t(cut)))) m->name.resize(size_t(cut));
          m->attr &= ~kEntryAttrRemoved;
        }
        bool r = false;
        got = ErrorId([&] { r = e->Unremove(); });
        EXPECT_EQ(r, wasRemoved);
        break;
      }
      case 8:
      case 9: {  // move
        if (!m->owner) break;
        // 0 makes a name clash an error, 1 gives the moved entry a new name, and 2 marks the entry
        // already there as removed.
        const int flags = pick(3);
        op = "move " + m->name + " flags " + std::to_string(flags);
        TFolderEntry* owner = e->GetOwner();
        _TEntryBase* result = nullptr;
        // The real move runs before the model changes, because with flag 1 the model has to take
        // over the generated name from the result.
        got = ErrorId([&] { result = owner->MoveTo(e, folder, -1, flags, nullptr); });
        if (fm == m->owner) {
          auto item = m->owner->Detach(m);
          auto& l = fm->List(m->folder);
          // A move puts the entry at the front of its list, even within the same folder, where no
          // clash is looked for. A copy goes to the end instead.
          l.insert(l.begin(), std::move(item));
        } else if (m->folder && fm->SameOrBelow(m)) {
          want = "TFolderEntry.MoveToSubErr";
        } else {
          MNode* clash = fm->Find(m->name);
          if (clash && flags == 0) {
            want = "TFolderEntry.ActionOnExistErr";
            break;
          }
          // The old entry has to give up its name before the moved one arrives, or two children
          // would share it for a moment and the suffix search would run on the wrong list.
          if (clash && flags == 2) ModelMarkRemoved(clash);
          if (clash && flags == 1) {
            ASSERT_TRUE(result);
            EXPECT_EQ(std::string(result->GetName()).substr(0, 5), "cpmv.");
            EXPECT_EQ(fm->Find(result->GetName()), nullptr);
            m->name = result->GetName();
          }
          auto item = m->owner->Detach(m);
          item->owner = fm;
          auto& l = fm->List(item->folder);
          l.insert(l.begin(), std::move(item));
        }
        break;
      }
      case 10: {  // copy
        if (!m->owner) break;
        const int flags = pick(3) | (pick(2) ? DVK_CPMV_REMOVEDFILES : 0) | (pick(2) ? DVK_CPMV_REMOVEDFOLDERS : 0);
        op = "copy " + m->name + " flags " + std::to_string(flags);
        TFolderEntry* owner = e->GetOwner();
        _TEntryBase* result = nullptr;
        got = ErrorId([&] { result = owner->CopyTo(e, folder, -1, flags, nullptr); });
        // Copying into the same folder without flag 1 does nothing and returns that folder. With
        // flag 1 the clash is the source itself, so the copy gets a new name.
        if (fm == m->owner && !(flags & 1)) {
          EXPECT_EQ(result, owner);
          break;
        }
        // Tested before the clash, so a folder copied below itself reports this error even when
        // the name is taken there too.
        if (m->folder && fm->SameOrBelow(m)) {
          want = "TFolderEntry.CopyToSubErr";
          break;
        }
        MNode* clash = fm->Find(m->name);
        if (clash && (flags & 3) == 0) {
          want = "TFolderEntry.ActionOnExistErr";
          break;
        }
        std::string newName = m->name;
        if (clash && (flags & 1)) {
          ASSERT_TRUE(result) << got;
          newName = result->GetName();
          EXPECT_EQ(newName.substr(0, 5), "cpmv.");
          EXPECT_EQ(fm->Find(newName), nullptr);
        } else if (clash) {
          ModelMarkRemoved(clash);
        }
        auto c = CopyNode(m, newName, flags);
        c->owner = fm;
        fm->List(c->folder).push_back(std::move(c));
        break;
      }
      case 11:  // purge, now and then
        // Seven times in eight the purge is skipped, which lets marked entries pile up and take
        // part in the other operations.
        if (pick(8)) break;
        op = "purge";
        Purge(&model);
        got = ErrorId([&] { doc->GetRoot()->Purge(true); });
        break;
    }
    // An assertion rather than an expectation, since once the trees differ each later step would
    // fail as a mere consequence.
    ASSERT_EQ(got, want) << "step " << step << ": " << op;
    // True at steps 249, 499 and so on up to 2999, twelve times in all. File contents are unpacked
    // and compared only then; names, order and attributes are compared in every step.
    const bool reload = step % 250 == 249;
    ASSERT_EQ(Compare(&model, doc->GetRoot(), reload), "") << "step " << step << ": " << op;
    ASSERT_EQ(CheckBlocks(*doc), "") << "step " << step << ": " << op;
    if (reload) {
      doc->update();
      // Closes the package before the same path is opened again, so the comparison that follows
      // sees what was written to disk and not what the old object held in memory.
      doc.reset();
      doc = std::make_unique<TStructStorageDocument>(path.c_str(), false, nullptr);
      doc->SetBuffered(true);
      ASSERT_EQ(Compare(&model, doc->GetRoot(), true), "") << "after reopening at step " << step;
    }
  }
  doc->update();
  doc.reset();
  std::string report;
  EXPECT_EQ(DumpPackage(path, &report), 0) << report;
  pwd_hash_testing::SetDelayMs(-1);
}
