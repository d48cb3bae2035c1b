// Attachments dropped on an outline item by an outline drag of this or
// another window, or by any program: each file becomes an attachment of the
// item, and the attributes, shortcut mark and comment that travelled with it
// are restored.
#include <QFileInfo>
#include <QTreeWidgetItem>
#include <filesystem>

#include "common/my_tools.h"
#include "content/notes_store.h"
#include "content/overwrite_question.h"
#include "forms/list_view.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/escape_poller.h"
#include "platform/exception.h"
#include "platform/message_box.h"
#include "platform/text_kinds.h"

namespace {
// The entry attribute of an entry in the recycle bin: an arriving attachment
// is never put there, whatever the drag said.
constexpr uint32_t kRemovedAttribute = 4;
// The application attribute of a file-link shortcut.
constexpr uint32_t kShortcutMark = 1;

// A disk file's name as an entry name: characters that entry names forbid
// become "_".
std::string EntryNameOfDroppedFile(const QString& path) {
  TMyString name(QFileInfo(path).fileName().toUtf8().constData());
  MyTools::MakeValidFileName(name, "_");
  return name.c_str();
}

_TEntryBase* AsEntry(TFileEntry* file) { return reinterpret_cast<_TEntryBase*>(file); }
}  // namespace

int TMainForm::ImportDroppedAttachments(TTreeNode* item, const QStringList& files,
                                        const std::vector<TAttachmentAttrs>& attrs, bool& aborted) {
  if (!item || !Document()) return -1;
  if (files.isEmpty()) return 0;
  // Attributes that do not pair up with the files belong to none of them.
  const bool withAttrs = attrs.size() == size_t(files.size());
  TAutoHintLine hint(ConfigOptions.GetLangQText("Prompt.ImportingAttachments", "Importing attachments ..."), true,
                     false);
  const bool progress = ConfigOptions.PromptLine.ProgressBar;
  if (progress) hint.ShowProgress(int(files.size()), "Importing (Esc:Abort)");
  const std::string folder = GetNodePath(item);
  int imported = 0;
  int step = 0;
  std::vector<std::string> importedNames;
  for (qsizetype i = 0; i < files.size(); ++i) {
    if (PeekEscapeKey(this)) {
      aborted = true;
      break;
    }
    const QString& file = files[i];
    const std::string source = PathFromUi(file);
    std::error_code error;
    // Folders, FIFOs and devices are skipped: a read would never end.
    if (!std::filesystem::is_regular_file(source, error)) continue;
    const std::string name = EntryNameOfDroppedFile(file);
    const std::string destination = folder + name;
    if (ConfigOptions.progressDetails) hint.SetHint(file);
    if (progress) hint.SetProgress(++step);

    QTreeWidgetItem* replaced = nullptr;
    if (FDvk->dvk_get_file(Document(), destination.c_str(), false)) {
      const int answer = AskOverwriteAttachment(ClipboardMonitorOn(), name,
                                                "File exists: ' %s '\nDo you want to overwrite it?", MB_DEFBUTTON3);
      if (answer == IDCANCEL) {
        aborted = true;
        break;
      }
      if (answer != IDYES) continue;
      replaced = FindAttachmentItem(name);
    }

    const TAttachmentAttrs attr = withAttrs ? attrs[size_t(i)] : TAttachmentAttrs{};
    const uintmax_t size = std::filesystem::file_size(source, error);
    if (error) throw Exception("Can not read the dropped file '" + source + "': " + error.message());
    {
      std::unique_ptr<_TTempChangePackOptions> stored;
      if ((attr.appAttributes & kShortcutMark) || size <= uintmax_t(ConfigOptions.application.MinZipSize))
        stored = std::make_unique<_TTempChangePackOptions>(FDvk.get(), session_.DocumentSlot(), DVK_PACK_STORED);
      if (FDvk->dvk_import_file(Document(), destination.c_str(), source.c_str()) < 0) {
        ReportDvkError();
        break;
      }
    }
    TFileEntry* entry = FDvk->dvk_get_file(Document(), destination.c_str(), false);
    if (entry) {
      FDvk->dvk_entry_setattr(AsEntry(entry), int32_t(attr.attributes & ~kRemovedAttribute));
      FDvk->dvk_entry_setappattr(AsEntry(entry), int32_t(attr.appAttributes));
      FDvk->dvk_entry_sethint(AsEntry(entry), attr.hint.c_str());
    }
    if (item == GetSelectedNode()) {
      delete replaced;
      if (QTreeWidgetItem* row = AddAttachmentItem(entry)) {
        ListView1->setCurrentItem(row, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
      }
    }
    importedNames.push_back(name);
    ++imported;
  }
  if (imported > 0 && item == GetSelectedNode()) {
    UpdateAttachmentTitle();
    if (!IsAttachmentPaneVisible()) {
      // Showing the pane loads the list anew: the new rows are selected
      // again.
      ShowAttachmentPane(true);
      for (const std::string& name : importedNames) SelectAttachmentItem(name);
    }
  }
  return imported;
}
