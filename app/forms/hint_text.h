#pragma once
// Hints are written "short|long": the short part is the tool tip, the long
// part the text of the status-bar hint line. A hint without a bar is both.

#include <QString>

class QAction;
class QWidget;

struct THintParts {
  QString shortHint;
  QString longHint;
};

THintParts SplitHint(const QString& hint);
void SetHint(QWidget* widget, const QString& hint);
void SetHint(QAction* action, const QString& hint);
