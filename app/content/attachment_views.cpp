// Looking at an attachment inside the window: a web page or a picture in the
// web view, a text file in the editor in place of the item's note; the
// double click that picks one of them or the default program.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/my_tools.h"
#include "content/attachment_kinds.h"
#include "content/mht_reader.h"
#include "content/private_write_failure.h"
#include "content/web_pages.h"
#include "controls/my_rich_edit.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/message_box.h"
#include "platform/text_kinds.h"

namespace {

// A language text with its one "%s" replaced by value; value is put in,
// never used as a format.
QString FormatText(const char* key, const char* defaultFormat, const QString& value) {
  return QString::fromStdString(ConfigOptions.GetLangFormat(key, defaultFormat)).replace("%s", value);
}

}  // namespace

void TMainForm::ExportLinkedPageFiles(const std::string& itemPath, const std::string& pageCopy) {
  std::vector<std::string> linked;
  CollectPageFiles(pageCopy, linked);
  ExportAttachmentCopies(itemPath, ViewFolder(), linked, false);
}

std::string TMainForm::ViewableAddress(const std::string& copy) {
  if (!IsWebArchiveFile(copy)) return copy;
  // The archive's page goes into a subfolder of its own, so that its parts
  // cannot collide with the item's other copies.
  const std::string folder = MyTools::CombinePath(ViewFolder(), "archive");
  const QString unpackFolder = QString::fromStdString(folder);
  TMhtWriteFailure unpackFailure;
  const QString page =
      QDir().mkpath(unpackFolder) ? UnpackMhtPage(UiFromPath(copy), unpackFolder, {}, &unpackFailure) : QString();
  if (!page.isEmpty()) return PathFromUi(page);
  if (unpackFailure.error) {
    // A page without all its parts is not shown as if it were whole.
    ShowPrivateWriteFailure(PathFromUi(unpackFailure.file), unpackFailure.error);
    return {};
  }
  const std::string failure = WriteLoadFailurePage(copy);
  return failure.empty() ? copy : failure;
}

void TMainForm::ListView1DblClick(QObject*) {
  const QTreeWidgetItem* current = GetCurrentListItem();
  if (!current) return;
  // Through the menu items, so that their rules hold for the double click too.
  switch (AttachmentViewOf(AttachmentRowName(current))) {
    case TAttachmentView::WebView: TriggerCommand(Menu_OpenWithBrowser); break;
    case TAttachmentView::Editor: TriggerCommand(Menu_OpenWithEditor); break;
    case TAttachmentView::DefaultProgram: TriggerCommand(Menu_OpenWithDefProgram); break;
  }
}

void TMainForm::Menu_BrowseWebPageInplaceClick(QObject*) {
  TTreeNode* item = GetSelectedNode();
  if (!Document() || !item) return;
  std::vector<std::string> names;
  if (CollectSelectedAttachments(names) == 0) return;
  const QTreeWidgetItem* current = GetCurrentListItem();
  if (!current) return;
  const std::string itemPath = GetNodePath(item);
  const std::string currentName = AttachmentRowName(current);
  // The copies show the notes file, or an attachment open in the editor, as
  // the editor shows it.
  if (!CommitNotes()) return;

  TAutoHintLine hint(ConfigOptions.GetLangQText("Prompt.RetrievingData", "Retrieving data ..."), true, false);
  ClearViewFiles();
  const std::string folder = ViewFolder();
  if (ExportAttachmentCopies(itemPath, folder, names, true) < 0) return;

  std::string address;
  if (IsShortcutFile(itemPath + currentName)) {
    address = GetShortcutTarget(FDvk->dvk_get_file(Document(), (itemPath + currentName).c_str(), false));
    if (!CheckSourceFileExists(address)) return;
  } else {
    // Only a plain name was copied, and only into the view's own folder.
    const std::string copy = MyTools::CombinePath(folder, currentName);
    if (folder.empty() || !MyTools::IsValidDiskName(currentName.c_str()) || !MyTools::PathExists(copy.c_str())) return;
    if (IsHtmlPage(UiFromPath(copy))) ExportLinkedPageFiles(itemPath, copy);
    TFolderEntry* itemFolder = FDvk->dvk_get_folder(Document(), itemPath.c_str(), false);
    TFileEntry* entry = itemFolder ? FDvk->dvk_folder_getfile(itemFolder, currentName.c_str(), false) : nullptr;
    address = MakePictureFramePage(itemFolder, entry, ViewableAddress(copy));
  }
  if (NavigateWebBrowser(address)) ShowWebBrowser(true);
}

void TMainForm::Menu_OpenWithEditorClick(QObject*) {
  const QTreeWidgetItem* current = GetCurrentListItem();
  TTreeNode* item = GetSelectedNode();
  if (!current || !item || !Document()) return;
  TWaitCursor wait;
  const std::string itemPath = GetNodePath(item);
  const std::string name = AttachmentRowName(current);
  std::string external;
  QString fileToCheck = UiFromDocBytes(name);
  if (IsShortcutFile(itemPath + name)) {
    external = GetShortcutTarget(FDvk->dvk_get_file(Document(), (itemPath + name).c_str(), false));
    if (!CheckSourceFileExists(external)) return;
    fileToCheck = UiFromPath(external);
  }
  if (!IsEditorTextFile(PathFromUi(fileToCheck))) {
    const QString question = FormatText("Prompt.OpenInEditor",
                                        "The integrated RTF editor can only be used to edit text files, while editing "
                                        "a binary file in a text editor may destroy the binary. Are you sure the file "
                                        "'%s' is textual?",
                                        fileToCheck);
    if (ShowAppMessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return;
  }
  // A text that could not be stored stays in the editor: loading the
  // attachment over it would lose it.
  if (!CommitNotes()) return;
  FEditorExternalFile = external;
  FEditorFileName = name;
  LoadNotes(itemPath);
  ShowWebBrowser(false);
  UpdateEditorHint();
}
