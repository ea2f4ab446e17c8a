// What the window keeps for spell checking while it runs: the installed dictionaries, the one in
// use, the personal dictionary and the words ignored in this session. A word added or ignored
// counts as correct at once, in the language in use and in any chosen later.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "spelling/Dictionaries.h"
#include "spelling/PersonalDictionary.h"
#include "spelling/SpellChecker.h"

class TSpellingService {
 public:
  // Looks for dictionaries in the folders and reads the personal dictionary; checking is off
  // until SetLanguage.
  TSpellingService(const std::vector<std::string>& dictionaryFolders, std::string personalPath);

  const std::vector<TDictionaryInfo>& Dictionaries() const { return FDictionaries; }
  // Loads the code's dictionary; "" switches checking off. False (and off) when the code is
  // not installed or its files cannot be loaded.
  bool SetLanguage(const std::string& code);
  // The installed dictionary of a code, or null.
  const TDictionaryInfo* Find(const std::string& code) const;
  // Puts a checker loaded elsewhere (on another thread: loading a large dictionary takes a
  // while) in use, with the personal and ignored words; null switches checking off.
  void Adopt(std::unique_ptr<TSpellChecker> checker);
  const std::string& Language() const { return FLanguage; }
  // Null while checking is off.
  TSpellChecker* Checker() { return FChecker.get(); }

  // "Přidat do slovníku": the word is accepted before the file is written, so a failed write
  // (EInOutError, passed on) still leaves it unmarked for this session.
  void AddToDictionary(std::string_view word);
  // "Ignorovat vše": until Zabo ends.
  void IgnoreAll(std::string_view word);
  const TPersonalDictionary& Personal() const { return FPersonal; }

 private:
  std::vector<TDictionaryInfo> FDictionaries;
  TPersonalDictionary FPersonal;
  TIgnoredWords FIgnored;
  std::unique_ptr<TSpellChecker> FChecker;
  std::string FLanguage;
};
