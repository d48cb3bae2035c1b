#pragma once
// HTML that arrives in a note (what browsers put on the clipboard or drag)
// made into the rich text a note stores, so that what is shown right after
// the paste is what comes back when the note is loaded again: headings keep
// the size they are drawn at, list items their indent and marker, tables
// become rows of cells set off by tabs (as rich-text tables are kept), and
// pictures come from local files only.

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QTextCharFormat>
#include <QUrl>
#include <optional>

class QMimeData;

struct TPastedHtml {
  QString html;
  // The address of the page the HTML came from; a relative picture address
  // is resolved against it when it is a local file. Empty: unknown.
  QUrl page;
  // The note's default font: sizes given relative to it are drawn from it.
  QFont font;
  // Pictures are kept; without, every picture is left out.
  bool pictures = true;
  // The width the tables are laid out at to measure their cells, in pixels.
  qreal width = 600;
};

// The page address that the data names: a <base> of the HTML, else the
// source address a browser adds beside it.
QUrl PastedHtmlPage(const QMimeData* data);

// The HTML as rich text to insert (a fragment without a closing paragraph
// end), written with the note's default format; nothing when it cannot be
// written.
std::optional<QByteArray> PastedHtmlAsRtf(const TPastedHtml& paste, const QTextCharFormat& defaults);
