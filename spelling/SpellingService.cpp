#include "spelling/SpellingService.h"

TSpellingService::TSpellingService(const std::vector<std::string>& dictionaryFolders,
                                   std::string personalPath)
    : FDictionaries(FindDictionaries(dictionaryFolders)), FPersonal(std::move(personalPath)) {}

bool TSpellingService::SetLanguage(const std::string& code) {
  Adopt(nullptr);
  if (code.empty()) return true;
  const TDictionaryInfo* info = Find(code);
  if (!info) return false;
  Adopt(TSpellChecker::Load(*info));
  return FChecker != nullptr;
}

const TDictionaryInfo* TSpellingService::Find(const std::string& code) const {
  for (const TDictionaryInfo& info : FDictionaries)
    if (info.Code == code) return &info;
  return nullptr;
}

void TSpellingService::Adopt(std::unique_ptr<TSpellChecker> checker) {
  FChecker = std::move(checker);
  FLanguage = FChecker ? FChecker->Code() : std::string();
  if (!FChecker) return;
  for (const std::string& word : FPersonal.Cp1250Words()) FChecker->Accept(word);
  for (const std::string& word : FIgnored.Words()) FChecker->Accept(word);
}

void TSpellingService::AddToDictionary(std::string_view word) {
  if (FChecker) FChecker->Accept(word);
  FPersonal.Add(word);
}

void TSpellingService::IgnoreAll(std::string_view word) {
  if (FIgnored.Add(std::string(word)) && FChecker) FChecker->Accept(word);
}
