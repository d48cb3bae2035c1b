/*
 * Shows one page of the text on a sheet at screen resolution and offers paging, printing, export
 * and viewer settings around it. The printer's printable area is first converted into a sheet size
 * in screen pixels, then the pages are counted for that size, then a page is drawn through the
 * owner's print routine. Paging changes the current page and rewrites the page box; the box's
 * change signal then leads to the repaint. In draft mode the page is kept as a one-bit image that
 * paints merely copy, so that image has to be renewed before a repaint. The window's size is
 * shared between successive previews through one static record.
 */
#include "tools/print_preview.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "common/my_tools.h"
#include "controls/win_paint_box.h"
#include "foundation/config_options.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/printer.h"
#include "platform/prompt_service.h"
#include "tools/page_setup_dialog.h"
#include "tools/print_compose.h"

namespace {

// Length in pixels of each line of a margin mark.
constexpr int kMarkLength = 24;
const QColor kFrameColor(0, 0, 128);

// Auto-default is off because a dialog would otherwise click such a button when Enter is pressed
// in the page box. The button has no parent until its layout is attached to the dialog.
QPushButton* Button(const char* name, const QString& text, const char* hint) {
  auto* b = new QPushButton(text);
  b->setObjectName(name);
  b->setAutoDefault(false);
  SetControlHint(b, QString::fromUtf8(hint));
  return b;
}

}  // namespace

// One record for the whole process, made at first use, so a new preview opens with the size the
// last one left.
TDlgBox_PreviewForm::TRemembered& TDlgBox_PreviewForm::Remembered() {
  static TRemembered remembered;
  return remembered;
}

