// The installed dictionaries a test needs (skipped with a message when missing), document text
// written as UTF-8 in the sources, and a small dictionary a test writes itself.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/Cp1250.h"
#include "spelling/Dictionaries.h"
#include "spelling/SpellChecker.h"
#include "support/TempFiles.h"

// The document's bytes for a text written here in UTF-8.
inline std::string Doc(const std::string& utf8) {
  return Utf8ToCp1250(utf8);
}

// The system's dictionary of the code, or null after marking the test skipped.
inline std::unique_ptr<TSpellChecker> SystemChecker(const std::string& code) {
  for (const TDictionaryInfo& info : FindDictionaries({"/usr/share/hunspell"}))
    if (info.Code == code) return TSpellChecker::Load(info);
  return nullptr;
}

#define REQUIRE_DICTIONARY(var, code)                                                        \
  std::unique_ptr<TSpellChecker> var = SystemChecker(code);                                  \
  if (!var) GTEST_SKIP() << "no " code " dictionary in /usr/share/hunspell (install hunspell-" \
                         << std::string(code).substr(0, 2) << ")"

// Writes <code>.aff and <code>.dic into the folder, byte for byte as given (the test chooses the
// encoding its SET line declares).
inline TDictionaryInfo WriteDictionary(const TTempDir& dir, const std::string& code,
                                       const std::string& aff, const std::vector<std::string>& words) {
  std::string dic = std::to_string(words.size()) + "\n";
  for (const std::string& word : words) dic += word + "\n";
  WriteBytes(dir.Path(code + ".aff"), aff);
  WriteBytes(dir.Path(code + ".dic"), dic);
  return {code, dir.Path(code + ".aff"), dir.Path(code + ".dic")};
}
