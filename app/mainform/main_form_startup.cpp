// The main window's start-up (the second half of construction), the start-up
// document, and the release of the window's resources at the end.
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>

#include "common/my_tools.h"
#include "content/restore_pwd_frame.h"
#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "forms/list_view.h"
#include "forms/panel.h"
#include "forms/glyphs.h"
#include "foundation/config_options.h"
#include "foundation/win_tools.h"
#include "mainform/command_line.h"
#include "mainform/main_form.h"
#include "mainform/open_failure.h"
#include "mainform/version_text.h"
#include "platform/app_title.h"
#include "platform/message_box.h"
#include "platform/web_view.h"
#include "tools/find_commands.h"
#include "tools/item_links.h"
#include "tools/locate_path.h"
#include "tools/tree_icons.h"

namespace {
// Fills a combo box from a string list.
void FillCombo(QComboBox* box, void (*fill)(TStrings*)) {
  TStringList list;
  fill(&list);
  box->clear();
  for (int i = 0; i < list.Count(); ++i) box->addItem(QString::fromStdString(list[i]));
}
}  // namespace

QStringList TMainForm::CommandLineParams() const {
  if (startup_.arguments) {
    QStringList out;
    for (const QString& a : *startup_.arguments)
      if (!a.isEmpty()) out << a;
    return out;
  }
  TStringList list;
  GetCommandLineParams(list);
  QStringList out;
  for (int i = 0; i < list.Count(); ++i) out << QString::fromStdString(list[i]);
  return out;
}

void TMainForm::InitMainForm() {
  // 1. Application events: hint, exception, idle; minimise and restore come
  // through changeEvent.
  InstallApplicationHooks();
  BindEvents();
  // 2. There is no clipboard-viewer chain to join; the monitor listens to
  // the clipboard itself.
  // 3.
  Panel_EditorArea->show();
  // 4. The drag cursors are Qt's own drag cursors.
  // 5. The menu bar.
  FBtnMenus.Add({ToolBtn_File, PopMenu_File});
  FBtnMenus.Add({ToolBtn_Outline, PopMenu_Outline});
  FBtnMenus.Add({ToolBtn_Text, PopMenu_Editor});
  FBtnMenus.Add({ToolBtn_Attachments, PopMenu_Attachments});
  FBtnMenus.Add({ToolBtn_Tools, PopMenu_Tools});
  FBtnMenus.Add({ToolBtn_Help, PopMenu_Help});
  // 6. A note makes the editor writable when it is loaded.
  MyRichEdit1->setReadOnly(true);
  // 7.
  MyTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
  // 8.
  FillCombo(CBox_FontName, &FillFontNames);
  FillCombo(CBox_FontSize, &FillFontSizes);
  // Until a note is shown the boxes name the editor's own font.
  CBox_FontName->setCurrentText(MyRichEdit1->font().family());
  CBox_FontSize->setCurrentText(QString::number(MyRichEdit1->font().pointSize()));
  // 9. Outline icons.
  ImgLst_tv1.Clear();
  LoadTreeIcons(this, &ImgLst_tv1);
  // 10. Configuration, language texts, layout and options.
  LoadConfig();
  // 11.
  SetWindowTitle("");
  // 12.
  ShowStartTips(true);
  // 13.
  if (ConfigOptions.BtnGlyph.UserDefined) LoadToolbarGlyphs(this);
  // 14.
  UpdateFindButtonHints(ConfigOptions.FindOptions);
  // 15. No system menu on this desktop: About stays in the Help menu.
  // 16.
  Image_DocState->move(1, Image_DocState->y());
  // 17. The title and version as the long hint only.
  const QString appHint =
      QString::fromStdString(std::string(ConfigOptions.application.title.c_str()) + " " + VersionText());
  for (QWidget* w : std::initializer_list<QWidget*>{MyTreeView1, MyRichEdit1, ListView1}) {
    w->setToolTip(QString());
    w->setStatusTip(appHint);
  }
  // 18.
  ++ConfigOptions.startup.LaunchCount;
  // 19. Missing or broken images stay empty.
  const std::string glyphs = GetGlyphFolder();
  const QPixmap linkFlag = LoadGlyphBitmap(QString::fromStdString(MyTools::CombinePath(glyphs, "itemlink.bmp")));
  if (!linkFlag.isNull()) Image_ItemLinkFlag->setPixmap(linkFlag.scaled(16, 16, Qt::KeepAspectRatio));
  const QPixmap attachFlag = LoadGlyphBitmap(QString::fromStdString(MyTools::CombinePath(glyphs, "attachment.bmp")));
  if (!attachFlag.isNull()) Image_AttachmentFlag->setPixmap(attachFlag.scaled(16, 16, Qt::KeepAspectRatio));
  // 20.
  RefreshItemLinksView(nullptr);
  // 21.
  SetHintLine(appHint, false, false);
}

