/*
 * Finds the Hunspell dictionaries installed under the XDG data folders, and picks display names
 * and a default language for them. DictionaryFolders builds the search list from the environment.
 * FindDictionaries scans those folders for .aff/.dic pairs and returns them sorted by code, and
 * BestCode relies on that order to choose among several matching codes. LanguageOf and
 * LanguageAndCountryOf cut codes and locale names the same way, so "de_AT.UTF-8" and "de_AT_frami"
 * compare equal at the language-and-country level.
 */
#include "spelling/Dictionaries.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// An unset variable and an empty one both give "", so callers only test empty().
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The language part of a code or locale: "cs" of "cs_CZ", "de" of "de_DE_frami".
std::string_view LanguageOf(std::string_view code) {
  return code.substr(0, code.find_first_of("_-.@"));
}

// The language and country of a code or locale: "de_AT" of "de_AT.UTF-8@euro".
std::string_view LanguageAndCountryOf(std::string_view code) {
  std::string_view head = code.substr(0, code.find_first_of(".@"));
  const std::size_t first = head.find('_');
  if (first == std::string_view::npos) return head;
  return head.substr(0, head.find('_', first + 1));
}

// The best installed code for a language (and country, when given): the exact code, then the
// language with that country, then the language alone, then any code of the language.
std::string BestCode(const std::vector<std::string>& installed, std::string_view wanted) {
  // For installed {"de_AT_frami", "de_DE"} and wanted "de_AT.UTF-8", the exact passes try
  // "de_AT.UTF-8", "de_AT" and "de" and all fail, so the country pass returns "de_AT_frami". Among
  // several matches, the first in installed wins.
  const std::string_view language = LanguageOf(wanted);
  const std::string_view languageAndCountry = LanguageAndCountryOf(wanted);
  for (const std::string_view candidate : {wanted, languageAndCountry, language})
    for (const std::string& code : installed)
      if (code == candidate) return code;
  for (const std::string& code : installed)
    if (LanguageAndCountryOf(code) == languageAndCountry) return code;
  for (const std::string& code : installed)
    if (LanguageOf(code) == language) return code;
  return {};
}

}  // namespace

std::vector<std::string> DictionaryFolders() {
  std::vector<std::string> folders;
  std::string dataHome = Env("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored as if unset; with no HOME either, there is no user folder
  // at all.
  if (dataHome.empty() || dataHome[0] != '/') {
    const std::string home = Env("HOME");
    dataHome = home.empty() ? std::string() : home + "/.local/share";
  }
  if (!dataHome.empty()) folders.push_back(dataHome + "/hunspell");
  std::string dataDirs = Env("XDG_DATA_DIRS");
  // Only an empty or unset XDG_DATA_DIRS falls back to the defaults; a value whose entries are all
  // relative gives no system folders.
  if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
  std::size_t start = 0;
  // The <= lets a trailing empty entry (a value ending in ':') be visited, and it is then skipped
  // as empty.
  while (start <= dataDirs.size()) {
    std::size_t end = dataDirs.find(':', start);
    if (end == std::string::npos) end = dataDirs.size();
    std::string dir = dataDirs.substr(start, end - start);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (!dir.empty() && dir[0] == '/') {
      std::string folder = dir + "/hunspell";
      // A folder listed twice, e.g. XDG_DATA_HOME repeated in XDG_DATA_DIRS, is kept only at its
      // first, higher-priority place.
      if (std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(std::move(folder));
    }
    start = end + 1;
  }
  return folders;
}

std::vector<TDictionaryInfo> FindDictionaries(const std::vector<std::string>& folders) {
  std::map<std::string, TDictionaryInfo> found;
  for (const std::string& folder : folders) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) continue;
    // The error_code overloads keep an unreadable folder from throwing; a failed step ends that
    // folder's scan and keeps what was already found.
    for (; it != fs::directory_iterator(); it.increment(error)) {
      if (error) break;
      const fs::path& aff = it->path();
      if (aff.extension() != ".aff") continue;
      fs::path dic = aff;
      dic.replace_extension(".dic");
      std::error_code ignored;
      if (!fs::is_regular_file(aff, ignored) || !fs::is_regular_file(dic, ignored)) continue;
      const std::string code = aff.stem().string();
      // A hyphenation or thesaurus file is no dictionary.
      if (code.empty() || code.rfind("hyph_", 0) == 0 || code.rfind("th_", 0) == 0) continue;
      // try_emplace keeps the entry from the earliest folder for each code, and the map orders the
      // result by code.
      found.try_emplace(code, TDictionaryInfo{code, aff.string(), dic.string()});
    }
  }
  std::vector<TDictionaryInfo> list;
  list.reserve(found.size());
  for (auto& [code, info] : found) list.push_back(std::move(info));
  return list;
}

