// Links in notes: a click on one shows the link menu (or opens it), the
// menu's commands, "Open as URL" on a selected text, and inserting links to
// files and folders.
#include <QCursor>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QClipboard>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QUrl>

#include "common/auto_temp_state.h"
#include "common/my_tools.h"
#include "content/editor_texts.h"
#include "controls/my_rich_edit.h"
#include "foundation/config_options.h"
#include "foundation/picked_file.h"
#include "foundation/win_tools.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/launcher.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "platform/text_kinds.h"

namespace {

QString AppTitle() { return QString::fromUtf8(ConfigOptions.application.title.c_str()); }

bool StartsWithNoCase(const QString& text, const char* prefix) {
  return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// The link with every "%20" turned into a blank; nothing else is decoded.
QString WorkingCopy(const std::string& url) { return QString::fromStdString(url).replace("%20", " "); }

// Opens a link in the program the desktop has for it: a "file:" link as the
// local path it names, web and mail addresses in the browser or mail program.
// Other addresses are refused.
void OpenLink(const QString& link) {
  bool opened = false;
  if (StartsWithNoCase(link, "file:"))
    opened = Launcher().OpenDocument(FileLinkPath(link)) != nullptr;
  else
    opened = Launcher().OpenUrl(QUrl(link));
  if (!opened) Prompts().MessageBox(QStringLiteral("Cannot open \"%1\".").arg(link), AppTitle(), MB_OK | MB_ICONSTOP);
}

QString LinkText(const char* item, const char* part, int kind, const QString& defaultText) {
  const std::string key = std::string("UrlAction.") + item + "." + part + std::to_string(kind);
  return ConfigOptions.GetLangQText(key.c_str(), defaultText);
}

// A file's time as the locale writes it: long date, a blank, long time.
QString LongDateTime(const QDateTime& when) {
  const QLocale locale = QLocale::system();
  QString timeFormat = locale.timeFormat(QLocale::LongFormat);
  timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+")));
  return locale.toString(when.date(), QLocale::LongFormat) + " " + locale.toString(when.time(), timeFormat.trimmed());
}

// The folder part of a remembered path: up to and including the last
// separator.
QString FolderPart(const std::string& path) {
  const QString p = QString::fromStdString(path);
  const qsizetype cut = std::max(p.lastIndexOf('/'), std::max(p.lastIndexOf('\\'), p.lastIndexOf(':')));
  return cut < 0 ? QString() : p.left(cut + 1);
}

// Puts the lines of file or folder links into the editor at its selection:
// each "file://" line is a link to its own text, the file information
// between them is plain text.
void InsertLinkLines(TMyRichEdit* editor, const QString& text) {
  std::vector<TMyRichEdit::TTextPiece> pieces;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (!line.isEmpty()) pieces.push_back({line, line.startsWith(QLatin1String("file://")) ? line : QString()});
    if (i + 1 < lines.size()) pieces.push_back({QStringLiteral("\n"), QString()});
  }
  editor->WideSetSelPieces(pieces);
}

}  // namespace

QString FileLinkLines(const QStringList& files, bool withFileInfo) {
  QString text;
  for (const QString& file : files) {
    text += MakeFileLinkText(file) + "\n";
    if (!withFileInfo) continue;
    // Taken from the file's status only: the file itself is never opened.
    const QFileInfo info(file);
    const QDateTime modified = info.lastModified();
    const bool readable = info.isFile() && info.isReadable();
    text += "Modify Time : " + (modified.isValid() ? LongDateTime(modified) : QStringLiteral("errors.")) +
            "\tFile Size : " + (readable ? QString::number(info.size()) : QStringLiteral("-")) + "\n\n";
  }
  return text;
}

void TMainForm::MyRichEdit1URLClick(QObject*, const std::string& urlText) {
  FPopupUrl = urlText;
  if (ConfigOptions.editor.URLClickMenu) {
    PopMenu_URLPopup(PopMenu_URL);
    // The menu runs the chosen command itself.
    Prompts().PopupMenu(*PopMenu_URL, QCursor::pos());
  } else {
    Menu_OpenURLNewWinClick(nullptr);
  }
}

