// One loaded Hunspell dictionary, checking document text (code page 1250 bytes). Text is
// converted to the dictionary's declared encoding (its SET line: UTF-8, ISO8859-2, …) here and
// nowhere else. Not for use from two threads at once (Hunspell keeps state while it checks);
// loading one on a thread while others are used or freed elsewhere is safe.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "spelling/Dictionaries.h"
#include "spelling/WordTokenizer.h"

class Hunspell;

class TSpellChecker {
 public:
  static constexpr std::size_t MaxSuggestions = 8;

  // Null when the files cannot be read or declare an encoding we cannot convert to.
  static std::unique_ptr<TSpellChecker> Load(const TDictionaryInfo& dictionary);
  ~TSpellChecker();
  TSpellChecker(const TSpellChecker&) = delete;
  TSpellChecker& operator=(const TSpellChecker&) = delete;

  const std::string& Code() const { return FCode; }
  const std::string& Encoding() const { return FEncoding; }  // as the dictionary declares it

  // One word (no spaces). A word with a letter the dictionary's encoding lacks is not in it.
  bool IsCorrect(std::string_view word);
  // Up to MaxSuggestions replacements, best first; those with a character code page 1250 lacks
  // are left out (they could not be typed into the page).
  std::vector<std::string> Suggest(std::string_view word);
  // From now on the word counts as correct, with its capitalised forms (the personal
  // dictionary's words and those the user ignores).
  void Accept(std::string_view word);

  // The misspelled words of a block of text, by the rules of WordTokenizer.h.
  std::vector<TWordRange> Misspelled(std::string_view block);

  // Answers are kept per word, since a page repeats its words and the editor checks a block
  // again after each keystroke; past this many words the store starts afresh. 0 keeps none
  // (and empties the store).
  static constexpr std::size_t DefaultCacheLimit = 1 << 16;
  void SetCacheLimit(std::size_t words);

 private:
  TSpellChecker() = default;
  // The word in the dictionary's encoding into FScratch; false when it cannot be written there.
  bool ToDictionary(std::string_view word);
  // A dictionary word back into code page 1250; false when that lacks one of its characters.
  bool FromDictionary(const std::string& word, std::string& out) const;

  std::unique_ptr<Hunspell> FHunspell;
  std::string FCode;
  std::string FEncoding;
  bool FUtf8 = false;
  // Single-byte encodings: code page 1250 byte -> dictionary byte (-1: none) and back.
  std::array<short, 256> FToDictionary{};
  std::array<short, 256> FFromDictionary{};
  std::string FScratch;
  std::unordered_map<std::string, bool> FAnswers;
  std::size_t FCacheLimit = DefaultCacheLimit;
};