// Widgets come first, then the signal handlers, then the measuring of the page. That order
// matters: setting the page number during InitPreviewWindow already runs Edit_PageNoChange.
TDlgBox_PreviewForm::TDlgBox_PreviewForm(TDlgBox_PageSetup* owner, int startPage)
    : QDialog(owner), owner_(owner), currentPage_(startPage) {
  setObjectName("DlgBox_PreviewForm");
  setWindowTitle("Preview");
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  setMinimumSize(400, 300);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 4, 4, 4);
  Btn_Exit = Button("Btn_Exit", "&Close", "Exit preview");
  Btn_Prev = Button("Btn_Prev", QStringLiteral("\u25C0"), "Previous page (Ctrl+PgUp)");
  Edit_PageNo = new QLineEdit;
  Edit_PageNo->setObjectName("Edit_PageNo");
  Edit_PageNo->setFixedWidth(110);
  Edit_PageNo->setAlignment(Qt::AlignCenter);
  SetControlHint(Edit_PageNo, "Page to view");
  Btn_Next = Button("Btn_Next", QStringLiteral("\u25B6"), "Next page (Ctrl+PgDn)");
  Btn_PrinterSetup = Button("Btn_PrinterSetup", "Printer &setup...", "Change printer|Open printer setup dialog box");
  Btn_Print = Button("Btn_Print", "&Print ...", "Print selected pages");
  Btn_Preference = Button("Btn_Preference", "Preference...", "Customize the viewer");
  for (QWidget* w :
       {static_cast<QWidget*>(Btn_Exit), static_cast<QWidget*>(Btn_Prev), static_cast<QWidget*>(Edit_PageNo),
        static_cast<QWidget*>(Btn_Next), static_cast<QWidget*>(Btn_PrinterSetup), static_cast<QWidget*>(Btn_Print),
        static_cast<QWidget*>(Btn_Preference)})
    bar->addWidget(w);
  bar->addStretch();
  layout->addLayout(bar);

  ScrollBox1 = new QScrollArea;
  ScrollBox1->setObjectName("ScrollBox1");
  // FormResize sets the holder's size itself; a resizable holder would be stretched by the scroll
  // area instead.
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setBackgroundRole(QPalette::Dark);
  sheetHolder_ = new QWidget;
  sheetHolder_->setBackgroundRole(QPalette::Dark);
  PaintBox1 = new TWinPaintBox(sheetHolder_);
  PaintBox1->setObjectName("PaintBox1");
  ScrollBox1->setWidget(sheetHolder_);
  layout->addWidget(ScrollBox1, 1);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  const char* printItems[4] = {"Print current page", "Print all pages", "Print from first to current page",
                               "Print from current to last page"};
  // The tag stored in the action is the case Menu_PrintCurClick switches on, so the order of the
  // texts must match those cases.
  for (int tag = 0; tag < 4; ++tag) {
    QAction* a = PopupMenu1->addAction(printItems[tag]);
    a->setObjectName(QStringLiteral("Menu_Print%1").arg(tag));
    a->setData(tag);
  }
  PopupMenu1->addSeparator();
  QAction* exportItem = PopupMenu1->addAction("Export text to file...");
  exportItem->setObjectName("Menu_ExportTo");
  exportItem->setData(4);
  PopupMenu1->addSeparator();
  // Carries no data, which is how the menu handler tells it from an item that does something.
  PopupMenu1->addAction("Cancel")->setObjectName("Menu_Cancel");
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName("PopupMenu2");
  Menu_ScrollSmoothly = PopupMenu2->addAction("Scroll view smoothly");
  Menu_ScrollSmoothly->setObjectName("Menu_ScrollSmoothly");
  Menu_UseMemDC = PopupMenu2->addAction("Draft for quick response");
  Menu_UseMemDC->setObjectName("Menu_UseMemDC");
  for (QAction* a : {Menu_ScrollSmoothly, Menu_UseMemDC}) a->setCheckable(true);

  TMainForm& window = owner_->Window();
  PaintBox1->OnUserPaint = [this](QObject*) {
    // A draft, when there is one, is copied as it is; otherwise the current page is laid out and
    // drawn into the paint box on the spot.
    QPainter* dc = PaintBox1->Canvas();
    if (!draft_.isNull())
      dc->drawImage(0, 0, draft_);
    else
      owner_->Window().Guarded([&] { RenderPreviewPage(*PaintBox1, dc, currentPage_); });
  };
  // Wraps a handler so that it runs through the main window's Guarded. The body is captured by
  // copy, as the slot outlives this constructor.
  auto guarded = [&window](auto body) { return [&window, body] { window.Guarded(body); }; };
  connect(Btn_Exit, &QPushButton::clicked, this, &QDialog::accept);
  connect(Btn_Prev, &QPushButton::clicked, this, guarded([this] { Btn_PrevClick(); }));
  connect(Btn_Next, &QPushButton::clicked, this, guarded([this] { Btn_NextClick(); }));
  // textChanged also fires for setText, unlike textEdited; the paging buttons depend on that to
  // get their page drawn.
  connect(Edit_PageNo, &QLineEdit::textChanged, this, guarded([this] { Edit_PageNoChange(); }));
  connect(Btn_PrinterSetup, &QPushButton::clicked, this, guarded([this] { Btn_PrinterSetupClick(); }));
  auto popPrintMenu = [this](const QPoint& global) {
    QAction* chosen = Prompts().PopupMenu(*PopupMenu1, global);
    // A dismissed menu gives no action and Cancel gives one without data; both end here, before an
    // invalid value could be read as tag 0 and print.
    if (!chosen || !chosen->data().isValid()) return;
    const int tag = chosen->data().toInt();
    if (tag == 4)
      owner_->Btn_ExportClick();
    else
      Menu_PrintCurClick(tag);
  };
  connect(Btn_Print, &QPushButton::clicked, this, [this, &window, popPrintMenu] {
    window.Guarded([&] { popPrintMenu(Btn_Print->mapToGlobal(Btn_Print->rect().bottomLeft())); });
  });
  for (QWidget* w : {static_cast<QWidget*>(ScrollBox1), static_cast<QWidget*>(PaintBox1)}) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this, [w, &window, popPrintMenu](const QPoint& pos) {
      // The position is relative to the widget clicked, so that same widget has to map it to the
      // screen.
      window.Guarded([&] { popPrintMenu(w->mapToGlobal(pos)); });
    });
  }
  connect(Btn_Preference, &QPushButton::clicked, this, [this, &window] {
    window.Guarded([this] {
      // The check marks are taken from the options each time the menu opens, so they follow the
      // settings and not the last click.
      Menu_ScrollSmoothly->setChecked(ConfigOptions.preview.ScrollSmoothly);
      Menu_UseMemDC->setChecked(ConfigOptions.preview.UseMemoryDC);
      QAction* chosen =
          Prompts().PopupMenu(*PopupMenu2, Btn_Preference->mapToGlobal(Btn_Preference->rect().bottomLeft()));
      if (chosen == Menu_ScrollSmoothly) Menu_ScrollSmoothlyClick();
      if (chosen == Menu_UseMemDC) Menu_UseMemDCClick();
    });
  });
  // Filtering at the application lets the dialog see keys and wheel turns before its child widgets
  // use them up.
  qApp->installEventFilter(this);

  InitPreviewWindow();
  ApplyPreviewTexts();
}

