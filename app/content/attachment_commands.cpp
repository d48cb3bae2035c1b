// The editing commands of the attachment list: adding disk files (web pages
// with their pictures), moving attachments to the recycle bin and back,
// renaming in place, creating an empty attachment and editing a comment.
#include <QFileInfo>
#include <QTreeWidgetItem>
#include <algorithm>
#include <filesystem>

#include "common/ascii_case.h"
#include "common/auto_temp_state.h"
#include "common/my_exception.h"
#include "common/my_tools.h"
#include "common/private_file.h"
#include "content/attachment_copies.h"
#include "content/attachment_rows.h"
#include "content/attachment_texts.h"
#include "content/notes_store.h"
#include "content/overwrite_question.h"
#include "content/private_write_failure.h"
#include "controls/rich_text_properties.h"
#include "forms/list_view.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "foundation/picked_file.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/escape_poller.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "platform/text_kinds.h"

namespace {

// The open dialog's filter is kept from one "Add attachments" to the next
// while the program runs.
int gAddFilterIndex = 1;

// A web page is read whole to take its folder's references out of it: at
// most as much as a text file loaded into a note.
constexpr qint64 kMaxPageFileBytes = richtext::kMaxTextFileBytes;

QString FolderPart(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf('/'), path.lastIndexOf(':'));
  return cut < 0 ? QString() : path.left(cut + 1);
}

std::string LowerAscii(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The extension from the last "." of a file name, lower case; empty when none.
std::string LowerExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : LowerAscii(name.substr(dot));
}

// Removes every occurrence of pattern from bytes, ASCII case folded.
QByteArray RemoveNoCase(const QByteArray& bytes, const QByteArray& pattern) {
  if (pattern.isEmpty()) return bytes;
  const QByteArray lowered = bytes.toLower();
  const QByteArray wanted = pattern.toLower();
  QByteArray out;
  out.reserve(bytes.size());
  qsizetype from = 0;
  for (qsizetype at = lowered.indexOf(wanted, from); at >= 0; at = lowered.indexOf(wanted, from)) {
    out.append(bytes.constData() + from, at - from);
    from = at + wanted.size();
  }
  out.append(bytes.constData() + from, bytes.size() - from);
  return out;
}

// A disk file's name as an entry name: characters that entry names forbid
// become "_".
std::string EntryNameOfDiskFile(const QString& path) {
  TMyString name(QFileInfo(path).fileName().toUtf8().constData());
  MyTools::MakeValidFileName(name, "_");
  return name.c_str();
}

// After a command made attachments, the keyboard goes to the list on the
// current row, so that Del or F2 act on the new attachment, not on the item.
void FocusAttachmentList(TListView& list) {
  QAbstractItemView* view = list.ShownView();
  if (list.currentItem() && view->isVisible()) view->setFocus(Qt::OtherFocusReason);
}

}  // namespace

// ---------------------------------------------------------------------------
// Adding

void TMainForm::Menu_AddAttachmentsClick(QObject* sender) {
  TTreeNode* item = GetSelectedNode();
  if (!item) return;
  TAutoTempState<bool> monitorOff(&ClipboardMonitorOn(), false);
  CheckReadOnly();
  if (!FDvk->dvk_get_folder(Document(), GetNodePath(item).c_str(), false)) return;
  TFileDialogRequest request = OpenDialog1;
  request.title = "Add attachment files";
  const QString last = QString::fromUtf8(ConfigOptions.PathHistory.AddAttachment.c_str()).replace('\\', '/');
  request.folder = FolderPart(last);
  request.fileName = last.mid(request.folder.size());
  request.defaultSuffix.clear();
  request.filter = QtDialogFilter(QString::fromStdString(GetGeneralFileFilter()));
  request.filterIndex = gAddFilterIndex;
  request.chosenFilterIndex = &gAddFilterIndex;
  const QStringList files = Prompts().OpenFiles(request, true);
  if (files.isEmpty()) return;
  ConfigOptions.PathHistory.AddAttachment = PathFromUi(files.first()).c_str();
  bool stopped = false;
  // The selection is what this command adds, nothing chosen before it.
  if (item == GetSelectedNode() && IsAttachmentPaneVisible()) ListView1->clearSelection();
  if (AddAttachmentFiles(item, files, &stopped) > 0 && item == GetSelectedNode()) FocusAttachmentList(*ListView1);
}

