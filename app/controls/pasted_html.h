#pragma once
// HTML that arrives in a note (what browsers put on the clipboard or drag)
// made into the rich text a note stores, so that what is shown right after
// the paste is what comes back when the note is loaded again: headings keep
// the size they are drawn at, list items their indent and marker, tables
// become rows of cells set off by tabs (as rich-text tables are kept), and
// pictures come from local files only, and only for a local page; a picture
// left out leaves its alternative text or its address in its place.

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QTextCharFormat>
#include <QUrl>
#include <optional>

class QMimeData;

struct TPastedHtml {
  QString html;
  // The address of the page the HTML came from. Pictures are read from
  // local files only for a page that is itself a local file (its relative
  // addresses resolved against it); empty: unknown, and nothing is read.
  QUrl page;
  // The note's default font: sizes given relative to it are drawn from it.
  QFont font;
  // Pictures are kept; without, every picture is left out.
  bool pictures = true;
  // The width the tables are laid out at to measure their cells, in pixels.
  qreal width = 600;
  // Pasted where a paragraph starts; behind text, a table that comes first
  // starts a paragraph of its own.
  bool atParagraphStart = true;
};

// The address of the page the data was copied from, from every source
// address a browser puts beside the HTML: Chromium's, Mozilla's and the
// SourceURL line of a clipboard-HTML header. Where they differ, an address
// that is not a local file wins. A <base> inside the HTML never counts: it
// is the copied text's word, not the browser's. Empty: unknown.
QUrl PastedHtmlPage(const QMimeData* data);

// The HTML of the data, without a clipboard-HTML header before it.
QString PastedHtmlText(const QMimeData* data);

// The HTML as rich text to insert (a fragment without a closing paragraph
// end), written with the note's default format; nothing when it cannot be
// written.
std::optional<QByteArray> PastedHtmlAsRtf(const TPastedHtml& paste, const QTextCharFormat& defaults);
