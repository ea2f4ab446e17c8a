/*
 * Keeps the user's words in memory in the file's order, with a hash set that drops exact
 * duplicates, and mirrors them to a text file. The constructor reads the file once. Add converts a
 * code page 1250 word to UTF-8, inserts it, merges in whatever the file holds now, and rewrites
 * the whole file.
 */
#include "spelling/PersonalDictionary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/BinaryFile.h"
#include "core/Cp1250.h"
#include "platform/Registry.h"

namespace {

bool IsGoodWord(std::string_view line) {
  if (line.empty() || line.size() > TPersonalDictionary::MaxWordBytes) return false;
  for (const char c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return IsValidUtf8(line);
}

}  // namespace

std::string TPersonalDictionary::DefaultFilePath() {
  return TRegistry::ConfigFolder() + "/dictionary.txt";
}

TPersonalDictionary::TPersonalDictionary(std::string filePath) : FPath(std::move(filePath)) {
  std::vector<std::string> words;
  Read(words, FIgnoredLines);
  for (std::string& word : words) Insert(std::move(word));
}

void TPersonalDictionary::Read(std::vector<std::string>& words, int& ignored) const {
  ignored = 0;
  std::ifstream in(FPath, std::ios::binary);
  if (!in) return;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // White space around a word is not part of it (a hand-edited file).
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    // A blank or all-space line is skipped without being counted as ignored.
    if (IsGoodWord(line))
      words.emplace_back(line);
    else if (!line.empty())
      ++ignored;
    start = end + 1;
  }
}

bool TPersonalDictionary::Insert(std::string word) {
  // Comparison is exact and case-sensitive, so "Praha" and "praha" are two words; a repeated word
  // keeps its first place.
  if (!FIndex.insert(word).second) return false;
  FWords.push_back(std::move(word));
  return true;
}

std::vector<std::string> TPersonalDictionary::Cp1250Words() const {
  std::vector<std::string> list;
  for (const std::string& word : FWords) {
    std::string bytes = Utf8ToCp1250(word);
    // A word is kept only when the conversion produced no '?' beyond those the word already had:
    // "a?" stays, while a word that gains a '?' is dropped.
    if (std::count(bytes.begin(), bytes.end(), '?') == std::count(word.begin(), word.end(), '?'))
      list.push_back(std::move(bytes));
  }
  return list;
}

void TPersonalDictionary::Add(std::string_view cp1250Word) {
  std::string word = Cp1250ToUtf8(cp1250Word);
  if (!IsGoodWord(word)) return;
  // The word is inserted before the file is touched, so it stays in memory even when the write
  // below throws.
  Insert(std::move(word));
  // Words another Zabo wrote since we read the file stay in it.
  std::vector<std::string> onDisk;
  int ignored = 0;
  Read(onDisk, ignored);
  // Words found only on disk are appended after those in memory, so the file keeps this instance's
  // order first.
  for (std::string& w : onDisk) Insert(std::move(w));

  std::error_code ignoredError;
  std::filesystem::create_directories(std::filesystem::path(FPath).parent_path(), ignoredError);
  TBinaryFile file(FPath, bmWrite, 0600);
  for (const std::string& w : FWords) {
    file.WriteString(w);
    file.WriteString("\n");
  }
  file.Commit();
}
