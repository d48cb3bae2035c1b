// The notes editor's menu: undo and the clipboard, inserting a tab, a line or
// a time stamp, text to title, find and replace, and the editor's own menu
// and events bound to the window.
#include <QApplication>

#include "common/auto_temp_state.h"
#include "content/editor_texts.h"
#include "content/font_dialog.h"
#include "content/paragraph_dialog.h"
#include "content/remove_space_return.h"
#include "controls/my_rich_edit.h"
#include "foundation/config_options.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "mainform/node_data.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"

namespace {

// The selection has at least `minimum` characters and holds text.
bool HasTextSelection(const TMyRichEdit* editor, int minimum) {
  // A selection of objects alone fails the second test, so the commands that use this check leave
  // it as it is.
  return editor->GetSelLength() >= minimum && editor->GetSelectionType().Contains(stText);
}

}  // namespace

void TMainForm::BindEditorEvents() {
  MyRichEdit1->SetPopupMenu(PopMenu_Editor);
  // A locked document hands out nothing: no copy, cut, drag or primary
  // selection carries its text.
  MyRichEdit1->WithholdSelection = [this] { return Document() && IsDocLocked(); };
  MyRichEdit1->OnURLClick = [this](TMyCustomRichEdit* sender, const std::string& url, TMouseButton) {
    Guarded([&] { MyRichEdit1URLClick(sender, url); });
  };
  MyRichEdit1->OnTextNotFound = [this](TMyCustomRichEdit* sender, const std::string& text) {
    Guarded([&] { MyRichEdit1TextNotFound(sender, text); });
  };
  // Keeps the format toolbar in step with the caret. A command that changes formats without moving
  // the selection has to call UpdateFormatToolbar itself, as the font and paragraph commands do.
  MyRichEdit1->OnSelectionChange = [this](TMyCustomRichEdit*) { Guarded([&] { UpdateFormatToolbar(); }); };
  BindFormatToolbar();
}

void TMainForm::Menu_EditorUndoClick(QObject*) {
  // No result is tested here, so CheckReadOnly can hold the undo back only by throwing. It has to
  // stay ahead of the edit, here and in the other commands that call it.
  CheckReadOnly();
  MyRichEdit1->Undo();
}

void TMainForm::Menu_EditorRedoClick(QObject*) {
  CheckReadOnly();
  MyRichEdit1->Redo();
}

void TMainForm::Menu_EditorCutClick(QObject*) {
  CheckReadOnly();
  // A local object, so it covers the clipboard call below and ends with the method, also when the
  // cut throws. Declared after the call it would cover nothing.
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  MyRichEdit1->CutToClipboard();
}

// The editor puts rich text, HTML and plain text on the clipboard itself, so
// the copy needs no second pass through a hidden editor.
void TMainForm::Menu_EditorCopyClick(QObject*) {
  // Copying changes nothing, so this tests for a lock instead of calling CheckReadOnly: a note
  // that is merely read-only can still be copied.
  if (!Document() || IsDocLocked()) return;
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  MyRichEdit1->CopyToClipboard();
}

void TMainForm::Menu_EditorPasteClick(QObject*) {
  CheckReadOnly();
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  MyRichEdit1->PasteFromClipboard();
}

void TMainForm::Menu_EditorPasteEspicalClick(QObject*) {
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  MyRichEdit1->PasteSpecialDialog();
}

void TMainForm::Menu_EditorClearClick(QObject*) {
  CheckReadOnly();
  MyRichEdit1->ClearSelection();
}

void TMainForm::Menu_EditorSelectAllClick(QObject*) { MyRichEdit1->SelectAll(); }

void TMainForm::InsertEditorText(const QString& text) {
  // The shared way in for the tab, the line and the time stamp. It gives up silently, where the
  // clipboard commands call CheckReadOnly.
  if (IsDocNotWritable() || MyRichEdit1->ReadOnly()) return;
  MyRichEdit1->WideSetSelText(text);
  // Start plus length is the end of the new text whether the editor leaves it selected or puts the
  // caret behind it. With a tab inserted at 10 that is 10 + 1 or 11 + 0, both 11, so the next
  // typing goes after the tab and does not replace it.
  const int end = MyRichEdit1->GetSelStart() + MyRichEdit1->GetSelLength();
  MyRichEdit1->SetSelection(end, end, true);
}

void TMainForm::Menu_EditorInsTabClick(QObject*) { InsertEditorText(QStringLiteral("\t")); }

void TMainForm::Menu_EditorInsHorizontalLineClick(QObject*) { InsertEditorText(kHorizontalLine); }

void TMainForm::Menu_EditorInsDateTimeClick(QObject*) { InsertEditorText(TimeStampText(CurrentDateTime())); }

void TMainForm::Menu_InsObjClick(QObject*) {
  TWaitCursor wait;
  CheckReadOnly();
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  MyRichEdit1->InsertObjectDialog();
}