bool TMainForm::OpenStartupDocument(QStringList params) {
  const TCommandLine line = ParseCommandLine(params);
  QString file;
  for (const QString& p : line.files) {
    const std::string candidate = p.toStdString();
    if (MyTools::PathExists(candidate.c_str()) && !MyTools::IsDirectory(candidate.c_str())) {
      file = p;
      break;
    }
  }
  if (file.isEmpty()) {
    // A start that was given a path says why nothing opened.
    if (!line.files.isEmpty())
      ShowAppMessageBox(NotAFileText(QFileInfo(line.files.front()).absoluteFilePath().toStdString()),
                        MB_OK | MB_ICONSTOP);
    return false;
  }
  // The title, the reopen list, printed footers and exports name the real
  // file, not one relative to wherever the program was started.
  const std::string path = QFileInfo(file).absoluteFilePath().toStdString();
  const TMyString folder = ConfigOptions.GetReopenFolder(path.c_str());
  if (!OpenDocument(path, line.readOnly, true, true)) return false;
  if (ConfigOptions.reopen.LocateLast) SelectNodeByPath(folder.c_str());
  return true;
}

bool TMainForm::OpenLastDocument() {
  if (!ConfigOptions.reopen.LoadLast) return false;
  repaint();
  return OpenRecentDocument(0);
}

void TMainForm::AskFirstUse() {
  const std::string title = ConfigOptions.application.title.c_str();
  const std::string text = ConfigOptions.GetLangText(
      "Prompt.FirstUse",
      ("This is the first time you use " + title + ". Would you like to view the example document?").c_str());
  if (ShowAppMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION) == IDYES) Menu_LoadExampleClick(nullptr);
}

void TMainForm::FormDestroy(QObject* sender) {
  if (destroyed_) return;
  destroyed_ = true;
  // Every step runs even when an earlier one failed, so the configuration
  // is stored and the tray icon removed whatever happened before.
  bool failed = false;
  auto step = [&failed](auto&& body) {
    try {
      body();
    } catch (...) {
      failed = true;
    }
  };
  // 1. No clipboard-viewer chain to leave.
  step([&] { UnloadDocument(); });
  step([&] { SaveConfig(); });
  step([&] {
    delete FRestorePwdFrame;
    FRestorePwdFrame = nullptr;
  });
  step([&] {
    delete FWebBrowser;
    FWebBrowser = nullptr;
  });
  step([&] { ClearViewFiles(); });
  step([&] {
    UnregisterDropTarget(DropFileTarget3);
    UnregisterDropTarget(DropFileTarget2);
    UnregisterDropTarget(DropFileTarget1);
    UnregisterDropTarget(DropFileTarget4);
  });
  step([&] { TrayIconDelete(); });
  step([&] {
    if (FHiddenRichEdit) {
      FHiddenRichEdit->clear();
      delete FHiddenRichEdit;
      FHiddenRichEdit = nullptr;
    }
  });
  if (failed) {
    try {
      ShowAppMessageBox("Some problems occurred while closing. I appreciate you could report this bug. Thanks !",
                        MB_OK | MB_ICONERROR);
    } catch (...) {
    }
  }
}