// The size is stored here too, for a dialog destroyed without passing through done; after done
// this second call does nothing.
TDlgBox_PreviewForm::~TDlgBox_PreviewForm() {
  qApp->removeEventFilter(this);
  RememberWindow();
}

void TDlgBox_PreviewForm::InitPreviewWindow() {
  TWaitCursor wait;
  const TRemembered& r = Remembered();
  // The normal size is set before maximizing, so that restoring the window returns to it.
  // Remembered values below the 400 by 300 minimum are raised to it.
  resize(std::max(r.width, minimumWidth()), std::max(r.height, minimumHeight()));
  if (r.maximized) setWindowState(windowState() | Qt::WindowMaximized);
  // Has to precede the title, which reads the document path from these values.
  FillMacroValues(owner_->Window(), owner_->MacroValues);
  setWindowTitle(QString::fromStdString(owner_->MacroValues.docPath) + " -- [Preview]");
  ApplySmoothScrolling();
  SetupPreviewPage();
}

// Looks up translated texts under keys such as "DlgBox_PreviewForm.Btn_Exit.Caption", handing over
// the present text as the second argument. The object names are part of the keys, so renaming a
// button also changes its key.
void TDlgBox_PreviewForm::ApplyPreviewTexts() {
  ConfigOptions.ApplyFormFont(this);
  const char* prefix = "DlgBox_PreviewForm.";
  // The page box gets a hint but no caption, since its text is the page number.
  SetControlHint(Edit_PageNo,
                 ConfigOptions.GetLangQText("DlgBox_PreviewForm.Edit_PageNo.Hint", ControlHint(Edit_PageNo)));
  for (QPushButton* b : {Btn_Exit, Btn_Prev, Btn_Next, Btn_PrinterSetup, Btn_Print, Btn_Preference}) {
    const std::string name = prefix + b->objectName().toStdString();
    b->setText(ConfigOptions.GetLangQText((name + ".Caption").c_str(), b->text()));
    SetControlHint(b, ConfigOptions.GetLangQText((name + ".Hint").c_str(), ControlHint(b)));
  }
  ApplyMenuItemTexts(PopupMenu1, "DlgBox_PreviewForm");
  ApplyMenuItemTexts(PopupMenu2, "DlgBox_PreviewForm");
}

// Measures the sheet, counts its pages and brings the page number into range. Needed again
// whenever the printer or the draft setting changes.
void TDlgBox_PreviewForm::SetupPreviewPage() {
  // The printable area at its real size: its millimetres (unrounded) times
  // the screen's pixels per millimetre.
  const QPrinter& printer = GlobalPrinter();
  // For example, 4800 printer dots at 600 dpi are 203.2 mm, which on a 96 dpi screen become 768
  // pixels.
  pageWidth_ = PixelsPerMmX(*PaintBox1) * printer.width() * 25.4 / printer.logicalDpiX();
  pageHeight_ = PixelsPerMmY(*PaintBox1) * printer.height() * 25.4 / printer.logicalDpiY();
  // Painting prefers a draft that exists, so without this the old image would stay on view after
  // draft mode is switched off.
  draft_ = QImage();
  const int sbx = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int sby = sbx;
  // The box is one scroll bar's breadth larger than the page on the right and at the bottom; that
  // strip holds the sheet's shadow.
  PaintBox1->resize(int(pageWidth_ + sbx), int(pageHeight_ + sby));
  if (ConfigOptions.preview.UseMemoryDC) {
    // The draft comes before the count because it is the device the pages are counted for. If the
    // current page turns out too high, UpdatePageNoText lowers it and the changed text has the
    // draft drawn again.
    RenderDraftPage();
    pageCount_ = RenderPreviewPage(draft_, nullptr, -1);
  } else {
    pageCount_ = RenderPreviewPage(*PaintBox1, nullptr, -1);
  }
  FormResize();
  UpdatePageNoText();
}

