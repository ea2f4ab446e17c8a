#include "spelling/SpellingService.h"

TSpellingService::TSpellingService(const std::vector<std::string>& dictionaryFolders,
                                   std::string personalPath)
    : FDictionaries(FindDictionaries(dictionaryFolders)), FPersonal(std::move(personalPath)) {}

bool TSpellingService::SetLanguage(const std::string& code) {
  FChecker.reset();
  FLanguage.clear();
  if (code.empty()) return true;
  for (const TDictionaryInfo& info : FDictionaries) {
    if (info.Code != code) continue;
    FChecker = TSpellChecker::Load(info);
    if (!FChecker) return false;
    FLanguage = code;
    for (const std::string& word : FPersonal.Cp1250Words()) FChecker->Accept(word);
    for (const std::string& word : FIgnored.Words()) FChecker->Accept(word);
    return true;
  }
  return false;
}

void TSpellingService::AddToDictionary(std::string_view word) {
  if (FChecker) FChecker->Accept(word);
  FPersonal.Add(word);
}

void TSpellingService::IgnoreAll(std::string_view word) {
  if (FIgnored.Add(std::string(word)) && FChecker) FChecker->Accept(word);
}
