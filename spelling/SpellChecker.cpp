#include "spelling/SpellChecker.h"

#include <hunspell.hxx>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <mutex>

#include "core/Cp1250.h"

namespace {

// iconv's name for an encoding as Hunspell dictionaries declare it.
// ("microsoft-cp1251" is CP1251 there.)
std::string IconvName(std::string_view declared) {
  constexpr std::string_view Microsoft = "MICROSOFT-";
  std::string name;
  for (const char c : declared) name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return name.compare(0, Microsoft.size(), Microsoft) == 0 ? name.substr(Microsoft.size()) : name;
}

// One conversion with iconv of a short text; "" when it fails.
std::string Convert(iconv_t cd, std::string_view in) {
  std::string out(16, '\0');
  char* inPtr = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
      ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
    return {};
  out.resize(out.size() - outLeft);
  return out;
}

// A word through one of the single-byte tables; false at a byte without a counterpart.
bool MapBytes(const std::array<short, 256>& table, std::string_view in, std::string& out) {
  out.resize(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const short b = table[static_cast<unsigned char>(in[i])];
    if (b < 0) return false;
    out[i] = static_cast<char>(b);
  }
  return true;
}

// Dictionaries without a SET line are in ISO 8859-1, as Hunspell reads them.
std::string DeclaredEncoding(const std::string& affPath) {
  std::ifstream aff(affPath, std::ios::binary);
  std::string line;
  while (std::getline(aff, line)) {
    if (line.rfind("SET", 0) != 0 || line.size() < 4 || (line[3] != ' ' && line[3] != '\t'))
      continue;
    std::size_t start = line.find_first_not_of(" \t", 3);
    if (start == std::string::npos) break;
    std::size_t end = line.find_first_of(" \t\r", start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  return "ISO8859-1";
}

// Hunspell shares a table among its instances and counts them in a plain global while it makes
// and frees them; a dictionary loading on one thread while another is freed on another would
// race on it. Every making and freeing waits for this lock.
// It is never destroyed: a dictionary may still be loading on a thread while the program ends.
std::mutex& HunspellLifetimeLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

}  // namespace

std::unique_ptr<TSpellChecker> TSpellChecker::Load(const TDictionaryInfo& dictionary) {
  {
    std::ifstream aff(dictionary.AffPath), dic(dictionary.DicPath);
    if (!aff || !dic) return nullptr;
  }
  std::unique_ptr<TSpellChecker> checker(new TSpellChecker);
  checker->FCode = dictionary.Code;
  checker->FEncoding = DeclaredEncoding(dictionary.AffPath);
  const std::string name = IconvName(checker->FEncoding);
  checker->FUtf8 = name == "UTF-8" || name == "UTF8";
  if (!checker->FUtf8) {
    // Every encoding a Hunspell dictionary declares besides UTF-8 has one byte a character, so
    // two tables made once here do the whole conversion.
    iconv_t to = ::iconv_open(name.c_str(), "UTF-8");
    iconv_t from = ::iconv_open("UTF-8", name.c_str());
    const bool opened = to != reinterpret_cast<iconv_t>(-1) && from != reinterpret_cast<iconv_t>(-1);
    if (opened) {
      for (int b = 0; b < 256; ++b) {
        const std::string utf8 = Cp1250ToUtf8(std::string(1, static_cast<char>(b)));
        const std::string there = Convert(to, utf8);
        checker->FToDictionary[b] = there.size() == 1 ? static_cast<unsigned char>(there[0]) : -1;
        const std::string back = Convert(from, std::string(1, static_cast<char>(b)));
        const std::string here = back.empty() ? std::string() : Utf8ToCp1250(back);
        checker->FFromDictionary[b] =
            here.size() == 1 && (here != "?" || back == "?") ? static_cast<unsigned char>(here[0]) : -1;
      }
    }
    if (to != reinterpret_cast<iconv_t>(-1)) ::iconv_close(to);
    if (from != reinterpret_cast<iconv_t>(-1)) ::iconv_close(from);
    if (!opened) return nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(HunspellLifetimeLock());
    checker->FHunspell =
        std::make_unique<Hunspell>(dictionary.AffPath.c_str(), dictionary.DicPath.c_str());
  }
  return checker;
}

TSpellChecker::~TSpellChecker() {
  std::lock_guard<std::mutex> lock(HunspellLifetimeLock());
  FHunspell.reset();
}

bool TSpellChecker::ToDictionary(std::string_view word) {
  if (FUtf8) {
    AssignCp1250AsUtf8(FScratch, word);
    return true;
  }
  return MapBytes(FToDictionary, word, FScratch);
}

bool TSpellChecker::FromDictionary(const std::string& word, std::string& out) const {
  if (FUtf8) {
    out = Utf8ToCp1250(word);
    return std::count(out.begin(), out.end(), '?') == std::count(word.begin(), word.end(), '?');
  }
  return MapBytes(FFromDictionary, word, out);
}

bool TSpellChecker::IsCorrect(std::string_view word) {
  if (word.empty()) return true;
  if (FCacheLimit == 0) return ToDictionary(word) && FHunspell->spell(FScratch);
  std::string key(word);
  if (auto it = FAnswers.find(key); it != FAnswers.end()) return it->second;
  const bool correct = ToDictionary(word) && FHunspell->spell(FScratch);
  if (FAnswers.size() >= FCacheLimit) FAnswers.clear();
  FAnswers.emplace(std::move(key), correct);
  return correct;
}

void TSpellChecker::SetCacheLimit(std::size_t words) {
  FCacheLimit = words;
  if (FAnswers.size() >= words) FAnswers.clear();
}

std::vector<std::string> TSpellChecker::Suggest(std::string_view word) {
  std::vector<std::string> list;
  if (word.empty() || !ToDictionary(word)) return list;
  std::string converted;
  for (const std::string& suggestion : FHunspell->suggest(FScratch)) {
    if (!FromDictionary(suggestion, converted)) continue;
    if (std::find(list.begin(), list.end(), converted) != list.end()) continue;
    list.push_back(converted);
    if (list.size() == MaxSuggestions) break;
  }
  return list;
}

void TSpellChecker::Accept(std::string_view word) {
  if (word.empty() || !ToDictionary(word)) return;
  FHunspell->add(FScratch);
  // Its other forms (capitals) were answered before too.
  FAnswers.clear();
}

std::vector<TWordRange> TSpellChecker::Misspelled(std::string_view block) {
  std::vector<TWordRange> wrong;
  ForEachCheckedWord(block, [&](TWordRange range) {
    if (!IsCorrect(block.substr(range.Start, range.Length))) wrong.push_back(range);
  });
  return wrong;
}
