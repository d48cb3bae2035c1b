#pragma once
// Language texts: every text the program shows is looked up by a dotted key
// in the language file "<abbr3>.lcf", with the English text of the call site
// as the default. The file is looked for in the user's data folder
// ($XDG_DATA_HOME/orlune/), then the program folder, then the system data
// folders ($XDG_DATA_DIRS/orlune/). The lookup itself is a member of
// TConfigOptions (config_options.h); this header adds the free helpers.

#include <optional>
#include <string>
#include <vector>

// The conversions of a printf format in order ("%%" left out), each as its
// length modifier and conversion letter, with one "*" entry per star
// argument; no value for a format that is broken or unsafe (a lone "%" at
// the end, "%n", positional arguments).
std::optional<std::vector<std::string>> FormatConversions(const char* format);

// The Windows three-letter language abbreviation of a locale name such as
// "de_DE" or "pt_BR"; "ENU" when the language is not known.
std::string LanguageAbbrOfLocale(const std::string& localeName);

// The folders a language file is looked for in, in that order, each ending
// in "/".
std::vector<std::string> LanguageFolders(const std::string& programFolder);

// The first "<abbr>.lcf" found in those folders; empty when there is none.
std::string FindLanguageFile(const std::string& programFolder, const std::string& abbr);

// The locale whose Qt texts go with a language file: the Windows
// three-letter abbreviation ("DEU" gives "de_DE", "PTB" "pt_BR"), or the
// file's name when it is a locale name itself ("de", "pt_BR"); empty for
// English and for a name that says no language.
std::string LocaleOfLanguageAbbr(const std::string& abbr);