void TMainForm::PopMenu_URLPopup(QObject*) {
  const QString url = QString::fromStdString(FPopupUrl);
  const int kind = StartsWithNoCase(url, "file:") ? 1 : StartsWithNoCase(url, "mailto:") ? 3 : 2;
  const QString title = AppTitle();
  struct Texts {
    QString inplace, inplaceHint, newWin, newWinHint, copy, copyHint;
  };
  const Texts texts[] = {
      {"Open path in " + title, "Try opening the path in " + title, "Open path in default program",
       "Send the path to the default program", "Copy path to clipboard", "Copy the path to the clipboard"},
      {"Open URL in " + title, "Navigate URL with embedded web browser", "Open URL in default web browser",
       "Navigate URL with default web browser", "Copy URL to clipboard", "Copy URL address to clipboard"},
      {QString(), QString(), "Write to ...", "Send E-mail ...", "Copy address to clipboard",
       "Copy E-mail address to clipboard"},
  };
  const Texts& t = texts[kind - 1];
  Menu_OpenURLInplace->setVisible(kind != 3);
  if (kind != 3) {
    Menu_OpenURLInplace->setText(LinkText("Menu_OpenURLInplace", "Caption", kind, t.inplace));
    Menu_OpenURLInplace->setStatusTip(LinkText("Menu_OpenURLInplace", "Hint", kind, t.inplaceHint));
  }
  Menu_OpenURLNewWin->setText(LinkText("Menu_OpenURLNewWin", "Caption", kind, t.newWin));
  Menu_OpenURLNewWin->setStatusTip(LinkText("Menu_OpenURLNewWin", "Hint", kind, t.newWinHint));
  Menu_CopyURL->setText(LinkText("Menu_CopyURL", "Caption", kind, t.copy));
  Menu_CopyURL->setStatusTip(LinkText("Menu_CopyURL", "Hint", kind, t.copyHint));
  Menu_CancelURL->setText(ConfigOptions.GetLangQText("UrlAction.Menu_CancelURL.Caption", "Cancel"));
  Menu_CancelURL->setStatusTip(ConfigOptions.GetLangQText("UrlAction.Menu_CancelURL.Hint", "Cancel the menu"));
}

void TMainForm::Menu_OpenURLInplaceClick(QObject*) {
  const QString link = WorkingCopy(FPopupUrl);
  if (!StartsWithNoCase(link, "file:")) {
    // The web view shows local files only; web addresses go to the user's
    // browser, and the note stays in view.
    OpenLink(link);
    return;
  }
  if (NavigateWebBrowser(PathFromUi(FileLinkPath(link)))) ShowWebBrowser(true);
}

void TMainForm::Menu_OpenURLNewWinClick(QObject*) { OpenLink(WorkingCopy(FPopupUrl)); }

void TMainForm::Menu_CopyURLClick(QObject*) {
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  QString copy = WorkingCopy(FPopupUrl);
  if (StartsWithNoCase(copy, "mailto:")) copy.remove(0, 7);
  QGuiApplication::clipboard()->setText(copy);
}

void TMainForm::Menu_OpenAsURLClick(QObject*) {
  if (MyRichEdit1->GetSelLength() < 2 || !MyRichEdit1->GetSelectionType().Contains(stText)) return;
  TMyString text(WorkingCopy(MyRichEdit1->AnsiGetSelText()).toStdString().c_str());
  MyTools::MakeUrl(text);
  OpenLink(QString::fromUtf8(text.c_str()));
}

void TMainForm::Menu_EditorInsFileLinksClick(QObject*) {
  if (!SelectedNode()) return;
  if (IsDocNotWritable() || MyRichEdit1->ReadOnly()) return;
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  TFileDialogRequest request;
  request.title = "Insert file links";
  request.folder = FolderPart(ConfigOptions.PathHistory.FileLink.c_str());
  request.filter = QtDialogFilter(QString::fromStdString(GetGeneralFileFilter()));
  // The filter the dialog was last left on, for the rest of the run.
  static int filterIndex = 1;
  request.filterIndex = filterIndex;
  request.chosenFilterIndex = &filterIndex;
  request.acceptLabel = QStringLiteral("Link");
  const QStringList files = Prompts().OpenFiles(request, true);
  if (files.isEmpty()) return;
  ConfigOptions.PathHistory.FileLink = files.first().toStdString().c_str();
  const int answer = Prompts().MessageBox(
      ConfigOptions.GetLangQText("Prompt.RetrieveFileInfo", "Do you want to retrieve file size and timestamp ?"),
      AppTitle(), MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return;
  QStringList linked = files;
  if (answer == IDYES) {
    // The size and time are taken only from files that can be read: a file
    // of the kernel's says it is empty.
    std::vector<std::string> skipped;
    linked.clear();
    for (const QString& file : files) {
      if (!CheckUserFile(PathFromUi(file).c_str()).Failed())
        linked << file;
      else
        skipped.push_back(PathFromUi(file));
    }
    ReportSkippedFiles(skipped);
    if (linked.isEmpty()) return;
  }
  InsertLinkLines(MyRichEdit1, FileLinkLines(linked, answer == IDYES));
}

void TMainForm::Menu_EditorInsFolderLinkClick(QObject*) {
  if (IsDocNotWritable() || MyRichEdit1->ReadOnly()) return;
  const std::string folder =
      BrowseForFolder(this, ConfigOptions.PathHistory.FolderLink.c_str(), "Please select a folder to link");
  if (folder.empty()) return;
  ConfigOptions.PathHistory.FolderLink = folder.c_str();
  InsertLinkLines(MyRichEdit1, MakeFileLinkText(QString::fromStdString(folder)) + "\n");
}
