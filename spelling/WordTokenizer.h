// The words of a block of document text (code page 1250 bytes) that a spell checker should look
// at. Letters are every letter code page 1250 has, diacritics included; an apostrophe or a
// hyphen between letters belongs to the word (English "don't"; "česko-slovenský", which the
// dictionary knows whole and otherwise checks part by part). Left out: words with a digit (2026, mp3), words
// of two or more letters all in capitals (abbreviations such as ABC), and every piece of a web
// address or e-mail address.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

struct TWordRange {
  std::size_t Start = 0;  // bytes from the start of the block
  std::size_t Length = 0;
  bool operator==(const TWordRange&) const = default;
};

bool IsCp1250Letter(unsigned char byte);

// Calls `word` with each range to check, in order.
template <typename F>
void ForEachCheckedWord(std::string_view block, F&& word);

std::vector<TWordRange> CheckedWords(std::string_view block);

// ---- implementation ----

namespace spelling_detail {
bool IsSpace(unsigned char byte);
// The chunk (a run without white space) is a web or e-mail address.
bool IsAddress(std::string_view chunk);
// The word [start, end) of the chunk is to be checked (no digit, not all capitals).
bool WantsCheck(std::string_view word);
}  // namespace spelling_detail

template <typename F>
void ForEachCheckedWord(std::string_view block, F&& word) {
  using namespace spelling_detail;
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(block[i]); };
  const auto isWordByte = [&](std::size_t i) {
    unsigned char b = at(i);
    return IsCp1250Letter(b) || (b >= '0' && b <= '9');
  };
  std::size_t i = 0;
  const std::size_t n = block.size();
  while (i < n) {
    if (IsSpace(at(i))) {
      ++i;
      continue;
    }
    std::size_t chunkEnd = i;
    while (chunkEnd < n && !IsSpace(at(chunkEnd))) ++chunkEnd;
    const std::string_view chunk = block.substr(i, chunkEnd - i);
    if (!IsAddress(chunk)) {
      std::size_t k = i;
      while (k < chunkEnd) {
        if (!isWordByte(k)) {
          ++k;
          continue;
        }
        std::size_t start = k;
        while (k < chunkEnd) {
          if (isWordByte(k)) {
            ++k;
          } else if ((at(k) == '\'' || at(k) == 0x92 || at(k) == '-') && k + 1 < chunkEnd &&
                     IsCp1250Letter(at(k + 1)) && IsCp1250Letter(at(k - 1))) {
            k += 2;
          } else {
            break;
          }
        }
        if (WantsCheck(block.substr(start, k - start))) word(TWordRange{start, k - start});
      }
    }
    i = chunkEnd;
  }
}
