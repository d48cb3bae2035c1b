// The document's state and what follows from it: the refusal of editing
// commands, the view tests the command rules read, the document-state panel,
// and the scope guards of long operations.
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QTreeWidget>

#include "common/my_exception.h"
#include "common/my_tools.h"
#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "forms/glyphs.h"
#include "forms/list_view.h"
#include "forms/panel.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "mainform/version_text.h"

namespace {

// Never returns. The exception carries the translated text, or english when the language file has
// none, so CheckReadOnly can run its tests one after another without an else. The identifier tells
// the refusals apart even when their texts are translated.
[[noreturn]] void RaiseRefusal(const char* identifier, const char* key, const char* english) {
  const std::string message = ConfigOptions.GetLangText(key, english);
  throw EMyLocaleException(identifier, message.c_str(), "TMainForm::CheckReadOnly()", "", "");
}

}  // namespace

// ---------------------------------------------------------------------------
// Document state

bool TMainForm::IsDocReadOnly() const { return session_.IsReadOnly(); }

bool TMainForm::IsDocLocked() const { return session_.IsLocked(); }

bool TMainForm::IsDocViewOnly() const { return session_.IsViewOnly(); }

bool TMainForm::IsDocNotWritable() const { return session_.IsNotWritable(); }

// Gathers unsaved changes from three places: the document itself, the note still in the editor,
// and the folder links. One of them is enough.
bool TMainForm::IsDocModified() const {
  // Without a document nothing can be pending; the early return also keeps a null document away
  // from dvk_ismodified.
  if (!Document()) return false;
  // The editor's text counts only while there is an item to store it in.
  const bool noteModified = MyRichEdit1 && MyRichEdit1->Modified() && GetSelectedNode();
  return FDvk->dvk_ismodified(Document()) || noteModified || FFolderLinks.IsModified();
}

// The gate for editing commands: it returns quietly when editing is allowed and throws otherwise,
// so it has to run before the first change is made. The first state that applies picks the
// message. With no document open it also returns quietly, so a pass does not prove that there is a
// document.
void TMainForm::CheckReadOnly() {
  if (!Document()) return;
  if (IsDocReadOnly())
    RaiseRefusal(
        "TMainForm.CheckReadOnly", "Prompt.WriteReadOnlyFile",
        "The document is in READONLY mode.\n\nTo edit, please reopen the document without Readonly attribute.");
  if (IsDocLocked())
    RaiseRefusal("TMainForm.CheckLocked", "Prompt.WriteLockedFile",
                 "The document was Locked.\nTo edit, please Unlock the document first.");
  if (IsDocViewOnly())
    RaiseRefusal(
        "TMainForm.CheckViewOnly", "Prompt.WriteViewOnlyFile",
        "The document cannot be changed while the program works on it.\nPlease wait until the work has finished.");
}

void TMainForm::Menu_ExitClick(QObject* sender) {
  // The check gives no result to test; it can hold back close() only by throwing.
  CheckNotBusy();
  close();
}

// ---------------------------------------------------------------------------
// View tests

TTreeNode* TMainForm::GetSelectedNode() const { return MyTreeView1 ? MyTreeView1->currentItem() : nullptr; }

// Counts every item of the outline by walking the whole tree on each call. Two top-level items,
// the first with 4 items below it and the second with none, give (1 + 4) + (1 + 0) = 6.
int TMainForm::GetNodeCount() const {
  if (!MyTreeView1) return 0;
  int count = 0;
  for (int i = 0; i < MyTreeView1->topLevelItemCount(); ++i) count += 1 + CountSubNodes(MyTreeView1->topLevelItem(i));
  return count;
}

bool TMainForm::NodeHasChildren(TTreeNode* item) const { return item && item->childCount() > 0; }

// isHidden() reads the pane's own state, not that of its parents. A pane therefore still counts as
// visible while the main window itself is not shown, which isVisible() would deny.
bool TMainForm::IsWorkAreaVisible() const { return Panel_TrueWorkArea && !Panel_TrueWorkArea->isHidden(); }
bool TMainForm::IsOutlinePaneVisible() const { return Panel_LeftArea && !Panel_LeftArea->isHidden(); }
bool TMainForm::IsAttachmentPaneVisible() const { return Panel_AttachmentArea && !Panel_AttachmentArea->isHidden(); }
bool TMainForm::IsLinkPaneVisible() const { return Panel_LinkArea && !Panel_LinkArea->isHidden(); }
bool TMainForm::IsFoundListVisible() const { return Panel_FoundList && !Panel_FoundList->isHidden(); }

int TMainForm::AttachmentViewStyle() const { return ListView1 ? ListView1->ViewStyle() : 3; }

