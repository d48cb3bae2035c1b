#pragma once
// The print preview: one page of the print document at its real size on the
// screen (the printer's printable millimetres times the screen's pixels per
// millimetre), drawn as a white sheet with a navy frame, a shadow and marks
// at the margin corners, by the same page loop that prints. In draft mode
// the page is drawn once into a one-bit image that every paint copies.

#include <QDialog>
#include <QImage>

class QLineEdit;
class QMenu;
class QPainter;
class QPushButton;
class QScrollArea;
class QScrollBar;
class TDlgBox_PageSetup;
class TWinPaintBox;

class TDlgBox_PreviewForm : public QDialog {
  Q_OBJECT
 public:
  TDlgBox_PreviewForm(TDlgBox_PageSetup* owner, int startPage);
  ~TDlgBox_PreviewForm() override;

  int CurrentPage() const { return currentPage_; }
  int PageCount() const { return pageCount_; }
  // The page's size in screen pixels (without the scroll-bar strips).
  QSize PageSize() const { return QSize(int(pageWidth_), int(pageHeight_)); }

  void SetupPreviewPage();
  void UpdatePageNoText();
  void Edit_PageNoChange();
  void Btn_PrevClick();
  void Btn_NextClick();
  // Prints a range chosen by the print menu's tag: 0 the current page, 1 all
  // pages, 2 the first to the current, 3 the current to the last.
  void Menu_PrintCurClick(int tag);
  void Btn_PrinterSetupClick();
  void Menu_ScrollSmoothlyClick();
  void Menu_UseMemDCClick();
  // Draws the sheet: white page, navy frame, shadow, margin marks.
  void PaintPreviewPaper(QPainter& dc, int width, int height);
  // Draws page (sheet, bands, text) onto device; page -1 only counts.
  int RenderPreviewPage(QPaintDevice& device, QPainter* dc, int page);
  // The preview remembered for the next one in this process.
  struct TRemembered {
    int width = 550, height = 390;
    bool maximized = false;
  };
  static TRemembered& Remembered();

  QPushButton *Btn_Exit, *Btn_Prev, *Btn_Next, *Btn_PrinterSetup, *Btn_Print, *Btn_Preference;
  QLineEdit* Edit_PageNo;
  QScrollArea* ScrollBox1;
  TWinPaintBox* PaintBox1;
  QMenu *PopupMenu1, *PopupMenu2;
  QAction *Menu_ScrollSmoothly, *Menu_UseMemDC;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;

 private:
  void InitPreviewWindow();
  void ApplyPreviewTexts();
  void FormResize();
  void RenderDraftPage();
  bool HandleKey(QKeyEvent* key, QObject* target);
  void HandleWheel(QWheelEvent* wheel);
  void Scroll(QScrollBar* bar, int action);
  void ApplySmoothScrolling();
  void RememberWindow();

  TDlgBox_PageSetup* owner_;
  int currentPage_;
  int pageCount_ = -1;
  double pageWidth_ = 0, pageHeight_ = 0;
  QImage draft_;  // the draft page, one bit per pixel; null unless draft mode
  QWidget* sheetHolder_;
  bool remembered_ = false;
};
