// The right pane above the attachments: the note editor or the web view,
// the two view commands' switching, and navigating the web view.
#include <QFile>
#include <QFileInfo>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/auto_temp_state.h"
#include "common/my_tools.h"
#include "common/private_file.h"
#include "common/temp_file.h"
#include "content/private_write_failure.h"
#include "content/web_pages.h"
#include "controls/my_rich_edit.h"
#include "forms/panel.h"
#include "foundation/config_options.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/message_box.h"
#include "platform/text_kinds.h"
#include "platform/web_view.h"

namespace {
// The failure to make the web view is told once per run.
bool webViewFailureShown = false;

// The fallback stands in only when the file cannot be opened; a file that opens but is empty gives
// an empty page.
QString ReadPageTemplate(const std::string& path, const QString& fallback) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return fallback;
  return QString::fromUtf8(file.readAll());
}
}  // namespace

// The view is made on first need and kept in FWebBrowser, so later calls return true at once.
// After a failure FWebBrowser stays null and the next call tries again; only the message is held
// to one per run.
bool TMainForm::CreateWebBrowser() {
  if (FWebBrowser) return true;
  FWebBrowser = MakeWebView(Panel_WebBrowser);
  if (!FWebBrowser) {
    if (!webViewFailureShown) {
      webViewFailureShown = true;
      TAutoTempState<bool> monitorOff(&ClipboardMonitorOn(), false);
      ShowAppMessageBox(ConfigOptions.GetLangQText("Prompt.NoWebBrowser",
                                                   "Fails to load the web view: HTML and image "
                                                   "attachments cannot be shown in the program."),
                        MB_OK | MB_ICONWARNING);
    }
    return false;
  }
  // A widget can hold one layout, so it is made only when the panel has none yet.
  if (!Panel_WebBrowser->layout()) {
    auto* layout = new QVBoxLayout(Panel_WebBrowser);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  Panel_WebBrowser->layout()->addWidget(FWebBrowser);
  FWebBrowser->OnStatusText = [this](const QString& text) { AppHint(text); };
  FWebBrowser->NotShownText = [](const QString& path, TWebView::TNotShown why) {
    const std::string name = PathFromUi(path);
    // The limit is in bytes, and shifting it right by 20 bits gives whole megabytes: 33554432
    // would be told as 32.
    const std::string text =
        why == TWebView::TNotShown::kTooLarge
            ? ConfigOptions.GetLangFilled("Prompt.FileTooLargeToShow",
                                          "'%s' is larger than %s MB: it is not shown here. Open it in another "
                                          "program to read it.",
                                          {name, std::to_string(TWebView::kShownFileLimit >> 20)})
            : ConfigOptions.GetLangFilled("Prompt.NotRegularFileToShow",
                                          "'%s' is not a regular file (a named pipe, a device or a socket): it is "
                                          "not read.",
                                          {name});
    return UiFromPath(text);
  };
  return true;
}

bool TMainForm::IsWebBrowserShown() const { return Panel_WebBrowser && Panel_WebBrowser->isVisibleTo(this); }

// When the view cannot be made, neither branch runs and the editor stays as it is. The buttons are
// brought up to date on every path, because a click may already have changed their look.
void TMainForm::ShowWebBrowser(bool show) {
  if (show) CreateWebBrowser();
  if (FWebBrowser) {
    if (show) {
      // A note that could not be stored stays in view with its text.
      if (!CommitNotes()) {
        // The editor has not been hidden yet, so returning here leaves the panels as they were;
        // only the buttons need setting back.
        UpdateViewButtons();
        return;
      }
      Panel_AboveRTF->hide();
      MyRichEdit1->hide();
      Panel_WebBrowser->show();
    } else {
      // The blank page replaces the old one before the panel is hidden, so the old page does not
      // stay loaded behind the editor.
      FWebBrowser->Navigate("about:blank");
      Panel_WebBrowser->hide();
      Panel_AboveRTF->show();
      MyRichEdit1->show();
    }
  }
  UpdateViewButtons();
}

// A checkable button flips its own mark when clicked, even if the switch was then refused. Both
// marks are therefore set from what the panel really shows, which leaves exactly one of them
// checked.
void TMainForm::UpdateViewButtons() {
  const bool web = IsWebBrowserShown();
  for (QToolButton* button : {Btn_ShowRTFEditor, Btn_ShowWebBrowser}) button->setCheckable(true);
  Btn_ShowWebBrowser->setChecked(web);
  Btn_ShowRTFEditor->setChecked(!web);
}

// The folder is made on first use and its name kept. If making it fails the name stays empty, so
// callers must test for that, and the next call tries again.
std::string TMainForm::ViewFolder() {
  if (viewFolder_.empty()) {
    TMyString folder;
    if (MyTools::MakeTempSubfolder(folder)) viewFolder_ = folder.c_str();
  }
  return viewFolder_;
}

// Forgetting the folder name makes the next ViewFolder call create a new folder instead of
// returning the removed one. The test for empty keeps RemoveTree from being called without a path.
void TMainForm::ClearViewFiles() {
  tempFiles_.ClearExported();
  if (!viewFolder_.empty()) MyTools::RemoveTree(viewFolder_.c_str());
  viewFolder_.clear();
}

// Returns the path of the written page, or an empty string when the folder, the name or the write
// failed. NavigateWebBrowser then keeps its first target.
std::string TMainForm::WriteLoadFailurePage(const std::string& path) {
  const QString page =
      LoadFailurePage(ReadPageTemplate(ConfigOptions.programFolder + "loadfialure.html", kLoadFailureText),
                      QString::fromStdString(path));
  const std::string folder = ViewFolder();
  if (folder.empty()) return {};
  try {
    TTempFile maker(folder.c_str(), "~zv", true);
    TMyString name;
    maker.MakeName(name);
    tempFiles_.AddExported(name.c_str(), true);
    // The view reads a page as HTML by its name; the unique name made above
    // keeps this one unique too.
    const std::string html = std::string(name.c_str()) + ".html";
    // The page is registered before it is written, so that a file left by a failed write is on the
    // list too.
    tempFiles_.AddExported(html, true);
    const QByteArray bytes = page.toUtf8();
    const int err = WritePrivateFile(html, std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!err) return html;
    ShowPrivateWriteFailure(html, err);
  } catch (int) {
    // No page could be made: the view shows nothing new.
  }
  return {};
}

// True means that the target was handed to the view, not that the page loaded. Only a local path
// is tested for existence; if it is missing, the target becomes the failure page, or stays the
// same when no such page could be written.
bool TMainForm::NavigateWebBrowser(const std::string& url) {
  if (url.empty()) return false;
  QString target = QString::fromUtf8(url.c_str());
  const QString local = TWebView::LocalPath(target);
  if (!local.isEmpty() && !QFileInfo::exists(local)) {
    const std::string page = WriteLoadFailurePage(local.toStdString());
    if (!page.empty()) target = QString::fromStdString(page);
  }
  TAutoHintLine hint(ConfigOptions.GetLangQText("Prompt.RetrievingWebpage", "Retrieving webpage ..."), false, false);
  if (!CreateWebBrowser()) return false;
  FWebBrowser->Navigate(target);
  return true;
}

// The note is loaded before the switch, so the editor appears with the selected item's text; with
// nothing selected the path passed is empty.
void TMainForm::Menu_ShowRTFEditorClick(QObject*) {
  TTreeNode* item = GetSelectedNode();
  LoadNotes(item ? GetNodePath(item) : std::string());
  ShowWebBrowser(false);
}

void TMainForm::Menu_ShowWebBrowserClick(QObject*) {
  TTreeNode* item = GetSelectedNode();
  // The default page is shown both when nothing is selected and when the item has no web files to
  // browse. The offline and silent options are set to false around that one call.
  if (!item || !BrowseNodeWebFiles(GetNodePath(item))) {
    TAutoTempState<bool> offline(&ConfigOptions.BrowseInplace.offline, false);
    TAutoTempState<bool> silent(&ConfigOptions.BrowseInplace.silent, false);
    ShowDefaultWebPage();
  }
  ShowWebBrowser(true);
}
