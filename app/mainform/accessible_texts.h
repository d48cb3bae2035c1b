#pragma once
// What a screen reader says about the main window's controls: each control
// has an accessible name and description from the language texts, so that
// a translation reaches them too, and Tab goes through the panes in the
// order they read.

class QWidget;
class QString;
class TMainForm;

// Names the panes, lists, bars and the editor (keys "MainForm.<component>
// .Caption" and ".Hint"); the buttons and boxes by their hints as the
// language gave them; the edit fields inside editable boxes after their
// boxes. Hints that change later (while dragging, a command not built)
// leave these names alone.
void ApplyAccessibleTexts(TMainForm& form);

// The accessible name and description that go with a control's hint
// ("short|long"): the short hint without its key label ("Bold (Ctrl+B)"
// names "Bold"), and the long hint. A control that shows a text of its own
// keeps it as its name.
void SetAccessibleHint(QWidget* control, const QString& hint);

// Tab order of the panes: path bar, outline, editor, attachments, links,
// found list, then the font boxes.
void SetPaneTabOrder(TMainForm& form);
