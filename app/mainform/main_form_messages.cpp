// The main window's message map, the application-wide hooks (hint,
// exception, idle), the status-bar hint line and the reporting of storage
// library errors.
#include <QAction>
#include <QTreeWidgetItem>
#include <typeinfo>

#include "common/auto_temp_state.h"
#include "common/my_exception.h"
#include "common/my_tools.h"
#include "forms/panel.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "foundation/dvk_error_record.h"
#include "foundation/error_dialog.h"
#include "mainform/main_form.h"
#include "mainform/open_failure.h"
#include "platform/color.h"
#include "platform/exception.h"
#include "platform/message_box.h"
#include "tools/help_commands.h"

namespace {
// Receives the main window's messages and the application-wide hooks, and turns storage library
// errors into dialogs. Dispatch picks a handler by message number, and a handler with an answer
// leaves it in message.Result. A library error is first captured as a record, then given a
// headline, and ShowDvkErrorWithHeadline shows the two together. Message boxes and error dialogs
// here run with FClipboardMonitorOn switched off. SetHintLine is a free function that reaches the
// window through the global MainForm.
std::string Copy(const char* text) { return text ? std::string(text) : std::string(); }

// The cast to unsigned keeps sign bits out of the shift in HighWord: 0x00010005 splits into low
// word 5 and high word 1.
int LowWord(intptr_t v) { return int(uintptr_t(v) & 0xFFFF); }
int HighWord(intptr_t v) { return int((uintptr_t(v) >> 16) & 0xFFFF); }
}  // namespace

int MenuCommandId(const QAction* action) { return action ? action->property("commandId").toInt() : 0; }

void TMainForm::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_COMMAND: WMCommand(message); break;
    case WM_SYSCOMMAND: WMSysCommand(message); break;
    case WM_DRAWCLIPBOARD: WMDrawClipboard(message); break;
    case WM_CHANGECBCHAIN: WMChangeCBChain(message); break;
    case WM_POPUP_MENUBAR: WMPopupMenuBar(message); break;
    case WM_APPLY_BARLAYOUT: WMApplyBarLayout(message); break;
    case WM_FIND_PREV: _OnFindPrevMsg(message); break;
    case WM_FIND_NEXT: _OnFindNextMsg(message); break;
    case WM_FIND: _OnFindMsg(message); break;
    case WM_SAVE_CONFIG: WMSaveConfig(message); break;
    case WM_GOTO_FOUND: _OnGotoFoundMsg(message); break;
    case WM_UPDATE_NODESTAT: WMUpdateNodeStat(message); break;
    case WM_TRAYICON: WMTrayIcon(message); break;
    default: break;
  }
}

void TMainForm::WMSysCommand(TMessage& message) {
  const unsigned command = unsigned(message.WParam);
  // Compared unmasked, so it must match exactly. The two commands below ignore the low four bits:
  // 0xF021 counts as 0xF020.
  if (command == SC_ABOUT) {
    ShowAboutBox(this, &ConfigOptions);
  } else if ((command & 0xFFF0u) == SC_MINIMIZE) {
    showMinimized();  // the minimise event follows (window lock, tray)
  } else if ((command & 0xFFF0u) == SC_CLOSE) {
    close();  // through the usual close query
  }
}

void TMainForm::WMCommand(TMessage& message) {
  // A menu choice has 0 in the high word; anything else, such as an accelerator or a control's
  // notification, is refused with -1.
  if (HighWord(message.WParam) != 0) {
    message.Result = -1;
    return;
  }
  // Set before the handler runs; the -1 at the end replaces it when no entry matches.
  message.Result = 0;
  const int id = LowWord(message.WParam);
  struct Entry {
    QAction* item;
    void (TMainForm::*handler)(QObject*);
  };
  // The first entry whose commandId equals the id wins and ends the search. A further tray command
  // needs its row here.
  const Entry entries[] = {{Menu_TrayIconExit, &TMainForm::Menu_ExitClick},
                           {Menu_TrayIconAbout, &TMainForm::Menu_AboutClick}};
  for (const Entry& e : entries) {
    if (MenuCommandId(e.item) == id) {
      (this->*e.handler)(nullptr);
      return;
    }
  }
  message.Result = -1;
}

void TMainForm::WMSaveConfig(TMessage& message) { message.Result = SaveConfig() ? 1 : 0; }

void TMainForm::AppHint(QObject* sender) {}

void TMainForm::AppHint(const QString& hint) { SetHintLine(hint, false, false); }

void TMainForm::AppException(QObject* sender, std::exception_ptr error) {
  // Rethrowing a null pointer is undefined, so it is ruled out first.
  if (!error) return;
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  try {
    // The rethrow brings the error's type back. The handlers are tried from top to bottom, so the
    // specific class stands before std::exception.
    std::rethrow_exception(error);
  } catch (const EMyLocaleException& e) {
    // Only that class exactly is translated by its identifier.
    if (typeid(e) == typeid(EMyLocaleException))
      ShowAppMessageBox(ConfigOptions.GetLangText(e.Identifier.c_str(), e.Message.c_str()), MB_OK | MB_ICONERROR);
    else
      ShowAppMessageBox(e.what(), MB_OK | MB_ICONERROR);
  } catch (const std::exception& e) {
    ShowAppMessageBox(e.what(), MB_OK | MB_ICONERROR);
  } catch (int code) {
    ShowAppMessageBox("Unknown error (" + std::to_string(code) + ").", MB_OK | MB_ICONERROR);
  } catch (...) {
    ShowAppMessageBox("Unknown error.", MB_OK | MB_ICONERROR);
  }
}

