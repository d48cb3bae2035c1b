/*
 * Shows a text or rich-text file in a read-only editor inside a dialog, with buttons to print and
 * close. ShowTextViewer builds the dialog on the stack, sets the caption, loads the file and then
 * runs it modally. The caption also serves as the title of the printed document, so it must be set
 * before printing. Links clicked in the text go to the launcher, as a document for file links and
 * as a web address otherwise.
 */
#include "content/text_viewer.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "content/editor_texts.h"
#include "controls/my_rich_edit.h"
#include "foundation/config_options.h"
#include "platform/launcher.h"
#include "mainform/main_form.h"
#include "platform/prompt_service.h"

namespace {
// Builds the language key from the control's name: "CancelBtn" gives
// "DlgBox_TextViewer.CancelBtn.Caption". The second argument is the built-in text handed along
// with it.
QString Lang(const char* control, const QString& current) {
  return ConfigOptions.GetLangQText((std::string("DlgBox_TextViewer.") + control + ".Caption").c_str(), current);
}
}  // namespace

TDlgBox_TextViewer::TDlgBox_TextViewer(QWidget* owner) : QDialog(owner) {
  setObjectName("DlgBox_TextViewer");
  setWindowTitle("Text Viewer");
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);
  resize(560, 420);
  ConfigOptions.ApplyFormFont(this);
  MyRichEdit1 = new TMyRichEdit(this);
  MyRichEdit1->setObjectName("MyRichEdit1");
  MyRichEdit1->SetReadOnly(true);
  // The text cannot be edited, so no undo steps need to be kept.
  MyRichEdit1->SetUndoLimit(0);
  MyRichEdit1->SetWordSelection(false);
  // The selection stays visible while the focus is on one of the buttons.
  MyRichEdit1->SetHideSelection(false);
  MyRichEdit1->OnURLClick = [this](TMyCustomRichEdit*, const std::string& url, TMouseButton) {
    MyRichEdit1URLClick(url);
  };
  Label_Notes = new QLabel(
      Lang("Label_Notes", "Please use the scroll bar or press the PgDn key to view the rest of the text."), this);
  Label_Notes->setObjectName("Label_Notes");
  Btn_PrintRTF = new QPushButton(Lang("Btn_PrintRTF", "&Print"), this);
  Btn_PrintRTF->setObjectName("Btn_PrintRTF");
  CancelBtn = new QPushButton(Lang("CancelBtn", "&Close"), this);
  CancelBtn->setObjectName("CancelBtn");
  connect(Btn_PrintRTF, &QPushButton::clicked, this, [this] { Btn_PrintRTFClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // The default font comes from the editor's options and is set here, ahead of any LoadFile call.
  TMyTextAttributes& def = MyRichEdit1->DefAttributes();
  def.SetName(ConfigOptions.editor.DefFontName.c_str());
  def.SetSize(ConfigOptions.editor.DefFontSize);
  def.SetColor(TColor(ConfigOptions.editor.DefFontColor));
  def.SetStyle((ConfigOptions.editor.DefFontBold ? fsBold : 0) |
               (ConfigOptions.editor.DefFontUnderline ? fsUnderline : 0));
  def.SetCharset(1);
}

// A missing file counts as success, because its name is then shown as the text. An exception of
// any type during loading is caught here and becomes false, so none reaches the caller.
bool TDlgBox_TextViewer::LoadFile(const std::string& file) {
  try {
    if (QFileInfo::exists(QString::fromStdString(file)))
      MyRichEdit1->Lines().LoadFromFile(file);
    else
      MyRichEdit1->WideSetText(QStringLiteral("\n\nFile missing '") + QString::fromStdString(file) + "' !");
    return true;
  } catch (...) {
    return false;
  }
}

void TDlgBox_TextViewer::Btn_PrintRTFClick() {
  // On the program's printer, as the editor's text prints: into a file the
  // user names where the printer writes PDF.
  if (MainForm)
    MainForm->Guarded([this] { MainForm->PrintEditorText(*MyRichEdit1, windowTitle(), this); });
  else
    MyRichEdit1->Print(windowTitle().toStdString());
}

int TDlgBox_TextViewer::PrintTo(QPagedPaintDevice& device) { return MyRichEdit1->PrintTo(device); }

void TDlgBox_TextViewer::MyRichEdit1URLClick(const std::string& url) {
  const QString link = QString::fromStdString(url).replace("%20", " ");
  if (link.startsWith("file:", Qt::CaseInsensitive))
    Launcher().OpenDocument(FileLinkPath(link));
  else
    Launcher().OpenUrl(QUrl(link));
}

// The controls have no layout, so each resize places them by hand, starting from the Close button
// in the bottom right corner; Print and the label take their places from it. At 560 by 420 the
// text gets 544 by 370 and ends at 378, leaving 42 pixels below for the buttons.
void TDlgBox_TextViewer::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int w = width(), h = height();
  const QSize button = CancelBtn->sizeHint();
  CancelBtn->setGeometry(w - 8 - button.width(), h - 8 - button.height(), button.width(), button.height());
  const QSize print = Btn_PrintRTF->sizeHint();
  Btn_PrintRTF->setGeometry(CancelBtn->x() - print.width(), CancelBtn->y(), print.width(), print.height());
  MyRichEdit1->setGeometry(8, 8, w - 16, h - 50);
  // The label ends 8 pixels short of the Print button; in a very narrow window its width stops at
  // 0 instead of turning negative.
  Label_Notes->setGeometry(8, CancelBtn->y() + 4, std::max(0, Btn_PrintRTF->x() - 16),
                           Label_Notes->sizeHint().height());
}

bool ShowTextViewer(const std::string& file, const std::string& caption) {
  TDlgBox_TextViewer viewer(nullptr);
  viewer.setWindowTitle(caption.empty() ? QStringLiteral("Text Viewer") : QString::fromStdString(caption));
  viewer.LoadFile(file);
  Prompts().ExecDialog(viewer, "textviewer");
  return true;
}
