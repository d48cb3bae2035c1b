#include "tools/print_pages.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QLocale>
#include <QTextDocument>
#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "controls/rich_edit_print.h"
#include "foundation/config_options.h"
#include "foundation/font_text.h"
#include "platform/clock.h"
#include "platform/color.h"

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kDocDpi = 96.0;  // the unit the text is laid out in

double PerMm(int pixels, int mm, int dpi) {
  if (mm > 0 && pixels > 0) return double(pixels) / double(mm);
  return dpi / 25.4;
}

// Replaces every occurrence of macro (ignoring ASCII case) left to right,
// resuming after each inserted value.
void ReplaceMacro(std::string& text, std::string_view macro, const std::string& value) {
  auto equalNoCase = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  size_t from = 0;
  for (;;) {
    auto it = std::search(text.begin() + std::ptrdiff_t(from), text.end(), macro.begin(), macro.end(), equalNoCase);
    if (it == text.end()) return;
    const size_t at = size_t(it - text.begin());
    text.replace(at, macro.size(), value);
    from = at + value.size();
  }
}

// The text laid out for one page size, with where each page starts. Made
// once per text, width and height and kept until the text changes, so that
// drawing one page (a preview repaint) costs that page, not the whole text.
class TPageLayout {
 public:
  TPageLayout(const QTextDocument& text, qreal widthPx, qreal heightPx)
      : layout_(text, widthPx), widthPx_(widthPx), heightPx_(heightPx) {
    const int length = layout_.Length();
    starts_.push_back(0);
    int at = 0;
    while (true) {
      const int next = layout_.Format(nullptr, QRectF(), heightPx, at, -1);
      // Each page places at least one line; a page that places nothing ends
      // the text, so the loop is bounded by the text's length.
      if (next >= length || next <= at) break;
      starts_.push_back(next);
      at = next;
    }
  }

  bool Fits(qreal widthPx, qreal heightPx) const { return widthPx == widthPx_ && heightPx == heightPx_; }
  int PageCount() const { return int(starts_.size()); }
  void DrawPage(QPainter* dc, int page, const QRectF& target) {
    const int from = starts_[size_t(page - 1)];
    const int to = page < PageCount() ? starts_[size_t(page)] : layout_.Length();
    layout_.Format(dc, target, heightPx_, from, std::max(to, from));
  }

 private:
  TRichEditPrintLayout layout_;
  qreal widthPx_, heightPx_;
  std::vector<int> starts_;
};

// The layout of the text printed or previewed last. It is dropped when that
// text changes or goes away.
struct TLayoutCache {
  QPointer<QTextDocument> text;
  QMetaObject::Connection watch;
  std::unique_ptr<TPageLayout> layout;

  void Clear() {
    QObject::disconnect(watch);
    layout.reset();
    text.clear();
  }
  TPageLayout& Get(const QTextDocument& source, qreal widthPx, qreal heightPx) {
    if (text != &source) {
      Clear();
      text = const_cast<QTextDocument*>(&source);
      watch = QObject::connect(text, &QTextDocument::contentsChanged, [this] { layout.reset(); });
    }
    if (!layout || !layout->Fits(widthPx, heightPx)) {
      layout.reset();
      layout = std::make_unique<TPageLayout>(source, widthPx, heightPx);
    }
    return *layout;
  }
};

TLayoutCache& LayoutCache() {
  static TLayoutCache cache;
  return cache;
}

// The time in the user's long format, without the time zone that format
// names on this platform.
std::string LongTimeText(const QTime& time) {
  const QLocale locale = QLocale::system();
  QString format = locale.timeFormat(QLocale::LongFormat);
  format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
  return locale.toString(time, format.trimmed()).toStdString();
}

