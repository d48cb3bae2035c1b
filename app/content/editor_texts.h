#pragma once
// Texts the notes editor's commands insert or take from a selection.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "controls/file_link_text.h"

// The horizontal line of the Insert menu: 39 dashes.
inline const QString kHorizontalLine = QString(39, QChar('-'));

// A time stamp in the user's locale: short date, a blank and the long time
// (without a time zone); the date alone at midnight.
QString TimeStampText(const QDateTime& when);

// The selected text as an item title: blanks, tabs, line ends and other
// characters below 32 cut from both ends.
QString TitleFromSelection(const QString& selected);

// Every line feed of the text turned into carriage return plus line feed.
QString UnixToDosText(const QString& text);


// The path of a "file:" link whose "%20" were already turned into blanks:
// the text after "file:" and its "//". Nothing else is decoded.
QString FileLinkPath(const QString& link);

// The text that "File link ..." inserts for the picked files: each link on a
// line; with file information, a line with its time and size and an empty
// line after it. A time or size that cannot be read is written "errors." or
// "-". (note_links.cpp)
QString FileLinkLines(const QStringList& files, bool withFileInfo);