// The target of Delete follows the focus inside this window, and a focus outside the outline, the
// lists and the editor gives false. QWidget::focusWidget() remembers the window's focused child,
// so the answer does not change merely because another window is active.
bool TMainForm::CanMainDelete() const {
  if (!Document() || IsDocNotWritable()) return false;
  const QWidget* active = focusWidget();
  if (!active) return false;
  if (active == MyTreeView1 || active == ListView3) return true;
  // The attachment list, or its icon view.
  if (ListView1 && (active == ListView1 || ListView1->isAncestorOf(active))) return true;
  // The focus may sit on an inner widget of the editor, hence the ancestor test. A read-only
  // editor refuses even when the document itself is writable.
  if (MyRichEdit1 && (active == MyRichEdit1 || MyRichEdit1->isAncestorOf(active))) return !MyRichEdit1->ReadOnly();
  return false;
}

// ---------------------------------------------------------------------------
// Document-state panel

void TMainForm::UpdateUIState() {
  // Step 6 applies rules to bound commands. LoadConfig binds them too; this covers a call that
  // comes before it.
  if (!commandStateBound_) BindCommandState();
  // 1.
  const bool notWritable = IsDocNotWritable();
  // Read before step 4 may clear the editor's flag, so the rest of this pass works with the state
  // it found.
  const bool docModified = IsDocModified();
  // 2.
  if (Panel_HintLine && Panel_HintLine->Caption().isEmpty())
    SetHintLine(QString::fromStdString(std::string(ConfigOptions.application.title.c_str()) + " " + VersionText()),
                false, false);
  // 3.
  const bool editorModified = MyRichEdit1 && MyRichEdit1->Modified();
  // Wider than IsDocModified, which ignores the editor while no item is selected: text typed
  // without a selected item still shows as Modified here.
  const bool modified = docModified || editorModified;
  // 4. Edits that cannot be saved do not count as pending.
  if (notWritable && !IsDocViewOnly() && editorModified) MyRichEdit1->SetModified(false);
  // 5.
  struct Row {
    // A null key means no lookup and an empty text. The image number goes to SetDocStateImage.
    const char* captionKey;
    const char* caption;
    const char* hintKey;
    const char* hint;
    int image;
  };
  static const Row kNone{nullptr, "", nullptr, "", 0};
  static const Row kLocked{"MainForm.Panel_ModifyFlag.Caption1", "Locked  ", "MainForm.Panel_ModifyFlag.Hint1",
                           "Locked|The file was locked", 2};
  static const Row kReadOnly{"MainForm.Panel_ModifyFlag.Caption2", "ReadOnly  ", "MainForm.Panel_ModifyFlag.Hint2",
                             "ReadOnly|The file is in READONLY mode", 0};
  static const Row kBusy{"MainForm.Panel_ModifyFlag.Caption3", "Working!  ", "MainForm.Panel_ModifyFlag.Hint3",
                         "Working|The program is working on the document; it can be changed when the work has finished",
                         0};
  static const Row kModified{"MainForm.Panel_ModifyFlag.Caption4", "Modified  ", "MainForm.Panel_ModifyFlag.Hint4",
                             "Dirty|The file was modified", 1};
  // Image 3 has no name in SetDocStateImage, so a clean document shows no picture.
  static const Row kClean{"MainForm.Panel_ModifyFlag.Caption5", "Clean  ", "MainForm.Panel_ModifyFlag.Hint5",
                          "Clean|The file was saved or unmodified", 3};
  // The first match wins, so the reasons that forbid editing hide the modified state: a locked
  // document with changes shows Locked, and a busy one shows Working! until the work ends.
  const Row& row = !Document()         ? kNone
                   : IsDocLocked()     ? kLocked
                   : IsDocReadOnly()   ? kReadOnly
                   : session_.IsBusy() ? kBusy
                   : modified          ? kModified
                                       : kClean;
  if (Panel_ModifyFlag) {
    const QString caption = row.captionKey ? ConfigOptions.GetLangQText(row.captionKey, row.caption) : QString();
    const QString hint = row.hintKey ? ConfigOptions.GetLangQText(row.hintKey, row.hint) : QString();
    // Caption and hint are written only when they differ, so a call that changes nothing leaves
    // the panel alone. ControlHint gives back the whole "short|long" text, which makes the
    // comparison exact.
    if (Panel_ModifyFlag->Caption() != caption) Panel_ModifyFlag->SetCaption(caption);
    if (ControlHint(Panel_ModifyFlag) != hint) SetControlHint(Panel_ModifyFlag, hint);
  }
  SetDocStateImage(row.image);
  // 6.
  ApplyCommandRules(TCommandPass::Toolbar);
  // 7.
  const int selected = ListView1 ? int(ListView1->selectedItems().size()) : 0;
  // Compared before the new count is stored in the next line. Only the number counts: selecting a
  // different attachment instead of the current one leaves the title as it is.
  if (selected != FAttachSelCount) UpdateAttachmentTitle();
  FAttachSelCount = selected;
}