void TMainForm::Menu_CopyToCaptionClick(QObject*) {
  TTreeNode* item = SelectedNode();
  if (!item || !HasTextSelection(MyRichEdit1, 1)) return;
  QString title = TitleFromSelection(MyRichEdit1->WideGetSelText());
  // A selection of nothing but blanks and line ends is trimmed to nothing; stopping here keeps the
  // item from getting an empty title.
  if (title.isEmpty()) return;
  if (RenameItem(item, title, !ConfigOptions.TreeView.ShowDvkPath)) {
    // The label comes from the node's data after the rename, not from the title itself, so
    // NodeText decides what the tree shows. A failed rename leaves the label alone.
    if (TNodeData* data = GetNodeData(item)) item->setText(0, NodeText(*data));
  }
}

void TMainForm::Menu_FindTextClick(QObject*) { MyRichEdit1->FindDialog(std::string()); }

void TMainForm::Menu_ReplaceTextClick(QObject*) { MyRichEdit1->ReplaceDialog(std::string(), std::string()); }

void TMainForm::MyRichEdit1TextNotFound(QObject*, const std::string&) {
  const std::string text = ConfigOptions.GetLangText("Prompt.TextNotFound", "Text not found in the rest content !");
  Prompts().MessageBox(QString::fromStdString(text), QString::fromUtf8(ConfigOptions.application.title.c_str()),
                       MB_OK | MB_ICONSTOP);
}

void TMainForm::Menu_EditorUnixToDosClick(QObject*) {
  CheckReadOnly();
  // With nothing selected the command does nothing; it does not fall back to the whole note.
  if (!SelectedNode() || !HasTextSelection(MyRichEdit1, 1)) return;
  MyRichEdit1->WideSetSelText(UnixToDosText(MyRichEdit1->WideGetSelText()));
}

void TMainForm::Menu_EditorRemoveSpecialClick(QObject*) {
  CheckReadOnly();
  if (!SelectedNode()) return;
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  if (!HasTextSelection(MyRichEdit1, 1)) return;
  const QString text = MyRichEdit1->WideGetSelText();
  // Declared outside the block so that the choices outlive the dialog, which is destroyed before
  // the text is replaced.
  TRemoveSpaceReturnOptions options;
  {
    TDlgBox_RemoveSpaceReturn dialog(this);
    if (Prompts().ExecDialog(dialog, "removespecial") != QDialog::Accepted) return;
    options = dialog.Options();
  }
  MyRichEdit1->WideSetSelText(RemoveSpaceReturn(text, options));
}

void TMainForm::Menu_EditorParagraphClick(QObject*) {
  if (!Document() || MyRichEdit1->ReadOnly()) return;
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  {
    TDlgBox_Paragraph dialog(this, MyRichEdit1);
    // The dialog is given the editor itself and its result is not looked at here, so the toolbar
    // is refreshed after a cancel too.
    Prompts().ExecDialog(dialog, "paragraph");
  }
  UpdateFormatToolbar();
}

// Writes only what the user changed, so a selection of mixed fonts keeps
// whatever was left alone.
void TMainForm::Menu_EditorFontClick(QObject*) {
  if (!Document() || MyRichEdit1->ReadOnly()) return;
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  TMyTextAttributes& attributes = MyRichEdit1->SelAttributes();
  TFont current;
  current.name = attributes.Name();
  current.size = attributes.Size();
  current.color = attributes.Color();
  current.style = attributes.Style();
  TFont chosen;
  {
    TFontDialog dialog(this);
    dialog.SetFont(current);
    // Cancelling leaves before the first write, so neither the selection nor the toolbar is
    // touched.
    if (Prompts().ExecDialog(dialog, "font") != QDialog::Accepted) return;
    chosen = dialog.Font();
  }
  // If the user only raises the size from 10 to 12, the name and colour tests fail, SetSize(12) is
  // the one write, and the loop below skips all four styles.
  if (chosen.name != attributes.Name()) attributes.SetName(chosen.name);
  if (chosen.size != attributes.Size()) attributes.SetSize(chosen.size);
  if (chosen.color != attributes.Color()) attributes.SetColor(chosen.color);
  const std::pair<TFontStyles, uint32_t> styles[] = {
      {fsBold, CFM_BOLD}, {fsItalic, CFM_ITALIC}, {fsUnderline, CFM_UNDERLINE}, {fsStrikeOut, CFM_STRIKEOUT}};
  for (const auto& [style, mask] : styles) {
    const bool has = attributes.Style() & style;
    const bool wanted = chosen.style & style;
    if (has == wanted) continue;
    // The mask names a single style, so the other three keep their state. The mask and effect bits
    // of these styles have equal values, so the mask also serves as the effect: bold on is
    // CFM_BOLD in both fields, bold off is CFM_BOLD with effects 0.
    TCharFormat2 cf;
    cf.dwMask = mask;
    cf.dwEffects = wanted ? mask : 0;
    attributes.SetAttributes(cf);
  }
  UpdateFormatToolbar();
}
