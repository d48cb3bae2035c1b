// Text files into and out of the notes editor: inserting a text or rich-text
// file at the caret, loading one in place of the note, and exporting the
// editor's text as rich text or plain text.
#include <QBuffer>
#include <QFileInfo>


#include "common/auto_temp_state.h"
#include "common/my_tools.h"
#include "common/user_file_writer.h"
#include "content/editor_text_files.h"
#include "content/editor_texts.h"
#include "controls/my_rich_edit.h"
#include "controls/rich_text_properties.h"
#include "foundation/config_options.h"
#include "foundation/disk_write_text.h"
#include "foundation/picked_file.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "platform/text_kinds.h"

namespace {

// Each command keeps its own filter until the program ends.
int gInsertFilterIndex = 1;
int gLoadFilterIndex = 1;
int gExportFilterIndex = 1;

QString AppTitle() { return QString::fromUtf8(ConfigOptions.application.title.c_str()); }

// The remembered text file split into its folder and its name.
void SplitTxtFile(QString& folder, QString& name) {
  const QString path = QString::fromUtf8(ConfigOptions.PathHistory.TxtFile.c_str()).replace('\\', '/');
  const qsizetype cut = std::max(path.lastIndexOf('/'), path.lastIndexOf(':'));
  folder = cut < 0 ? QString() : path.left(cut + 1);
  name = path.mid(cut + 1);
}

// The open dialog of the insert and load commands; empty when cancelled.
QString AskTextFile(const QString& title, int& filterIndex) {
  TFileDialogRequest request;
  request.title = title;
  SplitTxtFile(request.folder, request.fileName);
  request.filter = QtDialogFilter(QString::fromStdString(GetOpenRtfTxtFileFilter()));
  request.filterIndex = filterIndex;
  request.chosenFilterIndex = &filterIndex;
  const QStringList files = Prompts().OpenFiles(request, false);
  if (files.isEmpty()) return QString();
  ConfigOptions.PathHistory.TxtFile = files.first().toStdString().c_str();
  return files.first();
}

// The whole picked file, or a null array after the message that says why it
// was not read.
QByteArray ReadTextFileForEditor(const std::string& path) {
  std::string bytes;
  if (!ReadPickedFile(path, size_t(richtext::kMaxTextFileBytes), &bytes)) return QByteArray();
  // Not null when empty: an empty file is read, and loads as nothing.
  return bytes.empty() ? QByteArray("") : QByteArray(bytes.data(), qsizetype(bytes.size()));
}

}  // namespace

bool SaveRichEditToFile(TMyCustomRichEdit* editor, const std::string& file, TRichStreamFormat format) {
  const TRichStreamFormat saved = editor->StreamFormat();
  editor->SetStreamFormat(format);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  bool rendered = true;
  try {
    // The format asked for is written whatever the file's extension says.
    editor->Lines().SaveToStream(buffer);
  } catch (...) {
    rendered = false;
  }
  editor->SetStreamFormat(saved);
  if (!rendered) {
    Prompts().MessageBox("Errors detected while saving text!", AppTitle(), MB_OK);
    return false;
  }
  const std::string target = ChosenFileTarget(file);
  const QByteArray& bytes = buffer.data();
  const TUserFileError error =
      WriteUserFile(target.c_str(), bytes.constData(), size_t(bytes.size()), TUserFileWriter::kMayCreate);
  if (error.Failed()) {
    Prompts().MessageBox(QString::fromStdString(UserFileFailureText(target, error)), AppTitle(), MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

void InsertTextFile(TMyCustomRichEdit* editor, const std::string& file, const QByteArray& bytes) {
  // Read by an editor of its own, so the file's format is found as when it
  // is loaded.
  TMyRichEdit stage(editor->window());
  stage.hide();
  stage.UseAsStage();
  stage.Lines().LoadFromFileBytes(file, bytes);
  stage.SelectAll();
  editor->InsertSelectionOf(stage);
}

void TMainForm::Menu_EditorInsTextFileClick(QObject*) {
  if (IsDocNotWritable() || MyRichEdit1->ReadOnly()) return;
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  const QString file = AskTextFile("Insert text file", gInsertFilterIndex);
  if (file.isEmpty()) return;
  TWaitCursor wait;
  // Read whole before anything changes: a read that fails leaves the note
  // as it was and says why.
  const QByteArray bytes = ReadTextFileForEditor(PathFromUi(file));
  if (bytes.isNull()) return;
  try {
    InsertTextFile(MyRichEdit1, file.toStdString(), bytes);
  } catch (...) {
    Prompts().MessageBox("Errors detected while loading text!", AppTitle(), MB_OK);
  }
}

void TMainForm::Menu_LoadTextFileClick(QObject*) {
  if (IsDocNotWritable() || MyRichEdit1->ReadOnly()) return;
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  const QString file = AskTextFile("Load text", gLoadFilterIndex);
  if (file.isEmpty()) return;
  TWaitCursor wait;
  // Read once, whole, before the question: a read that fails, a file too
  // long for a note, leave the note as it is.
  const QByteArray bytes = ReadTextFileForEditor(PathFromUi(file));
  if (bytes.isNull()) return;
  try {
    if (!MyRichEdit1->FileFitsWhole(file.toStdString(), bytes)) return;
    if (MyRichEdit1->GetTextLen() > 0) {
      const QString question = ConfigOptions.GetLangQText(
          "Prompt.OverwriteAllText", "Loading file will overwrite all text in the editor! Are you sure?");
      if (Prompts().MessageBox(question, AppTitle(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
    }
    MyRichEdit1->Lines().LoadFromFileBytes(file.toStdString(), bytes);
    MyRichEdit1->SetModified(true);
  } catch (...) {
    Prompts().MessageBox("Errors detected while loading text!", AppTitle(), MB_OK);
  }
}

void TMainForm::Menu_SaveToTextFileClick(QObject*) { ExportEditorText(MyRichEdit1); }

bool TMainForm::ExportEditorText(TMyCustomRichEdit* editor) {
  if (!Document() || IsDocLocked()) return false;
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  TFileDialogRequest request;
  request.title = "Export text";
  QString name;
  SplitTxtFile(request.folder, name);
  request.filter = QtDialogFilter(QString::fromStdString(GetSaveRtfTxtFileFilter()));
  request.defaultSuffix = "rtf";
  request.filterIndex = gExportFilterIndex;
  request.chosenFilterIndex = &gExportFilterIndex;
  const QString file = Prompts().SaveFile(request);
  if (file.isEmpty()) return false;
  TWaitCursor wait;
  ConfigOptions.PathHistory.TxtFile = file.toStdString().c_str();
  if (!DocFileName().empty() && MyTools::IsSameFile(file.toStdString().c_str(), DocFileName().c_str())) {
    Prompts().MessageBox("\"" + file + "\" is the open document: the text is not written over it.", AppTitle(),
                         MB_OK | MB_ICONSTOP);
    return false;
  }
  const bool plain = gExportFilterIndex == 2;
  if (plain) {
    const QString question = ConfigOptions.GetLangQText("Prompt.ExportWithoutFormats",
                                                        "This will save plain text without formats. Are you sure?");
    if (Prompts().MessageBox(question, AppTitle(), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return false;
  }
  return SaveRichEditToFile(editor, file.toStdString(), plain ? sfPlainText : sfRichText);
}