std::vector<TDictionaryInfo> FindDictionaries() {
  return FindDictionaries(DictionaryFolders());
}

std::string LanguageDisplayName(std::string_view code) {
  // Codes whose country tells one variant from another.
  static const std::map<std::string_view, const char*> Variants = {
      {"en_US", "angličtina (USA)"},         {"en_GB", "angličtina (Velká Británie)"},
      {"en_AU", "angličtina (Austrálie)"},   {"en_CA", "angličtina (Kanada)"},
      {"en_ZA", "angličtina (Jižní Afrika)"}, {"de_DE", "němčina (Německo)"},
      {"de_AT", "němčina (Rakousko)"},       {"de_CH", "němčina (Švýcarsko)"},
      {"pt_PT", "portugalština (Portugalsko)"}, {"pt_BR", "portugalština (Brazílie)"},
      {"fr_FR", "francouzština (Francie)"},  {"es_ES", "španělština (Španělsko)"},
  };
  static const std::map<std::string_view, const char*> Languages = {
      {"cs", "čeština"},      {"sk", "slovenština"}, {"pl", "polština"},
      {"hu", "maďarština"},   {"de", "němčina"},     {"en", "angličtina"},
      {"fr", "francouzština"}, {"es", "španělština"}, {"it", "italština"},
      {"pt", "portugalština"}, {"nl", "nizozemština"}, {"sl", "slovinština"},
      {"hr", "chorvatština"}, {"sr", "srbština"},    {"ro", "rumunština"},
      {"ru", "ruština"},      {"uk", "ukrajinština"}, {"da", "dánština"},
      {"sv", "švédština"},    {"nb", "norština (bokmål)"}, {"nn", "norština (nynorsk)"},
      {"fi", "finština"},     {"et", "estonština"},  {"lv", "lotyština"},
      {"lt", "litevština"},   {"el", "řečtina"},     {"bg", "bulharština"},
      {"la", "latina"},       {"eo", "esperanto"},
  };
  // Only a code that is exactly language_country gets a variant name: "en_US" gives "angličtina
  // (USA)", while "de_DE_frami" falls through because its part "de_DE" differs from the code.
  if (auto it = Variants.find(LanguageAndCountryOf(code));
      it != Variants.end() && LanguageAndCountryOf(code) == code)
    return it->second;
  if (auto it = Languages.find(LanguageOf(code)); it != Languages.end()) {
    // The language alone for a code that names no more than a country (cs_CZ, sk_SK, pl_PL),
    // unless the language has variants by country above; otherwise the code stays beside it.
    const std::string_view language = LanguageOf(code);
    const bool hasVariants = std::any_of(Variants.begin(), Variants.end(), [&](const auto& v) {
      return LanguageOf(v.first) == language;
    });
    // So "cs_CZ" gives "čeština", but "en_NZ" gives "angličtina (en_NZ)" because English has
    // variants above, and "de_DE_frami" gives "němčina (de_DE_frami)".
    if (code == language || (LanguageAndCountryOf(code) == code && !hasVariants)) return it->second;
    return std::string(it->second) + " (" + std::string(code) + ")";
  }
  return std::string(code);
}

TLanguageChoice DefaultSpellingLanguage(const std::vector<std::string>& installedCodes,
                                        std::string_view localeName) {
  // Czech wins over the desktop's language, and through BestCode any installed code of the cs
  // language counts, not only cs_CZ.
  if (std::string code = BestCode(installedCodes, "cs_CZ"); !code.empty()) return {code, ""};
  const std::string_view language = LanguageOf(localeName);
  // "C", "C.UTF-8" and "POSIX" name no language, so the locale is neither matched nor named in the
  // hint.
  const bool localeHasLanguage = !language.empty() && language != "C" && language != "POSIX";
  if (localeHasLanguage)
    if (std::string code = BestCode(installedCodes, localeName); !code.empty()) return {code, ""};
  if (installedCodes.empty())
    return {"", "Kontrola pravopisu je vypnutá: není nainstalován žádný slovník "
                "(pro češtinu je to balíček hunspell-cs)."};
  std::string hint = "Kontrola pravopisu je vypnutá: není nainstalován slovník pro češtinu";
  // A Czech locale is not named again, because the Czech lookup above has already failed.
  if (localeHasLanguage && language != "cs")
    hint += " ani pro jazyk prostředí (" + std::string(LanguageAndCountryOf(localeName)) + ")";
  hint += "; jazyk lze vybrat v nabídce Jazyk kontroly pravopisu.";
  return {"", hint};
}

std::string DesktopLocaleName() {
  // The first variable that is set and non-empty wins, so an empty LC_ALL does not hide LANG.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (std::string value = Env(name); !value.empty()) return value;
  return {};
}
