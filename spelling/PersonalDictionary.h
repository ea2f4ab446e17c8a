// The user's own words: a UTF-8 text file, one word a line, in the configuration folder beside
// the settings. A line that is not valid UTF-8, holds a NUL or control character, or is longer
// than MaxWordBytes is ignored when read and left out when the file is written again; every good
// word, also one another running Zabo added meanwhile, is kept.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class TPersonalDictionary {
 public:
  static constexpr std::size_t MaxWordBytes = 200;

  // <configuration folder>/dictionary.txt (see TRegistry::ConfigFolder).
  static std::string DefaultFilePath();

  // Reads the file; a missing or unreadable one is an empty list.
  explicit TPersonalDictionary(std::string filePath);

  const std::string& FilePath() const { return FPath; }
  // The words in the file's order (UTF-8).
  const std::vector<std::string>& Words() const { return FWords; }
  // Lines of the file left out when it was last read.
  int IgnoredLines() const { return FIgnoredLines; }
  // The words as document text (code page 1250); those it cannot hold are left out, since no
  // page can contain them.
  std::vector<std::string> Cp1250Words() const;

  // Adds a word of the document (code page 1250) and writes the file at once, merged with what
  // is on disk now, atomically. The word is in Words() even when the write fails with
  // EInOutError (the folder unwritable, the disk full).
  void Add(std::string_view cp1250Word);

 private:
  void Read(std::vector<std::string>& words, int& ignored) const;
  bool Insert(std::string word);

  std::string FPath;
  std::vector<std::string> FWords;
  std::unordered_set<std::string> FIndex;
  int FIgnoredLines = 0;
};

// The words the user chose to ignore while Zabo runs ("Ignorovat vše"), in document text.
class TIgnoredWords {
 public:
  // False when it was there already.
  bool Add(std::string word) { return FWords.insert(std::move(word)).second; }
  bool Contains(const std::string& word) const { return FWords.count(word) != 0; }
  const std::unordered_set<std::string>& Words() const { return FWords; }

 private:
  std::unordered_set<std::string> FWords;
};
