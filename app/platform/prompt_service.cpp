/*
 * Holds the one pointer that decides which prompt service is used, and rewrites file filters for
 * Qt's dialogs.
 */
#include "platform/prompt_service.h"

#include <QStringList>
#include <utility>

#include "platform/qt_prompt_service.h"

namespace {
TPromptService* gInstalled = nullptr;
}  // namespace

TPromptService& Prompts() {
  if (gInstalled) return *gInstalled;
  static TQtPromptService qtService;
  return qtService;
}

// Handing back the previous pointer lets nested scopes restore it in reverse order.
TPromptService* SetPromptService(TPromptService* service) { return std::exchange(gInstalled, service); }

QString QtDialogFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  // Names and patterns come in pairs; a last name without a pattern is dropped.
  // "Pictures(*.png)|*.png;*.jpg" becomes "Pictures (*.png *.jpg)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    if (patterns == QLatin1String("*.*")) patterns = QStringLiteral("*");
    QString name = parts[i];
    // "Text file(*.txt)": the dialog shows the patterns it is given.
    if (name.endsWith(QLatin1Char(')')) && name.contains(QLatin1Char('('))) name.truncate(name.lastIndexOf('('));
    out << name.trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return out.join(QStringLiteral(";;"));
}
