// The Hunspell dictionaries installed on the desktop, and which of them Zabo checks in when the
// user has not chosen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TDictionaryInfo {
  std::string Code;     // the files' name: cs_CZ, en_US, de_DE_frami, …
  std::string AffPath;  // <folder>/<Code>.aff
  std::string DicPath;  // <folder>/<Code>.dic
};

// Where dictionaries are looked for, the first place winning a code found in several:
// $XDG_DATA_HOME/hunspell (~/.local/share/hunspell), then <dir>/hunspell for each of
// $XDG_DATA_DIRS (/usr/local/share and /usr/share unless set).
std::vector<std::string> DictionaryFolders();

// Every pair <code>.aff and <code>.dic in the folders, sorted by code, each code once. A folder
// that is missing or unreadable is left out.
std::vector<TDictionaryInfo> FindDictionaries(const std::vector<std::string>& folders);
std::vector<TDictionaryInfo> FindDictionaries();  // in DictionaryFolders()

// The language's name for the menu, in Czech where known ("čeština", "angličtina (USA)"),
// otherwise the code itself.
std::string LanguageDisplayName(std::string_view code);

// The language to check in when the user has not chosen one: Czech when a Czech dictionary is
// installed, otherwise the desktop's language when one is installed for it, otherwise none.
struct TLanguageChoice {
  std::string Code;  // "" for none: checking is off
  std::string Hint;  // why it is off, for the menu entry's hint; "" when on
  bool operator==(const TLanguageChoice&) const = default;
};
// `localeName` is the desktop's locale as in $LANG ("de_AT.UTF-8", "C", "").
TLanguageChoice DefaultSpellingLanguage(const std::vector<std::string>& installedCodes,
                                        std::string_view localeName);
// The desktop's language for messages: $LC_ALL, else $LC_MESSAGES, else $LANG.
std::string DesktopLocaleName();
