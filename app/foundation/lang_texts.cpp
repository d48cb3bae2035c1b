/*
 * Chooses the language, finds its file and serves the texts read from it. A locale name becomes a
 * three-letter abbreviation, FindLanguageFile looks for that name in the folders in order of
 * precedence, and LoadLanguageFile fills langTexts. Lookups then go through LookupLangText, which
 * remembers hits and misses, while GetLangFormat also remembers which formats passed its check.
 * Both caches depend on the loaded file, so loading clears them.
 */
#include "foundation/lang_texts.h"

#include <QFont>
#include <QLocale>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "common/my_tools.h"
#include "foundation/config_options.h"

// Lists what a printf format takes from its arguments, in order: "%-5ld of %s" gives "ld", "s",
// and "%*d" gives "*", "d". Flags and fixed widths are left out, as they take no argument. A null
// format gives an empty list; nullopt means the format cannot be compared and so must not be
// accepted.
std::optional<std::vector<std::string>> FormatConversions(const char* format) {
  std::vector<std::string> out;
  if (!format) return out;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    // p now stands on the second percent sign, and the loop's own step moves past it.
    if (*p == '%') continue;
    // Flags, width, precision (stars take an argument each).
    while (*p && std::strchr("-+ #0'", *p)) ++p;
    auto number = [&]() {
      if (*p == '*') {
        out.emplace_back("*");
        ++p;
        return;
      }
      while (*p >= '0' && *p <= '9') ++p;
    };
    number();
    // In "%1$s" the digits were just read as a width, so the dollar sign shows up here.
    if (*p == '$') return std::nullopt;  // positional arguments
    if (*p == '.') {
      ++p;
      number();
    }
    std::string length;
    while (*p && std::strchr("hlLqjzt", *p)) length += *p++;
    // The end of the text is tested first, because strchr would also find the terminating zero. A
    // lone "%" at the end is refused this way.
    if (!*p || !std::strchr("diouxXeEfFgGaAcspC", *p)) return std::nullopt;  // "%n" and broken ones
    out.push_back(length + *p);
  }
  return out;
}

// "pt_BR.UTF-8" loses its encoding and matches PTB exactly; "pt_AO" has no entry of its own and
// falls back to "pt", which is PTG. The exact pass must finish first, or a territory's entry could
// lose to the plain language. Names with no match, such as "C", give ENU.
std::string LanguageAbbrOfLocale(const std::string& localeName) {
  // LOCALE_SABBREVLANGNAME: language plus a letter for the country.
  static const struct {
    const char* locale;  // language, or language_TERRITORY
    const char* abbr;
  } kAbbrs[] = {
      {"en_US", "ENU"}, {"en_GB", "ENG"}, {"en", "ENU"},    {"de", "DEU"},    {"fr", "FRA"},    {"es", "ESN"},
      {"it", "ITA"},    {"nl", "NLD"},    {"pt_BR", "PTB"}, {"pt", "PTG"},    {"ru", "RUS"},    {"pl", "PLK"},
      {"sv", "SVE"},    {"ja", "JPN"},    {"ko", "KOR"},    {"zh_CN", "CHS"}, {"zh_TW", "CHT"}, {"zh", "CHS"},
  };
  const std::string name = localeName.substr(0, localeName.find_first_of(".@"));
  const std::string language = name.substr(0, name.find_first_of("_-"));
  std::string full = name;
  std::replace(full.begin(), full.end(), '-', '_');
  for (const auto& a : kAbbrs)
    if (full == a.locale) return a.abbr;
  for (const auto& a : kAbbrs)
    if (language == a.locale) return a.abbr;
  return "ENU";
}

// The order is the precedence, since FindLanguageFile takes the first match: the user's data
// folder, the program's folder, then the system folders. Nothing here checks that a folder exists.
std::vector<std::string> LanguageFolders(const std::string& programFolder) {
  auto slashed = [](std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
  };
  std::vector<std::string> folders;
  // The base directory rules: relative entries are ignored.
  if (const char* home = std::getenv("XDG_DATA_HOME"); home && home[0] == '/')
    folders.push_back(slashed(home) + "orlune/");
  else if (const char* user = std::getenv("HOME"); user && user[0] == '/')
    folders.push_back(slashed(user) + ".local/share/orlune/");
  folders.push_back(slashed(programFolder.empty() ? std::string(".") : programFolder));
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  const std::string system = dirs && *dirs ? dirs : "/usr/local/share/:/usr/share/";
  // For "/a:/b" the starts are 0 and 3; the last piece ends at the size, 5, so start becomes 6 and
  // the loop stops. Empty and relative pieces are skipped.
  for (size_t start = 0; start <= system.size();) {
    const size_t colon = std::min(system.find(':', start), system.size());
    const std::string dir = system.substr(start, colon - start);
    if (!dir.empty() && dir[0] == '/') folders.push_back(slashed(dir) + "orlune/");
    start = colon + 1;
  }
  return folders;
}

