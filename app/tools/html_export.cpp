#include "tools/html_export.h"

#include <unistd.h>

#include <cerrno>

#include <QFile>
#include <QProgressBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <memory>

#include "common/auto_temp_state.h"
#include "common/my_tools.h"
#include "common/temp_file.h"
#include "common/user_file_writer.h"
#include "content/notes_store.h"
#include "controls/my_rich_edit.h"
#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_footnote_text.h"
#include "foundation/config_options.h"
#include "foundation/disk_write_text.h"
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

// A write of the page failed: the walk ends, the export reports it.
class EHtmlPageError : public EFileError {
 public:
  using EFileError::EFileError;
};

// The page file, written as the page is made through the one writer of
// users' files: an existing page is replaced only once the new one is whole,
// so a failure (a full disk) leaves it as it was. The first failed write ends
// the writing and is raised again by Finish.
class THtmlPageFile {
 public:
  explicit THtmlPageFile(const std::string& fileName) : name_(fileName) {
    if (!writer_.Begin(name_.c_str(), TUserFileWriter::kMayCreate))
      throw EHtmlPageError(UserFileFailureText(name_, writer_.Error()));
  }
  THtmlPageFile(const THtmlPageFile&) = delete;
  THtmlPageFile& operator=(const THtmlPageFile&) = delete;

  qint64 Size() const { return size_; }

  void Write(std::string_view bytes) {
    if (failed_) return;
    if (!writer_.Write(bytes.data(), bytes.size())) Fail();
    size_ += qint64(bytes.size());
  }

  // Writes again the bytes from..to that were written before, read back in
  // pieces from the page being written.
  void WriteAgain(qint64 from, qint64 to) {
    if (failed_ || to <= from) return;
    constexpr qint64 kPiece = 1 << 20;
    std::string piece;
    while (from < to) {
      piece.resize(size_t(std::min(kPiece, to - from)));
      const ssize_t n = ::pread(writer_.Descriptor(), piece.data(), piece.size(), off_t(from));
      if (n <= 0) {
        TUserFileError error;
        error.err = n < 0 ? errno : EIO;
        error.hadFile = writer_.Error().hadFile;
        throw EHtmlPageError(UserFileFailureText(name_, error));
      }
      Write(std::string_view(piece.data(), size_t(n)));
      from += n;
    }
  }

  void Finish() {
    if (failed_ || !writer_.Commit()) Fail();
  }

 private:
  [[noreturn]] void Fail() {
    failed_ = true;
    throw EHtmlPageError(UserFileFailureText(name_, writer_.Error()));
  }

  std::string name_;
  TUserFileWriter writer_;
  qint64 size_ = 0;
  bool failed_ = false;
};

void ScanTemplate(std::string_view text, const std::vector<std::string>& names,
                  const std::function<void(std::string_view)>& literal,
                  const std::function<void(size_t)>& placeholder) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t percent = text.find('%', at);
    if (percent == std::string_view::npos) break;
    size_t hit = names.size();
    for (size_t i = 0; i < names.size(); ++i)
      if (text.compare(percent, names[i].size(), names[i]) == 0) {
        hit = i;
        break;
      }
    if (hit < names.size()) {
      if (percent > at) literal(text.substr(at, percent - at));
      placeholder(hit);
      at = percent + names[hit].size();
    } else {
      literal(text.substr(at, percent + 1 - at));
      at = percent + 1;
    }
  }
  if (at < text.size()) literal(text.substr(at));
}

std::string FillTemplate(const std::string& text, const std::vector<std::pair<std::string, std::string>>& values) {
  std::vector<std::string> names;
  for (const auto& value : values) names.push_back(value.first);
  std::string out;
  out.reserve(text.size());
  ScanTemplate(
      text, names, [&](std::string_view part) { out += part; }, [&](size_t i) { out += values[i].second; });
  return out;
}

std::string NotesToHtml(const QString& notes) {
  // A line break would be a control character, which escaping blanks out.
  const QStringList lines = notes.split(QChar(0x0B));
  std::string out;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i) out += "<br>";
    const std::string escaped = Escaped(lines[i]);
    out.reserve(out.size() + escaped.size() + escaped.size() / 8);
    for (const char c : escaped) {
      if (c == '\r')
        out += "</p>\r\n";
      else
        out += c;
    }
  }
  return out;
}

std::string NoteDocumentToHtml(const TMyRichEdit& editor) {
  const QString text = editor.WideGetText();
  const QTextDocument& doc = *editor.document();
  std::string out;
  std::vector<QString> footnotes;
  qsizetype runStart = 0;
  for (qsizetype i = text.indexOf(QChar::ObjectReplacementCharacter); i >= 0;
       i = text.indexOf(QChar::ObjectReplacementCharacter, i + 1)) {
    out += NotesToHtml(text.mid(runStart, i - runStart));
    runStart = i + 1;
    QTextCursor at(const_cast<QTextDocument*>(&doc));
    at.setPosition(int(i) + 1);
    const QTextCharFormat f = at.charFormat();
    if (!richtext::IsOpaqueObject(f) || f.intProperty(richtext::kObjectKind) != richtext::kObjectFootnote) continue;
    footnotes.push_back(rtf::FootnoteText(f.property(richtext::kObjectRtf).toByteArray()));
    out += "<sup>" + std::to_string(footnotes.size()) + "</sup>";
  }
  out += NotesToHtml(text.mid(runStart));
  // The footnotes follow as paragraphs of their own, under the same rule:
  // the note template's closing tag ends the last one.
  for (size_t k = 0; k < footnotes.size(); ++k) {
    if (k > 0 || (!text.isEmpty() && !text.endsWith(QChar('\r')))) out += "</p>\r\n";
    QString note = footnotes[k];
    note.replace(QChar('\n'), QChar(0x0B));
    out += "<sup>" + std::to_string(k + 1) + "</sup> " + NotesToHtml(note);
  }
  return out;
}

