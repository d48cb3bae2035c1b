#include "tools/print_compose.h"

#include <QFile>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidgetItem>
#include <optional>
#include <vector>

#include "common/my_tools.h"
#include "common/scoped_private_folder.h"
#include "content/notes_store.h"
#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_footnotes.h"
#include "controls/rtf/rtf_reader.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "foundation/font_text.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/color.h"
#include "platform/escape_poller.h"
#include "platform/exception.h"
#include "platform/message_box.h"
#include "tools/user_cancel.h"

namespace {

// The character format of item titles, from the setting print.NodeFont.
QTextCharFormat TitleFormat() {
  const char* text = ConfigOptions.print.NodeFont.c_str();
  QTextCharFormat f;
  f.setFontFamilies({QString::fromStdString(FontNameFromText(text, "Verdana"))});
  f.setFontPointSize(FontSizeFromText(text, 11));
  f.setForeground(ToQColor(TColor(ColorToRGB(FontColorFromText(text, 13)))));
  const TFontStyles styles = FontStylesFromText(text);
  f.setFontWeight(styles & fsBold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(styles & fsItalic);
  f.setFontUnderline(styles & fsUnderline);
  f.setFontStrikeOut(styles & fsStrikeOut);
  return f;
}

// Indents the paragraphs from..to to the level; their alignment and spacing
// stay.
void IndentParagraphs(QTextDocument& doc, int from, int to, int level) {
  QTextBlockFormat indent;
  indent.setLeftMargin(richtext::TwipsToPx(level * ConfigOptions.print.IndentStep * 20));
  indent.setTextIndent(0);
  indent.setRightMargin(0);
  QTextCursor range(&doc);
  range.setPosition(from);
  range.setPosition(to, QTextCursor::KeepAnchor);
  range.mergeBlockFormat(indent);
}

// Moves the paragraphs from..to right by the level's indent; their own
// indents, list markers, alignment and spacing stay as the editor shows them.
void ShiftParagraphs(QTextDocument& doc, int from, int to, int level) {
  const qreal shift = richtext::TwipsToPx(level * ConfigOptions.print.IndentStep * 20);
  if (shift == 0) return;
  const QTextBlock last = doc.findBlock(to);
  for (QTextBlock b = doc.findBlock(from); b.isValid(); b = b.next()) {
    QTextBlockFormat f = b.blockFormat();
    f.setLeftMargin(f.leftMargin() + shift);
    QTextCursor(b).setBlockFormat(f);
    if (b == last) break;
  }
}

int TextLength(const QTextDocument& doc) { return doc.characterCount() - 1; }

// The bytes of the item's notes file, exported into scratch.
bool ReadItemNotes(TMainForm& window, TTreeNode* item, const std::string& scratch, QByteArray& notes) {
  notes.clear();
  TDVK_DllWrapper* dvk = window.Dvk();
  if (!item || !dvk || !window.Document()) return false;
  const std::string path = window.GetNodePath(item);
  TFolderEntry* folder = dvk->dvk_get_folder(window.Document(), path.c_str(), false);
  TFileEntry* entry = folder ? dvk->dvk_folder_getfile(folder, kNotesFileName, false) : nullptr;
  if (!entry) return false;
  if (dvk->dvk_file_exportto(entry, scratch.c_str()) < 0) return false;
  QFile in(QString::fromStdString(scratch));
  if (!in.open(QIODevice::ReadOnly)) return false;
  notes = in.readAll();
  in.close();
  in.remove();
  return true;
}

// Appends one item: its title and, for the ranges with notes, its notes
// (exported through the scratch file).
void ComposeItem(TMainForm& window, TTreeNode* item, QTextDocument& doc, int level, bool withNotes,
                 const QTextCharFormat& titleFormat, const std::string& scratch) {
  QTextCursor cursor(&doc);
  const int n = TextLength(doc);
  cursor.setPosition(n);
  QString title = item->text(0);
  if (title.isEmpty()) title = QStringLiteral("****");
  const bool gap = withNotes && n > 0;
  cursor.insertText((gap ? QStringLiteral("\n\n") : QString()) + title + QStringLiteral("\n\n"), titleFormat);
  // The paragraph the gap continues belongs to the item before: it keeps its
  // indent.
  IndentParagraphs(doc, gap ? n + 1 : n, TextLength(doc), level);
  if (!withNotes) return;

  QByteArray notes;
  if (!ReadItemNotes(window, item, scratch, notes)) return;
  const int m = TextLength(doc);
  cursor.setPosition(m);
  // The note's first paragraph goes into the paragraph after the title: it
  // starts from a plain paragraph, as in the editor, not from the title's.
  cursor.setBlockFormat(QTextBlockFormat());
  try {
    if (!rtf::InsertAtCursor(cursor, notes)) cursor.insertText(QString::fromUtf8(notes), QTextCharFormat());
  } catch (const std::exception&) {
    ShowAppMessageBox("Error detected while loading RTF text.", MB_OK | MB_ICONERROR);
    return;
  }
  // The note prints as the editor shows it, at its item's depth, with its
  // footnotes' texts after it.
  rtf::ListFootnotesForPrint(doc, m, TextLength(doc));
  ShiftParagraphs(doc, m, TextLength(doc), level);
}

}  // namespace

void FillMacroValues(const TMainForm& window, __TMacroValues& values) {
  values.docPath = window.DocFileName();
  TTreeNode* item = window.SelectedNode();
  values.itemTitle = item ? item->text(0).toStdString() : std::string();
  values.topic = window.EditorLinkedFile();
  if (values.topic.empty() && window.EditorFileName() == kNotesFileName) values.topic = values.itemTitle;
}

TMyCustomRichEdit* PreparePrintSource(TMainForm& window, TMyCustomRichEdit* staging, QWidget* escapeWindow) {
  const int range = ConfigOptions.print.PrintSel;
  if (range == kPrintEditorText) return window.MyRichEdit1;
  if (!staging || window.GetNodeCount() == 0) return staging;
  if (range == kPrintEverything)
    ComposePrintBranch(window, nullptr, staging, escapeWindow);
  else if (range == kPrintBranch || range == kPrintTitlesOnly)
    ComposePrintBranch(window, window.SelectedNode(), staging, escapeWindow);
  return staging;
}

bool ComposePrintBranch(TMainForm& window, TTreeNode* item, TMyCustomRichEdit* target, QWidget* escapeWindow) {
  if (!target || (!item && window.GetNodeCount() == 0)) return false;
  QTextDocument& doc = *target->document();
  try {
    TAutoHintLine hint(QStringLiteral("Preparing ..."), true, false);
    const bool progress = ConfigOptions.PromptLine.ProgressBar;
    // Depth first from a work list, not by recursion: an outline may be
    // nested deeper than the stack allows.
    std::vector<std::pair<TTreeNode*, int>> work;
    if (item) {
      if (progress) hint.ShowProgress(CountSubNodes(item), QStringLiteral("Formatting (Esc:Abort)"));
      work.push_back({item, 0});
    } else {
      if (progress) hint.ShowProgress(window.GetNodeCount(), QStringLiteral("Preparing (Esc:Abort)"));
      for (int i = window.MyTreeView1->topLevelItemCount() - 1; i >= 0; --i)
        work.push_back({window.MyTreeView1->topLevelItem(i), 0});
    }
    const int range = ConfigOptions.print.PrintSel;
    const bool withNotes = range == kPrintEverything || range == kPrintBranch;
    const QTextCharFormat titleFormat = TitleFormat();
    // One scratch folder for the notes of the whole composition.
    TScopedPrivateFolder temp;
    if (withNotes && !temp.ok()) throw Exception("Cannot make a temporary folder for the notes.");
    const std::string scratch = temp.File("notes.rtf");
    int done = 0;
    while (!work.empty()) {
      const auto [node, level] = work.back();
      work.pop_back();
      if (!window.CheckNodeAccess(node)) throw Exception("Inaccessible node!");
      if (progress) hint.SetProgress(++done);
      // A pass over the waiting events costs more than a small item: it is
      // made once per poll interval.
      if (EscapePollDue() && PeekEscapeKey(&window, escapeWindow)) throw EUserCancel();
      ComposeItem(window, node, doc, level, withNotes, titleFormat, scratch);
      for (int i = node->childCount() - 1; i >= 0; --i) work.push_back({node->child(i), level + 1});
    }
  } catch (...) {
    // A composition cut short is never printed as if it were whole.
    target->Clear();
    throw;
  }
  return true;
}

bool LoadItemNotesInto(TMainForm& window, TTreeNode* item, QByteArray& notes) {
  notes.clear();
  TScopedPrivateFolder temp;
  return temp.ok() && ReadItemNotes(window, item, temp.File("notes.rtf"), notes);
}