std::string FindLanguageFile(const std::string& programFolder, const std::string& abbr) {
  // The name is checked before it is joined to a folder, as it becomes part of a path.
  if (!TConfigOptions::IsPlainLanguageName(abbr.c_str()) || abbr.empty()) return std::string();
  for (const std::string& folder : LanguageFolders(programFolder)) {
    const std::string path = folder + abbr + ".lcf";
    // A folder that happens to bear the file's name is passed over and the search goes on.
    if (MyTools::PathExists(path.c_str()) && !MyTools::IsDirectory(path.c_str())) return path;
  }
  return std::string();
}

// Abbreviations are tried first in any case, so "deu" gives "de_DE"; then the text is read as a
// locale name. An empty result covers English as well as names that are not recognised, so callers
// cannot tell the two apart.
std::string LocaleOfLanguageAbbr(const std::string& abbr) {
  // LOCALE_SABBREVLANGNAME: two letters of the language (mostly its ISO
  // code) and one of the country or the variant.
  static const struct {
    const char* abbr;
    const char* locale;
  } kLocales[] = {
      {"ENU", ""},      {"ENG", ""},      {"ENA", ""},      {"ENC", ""},      {"DEU", "de_DE"}, {"DEA", "de_AT"},
      {"DES", "de_CH"}, {"FRA", "fr_FR"}, {"FRB", "fr_BE"}, {"FRC", "fr_CA"}, {"FRS", "fr_CH"}, {"ESN", "es_ES"},
      {"ESP", "es_ES"}, {"ESM", "es_MX"}, {"ITA", "it_IT"}, {"NLD", "nl_NL"}, {"NLB", "nl_BE"}, {"PTB", "pt_BR"},
      {"PTG", "pt_PT"}, {"RUS", "ru_RU"}, {"PLK", "pl_PL"}, {"SVE", "sv_SE"}, {"JPN", "ja_JP"}, {"KOR", "ko_KR"},
      {"CHS", "zh_CN"}, {"CHT", "zh_TW"}, {"CSY", "cs_CZ"}, {"DAN", "da_DK"}, {"FIN", "fi_FI"}, {"NOR", "nb_NO"},
      {"NON", "nn_NO"}, {"HUN", "hu_HU"}, {"TRK", "tr_TR"}, {"ELL", "el_GR"}, {"HEB", "he_IL"}, {"ARA", "ar_SA"},
      {"UKR", "uk_UA"}, {"SKY", "sk_SK"}, {"SLV", "sl_SI"}, {"BGR", "bg_BG"}, {"HRV", "hr_HR"}, {"LTH", "lt_LT"},
      {"LVI", "lv_LV"}, {"ETI", "et_EE"}, {"ROM", "ro_RO"}, {"CAT", "ca_ES"}, {"GLC", "gl_ES"}, {"THA", "th_TH"},
      {"VIT", "vi_VN"}, {"IND", "id_ID"}, {"FAR", "fa_IR"}, {"KAZ", "kk_KZ"}, {"BEL", "be_BY"},
  };
  std::string upper = abbr;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& l : kLocales)
    if (upper == l.abbr) return l.locale;
  // A file named after a locale ("de", "pt_BR", "de-AT").
  const QLocale locale(QString::fromStdString(abbr));
  // QLocale falls back to the C locale for text it does not know, and the language it settles on
  // must also be the one abbr begins with.
  const bool named =
      abbr.size() >= 2 && locale.language() != QLocale::C &&
      QString::fromStdString(abbr).startsWith(QLocale::languageToCode(locale.language()), Qt::CaseInsensitive);
  if (!named || locale.language() == QLocale::English) return std::string();
  return locale.name().toStdString();
}

std::string TConfigOptions::DefaultLanguageAbbr() {
  return LanguageAbbrOfLocale(QLocale::system().name().toStdString());
}

bool TConfigOptions::IsPlainLanguageName(const char* abbr) {
  return abbr && std::strlen(abbr) <= 31 && MyTools::IsValidDiskName(abbr);
}

