/*
 * Switches Qt's own texts between English and one translation catalogue at a time. A
 * function-local static holds the installed translator and its locale name; the two are set and
 * cleared together, so an empty name means no catalogue is in use.
 */
#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace {

struct TInstalled {
  QString locale;
  std::unique_ptr<QTranslator> catalogue;
};

TInstalled& Installed() {
  static TInstalled installed;
  return installed;
}

}  // namespace

bool UseQtTranslations(const QString& localeName) {
  if (!QCoreApplication::instance()) return false;
  TInstalled& now = Installed();
  // Asking again for the locale in use keeps the loaded catalogue.
  if (!localeName.isEmpty() && localeName == now.locale) return true;
  // The old catalogue goes before the new one is tried, so a failed load leaves English texts and
  // not the previous language.
  if (now.catalogue) QCoreApplication::removeTranslator(now.catalogue.get());
  now.catalogue.reset();
  now.locale.clear();
  if (localeName.isEmpty()) return false;
  const QLocale locale(localeName);
  if (locale.language() == QLocale::C || locale.language() == QLocale::English) return false;
  // qtbase holds the standard buttons and the file dialogs.
  auto catalogue = std::make_unique<QTranslator>();
  if (!catalogue->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  QCoreApplication::installTranslator(catalogue.get());
  now.catalogue = std::move(catalogue);
  now.locale = localeName;
  return true;
}

QString QtTranslationsLocale() { return Installed().locale; }