int TMainForm::AddAttachmentFiles(TTreeNode* node, const QStringList& files, bool* stopped) {
  if (!node || files.isEmpty() || !Document()) return 0;
  TAutoHintLine hint(ConfigOptions.GetLangQText("Prompt.AddingAttachments", "Adding attachment files ..."), true,
                     false);
  const bool progress = ConfigOptions.PromptLine.ProgressBar;
  if (progress) hint.ShowProgress(int(files.size()), "Adding (Esc:Abort)");
  const std::string itemPath = GetNodePath(node);
  int added = 0;
  int step = 0;
  std::vector<std::string> addedNames;
  std::vector<std::string> skipped;
  for (const QString& file : files) {
    if (PeekEscapeKey(this)) {
      if (stopped) *stopped = true;
      break;
    }
    const std::string disk = PathFromUi(file);
    std::error_code error;
    // Folders are skipped; so are FIFOs and devices, which a read would
    // block on or never finish. The user is told which at the end.
    if (!MyTools::IsRegularFile(disk.c_str())) {
      skipped.push_back(disk);
      continue;
    }
    const std::string name = EntryNameOfDiskFile(file);
    const std::string entryPath = itemPath + name;
    if (ConfigOptions.progressDetails) hint.SetHint(file);
    if (progress) hint.SetProgress(++step);

    QTreeWidgetItem* replaced = nullptr;
    if (FDvk->dvk_get_file(Document(), entryPath.c_str(), false)) {
      const int answer = AskOverwriteAttachment(ClipboardMonitorOn(), name,
                                                "File exists: ' %s '. Do you want to overwrite it?", MB_DEFBUTTON2);
      if (answer == IDCANCEL) {
        if (stopped) *stopped = true;
        break;
      }
      if (answer != IDYES) continue;
      replaced = FindAttachmentItem(name);
    }

    // A web page is stored with the references to its companion folder
    // taken out of its text, so that it finds its pictures beside it.
    const std::string extension = LowerExtension(name);
    const bool page = extension == ".htm" || extension == ".html";
    std::string source = disk;
    TScopedPrivateFolder copyFolder;
    if (page) {
      const QFileInfo info(file);
      const QString base = info.fileName().left(info.fileName().lastIndexOf('.'));
      QString reference = base + ".files/";
      if (!QFileInfo::exists(info.absolutePath() + "/" + reference)) reference = base + "_files/";
      // A page that cannot be read is told and nothing of it is stored.
      std::string text;
      if (!ReadPickedFile(disk, size_t(kMaxPageFileBytes), &text)) break;
      const std::string copy = copyFolder.File(name);
      const QByteArray page = RemoveNoCase(QByteArray::fromStdString(text), reference.toUtf8());
      const int err = copyFolder.ok() ? WritePrivateFile(copy, std::string_view(page.constData(), size_t(page.size())))
                                      : copyFolder.error();
      if (err != 0) {
        ShowPrivateWriteFailure(copy, err, TPrivateFileUse::kPageAdded);
        break;
      }
      source = copy;
    }
    {
      std::unique_ptr<_TTempChangePackOptions> stored;
      if (std::filesystem::file_size(source, error) <= uintmax_t(ConfigOptions.application.MinZipSize) && !error)
        stored = std::make_unique<_TTempChangePackOptions>(FDvk.get(), session_.DocumentSlot(), DVK_PACK_STORED);
      if (FDvk->dvk_import_file(Document(), entryPath.c_str(), source.c_str()) < 0) {
        ReportDvkError();
        break;
      }
    }
    if (node == GetSelectedNode()) {
      delete replaced;
      if (QTreeWidgetItem* row = AddAttachmentItem(FDvk->dvk_get_file(Document(), entryPath.c_str(), false)))
        ListView1->setCurrentItem(row, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    addedNames.push_back(name);
    if (page) {
      const std::string stem = disk.substr(0, disk.rfind('.'));
      std::string folder = stem + ".files/";
      if (!MyTools::IsDirectory(folder.c_str())) folder = stem + "_files/";
      if (MyTools::IsDirectory(folder.c_str())) added += AddPageFolderPictures(node, folder, &addedNames);
    }
    ++added;
  }
  if (added > 0 && node == GetSelectedNode()) {
    UpdateAttachmentTitle();
    if (!IsAttachmentPaneVisible()) {
      // Showing the pane loads the list anew: the added rows are selected
      // again.
      ShowAttachmentPane(true);
      for (const std::string& name : addedNames) SelectAttachmentItem(name);
    }
  }
  ReportSkippedFiles(skipped);
  return added;
}

int TMainForm::AddPageFolderPictures(TTreeNode* node, const std::string& folder, std::vector<std::string>* added) {
  if (!node || folder.empty() || !Document()) return 0;
  const std::string itemPath = GetNodePath(node);
  std::vector<std::string> files;
  MyTools::ListFiles(files, folder, "*.*", false);
  int count = 0;
  for (const std::string& disk : files) {
    const std::string extension = LowerExtension(disk.substr(disk.find_last_of('/') + 1));
    if (extension != ".gif" && extension != ".jpg" && extension != ".jpeg" && extension != ".png") continue;
    std::error_code error;
    if (!std::filesystem::is_regular_file(disk, error)) continue;
    const std::string name = EntryNameOfDiskFile(QString::fromStdString(disk));
    const std::string entryPath = itemPath + name;
    if (FDvk->dvk_get_file(Document(), entryPath.c_str(), false)) continue;
    if (FDvk->dvk_import_file(Document(), entryPath.c_str(), disk.c_str()) < 0) {
      ReportDvkError();
      break;
    }
    if (added) added->push_back(name);
    if (node == GetSelectedNode()) {
      if (QTreeWidgetItem* row = AddAttachmentItem(FDvk->dvk_get_file(Document(), entryPath.c_str(), false))) {
        ListView1->setCurrentItem(row, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ++count;
      }
    }
  }
  return count;
}

// ---------------------------------------------------------------------------
// Recycle bin

void TMainForm::Menu_DeleteAttachmentsClick(QObject* sender) {
  if (!Document()) return;
  CheckReadOnly();
  DeleteAttachments(true);
}

bool TMainForm::DeleteAttachments(bool ask) {
  TTreeNode* item = GetSelectedNode();
  const std::string itemPath = item && Document() ? GetNodePath(item) : std::string();
  if (itemPath.empty()) return false;
  std::vector<std::string> names;
  for (QTreeWidgetItem* row : SelectedAttachmentRows()) names.push_back(AttachmentRowName(row));
  const int selected = int(names.size());
  if (selected == 0) return false;
  // The attachment shown in the editor goes to the recycle bin with its
  // last edit; one that could not be stored keeps the command from going on.
  const bool shownGoes = std::any_of(names.begin(), names.end(),
                                     [this](const std::string& name) { return ascii::EqualNoCase(name, FEditorFileName); });
  if (shownGoes && !CommitNotes()) return false;
  if (ask) {
    TAutoTempState<bool> monitorOff(&ClipboardMonitorOn(), false);
    const QString text =
        QString::fromStdString(ConfigOptions.GetLangFormat("Prompt.DeleteAttachments",
                                                           "Do you really want to delete the selected attachment%s ?"))
            .replace("%s", selected > 1 ? "s" : "");
    if (ShowAppMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return false;
  }
  TAutoHintLine hint(ConfigOptions.GetLangQText("Prompt.DeletingAttachments", "Deleting attachment files ..."), true,
                     false);
  const bool progress = ConfigOptions.PromptLine.ProgressBar;
  if (progress) hint.ShowProgress(selected, "Deleting (Esc:Abort)");
  bool result = ListView1->RowCount() > 0;
  {
    TBeginUpdate_ListItems bulk(ListView1);
    int step = 0;
    for (int i = 0; i < ListView1->RowCount();) {
      if (PeekEscapeKey(this)) break;
      QTreeWidgetItem* row = ListView1->topLevelItem(i);
      if (!row->isSelected()) {
        ++i;
        continue;
      }
      const std::string name = AttachmentRowName(row);
      if (ascii::EqualNoCase(name, FEditorFileName)) {
        // The editor shows this attachment: it goes back to the item's note,
        // and the editor's file is the note again before it is loaded.
        FEditorFileName = kNotesFileName;
        FEditorExternalFile.clear();
        LoadNotes(itemPath);
        UpdateEditorHint();
      }
      const std::string entryPath = itemPath + name;
      if (ConfigOptions.progressDetails) hint.SetHint(UiFromDocBytes(entryPath));
      if (progress) hint.SetProgress(++step);
      TFileEntry* file = FDvk->dvk_get_file(Document(), entryPath.c_str(), false);
      if (!file) {
        ++i;
        continue;
      }
      if (FDvk->dvk_mark_removed(Document(), entryPath.c_str()) == 0) {
        result = false;
        ReportDvkError();
        break;
      }
      if (ConfigOptions.DataSafe.DisplayRemoved) {
        const std::string removed = FDvk->dvk_entry_getname(reinterpret_cast<_TEntryBase*>(file));
        row->setText(kColName, UiFromDocBytes(removed));
        row->setData(kColName, kAttachmentNameRole, QByteArray::fromStdString(removed));
        ++i;
      } else {
        // The next row moves up into this place and is looked at next.
        delete row;
      }
    }
    UpdateShortcutStateImages(itemPath);
  }
  UpdateAttachmentTitle();
  return result;
}

void TMainForm::Menu_UndeleteAttachmentsClick(QObject* sender) {
  if (!Document()) return;
  CheckReadOnly();
  TTreeNode* item = GetSelectedNode();
  const std::string itemPath = item ? GetNodePath(item) : std::string();
  const int selected = int(SelectedAttachmentRows().size());
  if (itemPath.empty() || selected == 0) return;
  TAutoHintLine hint(ConfigOptions.GetLangQText("Prompt.UndeletingAttachments", "Undeleting attachment files ..."),
                     true, false);
  const bool progress = ConfigOptions.PromptLine.ProgressBar;
  if (progress) hint.ShowProgress(selected, "Undeleting (Esc:Abort)");
  int step = 0;
  for (int i = 0; i < ListView1->RowCount(); ++i) {
    if (PeekEscapeKey(this)) break;
    QTreeWidgetItem* row = ListView1->topLevelItem(i);
    if (!row->isSelected()) continue;
    const std::string entryPath = itemPath + AttachmentRowName(row);
    auto* file = reinterpret_cast<_TEntryBase*>(FDvk->dvk_get_file(Document(), entryPath.c_str(), false));
    if (!file || !(FDvk->dvk_entry_getattr(file) & DVK_ATTR_REMOVED)) continue;
    if (ConfigOptions.progressDetails) hint.SetHint(UiFromDocBytes(entryPath));
    if (progress) hint.SetProgress(++step);
    if (!FDvk->dvk_entry_unremove(file)) {
      ReportDvkError();
      break;
    }
    const std::string restored = FDvk->dvk_entry_getname(file);
    row->setText(kColName, UiFromDocBytes(restored));
    row->setData(kColName, kAttachmentNameRole, QByteArray::fromStdString(restored));
  }
  UpdateAttachmentTitle();
}

// ---------------------------------------------------------------------------
// Renaming, creating, commenting

void TMainForm::Menu_RenameAttachmentClick(QObject* sender) {
  if (!Document() || IsDocNotWritable() || !GetSelectedNode()) return;
  QTreeWidgetItem* row = GetCurrentListItem();
  if (!row) return;
  QAbstractItemView* view = ListView1->ShownView();
  view->setFocus();
  view->edit(ListView1->indexFromItem(row, kColName));
}

void TMainForm::ListView1Editing(QTreeWidgetItem* row, bool& allow) {
  allow = row && Document() && !IsDocNotWritable();
}

void TMainForm::ListView1Edited(QTreeWidgetItem* row, QString& text) {
  TTreeNode* item = GetSelectedNode();
  if (!row || !item || !Document()) return;
  const std::string oldName = AttachmentRowName(row);
  const std::string newName = DocBytesFromUi(text);
  const std::string path = GetNodePath(item) + oldName;
  if (FDvk->dvk_rename(Document(), path.c_str(), newName.c_str()) == 0) {
    text = row->text(kColName);
    ReportDvkError();
    return;
  }
  row->setText(kColName, text);
  row->setData(kColName, kAttachmentNameRole, QByteArray::fromStdString(newName));
  // The editor's next store goes to the new name.
  if (ascii::EqualNoCase(oldName, FEditorFileName)) {
    FEditorFileName = newName;
    UpdateEditorHint();
  }
}

bool TMainForm::CreateNewAttachment() {
  TTreeNode* item = GetSelectedNode();
  const std::string itemPath = item && Document() ? GetNodePath(item) : std::string();
  if (itemPath.empty()) return false;
  std::string name;
  for (int n = 1;; ++n) {
    name = "newfile_" + std::to_string(n) + ".rtf";
    if (!FDvk->dvk_get_file(Document(), (itemPath + name).c_str(), false)) break;
  }
  TFileEntry* entry = FDvk->dvk_get_file(Document(), (itemPath + name).c_str(), true);
  if (!entry) {
    ReportDvkError();
    return false;
  }
  if (QTreeWidgetItem* row = AddAttachmentItem(entry))
    ListView1->setCurrentItem(row, kColName, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  UpdateAttachmentTitle();
  return true;
}

void TMainForm::Menu_NewAttachmentClick(QObject* sender) {
  if (!Document() || IsDocNotWritable()) return;
  // Showing the pane loads the list, so it comes first and the new row
  // stays selected.
  if (!IsAttachmentPaneVisible()) ShowAttachmentPane(true);
  if (CreateNewAttachment()) FocusAttachmentList(*ListView1);
}

void TMainForm::Menu_AttachmentCommentClick(QObject* sender) {
  CheckReadOnly();
  QTreeWidgetItem* row = GetCurrentListItem();
  TTreeNode* item = GetSelectedNode();
  if (!row || !item) return;
  const std::string path = GetNodePath(item) + AttachmentRowName(row);
  auto* entry = reinterpret_cast<_TEntryBase*>(FDvk->dvk_get_file(Document(), path.c_str(), false));
  if (!entry) return;
  TAutoTempState<bool> monitorOff(&ClipboardMonitorOn(), false);
  const char* hint = FDvk->dvk_entry_gethint(entry);
  const std::string old = hint ? hint : "";
  QString value = UiFromDocBytes(old);
  if (!Prompts().InputText("Add Comment", "Comment on '" + row->text(kColName) + "'", value)) return;
  const std::string comment = DocBytesFromUi(value);
  if (comment == old) return;
  if (!FDvk->dvk_entry_sethint(entry, comment.c_str())) {
    ReportDvkError();
    return;
  }
  row->setText(kColComment, value);
}