// Maps 0, 1 and 2 to a bitmap name and any other value to an empty one. State 3 thus looks for a
// file called just ".bmp", and without such a file the label stays hidden.
void TMainForm::SetDocStateImage(int state) {
  static const char* const kNames[] = {"readonly", "modified", "locked"};
  const QString name = state >= 0 && state <= 2 ? QString::fromLatin1(kNames[state]) : QString();
  // The name last shown stays with the image for the window's life: the
  // bitmap is loaded only when it changes.
  if (!Image_DocState) return;
  // A property never set is invalid, which keeps the first call from being mistaken for a repeat
  // of the empty name.
  const QVariant last = Image_DocState->property("imageName");
  if (last.isValid() && last.toString() == name) return;
  // Stored before loading, so a missing or broken bitmap is not tried again until the state
  // changes.
  Image_DocState->setProperty("imageName", name);
  // Hidden first: each early return below then leaves no picture instead of the one for the
  // previous state.
  Image_DocState->hide();
  const std::string file = MyTools::CombinePath(GetGlyphFolder(), (name + ".bmp").toStdString());
  if (!QFileInfo(QString::fromStdString(file)).isFile()) return;
  const QPixmap image = LoadGlyphBitmap(QString::fromStdString(file));
  if (image.isNull()) return;
  Image_DocState->setPixmap(image);
  Image_DocState->show();
}

// ---------------------------------------------------------------------------
// Scope guards and helpers

TWaitCursor::TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
// Qt keeps override cursors on a stack and this removes the top one, so each guard must take back
// exactly the one it set.
TWaitCursor::~TWaitCursor() { QApplication::restoreOverrideCursor(); }

TAutoHintLine::TAutoHintLine(const QString& text, bool waitCursor, bool busy) : busy_(busy) {
  if (busy_ && MainForm) {
    // The earlier state is kept for the destructor: an inner guard that ends must not release the
    // document while an outer one still works.
    previousBusy_ = MainForm->SetViewOnlyMode(true);
    // Every editing button is disabled before the work starts.
    try {
      // A failure here is swallowed because a constructor that throws gets no destructor call, and
      // the window would then stay in its busy state.
      MainForm->UpdateUIState();
    } catch (...) {
    }
  }
  // A busy guard takes no wait cursor of its own, even when asked for one.
  if (waitCursor && !busy_) waitCursor_ = std::make_unique<TWaitCursor>();
  SetHint(text);
}

TAutoHintLine::~TAutoHintLine() {
  // The state goes back before the hint is cleared, because SetHint below may handle waiting
  // events and these should find the restored state. Nothing may escape from the later calls
  // either: the guard may be ending during another exception, and a second one would end the
  // program.
  if (busy_ && MainForm) MainForm->SetViewOnlyMode(previousBusy_);
  waitCursor_.reset();
  try {
    SetHint(QString());
    if (MainForm) MainForm->ShowProgress(-1, "Working");
  } catch (...) {
  }
}

void TAutoHintLine::SetHint(const QString& text) {
  SetHintLine(text, true, true);
  // Handlers of other events can run inside this call, commands included. The view-only state set
  // by the constructor is what makes the editing ones refuse meanwhile.
  if (busy_) QCoreApplication::processEvents();
}

void TAutoHintLine::ShowProgress(int maximum, const QString& caption) {
  if (MainForm) MainForm->ShowProgress(maximum, caption);
}

void TAutoHintLine::SetProgress(int position) {
  if (MainForm) MainForm->StepProgress(position);
}

// Uses its own stack instead of recursion, so a deep outline cannot exhaust the call stack. Each
// item adds its direct children when it is taken off: an item with 2 children, one of which has 3,
// gives 2 + 3 + 0 = 5, the rest adding 0. The item itself is not counted, which is why
// GetNodeCount adds 1.
int CountSubNodes(QTreeWidgetItem* item) {
  if (!item) return 0;
  int count = 0;
  std::vector<QTreeWidgetItem*> pending{item};
  while (!pending.empty()) {
    QTreeWidgetItem* node = pending.back();
    pending.pop_back();
    count += node->childCount();
    for (int i = 0; i < node->childCount(); ++i) pending.push_back(node->child(i));
  }
  return count;
}
