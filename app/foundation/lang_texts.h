#pragma once
// Language texts: every text the program shows is looked up by a dotted key
// in the language file "<abbr3>.lcf" of the program folder, with the English
// text of the call site as the default. The lookup itself is a member of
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