QRect ToQRect(const TPageRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

// A screen's text is laid out in its logical resolution, so its millimetre
// is that resolution's (a physical size a screen reports would make the
// preview paginate unlike the printer); an image has its exact dots per
// metre; any other device its pixels over its millimetres.
double PixelsPerMmX(const QPaintDevice& device) {
  switch (device.devType()) {
    case QInternal::Widget:
    case QInternal::Pixmap: return device.logicalDpiX() / 25.4;
    case QInternal::Image: return static_cast<const QImage&>(device).dotsPerMeterX() / 1000.0;
    default: return PerMm(device.width(), device.widthMM(), device.logicalDpiX());
  }
}

double PixelsPerMmY(const QPaintDevice& device) {
  switch (device.devType()) {
    case QInternal::Widget:
    case QInternal::Pixmap: return device.logicalDpiY() / 25.4;
    case QInternal::Image: return static_cast<const QImage&>(device).dotsPerMeterY() / 1000.0;
    default: return PerMm(device.height(), device.heightMM(), device.logicalDpiY());
  }
}

TPageRect MarginsToPageRect(const QPaintDevice& device, const TPageRect& paper, int left, int top, int right,
                            int bottom, bool twips) {
  const int w = paper.right - paper.left;
  const int h = paper.bottom - paper.top;
  const double px = PixelsPerMmX(device), py = PixelsPerMmY(device);
  const int l = int(left * px), r = int(right * px), t = int(top * py), b = int(bottom * py);
  const TPageRect pixels{l, t, w - r, h - b};
  if (!twips) return pixels;
  const double fx = kTwipsPerInch / device.logicalDpiX();
  const double fy = kTwipsPerInch / device.logicalDpiY();
  return {int(pixels.left * fx), int(pixels.top * fy), int(pixels.right * fx), int(pixels.bottom * fy)};
}

std::string ExpandPageMacros(const std::string& text, const __TMacroValues& values) {
  std::string out = text;
  const std::string& path = values.docPath;
  const size_t split = path.find_last_of("\\/:");
  const std::string folder = split == std::string::npos ? std::string() : path.substr(0, split + 1);
  const std::string file = split == std::string::npos ? path : path.substr(split + 1);
  ReplaceMacro(out, "&path", folder);
  ReplaceMacro(out, "&file", file);
  ReplaceMacro(out, "&node", values.itemTitle);
  ReplaceMacro(out, "&topic", values.topic);
  ReplaceMacro(out, "&page", std::to_string(values.page));
  ReplaceMacro(out, "&total", std::to_string(values.totalPages));
  // The clock is read anew for each of the two.
  if (out.find('&') != std::string::npos) {
    const QLocale locale = QLocale::system();
    ReplaceMacro(out, "&date", locale.toString(CurrentDateTime().date(), QLocale::ShortFormat).toStdString());
    ReplaceMacro(out, "&time", LongTimeText(CurrentDateTime().time()));
  }
  return out;
}

bool IsHeadFootEmpty(const __TPageHeadFoot& band) {
  return band.left.IsEmpty() && band.center.IsEmpty() && band.right.IsEmpty();
}

void DrawHeadFootBand(QPainter* dc, const TPageRect& band, const __TMacroValues& values, const __TPageHeadFoot& hf,
                      unsigned verticalAlign) {
  if (!dc || !dc->device()) return;
  const double py = PixelsPerMmY(*dc->device());
  const bool header = verticalAlign == DT_BOTTOM;
  TPageRect r = band;
  if (header)
    r.bottom = int(band.bottom - py);
  else
    r.top = int(band.top + py);
  const unsigned flags = verticalAlign | DT_SINGLELINE | DT_NOPREFIX;
  const bool draft = ConfigOptions.preview.UseMemoryDC;
  const char* font = hf.font.c_str();
  const QRect area = ToQRect(r);
  DrawHeaderFooter(dc, area, ExpandPageMacros(hf.left.c_str(), values).c_str(), font, flags | DT_LEFT, draft);
  DrawHeaderFooter(dc, area, ExpandPageMacros(hf.center.c_str(), values).c_str(), font, flags | DT_CENTER, draft);
  DrawHeaderFooter(dc, area, ExpandPageMacros(hf.right.c_str(), values).c_str(), font, flags | DT_RIGHT, draft);
  if (IsHeadFootEmpty(hf)) return;
  const QColor color = draft ? QColor(Qt::black) : ToQColor(TColor(ColorToRGB(FontColorFromText(font, 0))));
  __TSelectPen pen(dc, Qt::SolidLine, 0, color);
  // The end point itself is not set, as a line drawn up to it leaves it out.
  const int y = header ? band.bottom : band.top;
  if (band.right - 1 >= band.left) dc->drawLine(band.left, y, band.right - 1, y);
}

void DrawPageHeadFoot(QPainter* dc, const TPageRect& rc, int page, const __TMacroValues& values) {
  if (!dc || !dc->device()) return;
  __TMacroValues v = values;
  v.page = page;
  const QPaintDevice& device = *dc->device();
  const int lpx = device.logicalDpiX(), lpy = device.logicalDpiY();
  const double py = PixelsPerMmY(device);
  const int left = rc.left * lpx / 1440, right = rc.right * lpx / 1440;

  const __TPageHeadFoot& header = ConfigOptions.print.header;
  const int t = rc.top * lpy / 1440;
  TPageRect head{left, 0, right, int((t - 1) - header.distance * py)};
  head.top = head.bottom - lpy;
  DrawHeadFootBand(dc, head, v, header, DT_BOTTOM);

  const __TPageHeadFoot& footer = ConfigOptions.print.footer;
  const int b = rc.bottom * lpy / 1440;
  TPageRect foot{left, int((b + 1) + footer.distance * py), right, 0};
  foot.bottom = foot.top + lpy;
  DrawHeadFootBand(dc, foot, v, footer, 0);
}

__TSelectPen::__TSelectPen(QPainter* dc, Qt::PenStyle style, int width, const QColor& color) : __TSelectGDIObject(dc) {
  QPen pen(color);
  pen.setStyle(style);
  pen.setWidth(width);
  pen.setCosmetic(true);
  Select(pen);
}

int PrintRichTextPages(const QTextDocument& text, int firstPage, int lastPage, QPainter* dc, const TPageRect& rc,
                       TPageSink* newPage, const __TMacroValues& values) {
  if (rc.Width() <= 0 || rc.Height() <= 0) return 0;  // no room: no page, and no endless loop
  const qreal widthPx = rc.Width() * kDocDpi / kTwipsPerInch;
  const qreal heightPx = rc.Height() * kDocDpi / kTwipsPerInch;
  if (widthPx < 1 || heightPx < 1) return 0;
  TPageLayout& layout = LayoutCache().Get(text, widthPx, heightPx);
  const int count = layout.PageCount();
  QRectF target;
  if (dc && dc->device()) {
    const qreal dx = dc->device()->logicalDpiX() / kTwipsPerInch, dy = dc->device()->logicalDpiY() / kTwipsPerInch;
    target = QRectF(rc.left * dx, rc.top * dy, rc.Width() * dx, rc.Height() * dy);
  }
  int page = 0;
  for (;;) {
    ++page;
    const bool drawn = dc && firstPage <= page && page <= lastPage;
    if (drawn) {
      DrawPageHeadFoot(dc, rc, page, values);
      layout.DrawPage(dc, page, target);
      if (newPage && !newPage->PageDrawn(page)) break;
    }
    const bool more = page < count;
    if (more && drawn && newPage && page < lastPage) newPage->NewPage();
    if ((lastPage > 0 && page >= lastPage) || !more) break;
  }
  return page;
}

void ClearPrintLayoutCache() { LayoutCache().Clear(); }
