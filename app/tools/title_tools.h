#pragma once
// Title tools of the outline: numbering the sub-items, trimming titles, and
// the texts the other title commands put in.

#include <QDateTime>
#include <QString>
#include <string>

class QTreeWidgetItem;
class TAutoHintLine;
class TMainForm;
using TTreeNode = QTreeWidgetItem;

// The title a child gets from the numbering: an old number written as this
// numbering writes it (header, number, tail) is replaced, not added to. A
// header that begins the title is removed even when no number follows.
// title is trimmed and not empty.
std::string NumberedTitle(const std::string& title, const std::string& header, const std::string& tail, int number);

// Numbers the direct sub-items of item, in outline order, from the setting
// numbering.start; a child whose folder cannot be fetched, or whose title
// cannot be stored, takes no number. True.
bool NumberSubItems(TMainForm& form, TTreeNode* item);

// Trims the titles of item and of every item below it, depth first; Esc
// ends the walk quietly. False when it ended early.
bool TrimTitles(TMainForm& form, TTreeNode* item, TAutoHintLine& hint);

// The local date and time in the short formats of the system's locale, the
// time in hours and minutes.
QString TitleTimestamp(const QDateTime& when);

// An attachment's file name without its extension (cut at the last ".").
QString FileNameTitle(const QString& fileName);

// The previous (next) item in the outline's full depth-first order,
// collapsed sub-items counted; null at the first (last) item.
TTreeNode* PreviousInOutline(TTreeNode* item);
TTreeNode* NextInOutline(TTreeNode* item);