bool ExportNodeToHtml(TMainForm& window, QTreeWidgetItem* item, TMyRichEdit* editor, THtmlFrames& frames,
                      TAutoHintLine* hint) {
  if (!item || !editor) return false;
  TDVK_DllWrapper& dvk = *window.Dvk();
  const std::string path = window.GetNodePath(item);
  if (hint && ConfigOptions.PromptLine.ProgressBar) hint->SetProgress(window.ProgressBar1->value() + 1);
  if (EscapePollDue() && PeekEscapeKey(&window)) throw EUserCancel();
  TFolderEntry* folder = dvk.dvk_get_folder(window.Document(), path.c_str(), false);
  TFileEntry* notes = folder ? dvk.dvk_folder_getfile(folder, kNotesFileName, false) : nullptr;
  if (notes) {
    // The library creates the file new, and it goes as soon as it is read.
    const std::string name = frames.notes.Next();
    TAutoRemoveFile remove(name.c_str(), true);
    const int32_t size = dvk.dvk_file_exportto(notes, name.c_str());
    if (size < 0) {
      window.ReportDvkError();
    } else if (size > 0) {
      try {
        // The load replaces the whole text, so the editor is not emptied first.
        editor->Lines().LoadFromFile(name.c_str());
        if (!frames.noteTemplate) {
          std::string frame;
          if (!ReadTemplate(kHtmlNoteTemplate, &frame)) throw EFileError("Fails to open file!");
          frames.noteTemplate = std::move(frame);
        }
        const std::string filled = FillTemplate(
            *frames.noteTemplate, {{"%CAPTION%", Escaped(item->text(0))}, {"%TEXT%", NoteDocumentToHtml(*editor)}});
        if (frames.page) frames.page->Write(filled);
      } catch (const EHtmlPageError&) {
        throw;  // the page cannot be written: the walk ends
      } catch (...) {
        ShowAppMessageBox("Error detected while loading RTF text!", MB_OK | MB_ICONSTOP);
      }
    }
  }
  for (int i = 0; i < item->childCount(); ++i) ExportNodeToHtml(window, item->child(i), editor, frames, hint);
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
  // The page template is read and the file made before the walk: when
  // either fails, nothing is written and no time is spent on the notes.
  std::string pageTemplate;
  if (!ReadTemplate(kHtmlPageTemplate, &pageTemplate))
    throw EFileError("Fails to open file! '" + TemplatePath(kHtmlPageTemplate) + "'");
  THtmlFrames frames;
  // The notes' folder is made now, so that a failure ends the export before
  // anything is written.
  if (frames.notes.Next().empty()) throw Exception("Cannot make a temporary folder for the notes.");
  THtmlPageFile page(fileName);
  frames.page = &page;
  // The notes are written where the page first holds them; a later
  // "%TEXT_CONTENTS%" repeats those bytes from the file.
  bool walked = false;
  qint64 contentsFrom = 0, contentsTo = 0;
  auto walk = [&] {
    walked = true;
    TAutoHintLine hint("Exporting ...", true, false);
    if (ConfigOptions.PromptLine.ProgressBar) {
      hint.SetHint("Preparing...");
      hint.ShowProgress(CountSubNodes(item), "Exporting (Esc:Abort)");
    }
    auto editor = std::make_unique<TMyRichEdit>(&window);
    editor->hide();
    // Only the text is taken: links need no marking and loads no undo. The
    // editor still lays each note out at its width; a wide one makes few
    // lines to lay out.
    editor->SetAutoURLDetect(false);
    editor->document()->setUndoRedoEnabled(false);
    editor->resize(2000, 200);
    try {
      TLongOperation operation(window);
      ExportNodeToHtml(window, item, editor.get(), frames, &hint);
    } catch (...) {
      // Esc or a failure inside the walk: the page holds what was gathered.
      // A failed write is raised again when the page is finished.
    }
  };
  const std::string title = Escaped(item->text(0));
  const std::string docName = Escaped(UiFromPath(window.DocFileName()));
  ScanTemplate(
      pageTemplate, {"%TITLE%", "%FILENAME%", "%TEXT_CONTENTS%"}, [&](std::string_view part) { page.Write(part); },
      [&](size_t placeholder) {
        if (placeholder == 0) {
          page.Write(title);
        } else if (placeholder == 1) {
          page.Write(docName);
        } else if (!walked) {
          contentsFrom = page.Size();
          walk();
          contentsTo = page.Size();
        } else {
          page.WriteAgain(contentsFrom, contentsTo);
        }
      });
  if (!walked) {
    // A page without the notes: the walk still reads them and says which
    // fail, as it does for any page.
    frames.page = nullptr;
    walk();
  }
  page.Finish();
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
  // The note being edited goes out as it is shown, not as last stored; one
  // that could not be stored is not exported in its older form.
  if (!window.CommitNotes()) return;
  ExportBranchToHtml(window, item, ChosenFileTarget(PathFromUi(chosen)));
}

void TMainForm::Menu_ExportToHTMLClick(QObject* sender) { ExportToHtmlCommand(*this); }
