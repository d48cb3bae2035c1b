#pragma once
// Scope guards of long operations, and the window's shared text helpers:
// the file-dialog filters and the translation of a menu's items.

#include <QString>
#include <memory>
#include <string>

class QAction;
class QObject;
class QMenu;
class QSplitter;
class QWidget;
class QTreeWidgetItem;

// Shows the wait cursor for its lifetime. Guards nest.
class TWaitCursor {
 public:
  TWaitCursor();
  virtual ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// A long operation: shows what is going on in the hint line and, when
// busy, puts the main window into its busy (view-only) state, so every
// command that changes the document refuses until the guard ends. Guards
// nest; each restores the busy state it found.
class TAutoHintLine {
 public:
  TAutoHintLine(const QString& text, bool waitCursor, bool busy);
  virtual ~TAutoHintLine();
  TAutoHintLine(const TAutoHintLine&) = delete;
  TAutoHintLine& operator=(const TAutoHintLine&) = delete;

  // Shows text highlighted at once; in busy mode the waiting events are
  // then handled once, so the window stays responsive.
  void SetHint(const QString& text);
  // A maximum of 1 or more shows the progress bar with the caption instead
  // of the hint line; below 1 the hint line comes back.
  void ShowProgress(int maximum, const QString& caption);
  void SetProgress(int position);

 private:
  bool busy_;
  bool previousBusy_ = false;
  std::unique_ptr<TWaitCursor> waitCursor_;
};

// The number of items below item at any depth; 0 for null.
int CountSubNodes(QTreeWidgetItem* item);

// Translates the direct sub-items of a menu: caption from prefix + "." +
// name + ".Caption", hint from ".Hint", each defaulting to the current text.
void ApplyMenuItemTexts(QMenu* menu, const char* prefix);
void ApplyMenuItemTexts(QAction* item, const char* prefix);

// File-dialog filters: pairs of label and patterns, all joined by "|".
std::string GetGeneralFileFilter();
std::string GetDocumentFileFilter();
std::string GetSaveRtfTxtFileFilter();
std::string GetOpenRtfTxtFileFilter();
std::string GetHtmlFileFilter();

// A control's hint as written ("short|long"): its short part becomes the
// tool tip, the long part the status tip shown in the hint line.
void SetControlHint(QObject* control, const QString& hint);
QString ControlHint(const QObject* control);

// Disables every control of window whose command is not built and gives it
// the hint "Not available yet" (language key "MainForm.NotAvailable.Hint").
// The command rules never enable such a control again.
void MarkUnbuiltControls(QObject* window);

// The auto-save timer's interval for an interval in minutes: 0 (off) when
// it is not above 0 or not a number, else whole milliseconds in
// [1, INT_MAX].
int AutoSaveIntervalMs(double minutes);

// The extent (width or height along the splitter) of a pane: set now when
// the splitter has its size, else as soon as it gets one; the other panes
// share the rest.
void SetPaneExtent(QSplitter* splitter, QWidget* pane, int extent);
int PaneExtent(QSplitter* splitter, QWidget* pane);
