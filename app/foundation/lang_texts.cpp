#include "foundation/lang_texts.h"

#include <QFont>
#include <QLocale>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "common/my_tools.h"
#include "foundation/config_options.h"

std::optional<std::vector<std::string>> FormatConversions(const char* format) {
  std::vector<std::string> out;
  if (!format) return out;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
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
    if (*p == '$') return std::nullopt;  // positional arguments
    if (*p == '.') {
      ++p;
      number();
    }
    std::string length;
    while (*p && std::strchr("hlLqjzt", *p)) length += *p++;
    if (!*p || !std::strchr("diouxXeEfFgGaAcspC", *p)) return std::nullopt;  // "%n" and broken ones
    out.push_back(length + *p);
  }
  return out;
}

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

std::string TConfigOptions::DefaultLanguageAbbr() {
  return LanguageAbbrOfLocale(QLocale::system().name().toStdString());
}

bool TConfigOptions::IsPlainLanguageName(const char* abbr) {
  return abbr && std::strlen(abbr) <= 31 && MyTools::IsValidDiskName(abbr);
}

bool TConfigOptions::LoadLanguageFile(const char* path) {
  langTexts.Clear();
  langLookups.clear();
  langFormats.clear();
  if (!path || !MyTools::PathExists(path)) return false;
  if (langTexts.LoadFromFile(path)) return true;
  langTexts.Clear();
  return false;
}

const TConfigOptions::TLangText& TConfigOptions::LookupLangText(const char* key) const {
  const std::string name = key ? key : "";
  auto it = langLookups.find(name);
  if (it != langLookups.end()) return it->second;
  TLangText entry;
  TMyString text;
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

std::string TConfigOptions::GetLangFormat(const char* key, const char* defaultFormat) const {
  std::string name = key ? key : "";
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

std::vector<std::string> TConfigOptions::GetLangCaptions(const char* key,
                                                         const std::vector<std::string>& captions) const {
  std::vector<std::string> out = captions;
  TMyStrList pieces(GetLangText(key, "").c_str(), ",", true);
  for (int i = 0; i < pieces.Count() && i < static_cast<int>(out.size()); ++i)
    if (*pieces.Text(i)) out[i] = pieces.Text(i);
  return out;
}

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
