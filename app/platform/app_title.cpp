/*
 * Keeps the title in a function-local static, built on first use, and replaces blank titles.
 */
#include "platform/app_title.h"

namespace {
QString& Title() {
  static QString title = QStringLiteral("Orlune");
  return title;
}
}  // namespace

QString ApplicationTitle() { return Title(); }

void SetApplicationTitle(const QString& title) {
  Title() = title.trimmed().isEmpty() ? QStringLiteral("Orlune") : title;
}
