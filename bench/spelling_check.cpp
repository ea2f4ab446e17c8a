// Checking one screen of Czech text (about 2,000 words, in lines as the editor's blocks) with the
// desktop's cs_CZ dictionary: every word looked up, the screen seen the first time (repeated
// words answered from the first look-up) and again; beside finding the same words without
// looking them up, and converting them to the dictionary's encoding as well. Also the
// dictionary's load, which the window does once per language.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "core/Cp1250.h"
#include "spelling/SpellChecker.h"
#include "spelling/WordTokenizer.h"

namespace {

// Ordinary Czech prose with a few slips, as lines of the editor.
const char* const Paragraph[] = {
    "Dnes ráno jsem vstal dříve než obvykle, protože jsem chtěl stihnout vlak do Brna.",
    "Na nádraží bylo plno lidí, kteří spěchali do práce, a u pokladny stála dlouhá fronta.",
    "Koupil jsem si jízdenku, kávu a noviny a posadil se k oknu ve druhém vagonu.",
    "Cesta trvala necelé tři hodiny; krajina za oknem se pomalu měnila z polí na lesy.",
    "V Brně jsem se setkal s kolegy z vývoje, abychom probrali nový návrh aplikace.",
    "Diskuse byla dlouhá, ale užitečná: shodli jsme se na tom, co je nejdůležitější.",
    "Odpoledne jsme prošli všechny připomínky uživatelů a rozdělili si úkoly na příští týden.",
    "Večer jsem se vracel domů unavený, ale spokojený, a ve vlaku jsem si četl knihu.",
    "Doma na mě čekala rodina s večeří; děti vyprávěly, co zažily ve škole a na kroužku.",
    "Pak jsme společně uklidili kuchyň a naplánovali výlet na hory na konec měsíce.",
    "Prilis mnoho prace a malo odpočinku neni dobre pro zdraví, řekla mi žena s úsměvem.",
    "Slíbil jsem jí, že si o víkendu opravdu odpočinu a nebudu otevírat pracovní poštu.",
};

// The program's manual as plain lines: a thousand words of real Czech, about half of them
// different.
std::vector<std::string> ManualLines() {
  std::ifstream in(ZABO_SOURCE_DIR "/help/manual.htm", std::ios::binary);
  std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (std::size_t style = html.find("<style"); style != std::string::npos)
    html.erase(style, html.find("</style>", style) + 8 - style);
  std::string text;
  bool inTag = false;
  for (const char c : html) {
    if (c == '<') inTag = true;
    if (!inTag) text += c;
    if (c == '>') inTag = false;
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(Utf8ToCp1250(text.substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

// About 2,000 words: the manual, the paragraph, then the manual again as far as needed.
std::vector<std::string> ScreenLines(std::size_t words) {
  std::vector<std::string> source = ManualLines();
  for (const char* line : Paragraph) source.push_back(Utf8ToCp1250(line));
  std::vector<std::string> lines;
  std::size_t count = 0;
  for (std::size_t i = 0; count < words; i = (i + 1) % source.size()) {
    lines.push_back(source[i]);
    count += CheckedWords(lines.back()).size();
  }
  return lines;
}

const std::vector<std::string>& Screen() {
  static const std::vector<std::string> lines = ScreenLines(2000);
  return lines;
}

void Words(benchmark::State& state) {
  std::size_t count = 0;
  std::set<std::string> distinct;
  for (const std::string& line : Screen())
    for (const TWordRange& r : CheckedWords(line)) {
      ++count;
      distinct.insert(line.substr(r.Start, r.Length));
    }
  state.counters["words"] = static_cast<double>(count);
  state.counters["distinct"] = static_cast<double>(distinct.size());
}

TSpellChecker* Czech() {
  static std::unique_ptr<TSpellChecker> checker = [] {
    for (const TDictionaryInfo& info : FindDictionaries())
      if (info.Code == "cs_CZ") return TSpellChecker::Load(info);
    return std::unique_ptr<TSpellChecker>();
  }();
  return checker.get();
}

// Baseline: the word boundaries alone.
void BM_TokenizeScreen(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t n = 0;
    for (const std::string& line : Screen()) ForEachCheckedWord(line, [&](TWordRange) { ++n; });
    benchmark::DoNotOptimize(n);
  }
  Words(state);
}
BENCHMARK(BM_TokenizeScreen)->Unit(benchmark::kMicrosecond);

// Baseline: the words found and converted to UTF-8, as the boundary does before looking up.
void BM_TokenizeAndConvertScreen(benchmark::State& state) {
  std::string utf8;
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const std::string& line : Screen())
      ForEachCheckedWord(line, [&](TWordRange r) {
        AssignCp1250AsUtf8(utf8, std::string_view(line).substr(r.Start, r.Length));
        bytes += utf8.size();
      });
    benchmark::DoNotOptimize(bytes);
  }
  Words(state);
}
BENCHMARK(BM_TokenizeAndConvertScreen)->Unit(benchmark::kMicrosecond);

std::size_t CheckScreen(TSpellChecker& checker) {
  std::size_t wrong = 0;
  for (const std::string& line : Screen()) wrong += checker.Misspelled(line).size();
  return wrong;
}

// Every word looked up in the dictionary, none answered from what was checked before.
void BM_CheckScreenEveryWord(benchmark::State& state) {
  TSpellChecker* checker = Czech();
  if (!checker) return state.SkipWithError("no cs_CZ dictionary (install hunspell-cs)");
  checker->SetCacheLimit(0);
  std::size_t wrong = 0;
  for (auto _ : state) benchmark::DoNotOptimize(wrong = CheckScreen(*checker));
  checker->SetCacheLimit(TSpellChecker::DefaultCacheLimit);
  Words(state);
  state.counters["misspelled"] = static_cast<double>(wrong);
}
BENCHMARK(BM_CheckScreenEveryWord)->Unit(benchmark::kMicrosecond);

// The screen as first seen: each word looked up once, its repeats answered from that.
void BM_CheckScreenFirstTime(benchmark::State& state) {
  TSpellChecker* checker = Czech();
  if (!checker) return state.SkipWithError("no cs_CZ dictionary (install hunspell-cs)");
  for (auto _ : state) {
    state.PauseTiming();
    checker->SetCacheLimit(0);
    checker->SetCacheLimit(TSpellChecker::DefaultCacheLimit);
    state.ResumeTiming();
    benchmark::DoNotOptimize(CheckScreen(*checker));
  }
  Words(state);
}
BENCHMARK(BM_CheckScreenFirstTime)->Unit(benchmark::kMicrosecond);

// The same screen again, as after a keystroke or a scroll back.
void BM_CheckScreenAgain(benchmark::State& state) {
  TSpellChecker* checker = Czech();
  if (!checker) return state.SkipWithError("no cs_CZ dictionary (install hunspell-cs)");
  CheckScreen(*checker);
  for (auto _ : state) benchmark::DoNotOptimize(CheckScreen(*checker));
  Words(state);
}
BENCHMARK(BM_CheckScreenAgain)->Unit(benchmark::kMicrosecond);

void BM_LoadCzechDictionary(benchmark::State& state) {
  TDictionaryInfo czech;
  for (const TDictionaryInfo& info : FindDictionaries())
    if (info.Code == "cs_CZ") czech = info;
  if (czech.Code.empty()) {
    state.SkipWithError("no cs_CZ dictionary (install hunspell-cs)");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(TSpellChecker::Load(czech));
}
BENCHMARK(BM_LoadCzechDictionary)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