void TMainForm::AppIdle(QObject* sender, bool& done) {
  // The idle pass changes widgets, which may wake the loop again; it must
  // not run inside itself.
  if (idleRunning_ || destroyed_) return;
  TAutoTempState<bool> running(&idleRunning_, true);
  try {
    // Whatever this throws is dropped, and idleRunning_ is still released, as its guard lives
    // outside the try block.
    UpdateUIState();
  } catch (...) {
  }
}

void SetHintLine(const QString& text, bool repaint, bool highlight) {
  if (!MainForm || !MainForm->Panel_HintLine) return;
  TPanel* line = MainForm->Panel_HintLine;
  QString caption;
  if (!text.isEmpty()) {
    caption = text;
    // A lone ampersand would mark a shortcut letter in the caption, so each is doubled. With the
    // leading blanks evened out to two, " Save & exit" becomes "  Save && exit".
    caption.replace("&", "&&");
    qsizetype lead = 0;
    while (lead < caption.size() && caption[lead] == ' ') ++lead;
    caption = "  " + caption.mid(lead);
  }
  const QColor color = highlight ? ToQColor(ConfigOptions.PromptLine.txtColor) : ToQColor(clWindowText);
  // A repaint at once paints the rest of the window too: it is kept for a
  // new text. An emptied line ends an operation, and the loop paints it.
  const bool changed = caption != line->Caption() || color != line->CaptionColor();
  // The comparison above has to come before the two setters; after them the old caption and colour
  // are gone.
  line->SetCaption(caption);
  line->SetCaptionColor(color);
  if (repaint && changed && !caption.isEmpty()) line->RepaintNow();
}

QString TMainForm::GetHintLine() const {
  // The text as it was given, so that setting it again shows the same.
  QString caption = Panel_HintLine->Caption();
  // Only the doubling is undone. The two leading blanks stay, and SetHintLine strips them before
  // it adds its own.
  return caption.replace("&&", "&");
}

std::string TMainForm::GetDvkErrorMsg() const { return Copy(FDvk->_error_getmsg()); }

void TMainForm::ReportDvkError() {
  const TDvkErrorRecord error = TDvkErrorRecord::Capture(*FDvk);
  if (error.Empty()) return;  // a cancelled password prompt
  ShowDvkErrorWithHeadline(error, DiskFailureHeadline(error));
}

void TMainForm::ReportDvkWriteError(const std::string& target, const std::string& writing) {
  ShowDvkWriteError(TDvkErrorRecord::Capture(*FDvk), target, writing);
}

void TMainForm::ShowDvkWriteError(const TDvkErrorRecord& taken, const std::string& target, const std::string& writing) {
  if (taken.Empty()) return;
  const TDvkErrorRecord error = taken.NamingAs(writing, target);
  ShowDvkErrorWithHeadline(error, DiskFailureHeadline(error, target));
}

void TMainForm::ShowDvkErrorWithHeadline(const TDvkErrorRecord& error, const std::string& headline) {
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  // DiskFailureHeadline gives an empty headline when no document is open or it has no file name;
  // the dialog then shows the record alone.
  if (headline.empty())
    ShowErrorDialog(error.id, error.message, error.where, error.parameters, error.comments,
                    &ConfigOptions.ErrMsgBox.details);
  else
    ShowErrorDialog(headline, error.id, error.message, error.where, error.parameters, error.comments,
                    &ConfigOptions.ErrMsgBox.details);
}

std::string TMainForm::DiskFailureHeadline(const TDvkErrorRecord& error, const std::string& target) {
  if (!Document() || DocFileName().empty()) return "";
  // A write that failed on another file than the document (an export, a
  // working copy in the temporary folder) is that file's failure.
  const std::string written = WrittenFileOf(error.id, error.parameters);
  // The path texts are compared first, and IsSameFile is asked only when they differ, since one
  // file can be spelled in several ways.
  if (!written.empty() && written != DocFileName() && !MyTools::IsSameFile(written.c_str(), DocFileName().c_str()))
    return OtherFileFailureText(error.message, target.empty() ? written : target, written, error.parameters);
  if (error.id == "TFileEntry.ChkIntegrityErrors") {
    // The library names the entry; the item is the one the command acts on.
    const std::string key = "FileName = ";
    const size_t at = error.parameters.find(key);
    // For "FileName = 1a" and a line break, at is 0, the key has 11 characters and the break is at
    // 13, so 13 - 0 - 11 = 2 characters are taken. Without a break the count is huge and substr
    // stops at the end of the text.
    const std::string entry =
        at == std::string::npos ? "" : error.parameters.substr(at + key.size(), error.parameters.find('\n', at) - at - key.size());
    QTreeWidgetItem* item = SelectedNode();
    return DamagedEntryText(entry, item ? item->text(0).toStdString() : std::string(), DocFileName());
  }
  return DiskCauseText(ClassifyDiskCause(error.id, DocFileName(), error.parameters), error.message, DocFileName(),
                       error.parameters);
}

void TMainForm::ReportDocumentError(TDocumentAction action, const std::string& backup, const std::string& writing) {
  const TDvkErrorRecord error = TDvkErrorRecord::Capture(*FDvk).NamingAs(writing, backup);
  if (error.Empty()) return;
  // The cause is judged against the file being written: the backup for a backup, otherwise the
  // document.
  const std::string written = action == TDocumentAction::kBackup ? backup : DocFileName();
  ShowDvkErrorWithHeadline(
      error, DocumentFailureText(action, ClassifyDiskCause(error.id, written, error.parameters), error.message,
                                 DocFileName(), backup, error.parameters));
}
