#include "tools/html_export.h"

#include <QFile>
#include <QProgressBar>
#include <QTreeWidget>
#include <memory>

#include "common/auto_temp_state.h"
#include "common/my_tools.h"
#include "common/temp_file.h"
#include "content/notes_store.h"
#include "controls/my_rich_edit.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/escape_poller.h"
#include "platform/exception.h"
#include "platform/html_text.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "platform/text_kinds.h"
#include "tools/long_operation.h"
#include "tools/user_cancel.h"

namespace {

int PageCounter = 0;  // "webpage_N" offered by the save dialog, this run only

std::string TemplatePath(const char* name) { return MyTools::CombinePath(ConfigOptions.programFolder, name); }

// The template's text up to its first zero byte; false when it cannot be read.
bool ReadTemplate(const char* name, std::string* text) {
  QFile file(UiFromPath(TemplatePath(name)));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  const qsizetype zero = bytes.indexOf('\0');
  *text = (zero < 0 ? bytes : bytes.left(zero)).toStdString();
  return true;
}

std::string Escaped(const QString& text) { return HtmlEscaped(text).toStdString(); }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string FillTemplate(const std::string& text, const std::vector<std::pair<std::string, std::string>>& values) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const size_t percent = text.find('%', at);
    if (percent == std::string::npos) break;
    out.append(text, at, percent - at);
    const std::pair<std::string, std::string>* hit = nullptr;
    for (const auto& value : values)
      if (text.compare(percent, value.first.size(), value.first) == 0) {
        hit = &value;
        break;
      }
    if (hit) {
      out += hit->second;
      at = percent + hit->first.size();
    } else {
      out += '%';
      at = percent + 1;
    }
  }
  if (at < text.size()) out.append(text, at, std::string::npos);
  return out;
}

std::string NotesToHtml(const QString& notes) {
  const std::string escaped = Escaped(notes);
  std::string out;
  out.reserve(escaped.size() + escaped.size() / 8);
  for (const char c : escaped) {
    if (c == '\r')
      out += "</p>\r\n";
    else
      out += c;
  }
  return out;
}

bool ExportNodeToHtml(TMainForm& window, QTreeWidgetItem* item, TMyRichEdit* editor, std::string* text,
                      TAutoHintLine* hint) {
  if (!item || !editor) return false;
  TDVK_DllWrapper& dvk = *window.Dvk();
  const std::string path = window.GetNodePath(item);
  if (hint && ConfigOptions.PromptLine.ProgressBar) hint->SetProgress(window.ProgressBar1->value() + 1);
  if (EscapePollDue() && PeekEscapeKey(&window)) throw EUserCancel();
  TFolderEntry* folder = dvk.dvk_get_folder(window.Document(), path.c_str(), false);
  TFileEntry* notes = folder ? dvk.dvk_folder_getfile(folder, kNotesFileName, false) : nullptr;
  if (notes) {
    TTempFile temp("", "~zv", false);
    TMyString name;
    temp.MakeFreeName(name);  // written new by the library, so deleting it is cheap
    TAutoRemoveFile remove(name.c_str(), true);
    const int32_t size = dvk.dvk_file_exportto(notes, name.c_str());
    if (size < 0) {
      window.ReportDvkError();
    } else if (size > 0) {
      try {
        editor->Clear();
        editor->Lines().LoadFromFile(name.c_str());
        std::string frame;
        if (!ReadTemplate(kHtmlNoteTemplate, &frame)) throw EFileError("Fails to open file!");
        *text += FillTemplate(frame,
                              {{"%CAPTION%", Escaped(item->text(0))}, {"%TEXT%", NotesToHtml(editor->WideGetText())}});
      } catch (...) {
        ShowAppMessageBox("Error detected while loading RTF text!", MB_OK | MB_ICONSTOP);
      }
    }
  }
  for (int i = 0; i < item->childCount(); ++i) ExportNodeToHtml(window, item->child(i), editor, text, hint);
  return true;
}

bool ExportBranchToHtml(TMainForm& window, QTreeWidgetItem* item, const std::string& fileName) {
  if (!MyTools::PathExists(TemplatePath(kHtmlPageTemplate).c_str()) ||
      !MyTools::PathExists(TemplatePath(kHtmlNoteTemplate).c_str())) {
    ShowAppMessageBox("The HTML template was missing!", MB_OK | MB_ICONSTOP);
    return false;
  }
  if (!window.DocFileName().empty() && MyTools::IsSameFile(fileName.c_str(), window.DocFileName().c_str())) {
    std::string text = ConfigOptions.GetLangFormat(
        "Prompt.TargetIsOpenDoc", "The file ' %s ' is the open document.\nPlease choose another file name.");
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, fileName);
    ShowAppMessageBox(text, MB_OK | MB_ICONSTOP);
    return false;
  }
  std::string contents;
  {
    TAutoHintLine hint("Exporting ...", true, false);
    if (ConfigOptions.PromptLine.ProgressBar) {
      hint.SetHint("Preparing...");
      hint.ShowProgress(CountSubNodes(item), "Exporting (Esc:Abort)");
    }
    auto editor = std::make_unique<TMyRichEdit>(&window);
    editor->hide();
    try {
      TLongOperation operation(window);
      ExportNodeToHtml(window, item, editor.get(), &contents, &hint);
    } catch (...) {
      // Esc or a failure inside the walk: the page holds what was gathered.
    }
  }
  std::string page;
  if (!ReadTemplate(kHtmlPageTemplate, &page))
    throw EFileError("Fails to open file! '" + TemplatePath(kHtmlPageTemplate) + "'");
  page = FillTemplate(page, {{"%TITLE%", Escaped(item->text(0))},
                             {"%FILENAME%", Escaped(UiFromPath(window.DocFileName()))},
                             {"%TEXT_CONTENTS%", contents}});
  QFile out(UiFromPath(fileName));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      out.write(page.data(), qint64(page.size())) != qint64(page.size()))
    throw EFileError("Fails to open file! '" + fileName + "': " + out.errorString().toStdString());
  return true;
}

void ExportToHtmlCommand(TMainForm& window) {
  if (!window.Document() || window.IsDocLocked()) return;
  TAutoTempState<bool> monitorOff(&window.ClipboardMonitorOn(), false);
  QTreeWidgetItem* item = window.SelectedNode();
  if (!item) item = window.GetFirstNode();
  if (!item) return;
  if (!MyTools::PathExists(TemplatePath(kHtmlPageTemplate).c_str()) ||
      !MyTools::PathExists(TemplatePath(kHtmlNoteTemplate).c_str())) {
    ShowAppMessageBox("The HTML template was missing!", MB_OK | MB_ICONSTOP);
    return;
  }
  TFileDialogRequest request;
  request.title = "Export to HTML";
  request.defaultSuffix = "html";
  request.folder = UiFromPath(FolderOf(ConfigOptions.PathHistory.TxtFile.c_str()));
  request.filter = QtDialogFilter(QString::fromStdString(GetHtmlFileFilter()));
  request.fileName = QStringLiteral("webpage_%1").arg(PageCounter++);
  const QString chosen = Prompts().SaveFile(request);
  if (chosen.isEmpty()) return;
  ConfigOptions.PathHistory.TxtFile = PathFromUi(chosen).c_str();
  ExportBranchToHtml(window, item, PathFromUi(chosen));
}

void TMainForm::Menu_ExportToHTMLClick(QObject* sender) { ExportToHtmlCommand(*this); }
