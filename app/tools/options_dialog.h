#pragma once
// The options dialog: the program's display and data-safety settings on
// five tabs. It reads the settings object when it is made and writes it back
// on OK; Cancel leaves it alone, except for the two history buttons, which
// act at once. Applying the settings to the window is the caller's work.

#include <QDialog>
#include <QString>
#include <vector>

#include "platform/color.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TConfigOptions;

// Reads an interval as the C library's text-to-number conversion does, in
// the C locale: leading blanks skipped, reading stops at the first character
// that cannot continue the number, no leading number gives 0.
double ParseIntervalText(const QString& text);
// The interval as the box shows it: "." as the decimal point, no needless
// decimals (15 shows as 15).
QString IntervalText(double minutes);

class TDlgBox_Options : public QDialog {
  Q_OBJECT
 public:
  // The settings are borrowed; null shows the form's own values and OK
  // changes nothing.
  TDlgBox_Options(QWidget* owner, TConfigOptions* options);

  // The tab shown when the dialog opens; changed only by OK.
  static int LastPageIndex;

  // A preview panel's colour and font, as the settings hold them.
  struct TPreview {
    TColor background = 0xFFFFFF;
    QString fontName;
    int fontSize = 9;
    TColor fontColor = 0;
    bool bold = false, underline = false;
  };
  const TPreview& Preview(const QLabel* panel) const;

  QPushButton *OKBtn, *CancelBtn;
  QTabWidget* PageControl1;
  QWidget *TabSheet_General, *TabSheet_Outline, *TabSheet_Text, *TabSheet_Attachment, *TabSheet_Advanced;
  QCheckBox *CheckBox_LoadLast, *CheckBox_LocateLast, *CheckBox_BrowseOffline, *CheckBox_BrowseSilent,
      *CheckBox_ErrDetails, *CheckBox_TrayIcon;
  QPushButton *Btn_ClearReopenFiles, *Btn_PurgeFindStrings;
  QCheckBox *CheckBox_OutlineLines, *CheckBox_OutlineIcon, *CheckBox_OutlineToolTips, *CheckBox_OutlineRowSelect,
      *CheckBox_OutlineHotTrack;
  QLabel* Panel_OutlineBkcolor;
  QPushButton *Btn_OutlineFont, *Btn_OutlineBkColor;
  QCheckBox *CheckBox_EditorURLDetect, *CheckBox_URLMenu, *CheckBox_EditorAllowObjects, *CheckBox_EditorObjInplace,
      *CheckBox_EditorPlainText, *CheckBox_EditorWantReturns, *CheckBox_EditorWantTabs, *CheckBox_EditorWordSel,
      *CheckBox_EditorWordWrap;
  QLabel* Panel_EditorBkColor;
  QPushButton *Btn_DefTextFont, *Btn_EditorBkColor;
  QCheckBox *CheckBox_AttachmentShowGrid, *CheckBox_AttachmentHotTrack, *CheckBox_AttachmentRowSel,
      *CheckBox_AttachmentIcons, *CheckBox_AttachmentAutoHide, *CheckBox_AttachmentAutoBrowse;
  QLabel* Panel_AttachmentBkColor;
  QPushButton *Btn_ListviewFont, *Btn_AttachmentBkColor;
  QCheckBox *CheckBox_ForceFlush, *CheckBox_PurgeOnSave, *CheckBox_FastMirror, *CheckBox_BackupOnOpen,
      *CheckBox_BackupOnOptimize, *CheckBox_CheckIntegrity, *CheckBox_IncludeAllFiles, *CheckBox_IncludeAllBranches,
      *CheckBox_AutoSave;
  QLabel* Label_SaveInterval;
  QLineEdit* Edit_AutoSaveInterval;

  void OKBtnClick();
  void Btn_OutlineBkColorClick() { ChooseColor(Panel_OutlineBkcolor); }
  void Btn_EditorBkColorClick() { ChooseColor(Panel_EditorBkColor); }
  void Btn_AttachmentBkColorClick() { ChooseColor(Panel_AttachmentBkColor); }
  void Btn_OutlineFontClick() { FOutlineFontChanged |= ChooseFont(Panel_OutlineBkcolor); }
  void Btn_DefTextFontClick() { ChooseFont(Panel_EditorBkColor); }
  void Btn_ListviewFontClick() { FListFontChanged |= ChooseFont(Panel_AttachmentBkColor); }
  void Btn_ClearReopenFilesClick();
  void Btn_PurgeFindStringsClick();

 private:
  // A check box and the setting it shows.
  struct TCheckSetting {
    QCheckBox* box;
    bool* setting;
  };
  void BuildForm();
  void ApplyLanguageTexts();
  void SettingsToControls();
  QCheckBox* AddCheck(QWidget* page, const char* name, const char* caption);
  QPushButton* AddButton(QWidget* page, const char* name, const char* caption);
  QLabel* AddPreview(QWidget* page, const char* name, const char* caption);
  void ShowPreview(QLabel* panel);
  TPreview& PreviewOf(QLabel* panel);
  void ChooseColor(QLabel* panel);
  // True when the font dialog was confirmed.
  bool ChooseFont(QLabel* panel);

  TConfigOptions* FOptions;
  bool FOutlineFontChanged = false;
  bool FListFontChanged = false;
  std::vector<TCheckSetting> checks_;
  TPreview outline_, editor_, attachments_;
};
