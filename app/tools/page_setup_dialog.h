#pragma once
// The print dialog: every print setting in five tabs, each written to the
// configuration the moment it changes (there is no OK button); and the
// document that is printed, composed from the outline on demand into a
// hidden staging editor, with its page count, page drawing, print job and
// text export, which the print preview uses too.

#include <QDialog>
#include <functional>
#include <string>

#include "tools/print_pages.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPaintDevice;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TMainForm;
class TMyCustomRichEdit;
class TMyRichEdit;

class TDlgBox_PageSetup : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgBox_PageSetup(TMainForm* owner);
  ~TDlgBox_PageSetup() override;

  TMainForm& Window() const { return *window_; }

  // ---- The print document and the print job (print_job.cpp) ----
  // Empties the staging document, so that the next use composes again.
  void ClearStagingDocument();
  // The editor whose text is printed, composing the staging document first
  // when it is empty.
  TMyCustomRichEdit* GetPrintSourceWindow();
  // Counts the pages of the print document on device within paper (its
  // printable area in pixels) and, with a painter, draws first..last onto
  // it; the last page laid out, -1 without a text to print. A drawn range
  // fills the macro values and counts "&total" on the same device first.
  int PrintOrRenderPages(QPaintDevice& device, QPainter* dc, const TPageRect& paper, int firstPage, int lastPage,
                         TPageSink* newPage);
  // Prints first..last on the program's printer; false when no job ran (a
  // range that draws nothing, a cancelled file choice, a printer failure).
  bool RunPrintJob(int firstPage, int lastPage);
  // Exports the print text to a file the user chooses; the editor's own
  // export for the range "current text".
  void Btn_ExportClick();

  TMyRichEdit* StagingEdit() const { return staging_; }
  __TMacroValues MacroValues;

  // ---- The form ----
  void Btn_PrintClick();
  void Btn_PreviewClick();
  void Btn_PrinterSetupClick();
  void Btn_MacroListClick();
  void PageControl1Change(int index);
  // The macro list's file: "macrolist.txt" of the language folder, else of
  // the program folder.
  static std::string MacroListFile();

  QTabWidget* PageControl1;
  QWidget *TabSheet_General, *TabSheet_Margin, *TabSheet_Outline, *TabSheet_Header, *TabSheet_Footer;
  QGroupBox* RadioGroup_Range;
  QRadioButton* RangeItems[4];
  QGroupBox* GroupBox_Pages;
  QRadioButton *RadioButton_AllPages, *RadioButton_Portion;
  QLabel *Label_From, *Label_To;
  QSpinBox *Edit_From, *Edit_To;
  QLabel *Label_Top, *Label_Left, *Label_Right, *Label_Bottom, *Label_Units;
  QSpinBox *Edit_TopMargin, *Edit_LeftMargin, *Edit_RightMargin, *Edit_BottomMargin;
  QLabel *Label_IndentStep, *Label_NodeFont;
  QSpinBox* Edit_IndentStep;
  QLineEdit* Edit_OutlineFont;
  QPushButton* Btn_OutlineFont;
  struct TBandControls {
    QLabel *Label_left, *Label_center, *Label_right, *Label_font, *Label_spacing, *Label_mm;
    QLineEdit *Edit_Left, *Edit_Center, *Edit_Right, *Edit_Font;
    QPushButton* Btn_Font;
    QSpinBox* Edit_Margin;
  } Header, Footer;
  QPushButton* Btn_MacroList;
  QPushButton *Btn_PrinterSetup, *Btn_Print, *Btn_Export, *Btn_Preview, *CancelBtn;

 private:
  void LoadPrintSettingsToControls();
  void ApplyPageSetupTexts();
  void BuildBandTab(QWidget* tab, TBandControls& c, const char* band);
  void BindBand(TBandControls& c, __TPageHeadFoot& band);
  void ChooseFont(QLineEdit* edit);

  TMainForm* window_;
  TMyRichEdit* staging_ = nullptr;
};

// A spin box that stores its number the moment it changes, also when its
// text is cleared (then emptyValue is stored, as a number read from an empty
// text gives it).
void BindNumberEdit(QSpinBox* edit, int emptyValue, std::function<void(int)> store);
