#pragma once
// Qt's own texts (the standard buttons Yes, No, Cancel, the file dialogs)
// follow the program's language: they come from Qt's translation catalogues
// (Debian's qt6-translations-l10n, in Qt's translations folder).

#include <QString>

// Makes Qt's own texts speak the language of a locale name ("de", "pt_BR");
// an empty name, or a language Qt has no catalogue for, puts them back to
// English. True when a catalogue was installed. Without an application
// object nothing happens.
bool UseQtTranslations(const QString& localeName);

// The locale name of Qt's texts now in use; empty while they are English.
QString QtTranslationsLocale();
