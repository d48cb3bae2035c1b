#pragma once
// Rich text laid out page by page onto any paint device (a printer, a PDF
// writer, the preview's sheet, an image), every page framed by a header band
// and a footer band whose texts hold macros.
//
// Three units meet here: the settings are whole millimetres, the text
// rectangle is in twips (1/1440 inch), and drawing is in device pixels.
// Every conversion from floating point to an integer cuts toward zero.
// Rectangles are edge rectangles: right and bottom lie just outside.

#include <QPen>
#include <string>

#include "foundation/page_head_foot.h"

class QPaintDevice;
class QPainter;
class QTextDocument;

struct TPageRect {
  int left = 0, top = 0, right = 0, bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const TPageRect&) const = default;
};

// What the header and footer macros stand for.
struct __TMacroValues {
  std::string docPath;    // "&path" and "&file"
  std::string itemTitle;  // "&node"
  std::string topic;      // "&topic"
  int totalPages = 0;     // "&total"
  int page = 0;           // "&page"; set by the page loop for each page
};

// Pixels per millimetre of a device: its size in pixels over its size in
// millimetres; a device that reports no millimetres gives its dots per inch
// over 25.4. A screen (a widget or pixmap) counts in its logical dots per
// inch, the resolution its text is laid out in; an image in its dots per
// metre.
double PixelsPerMmX(const QPaintDevice& device);
double PixelsPerMmY(const QPaintDevice& device);

// The text rectangle inside paper for margins in mm (left, top, right,
// bottom), relative to the paper's origin; in device pixels or, with twips
// set, in twips of the device's logical resolution.
TPageRect MarginsToPageRect(const QPaintDevice& device, const TPageRect& paper, int left, int top, int right,
                            int bottom, bool twips);

// The text with every macro replaced, in the order "&path", "&file", "&node",
// "&topic", "&page", "&total", "&date", "&time", ignoring case; text that an
// earlier macro inserted is open to the later ones. "&path" is the document
// path up to its last "\", "/" or ":", "&file" the rest.
std::string ExpandPageMacros(const std::string& text, const __TMacroValues& values);

// True when the band has no left, center or right text.
bool IsHeadFootEmpty(const __TPageHeadFoot& band);

// Draws one band into its rectangle in pixels: its three texts aligned to the
// bottom (header, DT_BOTTOM) or the top (footer, DT_TOP) one millimetre away
// from the side that faces the page text, and a separator line along that
// side unless the band is empty.
void DrawHeadFootBand(QPainter* dc, const TPageRect& band, const __TMacroValues& values, const __TPageHeadFoot& hf,
                      unsigned verticalAlign);

// Both bands of a page around the text rectangle (twips), with the header and
// footer of the print settings.
void DrawPageHeadFoot(QPainter* dc, const TPageRect& rcTwips, int page, const __TMacroValues& values);

// A pen put into the painter for a scope: solid or another Qt style, width 0
// is one device pixel.
class __TSelectPen : public __TSelectGDIObject {
 public:
  __TSelectPen(QPainter* dc, Qt::PenStyle style, int width, const QColor& color);
};

// Where a print job starts its next sheet; the printer in the program, a
// counter in tests.
class TPageSink {
 public:
  virtual ~TPageSink() = default;
  virtual void NewPage() = 0;
  // Told after each drawn page; false stops the job there (the user
  // cancelled it).
  virtual bool PageDrawn(int /*page*/) { return true; }
};

// Lays the whole text out in pages of the text rectangle (twips) and draws
// the pages firstPage..lastPage with their bands; between two drawn pages the
// sink (when given) starts a new sheet, and it may stop the job after any
// drawn page. Pages before the range are laid out
// without being drawn. With the range -1..-1 nothing is drawn and the result
// is the number of pages; else it is the number of the last page laid out.
// A rectangle without room gives 0 pages and draws nothing.
int PrintRichTextPages(const QTextDocument& text, int firstPage, int lastPage, QPainter* dc, const TPageRect& rcTwips,
                       TPageSink* newPage, const __TMacroValues& values);

// Forgets the page layout kept for the last text laid out; the next call lays
// out again.
void ClearPrintLayoutCache();
