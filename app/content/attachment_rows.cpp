// One row of the attachment list: every column of one file entry, its
// icon from the icon cache and, for a file-link shortcut, its state image
// and the target's size and times.
#include <QHash>
#include <QTreeWidgetItem>
#include <memory>

#include "common/ascii_case.h"
#include "common/my_tools.h"
#include "content/attachment_row.h"
#include "content/attachment_rows.h"
#include "content/attachment_texts.h"
#include "forms/list_view.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "foundation/file_icon_cache.h"
#include "foundation/win_tools.h"
#include "mainform/main_form.h"
#include "platform/text_kinds.h"

namespace {

// A path without a slash comes back whole; one that ends in a slash gives an empty name, as "/a/"
// does, while "/a/b.ico" gives "b.ico".
std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Icons and cursors carry their own picture; programs and desktop shortcuts
// have none that this desktop can show, so they take their type's icon.
bool HasOwnIcon(std::string_view name) {
  // The dot must stand exactly four characters from the end, so "x.ico" and a bare ".ico" pass
  // while "x.icon" does not.
  if (name.size() < 4 || name[name.size() - 4] != '.') return false;
  const std::string_view ext = name.substr(name.size() - 3);
  return ascii::EqualNoCase(ext, "ico") || ascii::EqualNoCase(ext, "cur");
}

// A removed entry's name ("draft.doc.~.1") has the type of the name it had.
std::string_view NameBeforeRemoval(std::string_view name) {
  const size_t mark = name.rfind(".~.");
  // A name that ends in the mark itself has no number behind it and is left whole.
  if (mark == std::string_view::npos || mark + 3 >= name.size()) return name;
  for (size_t i = mark + 3; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return name;
  // In "draft.doc.~.1" the mark starts at 9 and only the digit "1" follows it, so the first nine
  // characters, "draft.doc", remain.
  return name.substr(0, mark);
}

// The fields are filled by position: the day goes before the weekday here, although SYSTEMTIME
// holds the weekday first.
TEntryTime EntryTimeOf(const SYSTEMTIME& t) {
  return TEntryTime{int16_t(t.wYear), int16_t(t.wMonth),  int16_t(t.wDay),    int16_t(t.wDayOfWeek),
                    int16_t(t.wHour), int16_t(t.wMinute), int16_t(t.wSecond), int16_t(t.wMilliseconds)};
}

QString FileTimeText(FILETIME time) {
  return AttachmentTimeText(EntryTimeOf(MyTools::FileTimeToLocalSystemTime(time)));
}

// A handful of methods: each name is made once.
QString PackMethodName(TDVK_DllWrapper& dvk, int32_t method) {
  static QHash<int32_t, QString> names;
  auto known = names.constFind(method);
  if (known != names.constEnd()) return *known;
  const char* text = dvk._get_packname(method);
  // A null name is kept as an empty text, so that method is not asked for again either.
  return names.insert(method, QString::fromLatin1(text ? text : "")).value();
}

}  // namespace

std::string TMainForm::AttachmentRowName(const QTreeWidgetItem* row) {
  if (!row) return std::string();
  const QVariant bytes = row->data(0, kAttachmentNameRole);
  // The stored bytes come first because the caption is only a display form; converting it back is
  // the fallback for a row without them.
  return bytes.isValid() ? bytes.toByteArray().toStdString() : DocBytesFromUi(row->text(0));
}

QTreeWidgetItem* TMainForm::AddAttachmentItem(TFileEntry* entry) {
  // The list takes ownership of the released row; the returned pointer is only for further use by
  // the caller.
  QTreeWidgetItem* row = MakeAttachmentItem(entry).release();
  ListView1->addTopLevelItem(row);
  return row;
}

std::unique_ptr<QTreeWidgetItem> TMainForm::MakeAttachmentItem(TFileEntry* entry) {
  return std::make_unique<TAttachmentRow>(AttachmentRowValues(entry));
}

// Collects everything a row needs without touching the list. A known name or hint replaces the
// matching call on the entry; without an entry both are ignored and the row gets an empty name.
TAttachmentRowValues TMainForm::AttachmentRowValues(TFileEntry* entry, const std::string* knownName,
                                                   const std::string* knownHint) {
  auto* base = reinterpret_cast<_TEntryBase*>(entry);
  TAttachmentRowValues row;
  // The view made from this pointer is read until the icon and type are chosen, so the bytes
  // behind it must stay valid that long; row.name holds its own copy.
  const char* const namePtr = !entry ? nullptr : knownName ? knownName->c_str() : FDvk->dvk_entry_getname(base);
  const std::string_view name = namePtr ? std::string_view(namePtr) : std::string_view();
  const char* hint = !entry ? nullptr : knownHint ? knownHint->c_str() : FDvk->dvk_entry_gethint(base);
  row.name = QByteArray(name.data(), qsizetype(name.size()));
  if (hint) row.hint = QByteArray(hint);
  const int64_t size = entry ? FDvk->dvk_file_getsize(entry, false) : 0;
  const bool shortcut = IsShortcutEntry(entry);
  const bool withIcons = ConfigOptions.FileIcon.visible;
  std::string typeName = "Unknown";
  int image = -1;

  if (shortcut) {
    uint32_t info[9] = {};
    std::string target;
    const bool stored = ReadFileLinkShortcut(entry, info, &target);
    MyTools::TFindData live;
    // A target that is now a folder counts as missing, so the row gets state 1 and the stored
    // values.
    const bool exists = !target.empty() && MyTools::GetFindData(target.c_str(), &live) &&
                        !(live.dwFileAttributes & MyTools::kAttrDirectory);
    const std::string targetName = FileNamePart(target);
    if (withIcons) {
      // Only an existing target can supply its own picture; the type's icon needs no more than the
      // name, so a missing target still gets one.
      image = exists && HasOwnIcon(targetName) ? FIconCache->GetFileIcon(target, typeName)
                                               : FIconCache->GetTypeIcon(targetName, typeName);
    } else if (!targetName.empty()) {
      typeName = MyTools::GetTypeNameByName(targetName);
    }
    row.state = exists ? 0 : 1;
    auto& texts = *(row.shortcutTexts = std::make_unique<std::array<QString, kAttachmentColumnCount>>());
    QString sizeText = "-", modified = "-", created = "-";
    // The target's present values win over those stored in the shortcut; with neither, the three
    // cells keep their "-".
    if (exists) {
      sizeText = QString::number(live.nFileSize);
      modified = FileTimeText(live.ftLastWriteTime);
      created = FileTimeText(live.ftCreationTime);
    } else if (stored) {
      // The stored words: attributes, creation, access and write times (low,
      // high), then the size's high and low word.
      sizeText = QString::number((uint64_t(info[7]) << 32) | info[8]);
      // FILETIME takes the low word first, which is the order in which the words are stored.
      created = FileTimeText(FILETIME{info[1], info[2]});
      modified = FileTimeText(FILETIME{info[5], info[6]});
    }
    texts[kColSize] = sizeText;
    texts[kColModify] = modified;
    texts[kColCreate] = created;
    // A shortcut has no packed data to show. The name, type and comment cells stay empty in this
    // array, since the row's own fields carry them.
    for (int column : {kColPacked, kColRatio, kColPackMethod, kColPackLevel}) texts[column] = QStringLiteral("-");
    texts[kColLinkTo] = UiFromPath(target);
  } else {
    bool typed = false;  // row.type and image come from the type's cache entry
    if (withIcons && !name.empty()) {
      // The size limit is checked before the costly export, and the name must be usable on disk
      // because the copy is created under it. A removed "logo.ico.~.1" fails the first test, its
      // last three characters being "~.1", and takes the icon of its type.
      if (HasOwnIcon(name) && size < ConfigOptions.FileIcon.MaxSize && MyTools::IsValidDiskName(namePtr)) {
        const std::string ownName(name);
        // A name the cache already knows needs no export.
        if (FIconCache->HasIcon(name)) {
          image = FIconCache->GetFileIcon(ownName, typeName);
        } else {
          // The picture is read from a copy in a folder of this operation's
          // own, removed with it.
          TMyString folder;
          if (MyTools::MakeTempSubfolder(folder)) {
            const std::string copy = MyTools::CombinePath(folder.c_str(), ownName);
            // A failed export is reported but leaves image at -1, so the row falls back to its
            // type's icon below.
            if (FDvk->dvk_file_exportto(entry, copy.c_str()) < 0)
              ReportDvkError();
            else
              image = FIconCache->GetFileIcon(copy, typeName);
            // The folder can go only after GetFileIcon has read the copy in it.
            MyTools::RemoveTree(folder.c_str());
          }
        }
      }
      // Reached with -1 by ordinary files and by icon files whose picture was too large, could not
      // be exported or gave no image.
      if (image < 0) {
        // Rows of one type share their type's icon and name.
        if (const TDocumentIcon* type = FIconCache->TypeIconEntry(NameBeforeRemoval(name))) {
          image = type->imageIndex;
          row.type = type->typeText.isEmpty() ? QStringLiteral("Unknown") : type->typeText;
          typed = true;
        }
      }
    } else if (!name.empty()) {
      // With icons switched off the type's name is still looked up, but no image is chosen.
      typeName = MyTools::GetTypeNameByName(std::string(NameBeforeRemoval(name)));
    }
    if (typed) {
      if (image >= 0) row.icon = ImageList_Small.Icon(image);
      typeName.clear();
    }
    // The values are stored raw; the row makes its texts from them on demand.
    row.hasEntry = entry != nullptr;
    row.size = size;
    row.packed = entry ? FDvk->dvk_file_getsize(entry, true) : 0;
    if (entry) {
      // Index 1 selects the modify time and index 0 the create time.
      row.modified = FDvk->dvk_entry_gettime(base, 1);
      row.created = FDvk->dvk_entry_gettime(base, 0);
    }
    row.method = PackMethodName(*FDvk, entry ? FDvk->dvk_file_getpackmethod(entry) : -2);
    row.level = entry ? FDvk->dvk_file_getpacklevel(entry) : -1;
    // Leaving here keeps the shared type text, which the lines below would replace with "Unknown".
    if (typed) return row;
  }
  if (typeName.empty()) typeName = "Unknown";
  row.type = QString::fromStdString(typeName);
  // An image of -1 leaves the row without an icon.
  if (image >= 0) row.icon = ImageList_Small.Icon(image);
  return row;
}