void TDlgBox_PreviewForm::RenderDraftPage() {
  // The page is drawn once, in the panel's resolution, and kept as one bit
  // per pixel: every paint is then a copy.
  QImage page(PaintBox1->size(), QImage::Format_RGB32);
  // Gives the image the screen's resolution, on which text size and margins depend: 96 dpi becomes
  // 3780 dots per metre, which Qt rounds back to 96.
  page.setDotsPerMeterX(qRound(PaintBox1->logicalDpiX() / 0.0254));
  page.setDotsPerMeterY(qRound(PaintBox1->logicalDpiY() / 0.0254));
  page.fill(palette().color(QPalette::Dark));
  // With no page to show, the image keeps its plain background. The inner scope ends the painter
  // before the image is converted.
  if (currentPage_ > 0) {
    QPainter dc(&page);
    RenderPreviewPage(page, &dc, currentPage_);
  }
  // Threshold dithering turns a colour into the nearer of black and white, so letters keep solid
  // edges instead of dot patterns.
  draft_ = page.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

// Writing a different text fires textChanged and so redraws the page through Edit_PageNoChange. An
// equal text sends no signal and nothing is redrawn.
void TDlgBox_PreviewForm::UpdatePageNoText() {
  if (pageCount_ < currentPage_) currentPage_ = pageCount_;
  Edit_PageNo->setText(QStringLiteral("%1 of %2").arg(currentPage_).arg(pageCount_));
}

void TDlgBox_PreviewForm::Edit_PageNoChange() {
  TWaitCursor wait;
  // Reads typed input as well as the "4 of 9" that UpdatePageNoText writes, so paging relies on
  // the leading number being read back.
  int page = MyTools::TextToInt(Edit_PageNo->text().toStdString().c_str(), 1);
  if (page <= 0) page = 1;
  // The upper bound is applied last, so with 9 pages 12 becomes 9, and with 0 pages the result is
  // 0, not 1. The box keeps what was typed, so typing can go on.
  if (page > pageCount_) page = pageCount_;
  currentPage_ = page;
  // Must come before the update, because the paint copies whatever draft is there.
  if (ConfigOptions.preview.UseMemoryDC) RenderDraftPage();
  PaintBox1->update();
}

void TDlgBox_PreviewForm::Btn_PrevClick() {
  // Stays on page 1 at the start; with no pages at all, UpdatePageNoText brings the 1 back to 0.
  currentPage_ = std::max(1, currentPage_ - 1);
  UpdatePageNoText();
}

void TDlgBox_PreviewForm::Btn_NextClick() {
  currentPage_ = std::min(pageCount_, currentPage_ + 1);
  UpdatePageNoText();
}

// Page numbers count from 1 and both ends are included. On page 3 of 9 the four tags print 3 to 3,
// 1 to 9, 1 to 3 and 3 to 9.
void TDlgBox_PreviewForm::Menu_PrintCurClick(int tag) {
  switch (tag) {
    case 0: owner_->RunPrintJob(currentPage_, currentPage_); break;
    case 1: owner_->RunPrintJob(1, pageCount_); break;
    case 2: owner_->RunPrintJob(1, currentPage_); break;
    case 3: owner_->RunPrintJob(currentPage_, pageCount_); break;
    default: break;
  }
}

void TDlgBox_PreviewForm::Btn_PrinterSetupClick() {
  owner_->Btn_PrinterSetupClick();
  // Another printer or paper can change the printable area, so sheet size and page count are
  // worked out anew.
  SetupPreviewPage();
  FormResize();
  // Called directly because the page text may have stayed the same, and then no signal would ask
  // for the repaint.
  if (ConfigOptions.preview.UseMemoryDC) Edit_PageNoChange();
}

void TDlgBox_PreviewForm::Menu_ScrollSmoothlyClick() {
  ConfigOptions.preview.ScrollSmoothly = !ConfigOptions.preview.ScrollSmoothly;
  ApplySmoothScrolling();
}

void TDlgBox_PreviewForm::Menu_UseMemDCClick() {
  ConfigOptions.preview.UseMemoryDC = !ConfigOptions.preview.UseMemoryDC;
  SetupPreviewPage();
  // Switching the mode usually leaves the page text unchanged, so the repaint is requested here.
  PaintBox1->update();
}

void TDlgBox_PreviewForm::ApplySmoothScrolling() {
  // The view follows a dragged scroll bar, or jumps when it is let go.
  ScrollBox1->horizontalScrollBar()->setTracking(ConfigOptions.preview.ScrollSmoothly);
  ScrollBox1->verticalScrollBar()->setTracking(ConfigOptions.preview.ScrollSmoothly);
}

// Draws the paper at the origin with w and h as its size; the strip beyond them gets the dark
// background first and the shadow on top of it.
void TDlgBox_PreviewForm::PaintPreviewPaper(QPainter& dc, int w, int h) {
  const int sbx = style()->pixelMetric(QStyle::PM_ScrollBarExtent), sby = sbx;
  dc.fillRect(QRect(0, 0, w, h), Qt::white);
  const QColor box = palette().color(QPalette::Dark);
  // A rectangle made from two points includes both corners, hence the minus one: with w 768 and a
  // strip of 16, it covers x 768 to 783.
  dc.fillRect(QRect(QPoint(w, 0), QPoint(w + sbx - 1, h + sby - 1)), box);
  dc.fillRect(QRect(QPoint(0, h), QPoint(w + sbx - 1, h + sby - 1)), box);
  for (const QRect& edge : {QRect(0, 0, w, 2), QRect(w - 2, 0, 2, h), QRect(0, h - 2, w, 2), QRect(0, 0, 2, h)})
    dc.fillRect(edge, kFrameColor);
  // The shadow is two pixels thick and starts four pixels in from the corner, so the sheet seems
  // to lie above the background.
  dc.fillRect(QRect(QPoint(4, h), QPoint(w + 1, h + 1)), Qt::black);
  dc.fillRect(QRect(QPoint(w, 4), QPoint(w + 1, h + 1)), Qt::black);

  const bool draft = ConfigOptions.preview.UseMemoryDC;
  // In a draft the marks are black, as a light button colour would turn white on white paper.
  __TSelectPen pen(&dc, Qt::SolidLine, 0, draft ? QColor(Qt::black) : palette().color(QPalette::Button));
  const auto& mg = ConfigOptions.print.PageMargin;
  const TPageRect m = MarginsToPageRect(*dc.device(), {0, 0, w, h}, mg.left, mg.top, mg.right, mg.bottom, false);
  // Two lines from each corner of the text rectangle outward; the end point
  // itself is left out.
  auto mark = [&dc](int x, int y, int dx, int dy) {
    // dx and dy are just directions. drawLine includes its end point, so 23 steps give 24 pixels:
    // from x 94 leftward the last one is 71.
    dc.drawLine(x, y, x + dx * (kMarkLength - 1), y);
    dc.drawLine(x, y, x, y + dy * (kMarkLength - 1));
  };
  mark(m.left, m.top, -1, -1);
  mark(m.right, m.top, 1, -1);
  mark(m.left, m.bottom, -1, 1);
  mark(m.right, m.bottom, 1, 1);
}

// With a painter and a page from 1 up it draws the paper and then that page; with a null painter
// and page -1 it gives the page count. Counting and drawing take the same w and h, without the
// shadow strip, so the page numbers agree.
int TDlgBox_PreviewForm::RenderPreviewPage(QPaintDevice& device, QPainter* dc, int page) {
  const int sbx = style()->pixelMetric(QStyle::PM_ScrollBarExtent), sby = sbx;
  const int w = PaintBox1->width() - sbx, h = PaintBox1->height() - sby;
  if (page > 0 && dc) PaintPreviewPaper(*dc, w, h);
  return owner_->PrintOrRenderPages(device, dc, {0, 0, w, h}, page, page, nullptr);
}

// Centres the sheet where it fits and otherwise keeps a scroll bar's breadth free before it, per
// direction.
void TDlgBox_PreviewForm::FormResize() {
  const int sbx = style()->pixelMetric(QStyle::PM_ScrollBarExtent), sby = sbx;
  // Twice: showing or hiding a scroll bar changes the room left.
  for (int pass = 0; pass < 2; ++pass) {
    const QSize room = ScrollBox1->viewport()->size();
    const int pw = PaintBox1->width(), ph = PaintBox1->height();
    const bool fitsX = sbx + pw < room.width(), fitsY = sby + ph < room.height();
    // With a breadth of 16, a viewport 1000 wide and a box of 784, left is 116. The box's last 16
    // pixels are shadow strip, so the 768 pixel page has 116 free on both sides.
    const int left = fitsX ? sbx + (room.width() - pw - sbx) / 2 : sbx;
    const int top = fitsY ? sby + (room.height() - ph - sby) / 2 : sby;
    // A holder as large as the viewport needs no scroll bar; a larger one makes the scroll area
    // show it.
    sheetHolder_->resize(fitsX ? room.width() : pw + sbx, fitsY ? room.height() : ph + sby);
    PaintBox1->move(left, top);
  }
}

void TDlgBox_PreviewForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

// triggerAction sets the bar's value itself, so keys and wheel move the view at once even with
// tracking off, and it stops at the ends of the range.
void TDlgBox_PreviewForm::Scroll(QScrollBar* bar, int action) {
  bar->triggerAction(QAbstractSlider::SliderAction(action));
}

// True means the key is used up and the focused widget won't get it. Up and Down are taken even
// from the page box, which has a single line.
bool TDlgBox_PreviewForm::HandleKey(QKeyEvent* key, QObject*) {
  const Qt::KeyboardModifiers mods = key->modifiers();
  const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier, alt = mods & Qt::AltModifier;
  QScrollBar* h = ScrollBox1->horizontalScrollBar();
  QScrollBar* v = ScrollBox1->verticalScrollBar();
  switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
      // The page box keeps its caret keys, unless Ctrl is down.
      if (Edit_PageNo->hasFocus() && !ctrl) return false;
      Scroll(h,
             key->key() == Qt::Key_Left ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
      return true;
    case Qt::Key_Up: Scroll(v, QAbstractSlider::SliderSingleStepSub); return true;
    case Qt::Key_Down: Scroll(v, QAbstractSlider::SliderSingleStepAdd); return true;
    case Qt::Key_PageUp:
      // Ctrl alone turns the page and Shift alone scrolls sideways; other combinations, such as
      // Ctrl+Shift, scroll vertically.
      if (ctrl && !shift && !alt)
        Btn_PrevClick();
      else if (shift && !ctrl && !alt)
        Scroll(h, QAbstractSlider::SliderPageStepSub);
      else
        Scroll(v, QAbstractSlider::SliderPageStepSub);
      return true;
    case Qt::Key_PageDown:
      if (ctrl && !shift && !alt)
        Btn_NextClick();
      else if (shift && !ctrl && !alt)
        Scroll(h, QAbstractSlider::SliderPageStepAdd);
      else
        Scroll(v, QAbstractSlider::SliderPageStepAdd);
      return true;
    default: return false;
  }
}

void TDlgBox_PreviewForm::HandleWheel(QWheelEvent* wheel) {
  const QPoint delta = wheel->angleDelta();
  // Vertical movement decides the direction, and sideways movement counts when there is none. One
  // event makes one step or one page, however large its delta.
  const bool up = (delta.y() != 0 ? delta.y() : delta.x()) > 0;
  const Qt::KeyboardModifiers mods = wheel->modifiers();
  const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
  if (ctrl && !shift)
    up ? Btn_PrevClick() : Btn_NextClick();
  else if (shift && !ctrl)
    Scroll(ScrollBox1->horizontalScrollBar(),
           up ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
  else
    Scroll(ScrollBox1->verticalScrollBar(),
           up ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
}

bool TDlgBox_PreviewForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::Wheel) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // The filter sees events of the whole application; those for other windows, such as the owner or
  // an open menu, pass through untouched.
  if (!widget || widget->window() != this) return false;
  bool handled = false;
  owner_->Window().Guarded([&] {
    if (type == QEvent::KeyPress) {
      handled = HandleKey(static_cast<QKeyEvent*>(event), watched);
    } else {
      HandleWheel(static_cast<QWheelEvent*>(event));
      // Wheel events are always used up, or the scroll area would scroll a second time.
      handled = true;
    }
  });
  return handled;
}

void TDlgBox_PreviewForm::RememberWindow() {
  // The first call wins, so the state read in done isn't overwritten by the destructor.
  if (remembered_) return;
  remembered_ = true;
  TRemembered& r = Remembered();
  r.maximized = isMaximized();
  // A maximized window leaves the earlier width and height in place, so the next preview can still
  // be restored to a normal size.
  if (!r.maximized) {
    r.width = width();
    r.height = height();
  }
}

// Accepting, rejecting and closing the window all end here; the size is read before the dialog is
// hidden.
void TDlgBox_PreviewForm::done(int result) {
  RememberWindow();
  QDialog::done(result);
}