// Everything is emptied before the path is tested, so after a failure the lookups give the
// callers' defaults and no text of the previous language remains.
bool TConfigOptions::LoadLanguageFile(const char* path) {
  langTexts.Clear();
  langLookups.clear();
  langFormats.clear();
  if (!path || !MyTools::PathExists(path)) return false;
  if (langTexts.LoadFromFile(path)) return true;
  // A failed read may have left some entries behind; dropping them avoids a half-translated
  // program.
  langTexts.Clear();
  return false;
}

// Misses are stored too, so an absent key is searched for only once per loaded file. The reference
// points into the cache and must not be kept across LoadLanguageFile.
const TConfigOptions::TLangText& TConfigOptions::LookupLangText(const char* key) const {
  const std::string name = key ? key : "";
  auto it = langLookups.find(name);
  if (it != langLookups.end()) return it->second;
  TLangText entry;
  TMyString text;
  // An empty translation counts as missing, so the caller's default is shown.
  if (langTexts.ReadString("", name.c_str(), text) && !text.IsEmpty()) {
    entry.found = true;
    entry.text = text.c_str();
    entry.qtext = QString::fromUtf8(text.c_str());
  }
  return langLookups.emplace(name, std::move(entry)).first->second;
}

std::string TConfigOptions::GetLangText(const char* key, const char* defaultText) const {
  const TLangText& text = LookupLangText(key);
  if (text.found) return text.text;
  return defaultText ? defaultText : "";
}

QString TConfigOptions::GetLangQText(const char* key, const QString& defaultText) const {
  const TLangText& text = LookupLangText(key);
  return text.found ? text.qtext : defaultText;
}

// Returns the translation only if it takes the same arguments in the same order as the default,
// because the caller passes arguments to suit the default. For "%d of %s", "%d von %10s" is
// accepted and "%s von %d" gives way to the default.
std::string TConfigOptions::GetLangFormat(const char* key, const char* defaultFormat) const {
  std::string name = key ? key : "";
  // The zero byte separates key and default in the cache key, so one key used with two defaults
  // gets two answers and no two pairs can run together.
  name += '\0';
  if (defaultFormat) name += defaultFormat;
  auto it = langFormats.find(name);
  if (it != langFormats.end()) return it->second;
  const std::string text = GetLangText(key, defaultFormat);
  const auto want = FormatConversions(defaultFormat);
  const auto got = FormatConversions(text.c_str());
  std::string format = want && got && *want == *got ? text : std::string(defaultFormat ? defaultFormat : "");
  langFormats.emplace(std::move(name), format);
  return format;
}

// Each value replaces the next "%s". The search resumes behind the hole in the format, so a "%s"
// inside a value stays as it is: "Copy %s to %s" with "a%s" and "b" gives "Copy a%s to b". Surplus
// values are dropped, and surplus holes stay in the text.
std::string TConfigOptions::GetLangFilled(const char* key, const char* defaultFormat,
                                          const std::vector<std::string>& values) const {
  const std::string format = GetLangFormat(key, defaultFormat);
  std::string out;
  size_t at = 0;
  for (const std::string& value : values) {
    const size_t hole = format.find("%s", at);
    if (hole == std::string::npos) break;
    out.append(format, at, hole - at);
    out += value;
    at = hole + 2;
  }
  out.append(format, at, std::string::npos);
  return out;
}

// The result has as many captions as were passed in. Pieces beyond that number are ignored, and a
// missing or empty piece leaves the default caption in place.
std::vector<std::string> TConfigOptions::GetLangCaptions(const char* key,
                                                         const std::vector<std::string>& captions) const {
  std::vector<std::string> out = captions;
  TMyStrList pieces(GetLangText(key, "").c_str(), ",", true);
  for (int i = 0; i < pieces.Count() && i < static_cast<int>(out.size()); ++i)
    if (*pieces.Text(i)) out[i] = pieces.Text(i);
  return out;
}

// Starts from the form's current font, so weight and style survive. A missing name keeps the
// family, and a size of 6 or less keeps the form's own size. The result is true in every case,
// also for a null form.
bool TConfigOptions::ApplyFormFont(QWidget* form) const {
  if (!form) return true;
  const std::string name = GetLangText("FormFontName", "");
  int size = 8;
  langTexts.ReadInt("", "FormFontSize", size);
  QFont font = form->font();
  if (!name.empty()) font.setFamily(QString::fromUtf8(name.c_str()));
  if (size > 6) font.setPointSize(size);
  form->setFont(font);
  return true;
}
