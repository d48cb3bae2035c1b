// The clipboard monitor: while it is on, text or a picture copied in another
// program becomes a new item with the clip as its note.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTreeWidgetItem>

#include "common/auto_temp_state.h"
#include "controls/my_rich_edit.h"
#include "foundation/config_options.h"
#include "mainform/clip_data.h"
#include "mainform/main_form.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

// Clipboard managers announce the same content again; a repeat this soon
// after the capture is the same clip.
constexpr qint64 kRepeatWindowMs = 2000;

}  // namespace

void TMainForm::BindClipboardMonitor() {
  // The clipboard only: X11's selection changes with every selection made.
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
    TMessage message{WM_DRAWCLIPBOARD};
    Guarded([&] { WMDrawClipboard(message); });
  });
}

void TMainForm::WMDrawClipboard(TMessage& message) {
  if (IsDocNotWritable() || !FClipboardMonitorOn) return;
  // Not while a long operation, a modal command or the lock frame holds the
  // window.
  if (IsBusyOrAsking() || QApplication::activeModalWidget() || !IsWorkAreaVisible()) return;
  QClipboard* clipboard = QApplication::clipboard();
  const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
  if (!data || clipboard->ownsClipboard() || data->property(kOwnClipDataProperty).toBool()) return;
  if (!IsCapturableData(*data)) return;
  const size_t fingerprint = ClipFingerprint(*data);
  const qint64 now = CurrentDateTime().toMSecsSinceEpoch();
  if (FLastClipAt != 0 && fingerprint == FLastClipFingerprint && now - FLastClipAt >= 0 &&
      now - FLastClipAt < kRepeatWindowMs)
    return;
  FLastClipFingerprint = fingerprint;
  FLastClipAt = now;
  CaptureClipboard();
}

void TMainForm::WMChangeCBChain(TMessage& message) {}

void TMainForm::CaptureClipboard() {
  const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
  if (!data || !IsCapturableData(*data)) return;
  TTreeNode* item = nullptr;
  {
    TAutoTempState<bool> noTitleEditing(&ConfigOptions.TreeView.AutoEditing, false);
    TTreeNode* selected = GetSelectedNode();
    item = selected ? NewSiblingItem(selected, true) : NewChildItem(nullptr);
  }
  if (!item) {
    QApplication::beep();
    return;
  }
  // The paste command's rule is checked now, not as its menu last showed it.
  TriggerCommand(Menu_EditorPaste);
  if (!ConfigOptions.TreeView.ShowDvkPath) CaptureClipboardText();
  if (ConfigOptions.ClipboardMonitor.BeepIfPasted) QApplication::beep();
}

void TMainForm::CaptureClipboardText() {
  TTreeNode* item = GetSelectedNode();
  if (!item) return;
  QString title = ClipTitle(MyRichEdit1->WideGetText());
  if (RenameItem(item, title, true)) item->setText(0, title);
}

void TMainForm::Menu_ClipboardMonitorClick(QObject* sender) {
  if (FClipboardMonitorOn) {
    FClipboardMonitorOn = false;
    ShowAppMessageBox(ConfigOptions.GetLangText("Prompt.ClipMonitorDisabled", "Clipboard monitor is now off."),
                      MB_OK | MB_ICONINFORMATION);
  } else {
    ShowAppMessageBox(ConfigOptions.GetLangText("Prompt.ClipMonitorEnabled", "Clipboard monitor is now on."),
                      MB_OK | MB_ICONINFORMATION);
    FClipboardMonitorOn = true;
  }
}
